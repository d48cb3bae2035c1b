#include "controls/my_tree_view.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QTimerEvent>
#include <QToolTip>

#include "controls/row_text_delegate.h"
#include "platform/handler_guard.h"

namespace {

// Calls back on the first key press or mouse press anywhere in the program.
class TInputWatch : public QObject {
 public:
  TInputWatch(QObject* parent, std::function<void()> onInput) : QObject(parent), onInput_(std::move(onInput)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: onInput_(); break;
      default: break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onInput_;
};

}  // namespace

TMyTreeView::TMyTreeView(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  // Qt focuses a click-focus widget before the press reaches it, which would
  // defeat a veto; the tree takes the focus itself once a press is allowed.
  setFocusPolicy(Qt::TabFocus);
  // Every row is one line of the same font with an icon of the same size.
  // Said so, the view places a row by arithmetic; otherwise it measures the
  // text of every row between the top of the view and the row, and a change
  // of many items in a long outline costs the square of their number.
  setUniformRowHeights(true);
  // Qt tells of an expansion only after the fact; a refused one is undone at
  // once, inside the same event, so no sub-item is ever painted.
  connect(this, &QTreeWidget::itemExpanded, this, &TMyTreeView::ItemExpanded);
  looks_.rowSelect = false;
  setStyle(new TViewLookStyle(this, looks_));
  setItemDelegate(new TViewLookDelegate(this, looks_));
}

void TMyTreeView::SetShowLines(bool on) {
  looks_.lines = on;
  viewport()->update();
}

void TMyTreeView::SetHotTrack(bool on) {
  looks_.hotTrack = on;
  SetHoverTracking(this, on);
  viewport()->update();
}

void TMyTreeView::SetRowSelect(bool on) {
  looks_.rowSelect = on;
  setAllColumnsShowFocus(on);
  viewport()->update();
}

void TMyTreeView::currentChanged(const QModelIndex& currentIndex, const QModelIndex& previousIndex) {
  QTreeWidget::currentChanged(currentIndex, previousIndex);
  QTreeWidgetItem* current = itemFromIndex(currentIndex);
  QTreeWidgetItem* previous = itemFromIndex(previousIndex);
  if (!autoExpand_ || !current) return;
  // The item selected before closes unless the new one lies inside it.
  bool inside = false;
  for (QTreeWidgetItem* up = current->parent(); up && !inside; up = up->parent()) inside = up == previous;
  if (previous && previous != current && !inside) previous->setExpanded(false);
  current->setExpanded(true);
}

bool TMyTreeView::ShowTitleTip(QHelpEvent* event) {
  QTreeWidgetItem* item = toolTips_ ? itemAt(event->pos()) : nullptr;
  if (!item) {
    QToolTip::hideText();
    return true;
  }
  // Only a title the view cuts off needs the tip.
  const QRect cell = visualItemRect(item);
  const QModelIndex index = indexFromItem(item);
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const int need = itemDelegateForIndex(index)->sizeHint(option, index).width();
  if (cell.left() + need <= viewport()->width()) {
    QToolTip::hideText();
    return true;
  }
  QToolTip::showText(event->globalPos(), TRowTextDelegate::RowText(item->text(0)), viewport(), cell);
  return true;
}

void TMyTreeView::ItemExpanded(QTreeWidgetItem* item) {
  if (!_OnExpanding || collapsing_) return;
  bool allow = true;
  GuardedCall([&] { _OnExpanding(item, allow); });
  if (allow) return;
  collapsing_ = true;
  item->setExpanded(false);
  collapsing_ = false;
}

void TMyTreeView::startDrag(Qt::DropActions supportedActions) {
  if (_OnStartDrag)
    GuardedCall([&] { _OnStartDrag(); });
  else
    QTreeWidget::startDrag(supportedActions);
}

void TMyTreeView::scrollContentsBy(int dx, int dy) {
  QWidget* view = viewport();
  // Moving the picture copies the whole viewport; a second move before the
  // paint would copy it again only for the paint to draw it over. (An open
  // editor in the viewport is moved along, the usual way.)
  if (!scrolledSincePaint_ || !view->children().isEmpty() || !view->updatesEnabled()) {
    scrolledSincePaint_ = true;
    QTreeWidget::scrollContentsBy(dx, dy);
    return;
  }
  view->setUpdatesEnabled(false);  // the viewport is not moved ...
  QTreeWidget::scrollContentsBy(dx, dy);
  view->setUpdatesEnabled(true);  // ... but painted whole
}

bool TMyTreeView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Paint) scrolledSincePaint_ = false;
  if (event->type() == QEvent::ToolTip) return ShowTitleTip(static_cast<QHelpEvent*>(event));
  return QTreeWidget::viewportEvent(event);
}

