// The found list.
// Commands not built yet do nothing.
#include "mainform/main_form.h"

void TMainForm::Menu_ShowFoundListClick(QObject* sender) {}
void TMainForm::Menu_FoundListGoClick(QObject* sender) {}
void TMainForm::Menu_SeekPrevFoundClick(QObject* sender) {}
void TMainForm::Menu_SeekNextFoundClick(QObject* sender) {}
void TMainForm::Menu_FoundListClearClick(QObject* sender) {}
void TMainForm::Btn_CloseFoundListClick(QObject* sender) {}

void TMainForm::_OnGotoFoundMsg(TMessage& message) { message.Result = 0; }
