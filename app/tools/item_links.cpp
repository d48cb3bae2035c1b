// Item links, their table in the document, and the item-link pane.
#include "tools/item_links.h"

#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
#include <functional>

#include "common/ascii_case.h"
#include "common/auto_temp_state.h"
#include "controls/my_tree_view.h"
#include "controls/row_text_delegate.h"
#include "forms/panel.h"
#include "common/my_string.h"
#include "forms/list_view.h"
#include "foundation/auto_strings.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/folder_links.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "tools/locate_path.h"
#include "tools/fresh_temp_names.h"
#include "tools/scoped_temp_file.h"

namespace {
// SaveFolderLinkTable writes this between the two ends of a link and ReadFolderLinkLines cuts at
// it, so a changed value would make the reader skip the lines of tables already stored.
constexpr std::string_view kSeparator = "<::>";

// Without leading and trailing blanks and control characters.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string FolderLinkTablePath() {
  // The test for an empty path comes first because back() must not be called on an empty string. A
  // root "\Work" and a root "\Work\" both give "\Work\__folder_linktable.txt", and an empty root
  // gives the table name after a single backslash.
  std::string path = ConfigOptions.Yoq4DvkStart.RootFolder.c_str();
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + kFolderLinkTableName;
}

int ReadFolderLinkLines(const TAutoStrings& lines, __TFolderLinks& links) {
  int added = 0;
  for (int i = 0; i < lines.Count(); ++i) {
    const std::string line = lines.Get(i);
    // text, rest, a and b are views into line, which is why the line is kept in a local for the
    // whole pass.
    const std::string_view text = Trim(line);
    const size_t first = text.find(kSeparator);
    if (first == std::string_view::npos) continue;
    const std::string_view rest = text.substr(first + kSeparator.size());
    const std::string_view a = Trim(text.substr(0, first));
    const std::string_view b = Trim(rest.substr(0, rest.find(kSeparator)));
    if (a.empty() || b.empty() || ascii::EqualNoCase(a, b)) continue;
    // The count before and after tells whether AddLink took the pair, so a pair it declines is not
    // counted as added.
    const int before = links.Count();
    links.AddLink(a, b);
    if (links.Count() > before) ++added;
  }
  return added;
}

int LoadFolderLinkTable() {
  if (!MainForm) return -1;
  __TFolderLinks& links = MainForm->FolderLinks();
  // Emptying comes before the document test, so links of a document that was open earlier do not
  // stay behind when this returns -1.
  links.Clear();
  links.changed = false;
  TStructStorageDocument* document = MainForm->Document();
  if (!document) return -1;
  TDVK_DllWrapper* dvk = MainForm->Dvk();
  TFileEntry* entry = dvk->dvk_get_file(document, FolderLinkTablePath().c_str(), false);
  // A document without a table is not an error: it has no links, and nothing is reported.
  if (!entry) return 0;
  // A new name: exporting onto an existing file replaces it, which waits for
  // the disk.
  TFreshTempNames names;
  const std::string temp = names.Next();
  if (temp.empty() || dvk->dvk_file_exportto(entry, temp.c_str()) < 1) return -1;
  TAutoStrings lines;
  if (!lines.LoadTextFile(temp.c_str())) return -1;
  ReadFolderLinkLines(lines, links);
  // Links just read from the document are no change to save, so the flag is reset after they were
  // added, too.
  links.changed = false;
  return links.Count();
}

bool SaveFolderLinkTable() {
  if (!MainForm) return false;
  __TFolderLinks& links = MainForm->FolderLinks();
  TStructStorageDocument* document = MainForm->Document();
  if (!document || !links.IsModified()) return false;
  // The flag is cleared before the writing, and both failure paths below set it again. A new early
  // return after this line has to do the same, or the unsaved links would count as saved.
  links.changed = false;
  TAutoStrings lines;
  lines.GetStrings();  // an empty table is written as an empty file
  for (int i = 0; i < links.Count(); ++i)
    if (const __TFolderLink* link = links.Item(i)) lines.Add(link->path1 + std::string(kSeparator) + link->path2);
  // The import takes a disk file, so the table goes through a temporary one that has to exist
  // until dvk_import_file has returned.
  TScopedTempFile temp;
  if (!temp.ok() || !SaveStringsToFile(lines, temp.c_str())) {
    links.changed = true;
    return false;
  }
  if (MainForm->Dvk()->dvk_import_file(document, FolderLinkTablePath().c_str(), temp.c_str()) < 0) {
    MainForm->ReportDvkError();
    links.changed = true;
    return false;
  }
  return true;
}

