// Back and forward through the visited items.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Btn_NavigateBackClick(QObject* sender) {}
void TMainForm::Btn_NavigateForwardClick(QObject* sender) {}
