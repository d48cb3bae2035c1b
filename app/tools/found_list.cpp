// The found list.
#include "tools/found_list.h"

#include <functional>

#include <cstring>

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QTextCursor>
#include <QToolButton>

#include "common/ascii_case.h"
#include "common/auto_temp_state.h"
#include "controls/my_rich_edit.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/find_options.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"
#include "tools/locate_path.h"

namespace {
// The values are the column indexes passed to text and setText, from 0 for kNumber to 6 for
// kAccessible, so a column put in the middle shifts those after it.
enum Column { kNumber, kItem, kTitleMatch, kWordMatches, kFileMatches, kLookFor, kAccessible };

// A row owns the copy of its item's hit record.
class TFoundRow : public QTreeWidgetItem {
 public:
  explicit TFoundRow(const __TFoundNode& found) { record = found; }
  __TFoundNode record;
};

// The file-name part of an attachment's storage path.
std::string FileNamePart(const std::string& path) {
  // "a\b.txt" gives "b.txt"; a path without a backslash is returned whole.
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void EnableSeekButtons(bool on) {
  MainForm->Btn_SeekPrevFound->setEnabled(on);
  MainForm->Btn_SeekNextFound->setEnabled(on);
}

// Selects the attachment row of the name, keeping the rows selected before.
void SelectAttachmentRow(const std::string& name) {
  TListView* list = MainForm->ListView1;
  const QString wanted = UiFromDocBytes(name);
  // The loop goes on after a match and clears nothing, so the caller can run it once per matched
  // file; the row matched last is the one left in view.
  for (int i = 0; i < list->RowCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (row->text(0).compare(wanted, Qt::CaseInsensitive) == 0) {
      row->setSelected(true);
      list->scrollToItem(row);
    }
  }
}

void PopMenu_FoundListPopup() {
  TMainForm& f = *MainForm;
  // Going to a row needs a selection, while seeking and clearing need only a row in the list.
  const bool any = f.ListView2->RowCount() > 0;
  f.Menu_FoundListGo->setEnabled(!f.ListView2->selectedItems().isEmpty());
  f.Menu_FoundListPrev->setEnabled(any);
  f.Menu_FoundListNext->setEnabled(any);
  f.Menu_FoundListClear->setEnabled(any);
}

// The list's keys: Enter goes to the row, Ctrl+Alt+Up and Down seek, Del
// clears (after asking).
class TFoundListKeys : public QObject {
 public:
  explicit TFoundListKeys(TMainForm& form) : QObject(&form), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only Ctrl and Alt are compared. The Enter key of the number pad carries a keypad modifier
    // that would otherwise fail the test for no modifier; Shift is ignored in the same way.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // The commands are called by name, not through a member-function
    // pointer: GCC 12's sanitizers misread a call through one here.
    std::function<void()> command;
    const char* name = nullptr;  // the menu item the key stands for
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
      command = [&] { form_.Menu_FoundListGoClick(watched); }, name = "Menu_FoundListGo";
    else if (key->key() == Qt::Key_Up && mods == (Qt::ControlModifier | Qt::AltModifier))
      command = [&] { form_.Menu_SeekPrevFoundClick(watched); }, name = "Menu_FoundListPrev";
    else if (key->key() == Qt::Key_Down && mods == (Qt::ControlModifier | Qt::AltModifier))
      command = [&] { form_.Menu_SeekNextFoundClick(watched); }, name = "Menu_FoundListNext";
    else if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier)
      command = [&] { form_.Menu_FoundListClearClick(watched); }, name = "Menu_FoundListClear";
    if (!command) return false;
    // The hook, when set, hears the menu item's name before the command runs, not after it.
    if (form_.OnKeyCommand) form_.OnKeyCommand(QString::fromLatin1(name));
    form_.Guarded(command);
    // True ends the event here, so the list does not also act on the key by itself, for instance
    // by moving the current row on Ctrl+Alt+Down.
    return true;
  }

 private:
  TMainForm& form_;
};
}  // namespace