namespace {
// The storage path of the item link mode began with.
std::string& LinkSourcePath() {
  // A path is kept instead of an item pointer, because the outline may be reloaded while link mode
  // is on and a pointer would then dangle. LinkModeItem looks the item up again at each use.
  static std::string path;
  return path;
}

// The storage path of the item the keyboard has chosen as the other end;
// empty until a key chose one.
std::string& LinkTargetPath() {
  static std::string path;
  return path;
}

// LocateNodeByPath may answer with the nearest surviving ancestor, so the path of the result is
// compared with the wanted one. If "\A\B\" is gone and "\A\" is found instead, the paths differ
// and the result is null.
TTreeNode* LinkTargetItem() {
  if (!MainForm || !MainForm->LinkMode() || LinkTargetPath().empty()) return nullptr;
  TTreeNode* item = LocateNodeByPath(nullptr, LinkTargetPath().c_str());
  return item && ascii::EqualNoCase(MainForm->GetNodePath(item), LinkTargetPath()) ? item : nullptr;
}

// Marks the item the keys chose as the drop highlight marks a drop target.
void MarkLinkTarget(TTreeNode* item, bool on) {
  if (!item) return;
  if (on) {
    // The Active colour group is named explicitly, so the mark looks the same whether or not the
    // window is active.
    const QPalette palette = item->treeWidget()->palette();
    item->setBackground(0, palette.brush(QPalette::Active, QPalette::Highlight));
    item->setForeground(0, palette.brush(QPalette::Active, QPalette::HighlightedText));
  } else {
    // An invalid QVariant takes the item's own colour away, so the row is painted in the tree's
    // normal colours again.
    item->setData(0, Qt::BackgroundRole, QVariant());
    item->setData(0, Qt::ForegroundRole, QVariant());
  }
}

// BeginLinkMode shows this text and EndLinkMode compares the hint line with it, to clear the line
// only while it still holds this hint. Both have to get the text from here.
QString LinkModeHint() {
  return ConfigOptions.GetLangQText("FolderLink.Prompt.LinkModeKeys",
                                    "Linking: the arrow keys choose the item to link with, Enter links it, "
                                    "Esc leaves");
}

// Marks the item as the outline's link source (or unmarks it).
void MarkLinkSource(TTreeNode* item, bool on) {
  // The source gets a paler tint of the highlight and keeps its text colour, while MarkLinkTarget
  // uses the full highlight colours, so the two ends can be told apart.
  if (!item) return;
  if (on)
    item->setBackground(0, item->treeWidget()->palette().brush(QPalette::Highlight).color().lighter(160));
  else
    item->setData(0, Qt::BackgroundRole, QVariant());
}

// Works out the menu's item states afresh from the list and the document. Breaking needs a
// selection, a document that can be written and no running work or open question; going needs just
// the selection.
void PopMenu_FolderLinksPopup() {
  TMainForm& f = *MainForm;
  const bool selected = !f.ListView3->selectedItems().isEmpty();
  f.Menu_LinkGo->setEnabled(selected);
  f.Menu_LinkSelectAll->setEnabled(f.ListView3->RowCount() > 0);
  f.Menu_LinkBreak->setEnabled(selected && !f.IsDocNotWritable() && !f.IsBusyOrAsking());
}

// The list's keys: Enter goes, Del breaks (while the document can change),
// Ctrl+A selects every row.
class TLinkListKeys : public QObject {
 public:
  // The form is the parent, so Qt deletes this filter along with the form and the reference form_
  // does not outlive its target.
  explicit TLinkListKeys(TMainForm& form) : QObject(&form), form_(form) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Just these three modifiers are compared. Enter on the number pad carries Qt's keypad
    // modifier, which would otherwise make the test against NoModifier fail.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // The commands are called by name, not through a member-function
    // pointer: GCC 12's sanitizers misread a call through one here.
    std::function<void()> command;
    const char* name = nullptr;  // the menu item the key stands for
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
      command = [&] { form_.Menu_LinkGoClick(watched); }, name = "Menu_LinkGo";
    else if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier && !form_.IsDocNotWritable())
      command = [&] { form_.Menu_LinkBreakClick(watched); }, name = "Menu_LinkBreak";
    else if (key->key() == Qt::Key_A && mods == Qt::ControlModifier)
      command = [&] { form_.Menu_LinkSelectAllClick(watched); }, name = "Menu_LinkSelectAll";
    // A key that stands for no command goes on to the list as usual, and so does Del while the
    // document cannot be written.
    if (!command) return false;
    // Each branch above sets name together with command, so name is not null here. A new key has
    // to set both.
    if (form_.OnKeyCommand) form_.OnKeyCommand(QString::fromLatin1(name));
    form_.Guarded(command);
    // True ends the event here; otherwise the list would handle the same key a second time in its
    // own way.
    return true;
  }

 private:
  TMainForm& form_;
};

