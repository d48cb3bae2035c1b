// Links and URLs in notes.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_EditorInsFileLinksClick(QObject* sender) {}
void TMainForm::Menu_EditorInsFolderLinkClick(QObject* sender) {}
void TMainForm::Menu_OpenAsURLClick(QObject* sender) {}
void TMainForm::Menu_OpenURLInplaceClick(QObject* sender) {}
void TMainForm::Menu_OpenURLNewWinClick(QObject* sender) {}
void TMainForm::Menu_CopyURLClick(QObject* sender) {}