const __TFoundNode* FoundRecordOf(const QTreeWidgetItem* row) {
  // The cast gives null for a null row and for one of another class. The pointer returned leads
  // into the row itself: it dies with the row when the list is cleared, and its content changes
  // when AddFoundEntry finds the item again.
  const auto* found = dynamic_cast<const TFoundRow*>(row);
  return found ? &found->record : nullptr;
}

bool AddFoundEntry(const __TFoundNode& found, const char* findText) {
  if (!MainForm) return false;
  TListView* list = MainForm->ListView2;
  const QString lookFor = QString::fromUtf8(findText ? findText : "");
  // An item found again for the same text (a step that wraps around to
  // the selected item, a repeated find next) keeps its one row, which takes
  // the newer hit.
  TFoundRow* row = nullptr;
  // A row is taken over only when both the search text and the stored path are equal, so one item
  // found for "tax" and later for "rent" has two rows.
  for (int i = 0; i < list->RowCount() && !row; ++i) {
    auto* listed = dynamic_cast<TFoundRow*>(list->topLevelItem(i));
    if (listed && listed->text(kLookFor) == lookFor &&
        std::strcmp(listed->record.NodePath.c_str(), found.NodePath.c_str()) == 0)
      row = listed;
  }
  const bool again = row != nullptr;
  if (again) {
    row->record = found;
  } else {
    row = new TFoundRow(found);
    // Counted before the row is added: the fifth row sees four others and gets 5.
    row->setText(kNumber, QString::number(list->RowCount() + 1));
  }
  // The item pointer is used here just for the title. Going back to the item later relies on
  // NodePath, since the item may be gone by then.
  row->setText(kItem, found.Node ? found.Node->text(0) : QString());
  row->setText(kTitleMatch, found.TitleMatch ? "Yes" : "No");
  row->setText(kWordMatches, QString::number(found.Matches.Count()));
  row->setText(kFileMatches, QString::number(found.MatchedFiles.Count()));
  row->setText(kLookFor, lookFor);
  // The result of an earlier seek says nothing about the newer hit, so it is emptied.
  row->setText(kAccessible, QString());
  if (!again) list->addTopLevelItem(row);
  // The seek list: one entry per notes match of each row, in row order.
  TFoundListState& seek = MainForm->FoundList();
  // A newer hit can have another number of matches, which would shift the entries of all later
  // rows, so the list is built anew and no entry is current. A new row only appends its entries
  // and leaves the current index alone.
  if (again) seek.Clear();
  for (int index = again ? 0 : list->RowCount() - 1; index < list->RowCount(); ++index) {
    const auto* listed = dynamic_cast<const TFoundRow*>(list->topLevelItem(index));
    const int matches = listed ? listed->record.Matches.Count() : 0;
    // A row without note matches still gets one entry, so seeking can stop at it. Rows with 2, 0
    // and 3 matches give (0,0), (0,1), (1,-1), (2,0), (2,1), (2,2).
    if (matches == 0) seek.Add(index, -1);
    for (int j = 0; j < matches; ++j) seek.Add(index, j);
  }
  EnableSeekButtons(true);
  return true;
}

void ShowFoundListPanel(bool show) {
  if (!MainForm) return;
  TMainForm& f = *MainForm;
  // Leaving early when nothing changes also keeps the splitter sizes of a panel that is already
  // open.
  if (show == f.IsFoundListVisible()) return;
  if (show) {
    f.Panel_FoundList->show();
    const int total = f.Splitter3->height();
    // A third of the height, held between 60 and 140: 300 gives 100, 900 gives 140 and 120 gives
    // 60. Below 60 the upper part is set to 0 instead of a negative size.
    const int height = std::max(60, std::min(140, total / 3));
    f.Splitter3->setSizes({std::max(0, total - height), height});
  } else {
    f.Panel_FoundList->hide();
  }
}

