// Document, branch and window passwords.
// Commands not built yet do nothing.
#include "content/password_callback.h"

#include <algorithm>

#include "common/auto_temp_state.h"
#include "platform/app_title.h"
#include "platform/prompt_service.h"
#include "mainform/main_form.h"

void TMainForm::Menu_DocPasswdClick(QObject* sender) {}
void TMainForm::Menu_NodePasswdClick(QObject* sender) {}
void TMainForm::Menu_SetWinPwdClick(QObject* sender) {}

// The window lock comes with the window password.
void TMainForm::AppMinimize(QObject* sender) {}
void TMainForm::AppRestore(QObject* sender) {}

namespace {
std::string& AskedPassword() {
  static std::string password;
  return password;
}
bool& Asking() {
  static bool asking = false;
  return asking;
}
}  // namespace

const char* AskPasswordCallback(const char* name, const char* caption, int32_t kind) {
  if (Asking()) return nullptr;
  TAutoTempState<bool> asking(&Asking(), true);
  QString object = QString::fromUtf8(kind == 1 ? (name ? name : "") : (caption && *caption ? caption : "new item"));
  QString password;
  if (!Prompts().AskPassword(ApplicationTitle(), object, password)) return nullptr;
  ForgetAskedPassword();
  AskedPassword() = password.toStdString();
  password.fill(QChar(0));
  return AskedPassword().c_str();
}

bool IsAskingPassword() { return Asking(); }

void ForgetAskedPassword() {
  std::string& p = AskedPassword();
  std::fill(p.begin(), p.end(), '\0');
  p.clear();
}

bool IsPasswordPromptOpen() { return Asking(); }
