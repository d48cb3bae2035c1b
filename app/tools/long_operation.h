#pragma once
// A long operation of the main window (a copy, an import, an export). While
// it runs the window is busy, so auto-save, open, close and quit wait or
// refuse and no editing command runs, and the user's input is swallowed
// with each Esc press recorded for PeekEscapeKey.

#include "platform/escape_poller.h"

class TMainForm;

class TLongOperation {
 public:
  explicit TLongOperation(TMainForm& window);
  ~TLongOperation();
  TLongOperation(const TLongOperation&) = delete;
  TLongOperation& operator=(const TLongOperation&) = delete;

 private:
  TMainForm& window_;
  bool previousBusy_;
  TUserInputBlock inputBlock_;
};
