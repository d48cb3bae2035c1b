// Outline item commands: new, rename, delete, undelete, reload, expand.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_NewSubClick(QObject* sender) {}
void TMainForm::Menu_SiblingAboveClick(QObject* sender) {}
void TMainForm::Menu_SiblingBelowClick(QObject* sender) {}
void TMainForm::Menu_RenameNodeClick(QObject* sender) {}
void TMainForm::Menu_DeleteNodeClick(QObject* sender) {}
void TMainForm::Menu_UndeleteNodeClick(QObject* sender) {}
void TMainForm::Menu_ReloadChildrenClick(QObject* sender) {}
void TMainForm::Menu_ExpandCollapseClick(QObject* sender) {}
