#pragma once
// The receiving end of a branch dragged from another running copy whose
// file list came too late for the window system: the branch file's path
// came with the drag, and its sender says in the drag's folder once the
// file is written, or why it could not be. The receiver waits for that word
// when a command first needs the file, with the events running and Esc to
// stop, and says why the drop did not arrive when it did not.

#include <QStringList>
#include <functional>
#include <string>

#include "platform/drag_notice.h"

class TMainForm;

// Whether the files hold their data, waiting for the sender's word on the
// first call; later calls give the first call's answer. A failure is shown
// (naming the file and the cause) on the first call; Esc ends it quietly.
std::function<bool()> DraggedFilesWaiter(TMainForm& form, const TDragNotice& notice, const QStringList& files);

// The files of a branch dragged from a window of this program, written by
// produce when first asked for: when they could not be written, the first
// call says why (the sender's word in the drag's folder), naming the file.
std::function<bool()> ProducedFilesReporter(TMainForm& form, const TDragNotice& notice, const QStringList& files,
                                            std::function<bool()> produce);

// Why a branch did not arrive when its sender could not write it.
std::string BranchNotWrittenReason();
