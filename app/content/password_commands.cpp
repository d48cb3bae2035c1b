// Document, branch and window passwords.
#include "content/password_callback.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/auto_temp_state.h"
#include "foundation/config_options.h"
#include "platform/ansi_code_page.h"
#include "platform/app_title.h"
#include "platform/prompt_service.h"
#include "mainform/main_form.h"
#include "platform/text_kinds.h"

// The window lock comes with the window password.
void TMainForm::AppMinimize(QObject* sender) {}
void TMainForm::AppRestore(QObject* sender) {}

namespace {
// The byte forms of the password typed last (UTF-8, then the legacy code
// page when it differs), and which of them the library was given.
struct TAskedPassword {
  std::vector<std::string> forms;
  size_t current = 0;
  bool replay = false;  // the next request takes the next form without asking
};
TAskedPassword& Asked() {
  static TAskedPassword asked;
  return asked;
}
bool& Asking() {
  static bool asking = false;
  return asking;
}
}  // namespace

const char* AskPasswordCallback(const char* name, const char* caption, int32_t kind) {
  TAskedPassword& asked = Asked();
  if (asked.replay && asked.current + 1 < asked.forms.size()) {
    asked.replay = false;
    return asked.forms[++asked.current].c_str();
  }
  if (Asking()) return nullptr;
  TAutoTempState<bool> asking(&Asking(), true);
  const QString object = kind == 1 ? QString::fromUtf8(name ? name : "intertnal errors")
                                   : (caption && *caption ? UiFromDocBytes(caption) : QStringLiteral("new item"));
  // The prompt says what it asks for: "Password for <file or title>:".
  const QString label = QString::fromStdString(ConfigOptions.GetLangFormat("Prompt.PasswordFor", "Password for %s:"))
                            .replace("%s", object);
  QString password;
  const bool ok = Prompts().AskPassword(ApplicationTitle(), label, password);
  ForgetAskedPassword();
  if (!ok) return nullptr;
  asked.forms = ansi_cp::PasswordEncodings(password);
  password.fill(QChar(0));
  if (asked.forms.empty()) asked.forms.push_back("");
  return asked.forms.front().c_str();
}

bool RetryAskedPasswordInNextForm() {
  TAskedPassword& asked = Asked();
  if (asked.current + 1 >= asked.forms.size()) return false;
  asked.replay = true;
  return true;
}

bool IsAskingPassword() { return Asking(); }

void ForgetAskedPassword() {
  TAskedPassword& asked = Asked();
  for (std::string& form : asked.forms) std::fill(form.begin(), form.end(), '\0');
  asked.forms.clear();
  asked.current = 0;
  asked.replay = false;
}
