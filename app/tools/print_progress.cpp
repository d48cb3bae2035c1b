/*
 * Ties a print loop to the status-bar progress and to Esc: the constructor opens the hint line for
 * the whole job, then each PageDone moves the bar, polls for Esc and keeps answering false once it
 * was seen.
 */
#include "tools/print_progress.h"

#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/escape_poller.h"

TPrintProgress::TPrintProgress(TMainForm& window, QWidget* escapeWindow, int steps)
    : window_(window),
      escapeWindow_(escapeWindow),
      operation_(window),
      hint_(QStringLiteral("Printing ..."), true, false) {
  if (ConfigOptions.PromptLine.ProgressBar) hint_.ShowProgress(steps, QStringLiteral("Printing (Esc:Abort)"));
}

bool TPrintProgress::PageDone(int stepsDone) {
  if (ConfigOptions.PromptLine.ProgressBar) hint_.SetProgress(stepsDone);
  // A pass over the waiting events is cheap beside a page.
  if (PeekEscapeKey(&window_, escapeWindow_)) cancelled_ = true;
  return !cancelled_;
}