void ClearFoundList(bool ask) {
  if (!MainForm) return;
  TMainForm& f = *MainForm;
  if (ask) {
    TAutoTempState<bool> monitor(&f.ClipboardMonitorOn(), false);
    const QString text = ConfigOptions.GetLangQText("Prompt.ClearFoundList",
                                                    "Do you really want to remove all the found entries from list?");
    if (ShowAppMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  f.ListView2->clear();
  // The seek entries hold row numbers of the list just emptied, so both must be cleared together.
  f.FoundList().Clear();
  EnableSeekButtons(false);
}

// Works on whatever item is selected now and does not look at the record's path, so the record's
// item must be selected first, as GotoFoundEntry does.
bool ShowFoundMatches(const __TFoundNode* record, int matchIndex) {
  if (!record || !MainForm) return false;
  TMainForm& f = *MainForm;
  bool shown = false;
  if (record->MatchedFiles.Count() > 0) {
    if (!f.IsAttachmentPaneVisible()) f.ShowAttachmentPane(true);
    for (int i = 0; i < record->MatchedFiles.Count(); ++i)
      SelectAttachmentRow(FileNamePart(record->MatchedFiles.Text(i)));
    shown = true;
  }
  if (matchIndex >= 0 && matchIndex < record->Matches.Count()) {
    // GetAt needs a non-const object; the point is copied out and the record is not changed.
    const __POINT match = *const_cast<__TFoundNode*>(record)->Matches.GetAt(matchIndex);
    if (match.x >= 0) {
      f.MyRichEdit1->SetSelection(match.x, match.y, true);
      shown = true;
    }
  }
  return shown;
}

TTreeNode* GotoFoundEntry(const __TFoundNode* record, int matchIndex) {
  if (!record || !MainForm) return nullptr;
  TTreeNode* item = SelectNodeByPath(record->NodePath.c_str());
  // SelectNodeByPath can end at a surviving ancestor, whose path differs from the recorded one.
  // That item stays selected, but the matches must not be marked in it, so the result is null.
  if (!item || !ascii::EqualNoCase(MainForm->GetNodePath(item), record->NodePath.c_str())) return nullptr;
  if (MainForm->SelectedNode() != item) return nullptr;  // the selection was refused
  ShowFoundMatches(record, matchIndex);
  return item;
}

void TMainForm::_OnGotoFoundMsg(TMessage& message) {
  // LParam carries the record's address and WParam the match index. The sender must keep the
  // record alive until the message is handled; the result is the item's address, or 0.
  message.Result = reinterpret_cast<intptr_t>(
      GotoFoundEntry(reinterpret_cast<const __TFoundNode*>(message.LParam), int(message.WParam)));
}

QTreeWidgetItem* SelectFoundRow(int index) {
  if (!MainForm) return nullptr;
  TFoundListState& seek = MainForm->FoundList();
  if (index < 0 || index >= seek.Count()) return nullptr;
  TListView* list = MainForm->ListView2;
  // The index counts seek entries, not rows; x of the entry is the row it belongs to.
  const int row = seek.Entry(index).x;
  if (row < 0 || row >= list->RowCount()) return nullptr;
  QTreeWidgetItem* item = list->topLevelItem(row);
  // Leaves exactly this row selected, which matters because IsFoundFileMatch reads its records
  // from the selected rows.
  list->clearSelection();
  list->setCurrentItem(item);
  item->setSelected(true);
  list->scrollToItem(item, QAbstractItemView::EnsureVisible);
  return item;
}

bool SeekFoundEntry() {
  if (!MainForm) return false;
  TFoundListState& seek = MainForm->FoundList();
  if (seek.Count() == 0) return false;  // nothing to wrap to
  // The guard below puts the former state back on every way out, an exception included. It
  // restores the former value, not false, so a seek inside another one does not end the outer
  // showing.
  const bool previous = seek.SetShowing(true);
  struct Restore {
    TFoundListState& seek;
    bool previous;
    ~Restore() { seek.SetShowing(previous); }
  } restore{seek, previous};
  const int index = seek.WrapIndex();
  // The row is selected before its item, so IsFoundFileMatch already answers for this record while
  // the item is being selected.
  QTreeWidgetItem* row = SelectFoundRow(index);
  const __TFoundNode* record = FoundRecordOf(row);
  if (!record) return false;
  // The record lies inside the row, and the row is written to afterwards, so nothing that runs on
  // selecting the item may clear the found list.
  TTreeNode* item = GotoFoundEntry(record, seek.Entry(index).y);
  row->setText(kAccessible, item ? "OK." : "Out-of-date!");
  return item != nullptr;
}

bool IsFoundFileMatch(const std::string& itemPath, const std::string& fileName) {
  if (!MainForm) return false;
  // The search goes on past a row that does not fit, since several rows can be selected and one
  // item can have a row for each search text.
  for (QTreeWidgetItem* row : MainForm->ListView2->selectedItems()) {
    const __TFoundNode* record = FoundRecordOf(row);
    if (!record || !ascii::EqualNoCase(record->NodePath.c_str(), itemPath)) continue;
    for (int i = 0; i < record->MatchedFiles.Count(); ++i)
      if (ascii::EqualNoCase(FileNamePart(record->MatchedFiles.Text(i)), fileName)) return true;
  }
  return false;
}

void BindFoundListEvents(TMainForm& form) {
  // A match shown in the notes stays visible while the outline or the found
  // list keeps the focus.
  form.MyRichEdit1->SetHideSelection(false);
  TListView* list = form.ListView2;
  // The filter names the form as its parent, so the form deletes it.
  list->installEventFilter(new TFoundListKeys(form));
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, &form,
                   [&form] { form.Guarded([&] { form.Menu_FoundListGoClick(form.ListView2); }); });
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list, &QWidget::customContextMenuRequested, &form, [&form](const QPoint& pos) {
    form.Guarded([&] {
      PopMenu_FoundListPopup();
      // The position comes in viewport coordinates, so the viewport must convert it; the list
      // widget's own origin also takes in the frame and header.
      Prompts().PopupMenu(*form.PopMenu_FoundList, form.ListView2->viewport()->mapToGlobal(pos));
    });
  });
  QObject::connect(form.PopMenu_FoundList, &QMenu::aboutToShow, &form,
                   [&form] { form.Guarded([] { PopMenu_FoundListPopup(); }); });
  // The list starts empty, so there is nothing to seek. This call goes through the global
  // MainForm, which must be set before the events are bound.
  EnableSeekButtons(false);
}

