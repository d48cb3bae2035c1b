/*
 * Keeps the user informed while another program has an attachment open, and turns the end of that
 * wait into a yes or no for the caller. TAppWait owns the dialog and the stop flag, which the
 * dialog holds by pointer. Wait runs a local event loop that the process callback or the dialog's
 * buttons end through OnStop and OnDone. If the program returned at once, the callback switches
 * the dialog to its second form and the loop goes on until the user presses a button. Once a stop
 * is confirmed, the flag stays set and later waits return false at once.
 */
#include "content/wait_app_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/config_options.h"
#include "platform/message_box.h"

namespace {

QString Lang(const char* key, const QString& text) { return ConfigOptions.GetLangQText(key, text); }

QString Title() { return QString::fromUtf8(ConfigOptions.application.title.c_str()); }

QLabel* MakeLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // The dialog has a fixed width, so long translations must wrap and make it taller.
  label->setWordWrap(true);
  return label;
}

}  // namespace

TDlgBox_WaitApp::TDlgBox_WaitApp(QWidget* owner, bool* stop) : QDialog(owner), stop_(stop) {
  setObjectName("DlgBox_WaitApp");
  // A fixed border and no title-bar buttons: the dialog goes only by its
  // own buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
  setCursor(Qt::BusyCursor);
  ConfigOptions.ApplyFormFont(this);
  Label1 = MakeLabel(this, "Label1");
  Label2 = MakeLabel(this, "Label2");
  Label3 = MakeLabel(this, "Label3");
  DoneBtn = new QPushButton(this);
  DoneBtn->setObjectName("DoneBtn");
  // Hidden until ShowDoneForm, as the user has nothing to confirm while the process itself can be
  // watched.
  DoneBtn->hide();
  CancelBtn = new QPushButton(this);
  CancelBtn->setObjectName("CancelBtn");
  // Child widgets take over the dialog's busy cursor unless they have their own; the arrow shows
  // that the buttons can be pressed.
  CancelBtn->setCursor(Qt::ArrowCursor);
  DoneBtn->setCursor(Qt::ArrowCursor);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(DoneBtn);
  buttons->addWidget(CancelBtn);
  auto* layout = new QVBoxLayout(this);
  for (QLabel* label : {Label1, Label2, Label3}) layout->addWidget(label);
  layout->addLayout(buttons);
  setFixedWidth(420);
  connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
  connect(DoneBtn, &QPushButton::clicked, this, [this] { DoneBtnClick(); });
  ApplyLanguageTexts();
  // Without a flag there is no way to pass a stop on, so Cancel is disabled, and CancelBtnClick
  // returns early for Esc and closing the window as well.
  CancelBtn->setEnabled(stop_ != nullptr);
  if (stop_) *stop_ = false;
}

// Runs in the constructor and again from ShowDoneForm; doneForm_ decides which set of texts is
// used. The size is adjusted at the end because the height follows from the wrapped texts.
void TDlgBox_WaitApp::ApplyLanguageTexts() {
  const QString title = Title();
  if (!doneForm_) {
    setWindowTitle(Lang("DlgBox_WaitApp.Caption", "Listening ..."));
    Label1->setText(
        Lang("DlgBox_WaitApp.Label1.Caption", title + " is busy in listening to the opening attachments..."));
    Label2->setText(Lang("DlgBox_WaitApp.Label2.Caption",
                         "To stop listening, please press Cancel button. But you'll lose the modifications that you "
                         "made to the opening attachments."));
    Label3->setText(Lang("DlgBox_WaitApp.Label3.Caption",
                         "To avoid problems, or to save the modifications, it's recommended to close the opening "
                         "attachment first and " +
                             title + " will automatically be activated."));
  } else {
    setWindowTitle(Lang("DlgBox_WaitApp.DoneCaption", "Editing ..."));
    Label1->setText(Lang("DlgBox_WaitApp.DoneLabel1.Caption",
                         "The attachment was passed to a program that was already running, so " + title +
                             " cannot tell when you have finished with it."));
    Label2->setText(Lang("DlgBox_WaitApp.DoneLabel2.Caption",
                         "Save your changes in that program and close the attachment there, then press \"Done "
                         "editing\": " +
                             title + " stores the changes back into the document."));
    Label3->setText(Lang("DlgBox_WaitApp.DoneLabel3.Caption",
                         "Pressing Cancel stops listening, and the modifications that you made to the opening "
                         "attachments are lost."));
  }
  DoneBtn->setText(Lang("DlgBox_WaitApp.DoneBtn.Caption", "&Done editing"));
  CancelBtn->setText(Lang("CancelBtn", "Cancel"));
  adjustSize();
}

