#pragma once
// The document-maintenance commands' helpers that are tested on their own.

#include <QString>
#include <cstdint>

// The Properties text: six lines, each number right-aligned in ten
// characters.
QString DocPropertiesText(int32_t blockCount, int32_t totalSize, int32_t fragmentSize, int32_t streamSize,
                          int outlineItems, int itemLinks);
// The same lines as a table of names, values and notes, so that the columns
// line up in a proportional font.
QString DocPropertiesGrid(int32_t blockCount, int32_t totalSize, int32_t fragmentSize, int32_t streamSize,
                          int outlineItems, int itemLinks);

// "Optimizing block[ <count> / <moved> / <index> ] ..."
QString OptimizeProgressText(int32_t blockCount, int32_t moved, int32_t index);

class TAutoHintLine;

// What the compaction's progress callback is given: the hint line to show
// the progress in (null: nothing is shown), and the clock of the last update.
struct TOptimizeProgress {
  TAutoHintLine* hint = nullptr;
  int64_t lastShownMs = -1;  // none yet
  bool stopped = false;      // Esc was pressed
};

// The library's progress callback of dvk_optimizeforsize; userValue is a
// TOptimizeProgress*. The text reaches the screen at most every 100 ms, and
// Esc is looked for then; Esc sets the stop flag.
extern "C" void ReportOptimizeProgress(int32_t blockCount, int32_t moved, int32_t index, intptr_t userValue,
                                       bool* stop);
