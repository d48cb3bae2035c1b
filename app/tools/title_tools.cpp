// The title commands of the outline (numbering, time stamp, file name,
// trimming), stepping the selection through the outline, and the guard
// that lets an item expand only when its folder opens.
#include "tools/title_tools.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTreeWidget>
#include <vector>

#include "common/auto_temp_state.h"
#include "common/my_tools.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/win_tools.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "mainform/node_data.h"
#include "mainform/tree_update_guard.h"
#include "platform/ansi_code_page.h"
#include "platform/text_kinds.h"
#include "platform/clock.h"
#include "platform/escape_poller.h"
#include "platform/message_box.h"

namespace {
// Control characters count as blanks too, and a text of nothing else comes back empty. The
// unsigned casts matter: with a signed char, bytes from 0x80 up, as in UTF-8 letters, would be
// negative and get cut off as blanks.
std::string TrimBlanks(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (unsigned char)text[b] <= ' ') ++b;
  while (e > b && (unsigned char)text[e - 1] <= ' ') --e;
  return text.substr(b, e - b);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Asks the question of the key; only Yes goes on.
bool Confirm(TMainForm& form, const char* key, const char* defaultText, const QString& name = QString()) {
  TAutoTempState<bool> monitorOff(&form.ClipboardMonitorOn(), false);
  QString text = QString::fromStdString(ConfigOptions.GetLangFormat(key, defaultText));
  // Only a null name leaves %s standing; an empty one still replaces it.
  if (!name.isNull()) text.replace("%s", name);
  return ShowAppMessageBox(text, MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES;
}

// The item's text after its title (or entry name) was stored.
void ShowItemText(TMainForm& form, TTreeNode* item) {
  if (const TNodeData* data = form.GetNodeData(item)) item->setText(0, form.NodeText(*data));
}
}  // namespace

// Replaces an earlier number instead of stacking a second one before it. With header "Ch ", tail
// ": " and number 5, "Ch 2: Intro" loses "Ch ", then "2: ", and becomes "Ch 5: Intro"; "Intro" has
// nothing to lose and gives the same result.
std::string NumberedTitle(const std::string& title, const std::string& header, const std::string& tail, int number) {
  std::string rest = title;
  if (header.empty() || StartsWith(rest, header)) {
    rest.erase(0, header.size());
    // The old number is spelled again from its value and must be followed by the tail, so a title
    // that merely begins with a figure keeps it: with tail ". ", "3 apples" does not start with
    // "3. ".
    const std::string old = std::to_string(MyTools::TextToInt(rest.c_str(), 0)) + tail;
    if (StartsWith(rest, old)) rest.erase(0, old.size());
  }
  return header + std::to_string(number) + tail + rest;
}

// Numbers the direct children only, in outline order. A null item counts as success with nothing
// to do.
bool NumberSubItems(TMainForm& form, TTreeNode* item) {
  form.CheckReadOnly();
  if (!item) return true;
  TDVK_DllWrapper& dvk = *form.Dvk();
  const std::string header = ConfigOptions.numbering.header.c_str();
  const std::string tail = ConfigOptions.numbering.tail.c_str();
  int number = ConfigOptions.numbering.start;
  TBeginUpdate_TreeNodes update(&form);
  // The sub-items' paths share their parent's; it is made once.
  const std::string parentPath = form.GetNodePath(item);
  std::string path;
  for (int i = 0; i < item->childCount(); ++i) {
    TTreeNode* child = item->child(i);
    TNodeData* childData = form.GetNodeData(child);
    if (!childData) continue;
    // No separator goes between parentPath and the name, so GetNodePath has to end its result with
    // one. Assigning into the same string reuses its buffer from child to child.
    path.assign(parentPath).append(childData->Name).append(1, '\\');
    TFolderEntry* folder = dvk.dvk_get_folder(form.Document(), path.c_str(), false);
    if (!folder) continue;
    auto* entry = reinterpret_cast<_TEntryBase*>(folder);
    const char* hint = dvk.dvk_entry_gethint(entry);
    std::string title = TrimBlanks(hint ? hint : "");
    if (title.empty()) title = "new item";
    const std::string numbered = NumberedTitle(title, header, tail, number);
    // The number advances and the copy in childData changes only after the document took the
    // title. A child skipped or refused therefore leaves no gap in the sequence, and its node data
    // still agrees with its record.
    if (!dvk.dvk_entry_sethint(entry, numbered.c_str())) continue;
    ++number;
    childData->Hint = numbered;
    // An item showing its record's text follows it by itself, and the
    // outline repaints whole when the update ends; telling the tree of each
    // item would look up its row among all its siblings.
    auto* outline = dynamic_cast<TOutlineItem*>(child);
    if (!ConfigOptions.TreeView.ShowDvkPath && (!outline || outline->HasOwnText())) ShowItemText(form, child);
  }
  return true;
}

// Trims the item and everything below it. False means a null item, Esc or a refused rename; titles
// trimmed before that stay trimmed.
bool TrimTitles(TMainForm& form, TTreeNode* item, TAutoHintLine& hint) {
  if (!item) return false;
  const bool progress = ConfigOptions.PromptLine.ProgressBar;
  int done = 0;
  // Depth first without recursion: an outline may be nested deeper than the
  // stack allows.
  std::vector<TTreeNode*> work{item};
  while (!work.empty()) {
    TTreeNode* n = work.back();
    work.pop_back();
    // Asked before an item is touched, so Esc never leaves one renamed but still showing its old
    // text.
    if (PeekEscapeKey(&form)) return false;
    const TNodeData* data = form.GetNodeData(n);
    // An item without data is passed over together with its whole branch, since its children are
    // pushed only at the end of the loop.
    if (!data) continue;
    QString title = data->Hint.empty() ? QStringLiteral("new item") : UiFromDocBytes(data->Hint);
    title = title.trimmed();
    if (ConfigOptions.progressDetails) hint.SetHint(title);
    if (progress) hint.SetProgress(++done);
    if (!form.RenameItem(n, title, true)) return false;
    if (!ConfigOptions.TreeView.ShowDvkPath) n->setText(0, title);
    // Pushed last to first, because the stack hands back the newest entry: of children A and B, A
    // is popped first and its branch is finished before B, so the hint runs down the outline.
    for (int i = n->childCount() - 1; i >= 0; --i) work.push_back(n->child(i));
  }
  return true;
}

QString TitleTimestamp(const QDateTime& when) {
  const QLocale locale = QLocale::system();
  // Hours and minutes: the seconds of a short time format are left out.
  QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
  // Turns "HH:mm:ss" into "HH:mm" and "h:mm:ss AP" into "h:mm AP"; the separator goes with the
  // seconds.
  timeFormat.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
  return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(when.time(), timeFormat.trimmed());
}

// Cuts at the last dot only: "report.v2.pdf" gives "report.v2", and ".profile" gives an empty
// title.
QString FileNameTitle(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf('.');
  return dot < 0 ? fileName : fileName.left(dot);
}

namespace {
// A top-level item has no parent, so its place is asked of the tree, which it must belong to. An
// index past the end needs no test here, as Qt answers null for it.
TTreeNode* Sibling(TTreeNode* item, int offset) {
  TTreeNode* parent = item->parent();
  QTreeWidget* tree = item->treeWidget();
  const int at = (parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item)) + offset;
  if (at < 0) return nullptr;
  return parent ? parent->child(at) : tree->topLevelItem(at);
}
}  // namespace