// A row keeps the index-free identity of its link: both ends.
constexpr int kLinkRole = Qt::UserRole + 1;
}  // namespace

// Builds a link from the row's two stored paths and looks that up in the table. A row whose link
// has left the table gives null, so callers must test the result.
const __TFolderLink* LinkOfRow(const QTreeWidgetItem* row) {
  if (!row || !MainForm) return nullptr;
  const QStringList ends = row->data(0, kLinkRole).toStringList();
  if (ends.size() != 2) return nullptr;
  const __TFolderLinks& links = MainForm->FolderLinks();
  const __TFolderLink wanted(ends[0].toStdString(), ends[1].toStdString());
  const int index = links.IndexOf(&wanted);
  return index >= 0 ? links.Item(index) : nullptr;
}

bool RefreshItemLinksView(TTreeNode* item) {
  if (!MainForm) return false;
  TMainForm& f = *MainForm;
  // Clearing resets the list's model even when it is empty, and most items
  // have no links.
  if (f.ListView3->RowCount() > 0) f.ListView3->clear();
  bool added = false;
  // The list is already empty at this point, so a hidden pane, a null item or a missing document
  // leaves it empty and just the title is brought up to date.
  if (f.IsLinkPaneVisible() && item && f.Document()) {
    const std::string path = f.GetNodePath(item);
    TDynaDataArrayBase<int> found(nullptr, 32);
    f.FolderLinks().FindLinks(path, &found);
    for (int i = 0; i < found.Count(); ++i) {
      const __TFolderLink* link = f.FolderLinks().Item(*found.GetAt(i));
      if (!link) continue;
      // The item may be either end of a link, and the row shows the opposite one. For the link A-B
      // seen from B, path1 is not the item's path, so A is shown.
      const std::string& other = ascii::EqualNoCase(link->path1, path) ? link->path2 : link->path1;
      TTreeNode* target = LocateNodeByPath(nullptr, other.c_str());
      if (!target) continue;
      // Constructing the row with the list as its parent appends it and hands its ownership to the
      // list.
      auto* row = new QTreeWidgetItem(f.ListView3);
      row->setText(0, target->text(0));
      row->setIcon(0, target->icon(0));
      // The link's own two paths are stored, not the path of the located target. When the target
      // is a surviving ancestor, its path would not lead LinkOfRow back to the link.
      row->setData(0, kLinkRole, QStringList{QString::fromStdString(link->path1), QString::fromStdString(link->path2)});
      added = true;
    }
  }
  ShowLinksStatus();
  return added;
}

void ShowLinksStatus() {
  if (!MainForm) return;
  const int rows = MainForm->ListView3->RowCount();
  // The number replaces "%d" as plain text instead of through a printf call, so a translation with
  // a wrong placeholder cannot misread arguments. Three rows give "Links ( 3 ) found".
  const QString text =
      rows == 0
          ? ConfigOptions.GetLangQText("FolderLink.Prompt.NoLinkFound", "No link found")
          : QString::fromStdString(ConfigOptions.GetLangFormat("FolderLink.Prompt.FoundLinks", "Links ( %d ) found"))
                .replace("%d", QString::number(rows));
  MainForm->Panel_LinkTitle->SetCaption(" " + text);
}

void ShowLinkingTitle(TTreeNode* item) {
  if (!MainForm) return;
  const QString format =
      QString::fromStdString(ConfigOptions.GetLangFormat("FolderLink.Prompt.LinkingTo", "Linking to \"%s\" ?"));
  MainForm->Panel_LinkTitle->SetCaption(QString(format).replace("%s", item ? item->text(0) : QString("...")));
}

