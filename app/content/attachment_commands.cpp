// Attachment commands: add, create, rename, delete, restore, comment, export, open.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_AddAttachmentsClick(QObject* sender) {}
void TMainForm::Menu_NewAttachmentClick(QObject* sender) {}
void TMainForm::Menu_RenameAttachmentClick(QObject* sender) {}
void TMainForm::Menu_DeleteAttachmentsClick(QObject* sender) {}
void TMainForm::Menu_UndeleteAttachmentsClick(QObject* sender) {}
void TMainForm::Menu_AttachmentCommentClick(QObject* sender) {}
void TMainForm::Menu_ExportAttachmentsClick(QObject* sender) {}
void TMainForm::Menu_OpenAttachmentsClick(QObject* sender) {}
void TMainForm::Menu_BrowseWebPageInplaceClick(QObject* sender) {}
void TMainForm::Menu_OpenWithEditorClick(QObject* sender) {}
