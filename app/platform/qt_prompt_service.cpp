/*
 * Shows the program's prompts with Qt dialogs and turns their results into the plain values of the
 * prompt interface. Each call is self-contained: it looks up the active window as parent, runs a
 * modal dialog and hands back the answer, with no state kept between calls. Message boxes travel
 * from Windows-style flags to button ids, then to Qt buttons and back to an id. The file dialogs
 * translate between 1-based filter numbers and Qt's filter strings, which are joined by ";;".
 */
#include "platform/qt_prompt_service.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "platform/message_box.h"

namespace {

// Looked up anew for each prompt, so one opened from within another dialog is parented to that
// dialog. Null when no window of the program is active, which makes the prompt a top-level window.
QWidget* Owner() { return QApplication::activeWindow(); }

// Ids without a case of their own, IDNO among them, map to the No button.
QMessageBox::StandardButton ButtonFor(int id) {
  switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    default: return QMessageBox::No;
  }
}

QMessageBox::Icon IconFor(int flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

}  // namespace

int TQtPromptService::MessageBox(const QString& text, const QString& caption, int flags) {
  QMessageBox box(IconFor(flags), caption, text, QMessageBox::NoButton, Owner());
  int ids[3];
  const int n = MessageBoxButtons(flags, ids);
  // Keeps the id beside each button Qt creates, so the clicked button leads straight back to the
  // caller's id without a reverse switch.
  std::map<QAbstractButton*, int> answers;
  for (int i = 0; i < n; ++i) answers[box.addButton(ButtonFor(ids[i]))] = ids[i];
  // The default-button bits sit in the third hex digit: MB_DEFBUTTON2 (0x100) shifted by 8 gives
  // index 1. The minimum keeps the index inside ids: on a box with one button, min(1, 0) picks
  // index 0.
  const int defIndex = std::min((flags & MB_DEFMASK) >> 8, n - 1);
  box.setDefaultButton(ButtonFor(ids[defIndex]));
  box.setEscapeButton(box.button(ButtonFor(MessageBoxEscapeAnswer(flags))));
  box.exec();
  const auto it = answers.find(box.clickedButton());
  // A box closed without one of the mapped buttons being clicked counts as the escape answer.
  return it != answers.end() ? it->second : MessageBoxEscapeAnswer(flags);
}

bool TQtPromptService::InputText(const QString& caption, const QString& label, QString& value) {
  bool ok = false;
  const QString text = QInputDialog::getText(Owner(), caption, label, QLineEdit::Normal, value, &ok);
  // The caller's text changes only on OK; after Cancel it still holds the value that was proposed.
  if (ok) value = text;
  return ok;
}

bool TQtPromptService::AskPassword(const QString& caption, const QString& label, QString& password) {
  QDialog dialog(Owner());
  dialog.setWindowTitle(caption);
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(label, &dialog);
  prompt->setWordWrap(true);
  auto* edit = new QLineEdit(&dialog);
  edit->setEchoMode(QLineEdit::Password);
  prompt->setBuddy(edit);
  // Screen readers need a name for the edit even when the caller passes a blank label.
  edit->setAccessibleName(label.trimmed().isEmpty() ? QStringLiteral("Password") : label.trimmed());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(prompt);
  layout->addWidget(edit);
  layout->addWidget(buttons);
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (ok) password = edit->text();
  // Leave no copy of the typed text in the widget.
  edit->setText(QString(edit->text().size(), QChar('*')));
  edit->clear();
  return ok;
}

QStringList TQtPromptService::OpenFiles(const TFileDialogRequest& r, bool multiple) {
  const QString start = r.fileName.isEmpty() ? r.folder : QDir(r.folder).filePath(r.fileName);
  const QStringList filters = r.filter.split(QStringLiteral(";;"));
  // Filter numbers start at 1, while the list starts at 0. value() gives an empty string for a
  // number outside the list, 0 included, and the dialog then picks its own first filter.
  QString selected = filters.value(r.filterIndex - 1);
  QStringList chosen;
  if (!r.acceptLabel.isEmpty()) {
    // The desktop's own dialog takes no label of ours.
    QFileDialog dialog(Owner(), r.title, start, r.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, r.acceptLabel);
    if (!selected.isEmpty()) dialog.selectNameFilter(selected);
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.selectedFiles();
    // Read back after the dialog closes, because the user may have switched filters; the static
    // calls below do the same through &selected.
    selected = dialog.selectedNameFilter();
  } else if (multiple) {
    chosen = QFileDialog::getOpenFileNames(Owner(), r.title, start, r.filter, &selected);
  } else {
    const QString one = QFileDialog::getOpenFileName(Owner(), r.title, start, r.filter, &selected);
    if (!one.isEmpty()) chosen << one;
  }
  // Reported only when a file was chosen. The second of three filters has list index 1 and is
  // reported as 2; a filter not found gives -1 + 1 = 0.
  if (r.chosenFilterIndex && !chosen.isEmpty()) *r.chosenFilterIndex = int(filters.indexOf(selected)) + 1;
  return chosen;
}

QString TQtPromptService::SaveFile(const TFileDialogRequest& r) {
  QFileDialog dialog(Owner(), r.title, r.folder, r.filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!r.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(r.defaultSuffix);
  if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
  const QStringList filters = r.filter.split(QStringLiteral(";;"));
  // Indexing with [] needs the range check here, unlike the value() call in OpenFiles.
  if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dialog.selectNameFilter(filters[r.filterIndex - 1]);
  // With a check of the caller's, the dialog's own replace question would
  // come before it: the question is asked here, after the check.
  if (r.refuses) dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  // Each continue shows the same dialog object again, so a refused name or a declined replacement
  // lets the user pick another. Only cancelling or an accepted name leaves the loop.
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString chosen = dialog.selectedFiles().first();
    if (r.refuses) {
      if (r.refuses(chosen)) continue;
      // The text is looked up in the "QFileDialog" context so that Qt's own catalogue can
      // translate it. No is the default button, so pressing Enter does not replace the file.
      if (QFileInfo::exists(chosen) &&
          QMessageBox::warning(Owner(), dialog.windowTitle(),
                               QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                                   .arg(QFileInfo(chosen).fileName()),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        continue;
    }
    if (r.chosenFilterIndex) *r.chosenFilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return chosen;
  }
}

QString TQtPromptService::ChooseFolder(const QString& title, const QString& initialFolder) {
  return QFileDialog::getExistingDirectory(Owner(), title, initialFolder, QFileDialog::ShowDirsOnly);
}

// Null when the menu is dismissed without a choice.
QAction* TQtPromptService::PopupMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

int TQtPromptService::ExecDialog(QDialog& dialog, const QString&) { return dialog.exec(); }
