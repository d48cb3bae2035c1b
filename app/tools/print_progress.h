#pragma once
// A print job as a long operation: while the pages go out the window is
// busy (the user's input waits), the status bar shows how far the job is,
// and Esc, aimed at the main window or the dialog the job came from, stops
// it after the page being drawn, as a long copy stops.

#include <QString>

#include "mainform/main_form_state.h"
#include "tools/long_operation.h"

class QWidget;
class TMainForm;

class TPrintProgress {
 public:
  // steps: how many steps make the whole job (pages, or any other unit).
  TPrintProgress(TMainForm& window, QWidget* escapeWindow, int steps);
  TPrintProgress(const TPrintProgress&) = delete;
  TPrintProgress& operator=(const TPrintProgress&) = delete;

  // After each page, with the steps done; false once the user pressed Esc.
  bool PageDone(int stepsDone);
  bool Cancelled() const { return cancelled_; }

 private:
  TMainForm& window_;
  QWidget* escapeWindow_;
  TLongOperation operation_;
  TAutoHintLine hint_;
  bool cancelled_ = false;
};
