#pragma once
// TListView: the window's lists of rows (attachments, found entries, item
// links) in report style: one row per item, columns with titles, widths and
// alignments, several rows selectable.

#include <QTreeWidget>
#include <functional>

class TListView : public QTreeWidget {
  Q_OBJECT

 public:
  explicit TListView(QWidget* parent = nullptr, const QString& name = QString());

  // Appends a column; returns its index.
  int AddColumn(const QString& title, int width, Qt::Alignment alignment = Qt::AlignLeft);
  int ColumnCount() const { return columnCount(); }
  // Sets the title of column index; false when there is no such column.
  bool SetColumnTitle(int index, const QString& title);
  QString ColumnTitle(int index) const;
  void SetShowColumnHeaders(bool show) { setHeaderHidden(!show); }
  void SetMultiSelect(bool on);
  void SetRowSelect(bool on);
  int RowCount() const { return topLevelItemCount(); }
  // A drag of the rows begins; when set, it starts the drag itself.
  std::function<void()> OnStartDrag;

 protected:
  // Rows are never dropped through the view's model: each row stands for
  // something the owner made.
  bool dropMimeData(QTreeWidgetItem*, int, const QMimeData*, Qt::DropAction) override { return false; }
  void startDrag(Qt::DropActions supportedActions) override;
};
