#pragma once
// Waiting for another program that has attachments open. The wait dialog
// says that the program listens, and offers to stop; while it shows, it is
// the only window of the program that takes input. When the started program
// returned at once (it handed the file to a copy that was already running),
// the dialog turns into its "done editing" form: the user says when the
// editing is over, since no process is left to wait for.

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/launcher.h"

class QLabel;
class QPushButton;

class TDlgBox_WaitApp : public QDialog {
 public:
  // The stop flag is cleared; Cancel is enabled only when there is one.
  TDlgBox_WaitApp(QWidget* owner, bool* stop);
  void ApplyLanguageTexts();
  // Turns the dialog into its "done editing" form.
  void ShowDoneForm();
  bool IsDoneForm() const { return doneForm_; }
  // Asks whether to stop; on Yes sets the stop flag and tells OnStop. The
  // dialog stays until its owner frees it.
  void CancelBtnClick();
  void DoneBtnClick();

  QLabel *Label1, *Label2, *Label3;
  QPushButton *DoneBtn, *CancelBtn;
  std::function<void()> OnStop, OnDone;

 protected:
  void reject() override { CancelBtnClick(); }
  void closeEvent(QCloseEvent* event) override;

 private:
  bool* stop_;
  bool doneForm_ = false;
};

// Owns the wait dialog for one command: shows it without blocking, with the
// owner window blocked for input, and gives the owner back on top when the
// command ends, also by an exception.
class TAppWait {
 public:
  explicit TAppWait(QWidget* owner);
  ~TAppWait();
  TAppWait(const TAppWait&) = delete;
  TAppWait& operator=(const TAppWait&) = delete;

  TDlgBox_WaitApp* GetHandle() const { return dialog_.get(); }
  bool Stopped() const { return stop_; }
  // Runs the event loop until the program has ended (true), the user said
  // "done editing" after it returned at once (true), it failed at once
  // (false), or the user stopped the wait (false). Nothing spins meanwhile:
  // the loop sleeps until the process, a button or a repaint wakes it.
  bool Wait(const TProcessPtr& process);

 private:
  QWidget* owner_;
  bool stop_ = false;
  std::unique_ptr<TDlgBox_WaitApp> dialog_;
};
