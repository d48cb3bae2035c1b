/*
 * Paints the drag's cursors and runs a drag through Qt unless another launcher is installed.
 * DragLauncher() looks at the installed pointer on each call, so a launcher set by SetDragLauncher
 * serves from the next call on, and null brings back the built-in one. DragActionOfKeys stands
 * apart: it turns the held keys into one of the three actions the Qt drag offers.
 */
#include "platform/drag_launcher.h"

#include <QDrag>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>

namespace {
// A 32x32 drag cursor: the arrow, and beside it a plus (copy), a bent
// arrow (move) or three menu lines (ask).
QPixmap DragCursor(Qt::DropAction action) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  arrow.moveTo(1, 1);
  arrow.lineTo(1, 17);
  arrow.lineTo(5, 13);
  arrow.lineTo(8, 20);
  arrow.lineTo(11, 19);
  arrow.lineTo(8, 12);
  arrow.lineTo(13, 12);
  arrow.closeSubpath();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPath(arrow);
  // QRect counts its last pixel in, so right() and bottom() are both 28 and the centre is (21,
  // 22); the marks below are placed from these.
  const QRect box(14, 16, 15, 13);
  p.setBrush(Qt::white);
  p.drawRect(box);
  p.setPen(QPen(Qt::black, 2));
  if (action == Qt::CopyAction) {
    p.drawLine(box.center().x(), box.top() + 3, box.center().x(), box.bottom() - 2);
    p.drawLine(box.left() + 3, box.center().y(), box.right() - 2, box.center().y());
  } else if (action == Qt::MoveAction) {
    p.drawLine(box.left() + 3, box.center().y(), box.right() - 3, box.center().y());
    p.drawLine(box.right() - 6, box.center().y() - 3, box.right() - 3, box.center().y());
    p.drawLine(box.right() - 6, box.center().y() + 3, box.right() - 3, box.center().y());
  } else {
    p.setPen(QPen(Qt::black, 1));
    for (int y : {box.top() + 3, box.top() + 6, box.top() + 9}) p.drawLine(box.left() + 3, y, box.right() - 3, y);
  }
  return pixmap;
}

class TQtDragLauncher : public TDragLauncher {
 public:
  Qt::DropAction Exec(QWidget* source, std::unique_ptr<QMimeData> data) override {
    auto* drag = new QDrag(source);
    // QDrag takes ownership of the data, so the pointer must give it up here or it would be
    // deleted twice.
    drag->setMimeData(data.release());
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
      drag->setDragCursor(DragCursor(action), action);
    // The drag deletes itself once it has ended.
    return drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::LinkAction);
  }
};

TQtDragLauncher qtLauncher;
TDragLauncher* installed = nullptr;
}  // namespace

TDragLauncher& DragLauncher() { return installed ? *installed : qtLauncher; }

TDragLauncher* SetDragLauncher(TDragLauncher* launcher) { return std::exchange(installed, launcher); }

Qt::DropAction DragActionOfKeys(Qt::KeyboardModifiers keys) {
  // Other modifiers, such as the keypad's, are dropped. Alt stays in, so that Ctrl+Alt, like
  // Ctrl+Shift, matches neither test and gives the link action.
  keys &= Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier;
  if (keys == Qt::ControlModifier) return Qt::CopyAction;
  if (keys == Qt::ShiftModifier) return Qt::MoveAction;
  return Qt::LinkAction;
}
