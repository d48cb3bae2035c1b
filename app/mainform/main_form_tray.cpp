// The tray icon.
#include "mainform/main_form.h"

void TMainForm::WMTrayIcon(TMessage& message) {}
void TMainForm::TrayIconDelete() {}
