// The found list.
#include "mainform/main_form.h"

void TMainForm::_OnGotoFoundMsg(TMessage& message) { message.Result = 0; }
