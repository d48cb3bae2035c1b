// Branch import, branch export and mirror copy.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_SaveMirrorClick(QObject* sender) {}
void TMainForm::Menu_ImportTreeBranchClick(QObject* sender) {}
void TMainForm::Menu_ExportTreeBranchClick(QObject* sender) {}
