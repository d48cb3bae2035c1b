// Moving and copying outline items and dropped attachments.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

// Gives the move and copy menu commands handlers with empty bodies, so a click on one changes
// neither the outline nor the document and shows no message. They share the QObject* signature of
// the other menu handlers.
void TMainForm::Menu_MoveNodeClick(QObject* sender) {}
void TMainForm::Menu_MoveSiblingAboveClick(QObject* sender) {}
void TMainForm::Menu_MoveSiblingBelowClick(QObject* sender) {}
void TMainForm::Menu_MoveChildFirstClick(QObject* sender) {}
void TMainForm::Menu_MoveChildLastClick(QObject* sender) {}
void TMainForm::Menu_CopySiblingAboveClick(QObject* sender) {}
void TMainForm::Menu_CopySiblingBelowClick(QObject* sender) {}
void TMainForm::Menu_CopyChildFirstClick(QObject* sender) {}
void TMainForm::Menu_CopyChildLastClick(QObject* sender) {}
void TMainForm::Menu_DropMoveAttachmentsClick(QObject* sender) {}
void TMainForm::Menu_DropCopyAttachmentsClick(QObject* sender) {}
