// File shortcuts: adding and redirecting.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_AddShortcutsClick(QObject* sender) {}
void TMainForm::Menu_RedirectShortcutsClick(QObject* sender) {}
