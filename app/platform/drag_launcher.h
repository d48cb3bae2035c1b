#pragma once
// Starting a drag of the window's own: the Qt drag in the program, a
// recording one in tests (an offscreen platform cannot drag). The drag's
// cursors are the program's own images: copy for Ctrl, move for Shift, and
// the menu cursor for a drop that asks what to do.

#include <QMimeData>
#include <memory>

class QWidget;

class TDragLauncher {
 public:
  virtual ~TDragLauncher() = default;
  // Runs the drag of data from source until it ends; the action the drop
  // took (Qt::IgnoreAction when none).
  virtual Qt::DropAction Exec(QWidget* source, std::unique_ptr<QMimeData> data) = 0;
};

// The launcher in use: the one installed last, else the Qt drag.
TDragLauncher& DragLauncher();
// Installs a launcher (not owned); null goes back to the Qt drag. Returns
// the launcher installed before.
TDragLauncher* SetDragLauncher(TDragLauncher* launcher);

class TScopedDragLauncher {
 public:
  explicit TScopedDragLauncher(TDragLauncher& launcher) : previous_(SetDragLauncher(&launcher)) {}
  ~TScopedDragLauncher() { SetDragLauncher(previous_); }
  TScopedDragLauncher(const TScopedDragLauncher&) = delete;
  TScopedDragLauncher& operator=(const TScopedDragLauncher&) = delete;

 private:
  TDragLauncher* previous_;
};

// The drop action that stands for "ask with the drop menu" while the drag
// runs: no key held. Ctrl alone copies, Shift alone moves.
Qt::DropAction DragActionOfKeys(Qt::KeyboardModifiers keys);
