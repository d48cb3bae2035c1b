/*
 * Filters the drag events of a control and its viewport and lets the handlers set on the target
 * decide them. Takes() is the first gate for enter, move and drop: it needs a drop handler and,
 * when canDrop is set, its consent. onDragOver then settles the action while the drag moves, and
 * onDropAt, or else onDrop, does the work at the drop.
 */
#include "platform/drop_target.h"

#include <QAbstractScrollArea>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

TDropTarget::TDropTarget(QWidget* control) : QObject(control), control_(control) {
  control_->setAcceptDrops(true);
  control_->installEventFilter(this);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control_)) {
    viewport_ = area->viewport();
    viewport_->installEventFilter(this);
  }
}

TDropTarget::~TDropTarget() {
  control_->removeEventFilter(this);
  if (viewport_) viewport_->removeEventFilter(this);
  control_->setAcceptDrops(false);
}

bool TDropTarget::Takes(const QMimeData* data) const {
  return data && (onDrop || onDropAt) && (!canDrop || canDrop(*data));
}

QPoint TDropTarget::PointOf(QObject* watched, const QPointF& at) const {
  const QPoint p = at.toPoint();
  // Events seen on the control carry its own coordinates and are mapped; those seen on the
  // viewport already fit.
  return viewport_ && watched == control_ ? viewport_->mapFrom(control_, p) : p;
}

bool TDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (!Takes(e->mimeData())) {
        e->ignore();
      } else if (onDragOver) {
        Qt::DropAction action = e->proposedAction();
        if (onDragOver(*e->mimeData(), PointOf(watched, e->position()), e->modifiers(), action)) {
          // An action the source does not offer falls back to a copy.
          if (!(e->possibleActions() & action)) action = Qt::CopyAction;
          e->setDropAction(action);
          e->accept();
        } else {
          e->ignore();
        }
      } else {
        e->acceptProposedAction();
      }
      // Returned for refused drags too: false would pass the event on to the control's own
      // handling.
      return true;
    }
    case QEvent::DragLeave:
      if (onLeave) onLeave();
      return true;
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      bool taken = false;
      if (Takes(e->mimeData()))
        taken = onDropAt ? onDropAt(*e->mimeData(), PointOf(watched, e->position()), e->modifiers())
                         : onDrop(*e->mimeData(), e->dropAction());
      if (taken)
        e->accept();
      else
        e->ignore();
      return true;
    }
    default: return QObject::eventFilter(watched, event);
  }
}
