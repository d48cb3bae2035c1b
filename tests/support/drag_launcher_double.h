#pragma once
// A drag launcher for tests: an offscreen platform cannot drag. It keeps
// what each drag carried and, while the "drag" runs, calls onDrag (to drop
// the data on a window, write a drop notice, change the window meanwhile);
// the drag's result is what onDrag returns, else result.

#include <QMimeData>
#include <functional>
#include <memory>
#include <vector>

#include "platform/drag_launcher.h"

class TDragLauncherDouble : public TDragLauncher {
 public:
  Qt::DropAction Exec(QWidget* source, std::unique_ptr<QMimeData> data) override {
    sources.push_back(source);
    const Qt::DropAction action = onDrag ? onDrag(source, *data) : result;
    last = std::move(data);
    return action;
  }
  int Count() const { return int(sources.size()); }

  std::function<Qt::DropAction(QWidget* source, const QMimeData& data)> onDrag;
  Qt::DropAction result = Qt::CopyAction;
  std::vector<QWidget*> sources;
  std::unique_ptr<QMimeData> last;
};
