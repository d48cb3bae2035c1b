#pragma once
// The outline's tree view. Its owner sees every left and right button press
// before the tree does and may veto it: a vetoed press changes neither the
// selection nor the focus, starts no drag and no label edit.

#include <QBasicTimer>
#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <functional>

#include "controls/view_looks.h"
#include "platform/shift_state.h"

// (sender, keys and buttons held, x, y in the tree's client area,
// allowDefault: set false to veto the press)
using TMouseButtonDownEvent = std::function<void(QObject* sender, TShiftState shift, int x, int y, bool& allowDefault)>;

class TMyTreeView : public QTreeWidget {
  Q_OBJECT
 public:
  explicit TMyTreeView(QWidget* parent = nullptr);
  using QTreeWidget::edit;

  TMouseButtonDownEvent _OnLButtonDown;
  TMouseButtonDownEvent _OnRButtonDown;
  // A drag of the view's rows begins; when set, it starts the drag itself.
  std::function<void()> _OnStartDrag;
  // A mouse move in the viewport, before the view's own handling; true when
  // the owner handled it (it started a drag).
  std::function<bool(QMouseEvent* event)> _OnMouseMove;
  // A button is released in the viewport, before the view's own handling.
  std::function<void(QMouseEvent* event)> _OnMouseUp;
  // An item is about to expand (by the user or the program); allow false
  // keeps it collapsed, before anything of its sub-items is painted.
  std::function<void(QTreeWidgetItem* item, bool& allow)> _OnExpanding;

  // A bulk change of the rows: DeferLayout before it, and the rows are laid
  // out once, however many items are added, removed, expanded or collapsed;
  // LayOutNow after it, before the rows are painted. Without the first the
  // view follows each change on its own (collapsing an item with thousands
  // of sub-items and expanding it again hides and shows the scroll bar);
  // without the second the paint itself lays the rows out, and the view
  // asks for a second paint from inside the first.
  void DeferLayout() { scheduleDelayedItemsLayout(); }
  void LayOutNow() { executeDelayedItemsLayout(); }

  // The looks and habits the options choose.
  // Dotted lines join each item to its parent and siblings.
  void SetShowLines(bool on);
  bool ShowLines() const { return looks_.lines; }
  // The item under the mouse is marked.
  void SetHotTrack(bool on);
  bool HotTrack() const { return looks_.hotTrack; }
  // A title cut off at the view's edge shows whole in a tool tip.
  void SetToolTips(bool on) { toolTips_ = on; }
  bool ToolTips() const { return toolTips_; }
  // Selecting an item opens it and closes the item selected before.
  void SetAutoExpand(bool on) { autoExpand_ = on; }
  bool AutoExpand() const { return autoExpand_; }
  // The highlight spans the row, not the title alone.
  void SetRowSelect(bool on);
  bool RowSelect() const { return looks_.rowSelect; }
  // What a delegate of the view gives the rows' looks from.
  const TViewLooks& Looks() const { return looks_; }

 protected:
  // Rows are never dropped through the view's model: an item exists only
  // with the entry behind it, and the owner makes entries itself.
  bool dropMimeData(QTreeWidgetItem*, int, const QMimeData*, Qt::DropAction) override { return false; }
  // Tab and Shift+Tab end a label edit as Return does: going on to edit the
  // next item's label would let what the user types next rename it.
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  // A click on the selected item renames it only after the double-click
  // time, and only when the outline still has the keyboard then: a click
  // anywhere (into the note, say) or a key anywhere before it opens cancels
  // the rename, so the keys meant for the note never become the title.
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // The moves and the release that belong to a vetoed press are swallowed
  // too: the view would otherwise act on the item of an earlier press
  // (start a drag from it, report a click or begin editing its label).
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  // A run of scrolls before the next paint (selections made one after the
  // other by a command, or a held key outpacing the paint) moves the
  // picture once: the later ones only mark the viewport for that paint.
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void ItemExpanded(QTreeWidgetItem* item);
  // Whether the tool tip event was taken (shown or refused).
  bool ShowTitleTip(QHelpEvent* event);
  TViewLooks looks_;
  bool toolTips_ = true;
  bool autoExpand_ = false;
  Qt::MouseButtons vetoed_;
  bool collapsing_ = false;
  bool scrolledSincePaint_ = false;
  void CancelClickRename();
  QBasicTimer clickRename_;
  QPersistentModelIndex clickRenameIndex_;
  // Watches the application's keys and clicks while a click rename waits.
  QObject* clickRenameWatch_ = nullptr;
  EditTrigger lastEditTrigger_ = NoEditTriggers;
  bool pressOnSelected_ = false;  // the last press landed on the selected item
};
