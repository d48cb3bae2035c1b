// Imports from and exports to disk, bookmarks, text and HTML.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_ImportDiskDirClick(QObject* sender) {}
void TMainForm::Menu_ImportBookmarksIEClick(QObject* sender) {}
void TMainForm::Menu_ImportFromWinFolderClick(QObject* sender) {}
void TMainForm::Menu_ImportCDROMIndexesClick(QObject* sender) {}
void TMainForm::Menu_ExportToWinFolderClick(QObject* sender) {}
void TMainForm::Menu_ExportToTextClick(QObject* sender) {}
void TMainForm::Menu_ExportToHTMLClick(QObject* sender) {}
