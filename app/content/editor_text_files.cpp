// Text files into and out of the note editor.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_EditorInsTextFileClick(QObject* sender) {}
void TMainForm::Menu_SaveToTextFileClick(QObject* sender) {}
void TMainForm::Menu_LoadTextFileClick(QObject* sender) {}
