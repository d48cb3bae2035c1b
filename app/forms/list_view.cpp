#include "forms/list_view.h"

#include <QHeaderView>
#include "platform/handler_guard.h"

TListView::TListView(QWidget* parent, const QString& name) : QTreeWidget(parent) {
  if (!name.isEmpty()) setObjectName(name);
  setColumnCount(0);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(true);
}

int TListView::AddColumn(const QString& title, int width, Qt::Alignment alignment) {
  const int index = columnCount();
  setColumnCount(index + 1);
  QTreeWidgetItem* h = headerItem();
  h->setText(index, title);
  h->setTextAlignment(index, alignment | Qt::AlignVCenter);
  setColumnWidth(index, width);
  return index;
}

bool TListView::SetColumnTitle(int index, const QString& title) {
  if (index < 0 || index >= columnCount()) return false;
  headerItem()->setText(index, title);
  return true;
}

QString TListView::ColumnTitle(int index) const {
  return index >= 0 && index < columnCount() ? headerItem()->text(index) : QString();
}

void TListView::SetMultiSelect(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TListView::SetRowSelect(bool on) {
  setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void TListView::startDrag(Qt::DropActions supportedActions) {
  if (OnStartDrag)
    GuardedCall([&] { OnStartDrag(); });
  else
    QTreeWidget::startDrag(supportedActions);
}
