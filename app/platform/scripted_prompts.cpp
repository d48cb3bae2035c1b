/*
 * Answers the program's prompts from a queue filled by the test. Each prompt first records itself
 * in asked, then calls Take, which hands over the front answer if its kind fits. Anything else
 * adds a line to failures and gives the cancelled result, so the program carries on and the test
 * can inspect both lists afterwards. The order of queued answers must match the order of prompts.
 */
#include "platform/scripted_prompts.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include "platform/message_box.h"

namespace {

const char* KindName(TPromptKind kind) {
  switch (kind) {
    case TPromptKind::MessageBox: return "message box";
    case TPromptKind::InputText: return "text prompt";
    case TPromptKind::Password: return "password prompt";
    case TPromptKind::OpenFiles: return "open-file dialog";
    case TPromptKind::SaveFile: return "save-file dialog";
    case TPromptKind::ChooseFolder: return "folder dialog";
    case TPromptKind::PopupMenu: return "popup menu";
    case TPromptKind::Dialog: return "dialog";
  }
  return "prompt";
}

// Searches depth first. An entry that opens a submenu is never a match itself, only the items
// within it. "&Open" matches the text "Open".
QAction* FindAction(QMenu& menu, const QString& text) {
  for (QAction* a : menu.actions()) {
    if (a->menu()) {
      if (QAction* inner = FindAction(*a->menu(), text)) return inner;
    } else if (!a->isSeparator() && QString(a->text()).remove('&') == text) {
      return a;
    }
  }
  return nullptr;
}

}  // namespace

TScriptedPrompts& TScriptedPrompts::AnswerMessageBox(int id) {
  script_.push_back({TPromptKind::MessageBox, id, true, {}, {}});
  return *this;
}
TScriptedPrompts& TScriptedPrompts::AnswerText(const QString& value, bool ok) {
  script_.push_back({TPromptKind::InputText, 0, ok, {value}, {}});
  return *this;
}
TScriptedPrompts& TScriptedPrompts::AnswerPassword(const QString& password, bool ok) {
  script_.push_back({TPromptKind::Password, 0, ok, {password}, {}});
  return *this;
}
// The number field carries the filter index here, a button id for message boxes and the result for
// dialogs. An empty list or name sets ok to false, which the prompt treats as cancelled.
TScriptedPrompts& TScriptedPrompts::AnswerFiles(const QStringList& files, int filterIndex) {
  script_.push_back({TPromptKind::OpenFiles, filterIndex, !files.isEmpty(), files, {}});
  return *this;
}
TScriptedPrompts& TScriptedPrompts::AnswerSaveFile(const QString& file, int filterIndex) {
  script_.push_back({TPromptKind::SaveFile, filterIndex, !file.isEmpty(), {file}, {}});
  return *this;
}
TScriptedPrompts& TScriptedPrompts::AnswerFolder(const QString& folder) {
  script_.push_back({TPromptKind::ChooseFolder, 0, !folder.isEmpty(), {folder}, {}});
  return *this;
}
TScriptedPrompts& TScriptedPrompts::AnswerMenu(const QString& actionText) {
  script_.push_back({TPromptKind::PopupMenu, 0, !actionText.isEmpty(), {actionText}, {}});
  return *this;
}
TScriptedPrompts& TScriptedPrompts::AnswerDialog(int result, std::function<void(QDialog&)> inspect) {
  script_.push_back({TPromptKind::Dialog, result, true, {}, std::move(inspect)});
  return *this;
}

// The prompt must already be recorded, because the failure texts quote asked.back().
bool TScriptedPrompts::Take(TPromptKind kind, Answer& out) {
  if (script_.empty()) {
    failures.push_back(QStringLiteral("unexpected %1: \"%2\"").arg(KindName(kind), asked.back().text));
    return false;
  }
  // An answer of another kind stays at the front. A later prompt of that kind can still take it,
  // while prompts of other kinds keep failing until then.
  if (script_.front().kind != kind) {
    failures.push_back(QStringLiteral("%1 asked (\"%2\") where the script answers a %3")
                           .arg(KindName(kind), asked.back().text, KindName(script_.front().kind)));
    return false;
  }
  out = std::move(script_.front());
  script_.pop_front();
  return true;
}

int TScriptedPrompts::MessageBox(const QString& text, const QString& caption, int flags) {
  asked.push_back({TPromptKind::MessageBox, caption, text, flags});
  Answer a;
  if (!Take(TPromptKind::MessageBox, a)) return MessageBoxEscapeAnswer(flags);
  int ids[3];
  const int n = MessageBoxButtons(flags, ids);
  // The scripted id must be a button the flags really produce. Otherwise the answer is used up, a
  // failure is noted and the escape answer is returned.
  for (int i = 0; i < n; ++i)
    if (ids[i] == a.number) return a.number;
  failures.push_back(QStringLiteral("answer %1 is not a button of the box \"%2\"").arg(a.number).arg(text));
  return MessageBoxEscapeAnswer(flags);
}

