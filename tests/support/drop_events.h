#pragma once
// Drag and drop as the window system delivers it, for tests: the deepest
// widget under the point that takes drops gets the enter, the move and the
// drop, each only when it accepted the one before.

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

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
  if (!move.isAccepted()) return;
  QDropEvent drop(QPointF(local), possible, &data, Qt::LeftButton, keys);
  drop.setDropAction(action);
  QApplication::sendEvent(w, &drop);
  QApplication::processEvents();
}
