// Find, find next and find previous.
// Commands not built yet do nothing.
#include "tools/find_commands.h"

#include <QToolButton>

#include "foundation/config_options.h"
#include "foundation/find_options.h"
#include "mainform/main_form.h"

namespace {
void SetFindHint(QToolButton* button, const char* key, const char* text, const __TFindOptions& options) {
  if (!button) return;
  QString hint = ConfigOptions.GetLangQText(key, QString::fromUtf8(text));
  if (!options.FindText.IsEmpty()) hint += " '" + QString::fromUtf8(options.FindText.c_str()) + "'";
  button->setToolTip(hint);
  button->setStatusTip(hint);
}
}  // namespace

void UpdateFindButtonHints(const __TFindOptions& options) {
  if (!MainForm) return;
  SetFindHint(MainForm->Btn_FindPrev, "MainTool.Btn_FindPrev.Hint", "Find Previous", options);
  SetFindHint(MainForm->Btn_FindNext, "MainTool.Btn_FindNext.Hint", "Find Next", options);
}

void TMainForm::Menu_FindClick(QObject* sender) {}
void TMainForm::Menu_FindNextClick(QObject* sender) {}
void TMainForm::Menu_FindPrevClick(QObject* sender) {}

void TMainForm::_OnFindPrevMsg(TMessage& message) {}
void TMainForm::_OnFindNextMsg(TMessage& message) {}
void TMainForm::_OnFindMsg(TMessage& message) {}
