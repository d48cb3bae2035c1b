#pragma once
// Drag and drop as the window system delivers it, for tests: the deepest
// widget under the point that takes drops gets the enter, the move and the
// drop, each only when it accepted the one before.
//
// Qt remembers the widget that accepted a drag's enter until a leave or a
// drop reaches it, and hands it every later move, drop and leave, whoever
// they are sent to, even after that widget is deleted. A synthetic drag must
// therefore end in a drop or a leave before its window goes.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

// Ends a synthetic drag as the pointer leaving the window does: the widget
// that holds the drag gets the leave (any widget serves as the receiver).
inline void LeaveDrag(QWidget* anyWidget) {
  QDragLeaveEvent leave;
  QApplication::sendEvent(anyWidget, &leave);
}

// Drops data at the point `at` of `target` (its coordinates) with the action,
// the keys held.
inline void DeliverDrop(QWidget* target, const QPoint& at, const QMimeData& data, Qt::DropAction action,
                        Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QWidget* window = target->window();
  const QPoint inWindow = target->mapTo(window, at);
  QWidget* w = window->childAt(inWindow);
  while (w && !w->acceptDrops()) w = w->parentWidget();
  if (!w) return;
  const QPoint local = w->mapFrom(window, inWindow);
  const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QDragEnterEvent enter(local, possible, &data, Qt::LeftButton, keys);
  enter.setDropAction(action);
  QApplication::sendEvent(w, &enter);
  if (!enter.isAccepted()) return;
  QDragMoveEvent move(local, possible, &data, Qt::LeftButton, keys);
  move.setDropAction(action);
  QApplication::sendEvent(w, &move);
  if (!move.isAccepted()) {
    LeaveDrag(w);
    return;
  }
  QDropEvent drop(QPointF(local), possible, &data, Qt::LeftButton, keys);
  drop.setDropAction(action);
  QApplication::sendEvent(w, &drop);
  QApplication::processEvents();
}