void TMainForm::Menu_ShowFoundListClick(QObject* sender) { ShowFoundListPanel(!IsFoundListVisible()); }

void TMainForm::Btn_CloseFoundListClick(QObject* sender) { ShowFoundListPanel(false); }

void TMainForm::Menu_SeekPrevFoundClick(QObject* sender) {
  if (FoundList().Count() == 0) return;
  // May step below 0; SeekFoundEntry wraps it. With 5 entries, 0 becomes -1 and then 4. From -1,
  // no current entry, it becomes -2 and also ends at 4.
  FoundList().SetIndex(FoundList().Index() - 1);
  SeekFoundEntry();
}

void TMainForm::Menu_SeekNextFoundClick(QObject* sender) {
  if (FoundList().Count() == 0) return;
  FoundList().SetIndex(FoundList().Index() + 1);
  SeekFoundEntry();
}

void TMainForm::Menu_FoundListGoClick(QObject* sender) {
  // Dropped first, so when no row is selected no entry is current and the next forward seek starts
  // at entry 0.
  FoundList().SetIndex(-1);
  const QList<QTreeWidgetItem*> selected = ListView2->selectedItems();
  if (selected.isEmpty()) return;
  // Turns the row into its first seek position: with rows of 2, 0 and 3 matches, row 2 starts at
  // entry 3.
  const int index = FoundList().FirstEntryOfRow(ListView2->indexOfTopLevelItem(selected.first()));
  if (index < 0) return;
  FoundList().SetIndex(index);
  SeekFoundEntry();
}

void TMainForm::Menu_FoundListClearClick(QObject* sender) { ClearFoundList(true); }