void TDlgBox_WaitApp::ShowDoneForm() {
  if (doneForm_) return;
  // Must be set before the texts are applied, since ApplyLanguageTexts chooses by it.
  doneForm_ = true;
  ApplyLanguageTexts();
  DoneBtn->show();
  DoneBtn->setDefault(true);
  DoneBtn->setFocus();
  setCursor(Qt::ArrowCursor);
  adjustSize();
}

// Cancel, Esc and closing the window all lead here. Once a stop has been confirmed, further calls
// return without asking again.
void TDlgBox_WaitApp::CancelBtnClick() {
  if (!stop_ || *stop_) return;
  // The second button, No, is the default, so a stray Enter keeps the wait going and the
  // modifications are not lost.
  const int answer = ShowAppMessageBox(Lang("DlgBox_WaitApp.PromptAbort", "Do you really want to stop listening?"),
                                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer != IDYES) return;
  *stop_ = true;
  // The flag is already set when OnStop runs, so the code it wakes can rely on it.
  if (OnStop) OnStop();
}

void TDlgBox_WaitApp::DoneBtnClick() {
  if (doneForm_ && OnDone) OnDone();
}

void TDlgBox_WaitApp::closeEvent(QCloseEvent* event) {
  // Closing the window is the Cancel button: the question comes first.
  event->ignore();
  CancelBtnClick();
}

// The dialog's constructor clears stop_ through the pointer. The dialog is shown without a loop of
// its own, so the repaint draws it now instead of when Wait first handles events.
TAppWait::TAppWait(QWidget* owner) : owner_(owner) {
  dialog_ = std::make_unique<TDlgBox_WaitApp>(owner, &stop_);
  // The owner takes no input while the dialog shows; it is not disabled, so
  // the dialog, its child window, stays enabled.
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->show();
  dialog_->repaint();
}

TAppWait::~TAppWait() {
  // The dialog goes first: while this application-modal window exists, the owner takes no input.
  // It also holds a pointer to stop_, so it must not outlive this object.
  dialog_.reset();
  if (owner_) {
    owner_->raise();
    owner_->activateWindow();
  }
}

bool TAppWait::Wait(const TProcessPtr& process) {
  if (!process || stop_) return false;
  QEventLoop loop;
  // The loop lives on the stack. The guarded pointer turns null when it is destroyed, so a
  // callback that comes later does nothing.
  QPointer<QEventLoop> guard(&loop);
  enum { kStopped = 0, kEnded = 1 };
  dialog_->OnStop = [guard] {
    if (guard) guard->exit(kStopped);
  };
  dialog_->OnDone = [guard] {
    if (guard) guard->exit(kEnded);
  };
  // The callback may come after this wait is over: it holds no reference to
  // the dialog, only the loop's guard and the process.
  TDlgBox_WaitApp* dialog = dialog_.get();
  QPointer<QDialog> dialogGuard(dialog);
  // The process keeps this callback, so a shared pointer inside it would make the process hold
  // itself alive; the weak one does not.
  std::weak_ptr<TProcessHandle> weak = process;
  // The application-start cursor while the program runs; the plain arrow
  // once the user is the one to say when it is over.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  process->OnEnded([guard, dialogGuard, weak] {
    const TProcessPtr p = weak.lock();
    if (!guard || !p) return;
    switch (p->Outcome()) {
      // The loop is not ended here: it keeps running until Done or Cancel is pressed.
      case TProcessOutcome::ReturnedAtOnce:
        // Replaces the busy cursor instead of stacking a second one, so the single restore after
        // the loop is enough.
        QApplication::changeOverrideCursor(Qt::ArrowCursor);
        if (dialogGuard) static_cast<TDlgBox_WaitApp*>(dialogGuard.data())->ShowDoneForm();
        break;
      case TProcessOutcome::FailedAtOnce: guard->exit(kStopped); break;
      default: guard->exit(kEnded); break;
    }
  });
  const int result = loop.exec();
  QApplication::restoreOverrideCursor();
  // The dialog outlives this call and may serve another Wait, so the callbacks of this loop are
  // taken off it.
  dialog->OnStop = nullptr;
  dialog->OnDone = nullptr;
  // A confirmed stop wins even if the process ended while the question was still open.
  return result == kEnded && !stop_;
}
