// The attachment list's columns and rows as a whole: the remembered column
// order, sorting by a column, and selecting, inverting and reloading rows.
#include <QHeaderView>
#include <QItemSelection>
#include <QSet>
#include <QTreeWidgetItem>

#include "common/file_time.h"
#include "content/attachment_row.h"
#include "content/attachment_rows.h"
#include "content/attachment_texts.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"

// Keeps the column order as a list of logical column ids, one per visual position: a drag rewrites
// it from the header, and ApplyColumnOrder replays it onto a view. Sorting works in three steps: a
// key per row, an order of row indexes computed from those keys, then the same row items put back
// in that order. Inverting acts on the selection model alone, while refreshing loads the selected
// node's list again.
void TMainForm::ListView1ColumnDragged(QObject* sender) {
  auto& ids = ConfigOptions.ListView.ColumnIDs;
  ids.Clear();
  const QHeaderView* header = ListView1->header();
  for (int position = 0; position < header->count(); ++position) {
    const int id = header->logicalIndex(position);
    ids.Add(&id);
  }
}

// Fills the positions from left to right, so a placed column is not disturbed by later moves. With
// three columns and ids 2, 0, 1, the first step moves column 2 from position 2 to 0, and the other
// two then already stand right.
void TMainForm::ApplyColumnOrder(TListView* view, TDynaDataArrayBase<int>& ids) {
  if (!view) return;
  QHeaderView* header = view->header();
  const QSignalBlocker quiet(header);  // not a drag of the user's
  for (int position = 0; position < ids.Count() && position < view->ColumnCount(); ++position) {
    const int* stored = ids.GetAt(position);
    const int id = stored ? *stored : -1;
    // A missing or out-of-range id is skipped, but its position still counts, so the ids after it
    // keep their own places.
    if (id < 0 || id >= view->ColumnCount()) continue;
    const int from = header->visualIndex(id);
    if (from != position) header->moveSection(from, position);
  }
}

// One flag serves all columns: a click on another column reverses the direction too.
void TMainForm::ListView1ColumnClick(int columnId) {
  FAttachSortDescending = !FAttachSortDescending;
  SortAttachmentList(columnId, FAttachSortDescending);
}

// An id equal to the column count is accepted as well: the rows are sorted, but no header section
// gets the sort indicator.
bool TMainForm::SortAttachmentList(int columnId, bool descending) {
  if (columnId < 0 || columnId > ListView1->ColumnCount()) return false;
  const int count = ListView1->RowCount();
  // Each row's key is made once: the cells the column compares (its own and
  // the name that breaks ties), and its times when the sort is by a time.
  std::vector<TAttachmentSortKey> keys(size_t(std::max(count, 0)));
  TTreeNode* item = GetSelectedNode();
  const std::string folder = item && Document() ? GetNodePath(item) : std::string();
  const bool byTime = columnId == kColModify || columnId == kColCreate;
  for (int i = 0; i < count; ++i) {
    const QTreeWidgetItem* row = ListView1->topLevelItem(i);
    TAttachmentSortKey& key = keys[size_t(i)];
    key.cells[kColName] = row->text(kColName);
    if (columnId != kColName && columnId < kAttachmentColumnCount && !byTime) key.cells[columnId] = row->text(columnId);
    key.Prepare();
    if (!byTime) continue;
    // A file's row holds its entry's times; a shortcut's come from its entry.
    TEntryTime modified, created;
    if (const auto* own = dynamic_cast<const TAttachmentRow*>(row); own && own->EntryTimes(modified, created)) {
      key.times[0] = modified;
      key.times[1] = created;
      continue;
    }
    // Without a folder path the entry cannot be looked up, and the key keeps its initial times.
    if (folder.empty()) continue;
    const std::string path = folder + AttachmentRowName(row);
    TFileEntry* entry = FDvk->dvk_get_file(Document(), path.c_str(), false);
    if (!entry) continue;
    if (IsShortcutEntry(entry)) {
      SYSTEMTIME created{}, modified{};
      if (!GetShortcutTimes(entry, &created, &modified)) continue;
      // Slot 0 holds the modified time and slot 1 the created time, the reverse of the argument
      // order of GetShortcutTimes.
      for (int which = 0; which < 2; ++which) {
        const SYSTEMTIME& t = which == 0 ? modified : created;
        key.times[which] =
            TEntryTime{int16_t(t.wYear), int16_t(t.wMonth),  int16_t(t.wDay),    int16_t(t.wDayOfWeek),
                       int16_t(t.wHour), int16_t(t.wMinute), int16_t(t.wSecond), int16_t(t.wMilliseconds)};
      }
    } else {
      key.times[0] = FDvk->dvk_entry_gettime(reinterpret_cast<_TEntryBase*>(entry), 1);
      key.times[1] = FDvk->dvk_entry_gettime(reinterpret_cast<_TEntryBase*>(entry), 0);
    }
  }
  // Each element is the old index of the row that belongs at that place: names C, A, B in
  // ascending order give 1, 2, 0.
  const std::vector<int> order = MergeSortIndexes(count, [&](int a, int b) {
    return CompareAttachmentRows(keys[size_t(a)], keys[size_t(b)], columnId, descending);
  });

  // The rows leave the list and come back in order; their selection and the
  // focused row stay.
  QTreeWidgetItem* current = ListView1->currentItem();
  // The selection is kept as item pointers, because model indexes do not survive taking the rows
  // out.
  QSet<QTreeWidgetItem*> selected;
  for (QTreeWidgetItem* row : SelectedAttachmentRows()) selected.insert(row);
  TBeginUpdate_ListItems bulk(ListView1);
  // takeChildren gives the items up without deleting them, so the saved pointers stay valid until
  // the rows are added again.
  const QList<QTreeWidgetItem*> rows = ListView1->invisibleRootItem()->takeChildren();
  QList<QTreeWidgetItem*> sorted;
  sorted.reserve(rows.size());
  for (int index : order) sorted.append(rows[index]);
  ListView1->addTopLevelItems(sorted);
  // NoUpdate moves only the focus; the selection is restored in one call below.
  if (current) ListView1->setCurrentItem(current, kColName, QItemSelectionModel::NoUpdate);
  QItemSelection selection;
  for (QTreeWidgetItem* row : selected) {
    const QModelIndex index = ListView1->indexFromItem(row);
    selection.select(index, index);
  }
  ListView1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (columnId < ListView1->ColumnCount()) {
    ListView1->header()->setSortIndicator(columnId, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    ListView1->header()->setSortIndicatorShown(true);
  }
  return true;
}

void TMainForm::Menu_SelectAllFilesClick(QObject* sender) { ListView1->selectAll(); }

void TMainForm::Menu_InvertFileSelectionClick(QObject* sender) {
  const int count = ListView1->RowCount();
  // An empty list has no first or last item to build the range from.
  if (count == 0) return;
  const QItemSelection all(ListView1->indexFromItem(ListView1->topLevelItem(0)),
                           ListView1->indexFromItem(ListView1->topLevelItem(count - 1)));
  ListView1->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void TMainForm::Menu_RefreshFilesClick(QObject* sender) {
  TTreeNode* item = GetSelectedNode();
  if (!item) return;
  LoadAttachmentList(GetNodePath(item));
  UpdateAttachmentTitle();
}