bool TScriptedPrompts::InputText(const QString& caption, const QString& label, QString& value) {
  asked.push_back({TPromptKind::InputText, caption, label, 0});
  Answer a;
  // Take runs first, so a scripted cancel is also removed from the queue; value is left as it was.
  if (!Take(TPromptKind::InputText, a) || !a.ok) return false;
  value = a.texts.value(0);
  return true;
}

bool TScriptedPrompts::AskPassword(const QString& caption, const QString& label, QString& password) {
  asked.push_back({TPromptKind::Password, caption, label, 0});
  Answer a;
  if (!Take(TPromptKind::Password, a) || !a.ok) return false;
  password = a.texts.value(0);
  return true;
}

QStringList TScriptedPrompts::OpenFiles(const TFileDialogRequest& request, bool multiple) {
  asked.push_back(
      {TPromptKind::OpenFiles, request.title, request.folder, multiple ? 1 : 0, request.filterIndex, request.acceptLabel,
       request.fileName});
  Answer a;
  if (!Take(TPromptKind::OpenFiles, a) || !a.ok) return {};
  // 0 stands for a filter the user did not touch: opened on filter 2, an answer with 0 reports 2
  // and one with 3 reports 3.
  if (request.chosenFilterIndex) *request.chosenFilterIndex = a.number ? a.number : request.filterIndex;
  // A single-file dialog returns just the first scripted file, whatever the length of the list.
  return multiple ? a.texts : QStringList{a.texts.value(0)};
}

QString TScriptedPrompts::SaveFile(const TFileDialogRequest& request) {
  asked.push_back({TPromptKind::SaveFile, request.title, request.fileName, 0, request.filterIndex});
  Answer a;
  if (!Take(TPromptKind::SaveFile, a) || !a.ok) return {};
  // A refused name opens the dialog again: the next scripted answer, if any.
  if (request.refuses && request.refuses(a.texts.value(0))) return SaveFile(request);
  if (request.chosenFilterIndex) *request.chosenFilterIndex = a.number ? a.number : request.filterIndex;
  return a.texts.value(0);
}

QString TScriptedPrompts::ChooseFolder(const QString& title, const QString& initialFolder) {
  asked.push_back({TPromptKind::ChooseFolder, title, initialFolder, 0});
  Answer a;
  if (!Take(TPromptKind::ChooseFolder, a) || !a.ok) return {};
  return a.texts.value(0);
}

QAction* TScriptedPrompts::PopupMenu(QMenu& menu, const QPoint&) {
  asked.push_back({TPromptKind::PopupMenu, menu.title(), QString(), 0});
  Answer a;
  if (!Take(TPromptKind::PopupMenu, a) || !a.ok) return nullptr;
  // "&" is stripped from the scripted text as well, so a test may write it either with or without
  // the mnemonic mark.
  QAction* action = FindAction(menu, QString(a.texts.value(0)).remove('&'));
  if (!action) failures.push_back(QStringLiteral("the menu has no item \"%1\"").arg(a.texts.value(0)));
  if (action) action->trigger();  // as QMenu::exec does before returning
  return action;
}

int TScriptedPrompts::ExecDialog(QDialog& dialog, const QString& kind) {
  if (kind == QLatin1String("password")) {
    // The password prompt is answered by the password script: the answer is
    // typed into the dialog's edit.
    const auto* object = dialog.findChild<QLabel*>(QStringLiteral("Label_ObjectName"));
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit_Password"));
    const auto* enter = dialog.findChild<QLabel*>(QStringLiteral("Label_EnterPwd"));
    QString password;
    // AskPassword does the recording and takes the answer, so this prompt needs a queued password,
    // not a queued dialog answer.
    const bool answered = AskPassword(dialog.windowTitle(), object ? object->text() : QString(), password);
    // AskPassword has just added the record, so asked.back() is this prompt, even when no answer
    // was found.
    if (enter) asked.back().detail = enter->text();
    // A dialog without the edit is rejected too, though its answer has been used up.
    if (!answered || !edit) return QDialog::Rejected;
    edit->setText(password);
    password.fill(QChar(0));
    return QDialog::Accepted;
  }
  asked.push_back({TPromptKind::Dialog, kind, dialog.windowTitle(), 0});
  Answer a;
  // 0 equals QDialog::Rejected, so an unscripted dialog looks cancelled.
  if (!Take(TPromptKind::Dialog, a)) return 0;
  // The dialog is not run here; inspect is the chance for a test to work with it before the
  // scripted result is returned.
  if (a.inspect) a.inspect(dialog);
  return a.number;
}
