// The attachment list of the selected item: which entries it lists, how it
// is filled, its shortcut state images, the found-list filter, finding and
// selecting rows, and the events of the list itself (in-place renaming,
// keys, header drags and clicks, the popup menu).
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>
#include <memory>
#include <vector>

#include "common/ascii_case.h"
#include "common/my_tools.h"
#include "content/attachment_enum_memo.h"
#include "content/attachment_row.h"
#include "content/attachment_rows.h"
#include "content/attachment_texts.h"
#include "forms/digit_text_width.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/file_icon_cache.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/escape_poller.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"
#include "tools/found_list.h"

namespace {

constexpr int kStateImageWidth = 15;

// The part of a name behind its last backslash.
std::string_view NamePart(std::string_view name) {
  const size_t slash = name.find_last_of('\\');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// Paints a row's state image in front of its name and runs the in-place
// renaming through the window, which writes the new name first.
class TAttachmentItemDelegate : public TListItemDelegate {
 public:
  TAttachmentItemDelegate(TMainForm* form, TListView* list)
      : TListItemDelegate(list, list->Looks()), form_(form), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int state = index.column() == kColName ? index.data(kAttachmentStateRole).toInt() : -1;
    if (index.column() != kColName || !StateImagesShown()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const QPixmap image = state >= 0 ? form_->ImageList_State.Pixmap(state) : QPixmap();
    if (list_->ViewStyle() != 3) {
      // In the icon styles the mark sits on the icon's corner.
      QStyledItemDelegate::paint(painter, option, index);
      if (image.isNull()) return;
      if (list_->ViewStyle() == 0)  // the lower left corner of the large icon above the name
        painter->drawPixmap(option.rect.center().x() - 18, option.rect.top() + 24, image);
      else
        painter->drawPixmap(option.rect.left(), option.rect.top() + (option.rect.height() - image.height()) / 2, image);
      return;
    }
    QStyleOptionViewItem shifted(option);
    shifted.rect.adjust(kStateImageWidth, 0, 0, 0);
    if (!image.isNull())
      painter->drawPixmap(option.rect.left() + 1, option.rect.top() + (option.rect.height() - image.height()) / 2,
                          image);
    QStyledItemDelegate::paint(painter, shifted, index);
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.column() == kColName && StateImagesShown() && list_->ViewStyle() == 3) size.rwidth() += kStateImageWidth;
    return size;
  }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    bool allow = false;
    QTreeWidgetItem* row = list_->topLevelItem(index.row());
    if (index.column() == kColName) form_->Guarded([&] { form_->ListView1Editing(row, allow); });
    return allow ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
  }

  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override {
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    if (StateImagesShown() && list_->ViewStyle() == 3)
      editor->setGeometry(editor->geometry().adjusted(kStateImageWidth, 0, 0, 0));
  }

  void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
    auto* line = qobject_cast<QLineEdit*>(editor);
    QTreeWidgetItem* row = list_->topLevelItem(index.row());
    if (!line || !row) return;
    QString text = line->text();
    // The row changes only when the document took the new name.
    form_->Guarded([&] { form_->ListView1Edited(row, text); });
  }

 private:
  bool StateImagesShown() const { return list_->StateImages(); }
  TMainForm* form_;
  TListView* list_;
};

// The two state images: a link mark for a shortcut whose target exists, a
// red cross for one whose target is missing.
QPixmap StateImage(bool targetExists) {
  QPixmap image(13, 13);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  if (targetExists) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(0, 0, 12, 12);
    painter.setPen(QPen(QColor(0, 0, 160), 1.6));
    painter.drawRect(QRectF(0.5, 0.5, 11.5, 11.5));
    painter.drawLine(QPointF(3.5, 9.5), QPointF(9, 4));
    painter.drawLine(QPointF(5, 3.5), QPointF(9, 3.5));
    painter.drawLine(QPointF(9, 3.5), QPointF(9, 7.5));
  } else {
    painter.setPen(QPen(QColor(200, 0, 0), 2.2));
    painter.drawLine(QPointF(2.5, 2.5), QPointF(10.5, 10.5));
    painter.drawLine(QPointF(10.5, 2.5), QPointF(2.5, 10.5));
  }
  return image;
}

}  // namespace