void BeginLinkMode(TTreeNode* item) {
  if (!MainForm || !item) return;
  TMainForm& f = *MainForm;
  // Ending the old mode has to come before the source path is overwritten, since the old source's
  // mark is found and removed through that path.
  if (f.LinkMode()) EndLinkMode();
  LinkSourcePath() = f.GetNodePath(item);
  MarkLinkSource(item, true);
  // Qt sends itemEntered for a moving mouse only while tracking is on, and the title naming the
  // item under the mouse depends on that signal.
  f.MyTreeView1->setMouseTracking(true);
  ShowLinkingTitle(nullptr);
  QFont font = f.Panel_LinkTitle->font();
  font.setBold(true);
  f.Panel_LinkTitle->setFont(font);
  f.Panel_LinkTitle->SetCaptionColor(QColor(0x80, 0, 0));
  f.SetLinkMode(true);
  // With no target path, Enter waits until an arrow key, Home or End has chosen an item.
  LinkTargetPath().clear();
  // The keys that choose the other end work in the outline.
  if (f.MyTreeView1->isVisible()) f.MyTreeView1->setFocus();
  SetHintLine(LinkModeHint(), false, false);
}

// Works like LinkTargetItem: the source is looked up by path, and a result with another path
// counts as gone.
TTreeNode* LinkModeItem() {
  if (!MainForm || !MainForm->LinkMode() || LinkSourcePath().empty()) return nullptr;
  TTreeNode* item = LocateNodeByPath(nullptr, LinkSourcePath().c_str());
  return item && ascii::EqualNoCase(MainForm->GetNodePath(item), LinkSourcePath()) ? item : nullptr;
}

void EndLinkMode() {
  if (!MainForm) return;
  TMainForm& f = *MainForm;
  const bool wasOn = f.LinkMode();
  // The marks must go while the mode is still on and both paths are still set, because
  // LinkModeItem and LinkTargetItem return null as soon as either is no longer so.
  if (wasOn) {
    MarkLinkSource(LinkModeItem(), false);
    MarkLinkTarget(LinkTargetItem(), false);
  }
  f.SetLinkMode(false);
  LinkSourcePath().clear();
  LinkTargetPath().clear();
  // The mode and the paths are reset in either case, but the title, the hint and the mouse
  // tracking are left alone when the mode was already off.
  if (!wasOn) return;
  if (f.GetHintLine().trimmed() == LinkModeHint()) SetHintLine(QString(), false, false);
  // Tracking goes back to the user's hot-track setting instead of simply off, since the outline
  // may want it outside link mode.
  f.MyTreeView1->setMouseTracking(ConfigOptions.TreeView.HotTrack);
  f.Panel_LinkTitle->setFont(f.Panel_LinkTitle->parentWidget()->font());
  f.Panel_LinkTitle->SetCaptionColor(QColor());
  ShowLinksStatus();
}

bool LinkModeKey(int key, Qt::KeyboardModifiers modifiers) {
  if (!MainForm || !MainForm->LinkMode()) return false;
  TMainForm& f = *MainForm;
  // Keys with a modifier go back to the caller. The keypad modifier is not in this mask, so the
  // arrows and Enter of the number pad work here.
  if ((modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier)) != 0) return false;
  // Both ends are looked up before any key is handled, because EndLinkMode clears the paths and
  // Enter still needs the two items afterwards.
  TTreeNode* source = LinkModeItem();
  TTreeNode* target = LinkTargetItem();
  TMyTreeView* tree = f.MyTreeView1;
  if (key == Qt::Key_Escape) {
    EndLinkMode();
    return true;
  }
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    // Without a chosen item Enter waits for one.
    if (!target) return true;
    // Link mode ends before the question is asked, so the marks and the prompt are gone while the
    // message box is open. A source that has vanished is null, and MakeItemLink then does nothing.
    EndLinkMode();
    MakeItemLink(source, target);
    return true;
  }
  // The mark moves from the chosen item, or from the source at first.
  TTreeNode* from = target ? target : source;
  if (!from) return false;
  TTreeNode* next = nullptr;
  switch (key) {
    // At the first or last shown item the tree returns null, next stays null and the mark does not
    // move, yet the key still counts as handled.
    case Qt::Key_Up: next = tree->itemAbove(from); break;
    case Qt::Key_Down: next = tree->itemBelow(from); break;
    case Qt::Key_Home: next = tree->topLevelItem(0); break;
    case Qt::Key_End:
      // From the last top-level item the loop goes down to the last child as long as the item is
      // expanded, which ends at the lowest row shown. An empty tree gives null.
      next = tree->topLevelItem(tree->topLevelItemCount() - 1);
      while (next && next->isExpanded() && next->childCount() > 0) next = next->child(next->childCount() - 1);
      break;
    case Qt::Key_Left:
      // The first press collapses an expanded item and leaves the mark on it, and the next one
      // moves to the parent. A top-level item has no parent, so the mark stays.
      if (from->isExpanded() && from->childCount() > 0)
        from->setExpanded(false);
      else
        next = from->parent();
      break;
    case Qt::Key_Right:
      // The first press expands and the second moves to the first child. While expanding, next
      // stays null, so no item pointer from before a possible reload is used below. A leaf has no
      // child(0) and keeps the mark.
      if (from->childCount() > 0 && !from->isExpanded())
        from->setExpanded(true);
      else
        next = from->child(0);
      break;
    default: return false;
  }
  // Expanding may have asked a password or reloaded the outline.
  if (!f.LinkMode()) return true;
  if (next) {
    // The old target has to be unmarked before its path is replaced, since it is found through
    // that path.
    MarkLinkTarget(LinkTargetItem(), false);
    LinkTargetPath() = f.GetNodePath(next);
    MarkLinkTarget(next, true);
    tree->scrollToItem(next);
    ShowLinkingTitle(next);
  }
  return true;
}

