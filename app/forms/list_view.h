#pragma once
// TListView: the window's lists of rows (attachments, found entries, item
// links) in report style: one row per item, columns with titles, widths and
// alignments, several rows selectable.

#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <functional>

#include "controls/view_looks.h"

class QListView;
class QMouseEvent;

// How the lists paint their rows: in the large icons a name wraps wherever
// it must, a long name without blanks too, instead of being cut short.
class TListItemDelegate : public TViewLookDelegate {
 public:
  using TViewLookDelegate::TViewLookDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class TListView : public QTreeWidget {
  Q_OBJECT
  // Whether the rows show state images in front of their names.
  Q_PROPERTY(bool StateImages READ StateImages WRITE SetStateImages)

 public:
  explicit TListView(QWidget* parent = nullptr, const QString& name = QString());

  // Appends a column; returns its index.
  int AddColumn(const QString& title, int width, Qt::Alignment alignment = Qt::AlignLeft);
  int ColumnCount() const { return columnCount(); }
  // The width of column index as last set, dragged or hidden, without the
  // header laying itself out first (which a list just cleared or filled
  // would do on every ask).
  int KnownColumnWidth(int index) const;
  // Sets the title of column index; false when there is no such column.
  bool SetColumnTitle(int index, const QString& title);
  QString ColumnTitle(int index) const;
  void SetShowColumnHeaders(bool show) { setHeaderHidden(!show); }
  void SetMultiSelect(bool on);
  // Off: a row's highlight covers the label of its first column alone.
  void SetRowSelect(bool on);
  bool RowSelect() const { return looks_.rowSelect; }
  // The row under the mouse is marked.
  void SetHotTrack(bool on);
  bool HotTrack() const { return looks_.hotTrack; }
  // Lines between the rows and the columns of the report style.
  void SetGridLines(bool on);
  bool GridLines() const { return gridLines_; }
  // What the list's delegate gives its rows' looks from.
  const TViewLooks& Looks() const { return looks_; }
  int RowCount() const { return topLevelItemCount(); }
  // Shows that rows first to first + count - 1 took other values behind
  // the model (rows refilled in place); the rows keep their height.
  void RowsRefilled(int first, int count);
  // Deletes rows first to first + count - 1 in one removal.
  void RemoveRows(int first, int count);
  // Whether a row's name is being edited in place in either view.
  bool HasOpenEditor() const;
  bool StateImages() const { return stateImages_; }
  void SetStateImages(bool on) { stateImages_ = on; }
  // A drag of the rows begins; when set, it starts the drag itself.
  std::function<void()> OnStartDrag;
  // Mouse presses, moves and releases in the view that shows the rows (the
  // columns or the icon view), before that view handles them; view is that
  // view, the event's position is in its viewport. A move handler returns
  // true when it handled the move (it started a drag).
  using TMouseHook = std::function<bool(QMouseEvent* event, QAbstractItemView* view)>;
  TMouseHook OnMouseDown, OnMouseMove, OnMouseUp;

  // 0 large icons, 1 small icons, 2 list, 3 report (the columns). The
  // icon styles show the same rows and selection in a view laid over the
  // columns.
  void SetViewStyle(int style);
  int ViewStyle() const { return viewStyle_; }
  // The view that shows the rows now: this one, or the icon view.
  QAbstractItemView* ShownView();
  // Gives the icon view the list's accessible name and description: to a
  // screen reader it is the same list.
  void ShareAccessibleTexts();

  // Runs first for every key pressed in the list or its icon view; true
  // when it handled the key.
  std::function<bool(QKeyEvent*)> OnKeyDown;

  // Bulk changes: painting stops while at least one update is open.
  void BeginUpdate();
  void EndUpdate();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // Rows are never dropped through the view's model: each row stands for
  // something the owner made.
  bool dropMimeData(QTreeWidgetItem*, int, const QMimeData*, Qt::DropAction) override { return false; }
  void startDrag(Qt::DropActions supportedActions) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  TViewLooks looks_;
  bool gridLines_ = false;
  int viewStyle_ = 3;
  bool stateImages_ = false;
  QList<int> widths_;  // by column, as the header reported them
  int updateDepth_ = 0;
  QListView* iconView_ = nullptr;  // made on first use
};

// Holds a list's bulk update for its lifetime; guards nest.
class TBeginUpdate_ListItems {
 public:
  explicit TBeginUpdate_ListItems(TListView* view) : view_(view) {
    if (view_) view_->BeginUpdate();
  }
  virtual ~TBeginUpdate_ListItems() {
    if (view_) view_->EndUpdate();
  }
  TBeginUpdate_ListItems(const TBeginUpdate_ListItems&) = delete;
  TBeginUpdate_ListItems& operator=(const TBeginUpdate_ListItems&) = delete;

 private:
  TListView* view_;
};