void TMyTreeView::mousePressEvent(QMouseEvent* event) {
  CancelClickRename();
  const TMouseButtonDownEvent* handler = nullptr;
  if (event->button() == Qt::LeftButton && _OnLButtonDown) handler = &_OnLButtonDown;
  if (event->button() == Qt::RightButton && _OnRButtonDown) handler = &_OnRButtonDown;
  if (handler) {
    // Alt and double-click are never reported; coordinates are those of the
    // client area, as unsigned 16-bit values.
    const TShiftState shift = ShiftStateOf(event->modifiers() & ~Qt::AltModifier, event->buttons() | event->button());
    const QPoint p = event->position().toPoint();
    bool allowDefault = true;
    // The flag stays as the handler left it, also when the handler failed.
    GuardedCall([&] { (*handler)(this, shift, p.x() & 0xFFFF, p.y() & 0xFFFF, allowDefault); });
    if (!allowDefault) {
      vetoed_ |= event->button();
      event->accept();
      return;
    }
  }
  vetoed_ &= ~event->button();
  // Only a click on the item that already was the selected one renames it;
  // the click that selects an item never does.
  const QModelIndex pressed = indexAt(event->position().toPoint());
  pressOnSelected_ = pressed.isValid() && pressed == currentIndex() && selectionModel()->isSelected(pressed);
  setFocus(Qt::MouseFocusReason);
  QTreeWidget::mousePressEvent(event);
}

void TMyTreeView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & vetoed_) {
    event->accept();
    return;
  }
  bool handled = false;
  if (_OnMouseMove) GuardedCall([&] { handled = _OnMouseMove(event); });
  if (handled) {
    event->accept();
    return;
  }
  QTreeWidget::mouseMoveEvent(event);
}

void TMyTreeView::mouseReleaseEvent(QMouseEvent* event) {
  if (_OnMouseUp) GuardedCall([&] { _OnMouseUp(event); });
  if (vetoed_ & event->button()) {
    vetoed_ &= ~event->button();
    event->accept();
    return;
  }
  QTreeWidget::mouseReleaseEvent(event);
}

void TMyTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
    hint = QAbstractItemDelegate::NoHint;
  QTreeWidget::closeEditor(editor, hint);
}

bool TMyTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const EditTrigger last = lastEditTrigger_;
  lastEditTrigger_ = trigger;
  if (trigger == SelectedClicked && (editTriggers() & SelectedClicked)) {
    // The release that ends a double click is no click on a selected item.
    if (last == DoubleClicked || state() == EditingState || !index.isValid() || !pressOnSelected_) return false;
    clickRenameIndex_ = index;
    clickRename_.start(QApplication::doubleClickInterval(), this);
    if (!clickRenameWatch_) clickRenameWatch_ = new TInputWatch(this, [this] { CancelClickRename(); });
    qApp->installEventFilter(clickRenameWatch_);
    return false;
  }
  if (trigger == DoubleClicked) CancelClickRename();
  return QTreeWidget::edit(index, trigger, event);
}

void TMyTreeView::timerEvent(QTimerEvent* event) {
  if (event->timerId() != clickRename_.timerId()) {
    QTreeWidget::timerEvent(event);
    return;
  }
  const QModelIndex index = clickRenameIndex_;
  CancelClickRename();
  if (index.isValid() && index == currentIndex() && hasFocus() && isVisible()) QTreeWidget::edit(index);
}

void TMyTreeView::CancelClickRename() {
  clickRename_.stop();
  clickRenameIndex_ = QPersistentModelIndex();
  if (clickRenameWatch_) qApp->removeEventFilter(clickRenameWatch_);
}

void TMyTreeView::focusOutEvent(QFocusEvent* event) {
  CancelClickRename();
  QTreeWidget::focusOutEvent(event);
}

void TMyTreeView::keyPressEvent(QKeyEvent* event) {
  CancelClickRename();
  QTreeWidget::keyPressEvent(event);
}
