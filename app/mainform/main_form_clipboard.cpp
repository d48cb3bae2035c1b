// The clipboard monitor.
#include "mainform/main_form.h"

void TMainForm::WMDrawClipboard(TMessage& message) {}
void TMainForm::WMChangeCBChain(TMessage& message) {}