// The step before is the deepest last descendant of the previous sibling, or the parent when there
// is none. With A holding A1 and A2, followed by B, going up from B gives A2, and from A1 gives A.
// Collapsed branches are entered too.
TTreeNode* PreviousInOutline(TTreeNode* item) {
  if (!item) return nullptr;
  TTreeNode* previous = Sibling(item, -1);
  if (!previous) return item->parent();
  while (previous->childCount() > 0) previous = previous->child(previous->childCount() - 1);
  return previous;
}

TTreeNode* NextInOutline(TTreeNode* item) {
  if (!item) return nullptr;
  if (item->childCount() > 0) return item->child(0);
  // Climbs until some ancestor has a following sibling: from A2, the last child of A, it finds B.
  // At the last item the climb runs out and the result is null.
  for (TTreeNode* n = item; n; n = n->parent())
    if (TTreeNode* next = Sibling(n, 1)) return next;
  return nullptr;
}

// ---- commands ----

void TMainForm::Menu_NumberItemsClick(QObject*) {
  CheckReadOnly();
  if (!Confirm(*this, "Prompt.AscendNumbers",
               "This will add ascending numbers in front of sub titles. Do you want to continue?"))
    return;
  NumberSubItems(*this, SelectedNode());
}

void TMainForm::Menu_TimestampTitleClick(QObject*) {
  CheckReadOnly();
  if (!Confirm(*this, "Prompt.TimestampToTitle", "This will apply timestamp to node title. Do you want to continue?"))
    return;
  TTreeNode* item = SelectedNode();
  if (!item) return;
  QString text = TitleTimestamp(CurrentDateTime());
  // The flag is false while ShowDvkPath is on, unlike the other RenameItem calls here, which pass
  // true. The row's text is refreshed only if the rename succeeded.
  if (RenameItem(item, text, !ConfigOptions.TreeView.ShowDvkPath)) ShowItemText(*this, item);
}

