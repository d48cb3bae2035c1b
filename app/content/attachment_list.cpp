// The attachment list: loading, refreshing, selecting.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_RefreshFilesClick(QObject* sender) {}
void TMainForm::Menu_SelectAllFilesClick(QObject* sender) {}
void TMainForm::Menu_InvertFileSelectionClick(QObject* sender) {}
