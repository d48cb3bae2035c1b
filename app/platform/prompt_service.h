#pragma once
// Every modal interaction of the program goes through one prompt service:
// message boxes and questions, text and password prompts, file and folder
// dialogs, popup menus and the program's own modal dialogs (the error dialog
// among them). The program runs on the Qt implementation; tests install a
// scripted one (scripted_prompts.h) and so never block on a modal loop.

#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QPoint;

// A file-dialog filter of the program's form ("Text|*.txt|Any file|*.*") in
// the form the dialogs take ("Text (*.txt);;Any file (*)").
QString QtDialogFilter(const QString& filter);

struct TFileDialogRequest {
  QString title;
  QString folder;         // initial folder; empty for the dialog's own choice
  QString fileName;       // proposed name (save) or preselected file
  QString filter;         // Qt form: "Documents (*.ozt);;All files (*)"
  QString defaultSuffix;  // added by the save dialog to a name without one
  int filterIndex = 1;    // the filter shown first, counted from 1
  // Receives the filter the user left the dialog on (from 1) when not null.
  int* chosenFilterIndex = nullptr;
  // Save dialogs: checks a chosen name before the dialog asks whether to
  // replace an existing file. True when the caller refuses the name (it has
  // said why): the dialog opens again, so nobody is asked to confirm
  // replacing a file that will not be written.
  std::function<bool(const QString&)> refuses = nullptr;
  QString acceptLabel = QString();  // the open dialog's accept button; empty: "Open"
};

class TPromptService {
 public:
  virtual ~TPromptService() = default;

  // MB_* flags in, ID* answer out (message_box.h).
  virtual int MessageBox(const QString& text, const QString& caption, int flags) = 0;
  // A one-line text; value holds the proposal and receives the text. False
  // when cancelled (value unchanged).
  virtual bool InputText(const QString& caption, const QString& label, QString& value) = 0;
  // A password, typed hidden. False when cancelled. The caller wipes the
  // text after use (password.fill(QChar(0))).
  virtual bool AskPassword(const QString& caption, const QString& label, QString& password) = 0;
  // The chosen files; empty when cancelled.
  virtual QStringList OpenFiles(const TFileDialogRequest& request, bool multiple) = 0;
  // The chosen file name; empty when cancelled.
  virtual QString SaveFile(const TFileDialogRequest& request) = 0;
  // The chosen folder without trailing slash (except "/"); empty when cancelled.
  virtual QString ChooseFolder(const QString& title, const QString& initialFolder) = 0;
  // The chosen action of the menu, or null when the menu was dismissed.
  virtual QAction* PopupMenu(QMenu& menu, const QPoint& globalPos) = 0;
  // Runs one of the program's own modal dialogs and returns its result code
  // (QDialog::Accepted / Rejected or the dialog's own). `kind` names the
  // dialog for scripts ("error", "options", ...).
  virtual int ExecDialog(QDialog& dialog, const QString& kind) = 0;
};

// The service in use: the one installed last, else the Qt implementation.
TPromptService& Prompts();
// Installs a service (not owned); null goes back to the Qt implementation.
// Returns the service that was installed before.
TPromptService* SetPromptService(TPromptService* service);

// Installs a service for the lifetime of a scope.
class TScopedPromptService {
 public:
  explicit TScopedPromptService(TPromptService& service) : previous_(SetPromptService(&service)) {}
  ~TScopedPromptService() { SetPromptService(previous_); }
  TScopedPromptService(const TScopedPromptService&) = delete;
  TScopedPromptService& operator=(const TScopedPromptService&) = delete;

 private:
  TPromptService* previous_;
};