void TMainForm::Menu_FilenameToTitleClick(QObject*) {
  CheckReadOnly();
  QTreeWidgetItem* row = GetCurrentListItem();
  if (!row) return;
  // Worked out before the question, which shows the name to the user.
  QString name = FileNameTitle(UiFromDocBytes(AttachmentRowName(row)));
  if (!Confirm(*this, "Prompt.FilenameToTitle", "This will apply file name '%s' to node title. Are you sure?", name))
    return;
  TTreeNode* item = SelectedNode();
  if (!item) return;
  if (RenameItem(item, name, true)) ShowItemText(*this, item);
}

void TMainForm::Menu_RemoveTitleSpaceClick(QObject*) {
  CheckReadOnly();
  if (!Confirm(*this, "Prompt.RemoveTitleSpace",
               "This will remove all space that outline titles begin or end with. Do you want to continue?"))
    return;
  TTreeNode* item = SelectedNode();
  TAutoHintLine hint(QStringLiteral("Removing Space ..."), true, false);
  if (ConfigOptions.PromptLine.ProgressBar && item) {
    hint.SetHint(QStringLiteral("Preparing..."));
    // One step for each item below and one for the item itself, matching the count TrimTitles
    // keeps.
    hint.ShowProgress(CountSubNodes(item) + 1, QStringLiteral("Processing (Esc:Abort)"));
  }
  TBeginUpdate_TreeNodes update(this);
  TrimTitles(*this, item, hint);
}

void TMainForm::Btn_GoUpClick(QObject*) {
  // With nothing selected the step starts from the first node, so Up stays put while Down moves on
  // to the item after it.
  TTreeNode* from = SelectedNode() ? SelectedNode() : GetFirstNode();
  if (TTreeNode* to = PreviousInOutline(from)) SelectNode(to);
}

void TMainForm::Btn_GoDownClick(QObject*) {
  TTreeNode* from = SelectedNode() ? SelectedNode() : GetFirstNode();
  if (TTreeNode* to = NextInOutline(from)) SelectNode(to);
}

void TMainForm::MyTreeView1Expanding(TTreeNode* item, bool& allow) { allow = CheckNodeAccess(item); }