namespace {
TAttachmentEnumMemo* activeMemo = nullptr;
}  // namespace

struct TAttachmentEnumMemo::TEntry {
  const void* document;
  std::string path;
  bool withRemoved, showNoteFile;
  TFindEntries entries;
  int count;
};

TAttachmentEnumMemo::TAttachmentEnumMemo() : previous_(activeMemo) { activeMemo = this; }
TAttachmentEnumMemo::~TAttachmentEnumMemo() { activeMemo = previous_; }
TAttachmentEnumMemo* TAttachmentEnumMemo::Active() { return activeMemo; }

int TMainForm::EnumAttachmentFiles(const std::string& folderPath, TFindEntries* entries, bool withRemoved) {
  if (!entries || !Document()) return -1;
  TAttachmentEnumMemo* memo = TAttachmentEnumMemo::Active();
  const bool showNoteFile = ConfigOptions.ListView.ShowNoteFile;
  if (memo && memo->entry && memo->entry->document == Document() && memo->entry->path == folderPath &&
      memo->entry->withRemoved == withRemoved && memo->entry->showNoteFile == showNoteFile) {
    *entries = memo->entry->entries;
    return memo->entry->count;
  }
  entries->Clear();
  entries->attrMask = withRemoved ? -1 : ~int32_t(DVK_ATTR_REMOVED);
  entries->kinds = 1;
  if (!FDvk->dvk_enum_entries(Document(), folderPath.c_str(), &CollectEntryNames, false, intptr_t(entries))) {
    ReportDvkError();
    return -1;
  }
  if (!ConfigOptions.ListView.ShowNoteFile) {
    // The notes file and its earlier versions ("_~_~_notes.rtf.~.1", ...)
    // all begin with its name.
    const std::string_view notes(kNotesFileName);
    for (int i = entries->fileNames.Count() - 1; i >= 0; --i) {
      const std::string& name = entries->fileNames[i];
      if (name.size() >= notes.size() && ascii::EqualNoCase(std::string_view(name).substr(0, notes.size()), notes)) {
        entries->fileNames.Delete(i);
        if (i < entries->fileHints.Count()) entries->fileHints.Delete(i);
      }
    }
  }
  const int count = entries->fileNames.Count();
  if (memo)
    memo->entry.reset(
        new TAttachmentEnumMemo::TEntry{Document(), folderPath, withRemoved, showNoteFile, *entries, count});
  return count;
}

