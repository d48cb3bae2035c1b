/*
 * Puts the entry name into the language text, shows the box and hands the clicked button's code
 * straight back.
 */
#include "content/overwrite_question.h"

#include <QString>

#include "common/auto_temp_state.h"
#include "foundation/config_options.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"

int AskOverwriteAttachment(bool& clipboardMonitorOn, const std::string& name, const char* defaultText,
                           int defaultButton) {
  // Has to be a named local: it then lives until ShowAppMessageBox has returned.
  TAutoTempState<bool> monitorOff(&clipboardMonitorOn, false);
  const QString text = QString::fromStdString(ConfigOptions.GetLangFormat("Prompt.OverwriteExistingFile", defaultText))
                           .replace("%s", UiFromDocBytes(name));
  return ShowAppMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | defaultButton);
}
