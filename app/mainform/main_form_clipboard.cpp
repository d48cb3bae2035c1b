// The clipboard monitor.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_ClipboardMonitorClick(QObject* sender) {}

void TMainForm::WMDrawClipboard(TMessage& message) {}
void TMainForm::WMChangeCBChain(TMessage& message) {}