namespace {

// Widens the time columns to the widest time among the rows from first on:
// a time is never cut short. Each shape of time is measured once per font,
// and a run of rows with the same time (files added together) once.
void FitTimeColumns(TListView* list, int first) {
  static QFont measured;
  static QHash<uint32_t, int> shapeWidths;
  const QFont font = list->font();
  if (!(font == measured) || shapeWidths.size() > 4096) {
    measured = font;
    shapeWidths.clear();
  }
  int needed[2] = {0, 0};
  const TEntryTime* previous[2] = {nullptr, nullptr};
  TEntryTime times[2][2];  // the last two rows' times, by column
  const int count = list->RowCount();
  for (int i = first; i < count; ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    const auto* own = dynamic_cast<const TAttachmentRow*>(row);
    TEntryTime* mine = times[i & 1];
    const bool stored = own && own->EntryTimes(mine[0], mine[1]);
    for (int which = 0; which < 2; ++which) {
      const int column = which == 0 ? kColModify : kColCreate;
      if (!stored) {
        // A shortcut's times come from its target: measured as they are.
        needed[which] = std::max(needed[which], WidestDigitTextWidth(font, row->text(column)));
        previous[which] = nullptr;
        continue;
      }
      const TEntryTime& time = mine[which];
      const TEntryTime* last = previous[which];
      previous[which] = &time;
      if (last && last->year == time.year && last->month == time.month && last->day == time.day &&
          last->hour == time.hour && last->minute == time.minute && last->second == time.second)
        continue;
      const uint32_t shape = AttachmentTimeShape(time);
      auto width = shapeWidths.constFind(shape);
      if (width == shapeWidths.constEnd())
        width = shapeWidths.insert(shape, WidestDigitTextWidth(font, AttachmentTimeText(time)));
      needed[which] = std::max(needed[which], *width);
    }
  }
  for (int which = 0; which < 2; ++which) {
    const int column = which == 0 ? kColModify : kColCreate;
    if (needed[which] == 0) continue;
    const int width = needed[which] + 16;
    if (list->KnownColumnWidth(column) < width) list->setColumnWidth(column, width);
  }
}

// The list's rows, in order, when they can take other values in place:
// none has a text or role of its own and none is being renamed. Else none.
std::vector<TAttachmentRow*> RefillableAttachmentRows(TListView* list) {
  std::vector<TAttachmentRow*> rows;
  if (list->HasOpenEditor()) return rows;
  rows.reserve(size_t(list->RowCount()));
  for (int i = 0; i < list->RowCount(); ++i) {
    auto* row = dynamic_cast<TAttachmentRow*>(list->topLevelItem(i));
    if (!row || row->HasOwnValues()) return {};
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

void TMainForm::ReloadAttachmentList(const std::string& folderPath) {
  std::vector<std::string> selected;
  for (QTreeWidgetItem* row : SelectedAttachmentRows()) selected.push_back(AttachmentRowName(row));
  const QTreeWidgetItem* currentRow = GetCurrentListItem();
  const std::string current = currentRow ? AttachmentRowName(currentRow) : std::string();
  LoadAttachmentList(folderPath);
  const QSignalBlocker quiet(ListView1);
  for (int i = 0; i < ListView1->RowCount(); ++i) {
    QTreeWidgetItem* row = ListView1->topLevelItem(i);
    const std::string name = AttachmentRowName(row);
    if (!current.empty() && name == current) ListView1->setCurrentItem(row, 0, QItemSelectionModel::NoUpdate);
    if (std::find(selected.begin(), selected.end(), name) != selected.end()) row->setSelected(true);
  }
}

bool TMainForm::LoadAttachmentList(const std::string& folderPath) {
  // Painting stops while the rows change under a poll for Esc (which lets
  // the paint run); a load that never polls changes them before any paint.
  std::unique_ptr<TBeginUpdate_ListItems> bulk;
  // The rows the list has take this load's values in place: making and
  // deleting rows costs more than filling them. Unless they are refillable
  // the list starts empty.
  std::vector<TAttachmentRow*> keptRows = RefillableAttachmentRows(ListView1);
  if (keptRows.empty() && ListView1->RowCount() > 0) ListView1->clear();
  int kept = int(keptRows.size()), refilled = 0;
  if (kept > 0) {
    // As after emptying the list: nothing selected and no current row,
    // without a word to the window's handlers (an emptied list says none
    // either), the top in view.
    QItemSelectionModel* selection = ListView1->selectionModel();
    if (selection->hasSelection() || selection->currentIndex().isValid()) {
      const QSignalBlocker quiet(ListView1);
      selection->clear();
    }
    ListView1->scrollToTop();
    if (ListView1->ShownView() != ListView1) ListView1->ShownView()->scrollToTop();
  }
  // The kept rows that were not refilled go; the refilled ones show.
  auto settleKept = [&] {
    ListView1->RemoveRows(refilled, kept - refilled);
    ListView1->RowsRefilled(0, refilled);
    kept = refilled;
  };
  // The rows come in the order of the folder; an earlier sort is gone.
  ListView1->header()->setSortIndicatorShown(false);
  SetAttachmentStateImages(false);
  if (!Document()) {
    settleKept();
    return false;
  }
  TFolderEntry* folder = FDvk->dvk_get_folder(Document(), folderPath.c_str(), false);
  if (!folder) {
    settleKept();
    ReportDvkError();
    return false;
  }
  TFindEntries names;
  if (EnumAttachmentFiles(folderPath, &names, ConfigOptions.DataSafe.DisplayRemoved) < 1) {
    settleKept();
    return false;
  }

  // The hint, the wait cursor and the progress bar appear once the load has
  // taken a noticeable time: painting them costs more than a short list.
  std::unique_ptr<TAutoHintLine> hint;
  const bool progress = ConfigOptions.PromptLine.ProgressBar;
  auto showHint = [&] {
    hint = std::make_unique<TAutoHintLine>(
        ConfigOptions.GetLangQText("Prompt.RetrievingAttachments", "Retrieving attachments ..."), true, false);
    if (progress) hint->ShowProgress(names.fileNames.Count(), "Retrieving (Esc:Abort)");
  };
  if (FIconCache->Count() > ConfigOptions.FileIcon.BufSize) FIconCache->Clear();
  const bool matchesOnly = foundList_.Showing() && ConfigOptions.ListView.MatchesOnly;
  // Polling for Esc lets waiting events run, and with them perhaps another
  // load of the list: this one then stops and leaves the list to it.
  static int loadGeneration = 0;
  const int generation = ++loadGeneration;
  // Polling a few times a second keeps Esc responsive; a load shorter than
  // that is over before a press could matter. The clock is read every few
  // rows: a row takes microseconds.
  QElapsedTimer sincePoll;
  sincePoll.start();
  // The rows join the list in one insertion, at the end or when a poll lets
  // the list be painted: each insertion lays the list out again.
  std::vector<std::unique_ptr<QTreeWidgetItem>> pending;
  auto insertPending = [&] {
    if (pending.empty()) return;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(qsizetype(pending.size()));
    for (auto& row : pending) rows.append(row.release());
    pending.clear();
    ListView1->addTopLevelItems(rows);
  };
  const int count = names.fileNames.Count();
  pending.reserve(size_t(count));
  // The bar moves by hundredths: setting it costs a repaint of its text.
  const int progressStep = std::max(1, count / 100);
  int added = 0, shortcuts = 0;
  for (int i = 0; i < count; ++i) {
    if ((i & 7) == 7 && sincePoll.hasExpired(kPollIntervalMs)) {
      if (!hint) {
        // From here on events run between rows: the rows so far show, and
        // the list is painted only when the load is over. No kept row of
        // the list before stays to be seen.
        settleKept();
        insertPending();
        if (!bulk) bulk = std::make_unique<TBeginUpdate_ListItems>(ListView1);
        showHint();
      }
      if (PeekEscapeKey(this) || generation != loadGeneration) break;
      sincePoll.start();
    }
    const std::string& name = names.fileNames[i];
    if (hint && ConfigOptions.PromptLine.ShowFilesProgress) hint->SetHint(UiFromDocBytes(name));
    if (hint && progress && ((i + 1) % progressStep == 0 || i + 1 == count)) hint->SetProgress(i + 1);
    TFileEntry* file = FDvk->dvk_folder_getfile(folder, name.c_str(), false);
    if (!file) {
      ReportDvkError();
      break;
    }
    if (matchesOnly && !IsFoundFileMatch(folderPath, name)) continue;
    try {
      // The enumeration gave the entry's name and comment.
      TAttachmentRowValues values =
          AttachmentRowValues(file, &name, i < names.fileHints.Count() ? &names.fileHints[i] : nullptr);
      if (values.state >= 0) ++shortcuts;
      if (refilled < kept)
        keptRows[size_t(refilled++)]->Refill(std::move(values));
      else
        pending.push_back(std::make_unique<TAttachmentRow>(std::move(values)));
    } catch (...) {
      // A row that cannot be filled does not end the list.
    }
    ++added;
  }
  // A load that started meanwhile owns the list; the waiting rows go.
  if (generation != loadGeneration) return ListView1->RowCount() > 0;
  settleKept();
  insertPending();
  // The rows know whether they are shortcuts: no entry is fetched again.
  if (ConfigOptions.shortcuts.enabled) SetAttachmentStateImages(shortcuts > 0);
  FitTimeColumns(ListView1, 0);
  return added > 0;
}

bool TMainForm::UpdateShortcutStateImages(const std::string& folderPath) {
  int shortcuts = 0;
  if (Document()) {
    for (int i = 0; i < ListView1->RowCount(); ++i) {
      QTreeWidgetItem* row = ListView1->topLevelItem(i);
      const std::string path = MyTools::CombinePackagePath(folderPath, AttachmentRowName(row));
      if (IsShortcutEntry(FDvk->dvk_get_file(Document(), path.c_str(), false))) ++shortcuts;
    }
  }
  SetAttachmentStateImages(shortcuts > 0);
  return shortcuts > 0;
}

void TMainForm::SetAttachmentStateImages(bool on) {
  if (ListView1->StateImages() == on) return;
  ListView1->SetStateImages(on);
  // The name column grows or shrinks by the mark.
  ListView1->doItemsLayout();
  ListView1->ShownView()->viewport()->update();
}

void TMainForm::EmptyAttachmentList() {
  ListView1->clear();
  SetAttachmentStateImages(false);
}

bool TMainForm::IsFoundFileMatch(const std::string& nodePath, const std::string& name) const {
  return ::IsFoundFileMatch(nodePath, name);
}

QTreeWidgetItem* TMainForm::FindAttachmentItem(const std::string& name) const {
  const std::string_view wanted = NamePart(name);
  for (int i = 0; i < ListView1->RowCount(); ++i) {
    QTreeWidgetItem* row = ListView1->topLevelItem(i);
    if (ascii::EqualNoCase(AttachmentRowName(row), wanted)) return row;
  }
  return nullptr;
}

bool TMainForm::SelectAttachmentItem(const std::string& name) {
  QTreeWidgetItem* row = FindAttachmentItem(name);
  if (!row) return false;
  ListView1->setCurrentItem(row, kColName, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ListView1->ShownView()->scrollTo(ListView1->indexFromItem(row));
  return true;
}

QTreeWidgetItem* TMainForm::GetCurrentListItem() const {
  QTreeWidgetItem* current = ListView1->currentItem();
  if (current && current->isSelected()) return current;
  const QList<QTreeWidgetItem*> rows = SelectedAttachmentRows();
  return rows.isEmpty() ? nullptr : rows.first();
}

QList<QTreeWidgetItem*> TMainForm::SelectedAttachmentRows() const {
  QList<QTreeWidgetItem*> rows;
  for (int i = 0; i < ListView1->RowCount(); ++i)
    if (QTreeWidgetItem* row = ListView1->topLevelItem(i); row->isSelected()) rows.append(row);
  return rows;
}

void TMainForm::BindAttachmentEvents() {
  if (ImageList_State.Count() == 0) {
    ImageList_State.AddPixmap(StateImage(true));
    ImageList_State.AddPixmap(StateImage(false));
  }
  ListView1->setItemDelegate(new TAttachmentItemDelegate(this, ListView1));
  // Renaming starts from its command (F2 or the menu), which checks the
  // document first.
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    bool handled = false;
    Guarded([&] { ListView1ContextPopup(pos, handled); });
  });
  connect(ListView1, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex&) { Guarded([&] { ListView1DblClick(ListView1); }); });
  QHeaderView* header = ListView1->header();
  header->setSectionsClickable(true);
  connect(header, &QHeaderView::sectionMoved, this,
          [this](int, int, int) { Guarded([&] { ListView1ColumnDragged(ListView1); }); });
  connect(header, &QHeaderView::sectionClicked, this,
          [this](int logical) { Guarded([&] { ListView1ColumnClick(logical); }); });
}

void TMainForm::ListView1ContextPopup(const QPoint& pos, bool& handled) {
  handled = true;
  if (PopMenu_Attachments) Prompts().PopupMenu(*PopMenu_Attachments, ListView1->viewport()->mapToGlobal(pos));
}