// The result tells whether there were two distinct items to ask about, not whether a link was
// made: a declined question and an existing link also give true.
bool MakeItemLink(TTreeNode* a, TTreeNode* b) {
  if (!MainForm || !a || !b || a == b) return false;
  TMainForm& f = *MainForm;
  // This comes before the question, so the user is not asked about a link the document cannot
  // take.
  f.CheckReadOnly();
  const QString format = QString::fromStdString(ConfigOptions.GetLangFormat(
      "FolderLink.Prompt.MakeLinkVerify", "Do you really want to make the two items linked:\n\n'%s' <-> '%s'"));
  // The titles are put in, never used as a format.
  QString question = format;
  const qsizetype first = question.indexOf("%s");
  // A message lays its text out whole: titles are cut as rows cut them.
  const QString titleA = TRowTextDelegate::RowText(a->text(0)), titleB = TRowTextDelegate::RowText(b->text(0));
  if (first >= 0) question.replace(first, 2, titleA);
  // The search goes on behind the inserted title, so a "%s" within the first title is not taken
  // for the second placeholder. With the placeholder at 5 and a title of 3 characters it starts at
  // 8.
  const qsizetype second = question.indexOf("%s", first >= 0 ? first + titleA.size() : 0);
  if (second >= 0) question.replace(second, 2, titleB);
  int answer;
  {
    // The inner block ends the temporary false right after the answer, so it covers the question
    // and nothing else.
    TAutoTempState<bool> monitor(&f.ClipboardMonitorOn(), false);
    answer = ShowAppMessageBox(question, MB_YESNOCANCEL | MB_ICONINFORMATION);
  }
  if (answer != IDYES) return true;
  const std::string pathA = f.GetNodePath(a), pathB = f.GetNodePath(b);
  const __TFolderLink pair(pathA, pathB);
  // Checking beforehand lets the user be told about an existing link instead of seeing nothing
  // happen.
  if (f.FolderLinks().IndexOf(&pair) >= 0) {
    ShowAppMessageBox(ConfigOptions.GetLangQText("FolderLink.Prompt.LinkExists", "The link already exists!"),
                      MB_OK | MB_ICONINFORMATION);
    return true;
  }
  TWaitCursor wait;
  // This changes the table in memory; the document gets it when SaveFolderLinkTable runs. The list
  // and the link state are then refreshed for the first item.
  f.FolderLinks().AddLink(pathA, pathB);
  RefreshItemLinksView(a);
  f.UpdateItemLinkStat(a);
  return true;
}

