#pragma once
// A prompt service for tests: answers come from a script queued beforehand,
// one per prompt, in order; every prompt asked is recorded. A prompt with no
// answer queued, or with an answer of another kind, is answered as if
// cancelled and noted in `failures`, so a test can check that the program
// asked exactly what it expected. The program's password prompt (a dialog
// of kind "password") is answered by the password script: the answer is
// typed into its edit "Edit_Password" and recorded as a password prompt
// with the dialog's caption and the text of its "Label_ObjectName".

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "platform/prompt_service.h"

enum class TPromptKind { MessageBox, InputText, Password, OpenFiles, SaveFile, ChooseFolder, PopupMenu, Dialog };

struct TPromptRecord {
  TPromptKind kind;
  QString caption;  // caption, title, or the dialog kind
  QString text;     // message text, label, initial folder or file name
  int flags = 0;    // message-box flags
  int filterIndex = 0;  // file dialogs: the filter they were opened on
  QString acceptLabel = QString();  // open dialogs: the accept button's own label
  QString fileName = QString();     // open dialogs: the file name proposed
  QString detail = {};  // password dialogs: the line that asks for the password
};

class TScriptedPrompts : public TPromptService {
 public:
  TScriptedPrompts& AnswerMessageBox(int id);
  TScriptedPrompts& AnswerText(const QString& value, bool ok = true);
  TScriptedPrompts& AnswerPassword(const QString& password, bool ok = true);
  // An empty list answers as cancelled.
  // A file dialog left on filter `filterIndex` (from 1); 0 keeps the one it
  // was opened on.
  TScriptedPrompts& AnswerFiles(const QStringList& files, int filterIndex = 0);
  TScriptedPrompts& AnswerSaveFile(const QString& file, int filterIndex = 0);
  TScriptedPrompts& AnswerFolder(const QString& folder);
  // Picks the action whose text, "&" removed, equals the text (submenus
  // searched too); an empty text dismisses the menu.
  TScriptedPrompts& AnswerMenu(const QString& actionText);
  // `inspect` runs on the live dialog before the result is returned: it may
  // show it, click its buttons or render it.
  TScriptedPrompts& AnswerDialog(int result, std::function<void(QDialog&)> inspect = {});

  int Pending() const { return int(script_.size()); }
  // Drops the answers not asked for, for a test that runs a command again
  // whose questions depend on how far it got.
  void DropPending() { script_.clear(); }

  std::vector<TPromptRecord> asked;
  std::vector<QString> failures;

  int MessageBox(const QString& text, const QString& caption, int flags) override;
  bool InputText(const QString& caption, const QString& label, QString& value) override;
  bool AskPassword(const QString& caption, const QString& label, QString& password) override;
  QStringList OpenFiles(const TFileDialogRequest& request, bool multiple) override;
  QString SaveFile(const TFileDialogRequest& request) override;
  QString ChooseFolder(const QString& title, const QString& initialFolder) override;
  QAction* PopupMenu(QMenu& menu, const QPoint& globalPos) override;
  int ExecDialog(QDialog& dialog, const QString& kind) override;

 private:
  struct Answer {
    TPromptKind kind;
    int number = 0;
    bool ok = true;
    QStringList texts;
    std::function<void(QDialog&)> inspect;
  };
  // The next answer when it is of this kind; else a failure is noted.
  bool Take(TPromptKind kind, Answer& out);
  std::deque<Answer> script_;
};
