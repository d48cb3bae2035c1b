// The library's password prompt, and the document, branch and window
// password commands.
#include "content/password_callback.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "common/auto_temp_state.h"
#include "content/password_dialogs.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/window_password.h"
#include "platform/message_box.h"
#include "platform/ansi_code_page.h"
#include "platform/app_title.h"
#include "platform/prompt_service.h"
#include "mainform/main_form.h"
#include "platform/text_kinds.h"


namespace {
// The byte forms of the password typed last (UTF-8, then the legacy code
// page when it differs), and which of them the library was given.
struct TAskedPassword {
  // The library gets bare pointers into these strings, so the list must stay unchanged until it
  // has finished with them.
  std::vector<std::string> forms;
  // Index of the form handed out last; the forms after it are still untried.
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
// A count and not a flag, so that holders may overlap: with two alive, the end of one leaves 1 and
// prompts stay off.
int& PromptsHeld() {
  static int held = 0;
  return held;
}
bool& LastTypedWasWrong() {
  static bool wrong = false;
  return wrong;
}
}  // namespace

void NoteWrongPasswordTyped() { LastTypedWasWrong() = true; }

TNoPasswordPrompts::TNoPasswordPrompts() { ++PromptsHeld(); }
TNoPasswordPrompts::~TNoPasswordPrompts() { --PromptsHeld(); }

// With two forms, the first call prompts and returns form 0. After RetryAskedPasswordInNextForm
// the next call returns form 1 and leaves current at 1; a further retry is refused, as 1 + 1 is
// not below 2.
const char* AskPasswordCallback(const char* name, const char* caption, int32_t kind) {
  // Tested before the replay, so a request refused here leaves a pending retry in place.
  if (PromptsHeld() > 0) return nullptr;
  TAskedPassword& asked = Asked();
  if (asked.replay && asked.current + 1 < asked.forms.size()) {
    asked.replay = false;
    return asked.forms[++asked.current].c_str();
  }
  // The open prompt runs an event loop, from which another request may arrive; it fails instead of
  // opening a second prompt.
  if (Asking()) return nullptr;
  TAutoTempState<bool> asking(&Asking(), true);
  const QString object = kind == 1 ? QString::fromUtf8(name ? name : "internal errors")
                                   : (caption && *caption ? UiFromDocBytes(caption) : QStringLiteral("new item"));
  if (QWidget* window = QApplication::activeWindow()) window->raise();
  QString password;
  const bool wrongBefore = LastTypedWasWrong();
  // Cleared before the dialog opens, so a cancelled prompt uses up the note too.
  LastTypedWasWrong() = false;
  const bool ok = InputPassword(nullptr, QString(), object, password, wrongBefore);
  // Wipes the former password on cancel as well, and resets current and replay so that the new
  // forms start at index 0.
  ForgetAskedPassword();
  if (!ok) return nullptr;
  asked.forms = ansi_cp::PasswordEncodings(password);
  password.fill(QChar(0));
  // Keeps front() valid when there is no form. An empty password must reach the library as an
  // empty string, since null means cancelled.
  if (asked.forms.empty()) asked.forms.push_back("");
  return asked.forms.front().c_str();
}

bool RetryAskedPasswordInNextForm() {
  TAskedPassword& asked = Asked();
  // With no kept password the test is 0 + 1 >= 0, so a retry is refused after ForgetAskedPassword
  // too.
  if (asked.current + 1 >= asked.forms.size()) return false;
  asked.replay = true;
  return true;
}

bool IsAskingPassword() { return Asking(); }

void ForgetAskedPassword() {
  TAskedPassword& asked = Asked();
  // Overwritten before clear(), which drops the strings without erasing their bytes.
  for (std::string& form : asked.forms) std::fill(form.begin(), form.end(), '\0');
  asked.forms.clear();
  asked.current = 0;
  asked.replay = false;
}

// ---------------------------------------------------------------------------
// Setting the three passwords

namespace {

// Whether test accepts password in one of its byte forms (UTF-8, then the
// legacy code page).
template <typename Test>
bool AcceptsPassword(const QString& password, Test test) {
  std::vector<std::string> forms = ansi_cp::PasswordEncodings(password);
  // An empty old password is what the user enters when none is set, so it has to be tested as
  // well.
  if (forms.empty()) forms.push_back(std::string());
  bool ok = false;
  for (const std::string& form : forms)
    if (!ok && test(form.c_str())) ok = true;
  for (std::string& form : forms) std::fill(form.begin(), form.end(), '\0');
  return ok;
}

// The bytes a new password is stored in; wiped by the caller.
std::string NewPasswordBytes(QString& password) {
  std::string bytes = password.toStdString();
  // fill keeps the length, so the QString is not empty afterwards; callers test the returned bytes
  // for emptiness instead.
  password.fill(QChar(0));
  return bytes;
}

void Wipe(std::string& bytes) { std::fill(bytes.begin(), bytes.end(), '\0'); }

}  // namespace

bool TMainForm::VerifyDocPassword(const QString& oldPassword) {
  if (!Document()) return false;
  return AcceptsPassword(oldPassword, [this](const char* p) { return FDvk->dvk_doc_passwdok(Document(), p); });
}

// Looks the branch up anew at each check, from the node selected at that moment; no node or no
// folder counts as a wrong password.
bool TMainForm::VerifyNodePassword(const QString& oldPassword) {
  TTreeNode* item = GetSelectedNode();
  if (!Document() || !item) return false;
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), GetNodePath(item).c_str(), false);
  if (!folder) return false;
  return AcceptsPassword(oldPassword, [this, folder](const char* p) { return FDvk->dvk_folder_passwdok(folder, p); });
}