void BindItemLinkEvents(TMainForm& form) {
  TListView* list = form.ListView3;
  list->installEventFilter(new TLinkListKeys(form));
  QObject::connect(list, &QTreeWidget::itemDoubleClicked, &form,
                   [&form] { form.Guarded([&] { form.Menu_LinkGoClick(form.ListView3); }); });
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list, &QWidget::customContextMenuRequested, &form, [&form](const QPoint& pos) {
    form.Guarded([&] {
      // The states are set before the menu is handed over, and again by the aboutToShow connection
      // below, which also covers the menu being opened in another way.
      PopMenu_FolderLinksPopup();
      Prompts().PopupMenu(*form.PopMenu_FolderLinks, form.ListView3->viewport()->mapToGlobal(pos));
    });
  });
  QObject::connect(form.PopMenu_FolderLinks, &QMenu::aboutToShow, &form,
                   [&form] { form.Guarded([] { PopMenu_FolderLinksPopup(); }); });
  // The outline may track the mouse outside link mode as well, because of the hot-track setting,
  // so the mode is tested at each signal.
  QObject::connect(form.MyTreeView1, &QTreeWidget::itemEntered, &form, [&form](QTreeWidgetItem* item) {
    if (form.LinkMode()) form.Guarded([&] { ShowLinkingTitle(item); });
  });
}

void TMainForm::Menu_MakeLinkClick(QObject* sender) {
  if (!Document()) return;
  CheckReadOnly();
  BeginLinkMode(SelectedNode());
}

void TMainForm::Menu_LinkGoClick(QObject* sender) {
  QTreeWidgetItem* row = nullptr;
  const QList<QTreeWidgetItem*> selected = ListView3->selectedItems();
  // The current row wins if it is among the selected ones, otherwise the first selected row is
  // taken. Without a selection the current row is used.
  if (!selected.isEmpty())
    row = selected.contains(ListView3->currentItem()) ? ListView3->currentItem() : selected.first();
  if (!row) row = ListView3->currentItem();
  const __TFolderLink* link = LinkOfRow(row);
  TTreeNode* from = SelectedNode();
  if (!link || !from) return;
  TWaitCursor wait;
  const std::string path = GetNodePath(from);
  // Goes to the end that is not the selected item, by the same choice RefreshItemLinksView makes
  // for the row's text.
  const std::string& other = ascii::EqualNoCase(link->path1, path) ? link->path2 : link->path1;
  TTreeNode* target = LocateNodeByPath(nullptr, other.c_str());
  if (!target) return;
  SelectNode(target);
  // The focus moves to the outline only when it can be seen; otherwise it stays where it is.
  if (IsOutlinePaneVisible() && IsWorkAreaVisible() && isVisible()) MyTreeView1->setFocus();
}

void TMainForm::Menu_LinkSelectAllClick(QObject* sender) { ListView3->selectAll(); }

void TMainForm::Menu_LinkBreakClick(QObject* sender) {
  if (ListView3->selectedItems().isEmpty()) return;
  {
    TAutoTempState<bool> monitor(&ClipboardMonitorOn(), false);
    const QString question = ConfigOptions.GetLangQText("FolderLink.Prompt.LinkBreakVerify",
                                                        "Do you really want to break the selected links?");
    if (ShowAppMessageBox(question, MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES) return;
  }
  // The position advances only past rows that stay, since deleting a row moves the following ones
  // up. With rows 0 and 1 of three selected, position 0 is deleted twice and the old row 2 is then
  // passed over.
  for (int i = 0; i < ListView3->RowCount();) {
    QTreeWidgetItem* row = ListView3->topLevelItem(i);
    // A selected row whose link is no longer in the table is stepped over like an unselected one.
    const __TFolderLink* link = row->isSelected() ? LinkOfRow(row) : nullptr;
    if (!link) {
      ++i;
      continue;
    }
    FolderLinks().DeleteLink(FolderLinks().IndexOf(link));
    delete row;  // the same position is looked at again
  }
  ShowLinksStatus();
  UpdateItemLinkStat(SelectedNode());
}

void TMainForm::Btn_HideLinkClick(QObject* sender) {
  // The pane is switched before the refresh because RefreshItemLinksView asks whether it is
  // visible: with the pane hidden, the list is just emptied.
  ShowItemLinkPane(false);
  RefreshItemLinksView(SelectedNode());
  UpdateItemLinkStat(SelectedNode());
}

void TMainForm::Menu_ShowItemLinkClick(QObject* sender) {
  TWaitCursor wait;
  // The new state is the opposite of the present one, and the refresh below then fills or empties
  // the list to suit it.
  ShowItemLinkPane(!IsLinkPaneVisible());
  RefreshItemLinksView(SelectedNode());
  UpdateItemLinkStat(SelectedNode());
}
