// Find, find next and find previous.
#include "tools/find_commands.h"

#include <QToolButton>

#include "foundation/config_options.h"
#include "foundation/find_options.h"
#include "mainform/main_form.h"

namespace {
void SetFindHint(QToolButton* button, const char* command, const char* key, const char* text,
                 const __TFindOptions& options) {
  // A button whose command is not built keeps saying so.
  if (!button || !IsCommandBuilt(command)) return;
  QString hint = ConfigOptions.GetLangQText(key, QString::fromUtf8(text));
  if (!options.FindText.IsEmpty()) hint += " '" + QString::fromUtf8(options.FindText.c_str()) + "'";
  button->setToolTip(hint);
  button->setStatusTip(hint);
}
}  // namespace

void UpdateFindButtonHints(const __TFindOptions& options) {
  if (!MainForm) return;
  SetFindHint(MainForm->Btn_FindPrev, "Menu_FindPrevClick", "MainTool.Btn_FindPrev.Hint", "Find Previous", options);
  SetFindHint(MainForm->Btn_FindNext, "Menu_FindNextClick", "MainTool.Btn_FindNext.Hint", "Find Next", options);
}

void TMainForm::_OnFindPrevMsg(TMessage& message) {}
void TMainForm::_OnFindNextMsg(TMessage& message) {}
void TMainForm::_OnFindMsg(TMessage& message) {}