bool TMainForm::VerifyWindowPassword(const QString& oldPassword) {
  // Tests the UTF-8 bytes alone, the form in which Menu_SetWinPwdClick passes the password on to
  // be stored.
  std::string bytes = oldPassword.toStdString();
  const bool ok = CheckWindowPassword(ConfigOptions, bytes);
  Wipe(bytes);
  return ok;
}

namespace {

// After a new document or branch password: offers to save the document and
// open its own file again, so no copy of the old state stays readable.
void OfferSaveAndReopen(TMainForm& form) {
  const int answer = ShowAppMessageBox(
      "Now you're highly recommended to save and reopen the file for data security. Because there probably is an "
      "old backup, saving and reopening file will overwrite and re-create backup. Do you want to do so now?",
      MB_YESNO | MB_ICONQUESTION);
  if (answer != IDYES) return;
  const std::string path = form.DocFileName();
  // Reopens after a successful save; without one, the file would still hold the state from before
  // the new password.
  if (form.SaveIfWritable()) form.OpenDocument(path, false, true, true);
}

}  // namespace

void TMainForm::Menu_DocPasswdClick(QObject* sender) {
  if (!Document() || IsBusyOrAsking()) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  QString typed;
  if (!ExecuteSetPwd2("Document Password", [this](const QString& old) { return VerifyDocPassword(old); }, typed))
    return;
  std::string bytes = NewPasswordBytes(typed);
  const bool set = FDvk->dvk_set_passwd(Document(), bytes.c_str());
  // An empty new password counts as a removal, which gets no offer to save and reopen.
  const bool removed = bytes.empty();
  Wipe(bytes);
  if (!set) {
    ReportDvkError();
    return;
  }
  if (!removed) OfferSaveAndReopen(*this);
}

void TMainForm::Menu_NodePasswdClick(QObject* sender) {
  if (!Document() || !GetSelectedNode()) return;
  CheckReadOnly();
  // The path, not the folder pointer, is what carries the branch across the dialog.
  const std::string path = GetNodePath(GetSelectedNode());
  if (!FDvk->dvk_get_folder(Document(), path.c_str(), false)) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  QString typed;
  if (!ExecuteSetPwd2("Branch Password", [this](const QString& old) { return VerifyNodePassword(old); }, typed))
    return;
  std::string bytes = NewPasswordBytes(typed);
  // The folder is fetched again: the document may have changed while the
  // dialog was open.
  CheckReadOnly();
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), path.c_str(), false);
  // A branch that is gone counts as a failed set, and no null folder is passed on.
  const bool set = folder && FDvk->dvk_folder_setpasswd(folder, bytes.c_str());
  const bool removed = bytes.empty();
  Wipe(bytes);
  if (!set) {
    ReportDvkError();
    return;
  }
  if (!removed) OfferSaveAndReopen(*this);
}

void TMainForm::Menu_SetWinPwdClick(QObject* sender) {
  if (!IsWorkAreaVisible() || FWindowLocked) return;
  TAutoTempState<bool> monitorOff(&FClipboardMonitorOn, false);
  QString typed;
  const QString caption = ConfigOptions.GetLangQText("RestorePwd.Prompt.SetWindowPwd", "Set Window Password");
  if (!ExecuteSetPwd2(caption, [this](const QString& old) { return VerifyWindowPassword(old); }, typed)) return;
  std::string bytes = NewPasswordBytes(typed);
  SetWindowPassword(ConfigOptions, bytes);
  Wipe(bytes);
}
