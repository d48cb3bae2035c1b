// Keys and the main Delete button.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Btn_MainDeleteClick(QObject* sender) {}
