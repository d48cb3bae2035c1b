// The tray icon.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_TrayIconShowHideClick(QObject* sender) {}

void TMainForm::WMTrayIcon(TMessage& message) {}
void TMainForm::TrayIconDelete() {}
