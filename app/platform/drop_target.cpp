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

bool TDropTarget::Takes(const QMimeData* data) const { return data && onDrop && (!canDrop || canDrop(*data)); }

bool TDropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      if (Takes(e->mimeData()))
        e->acceptProposedAction();
      else
        e->ignore();
      return true;
    }
    case QEvent::DragLeave: return true;
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      if (Takes(e->mimeData()) && onDrop(*e->mimeData(), e->dropAction()))
        e->acceptProposedAction();
      else
        e->ignore();
      return true;
    }
    default: return QObject::eventFilter(watched, event);
  }
}
