// Printing commands.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_PrintClick(QObject* sender) {}
void TMainForm::Menu_PrinterSetupClick(QObject* sender) {}
void TMainForm::Menu_PrintRTFClick(QObject* sender) {}
