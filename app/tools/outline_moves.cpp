// Moving and copying outline items and attachments: the workers that change
// the document through the library and then the tree in place, the eight
// drop-menu commands, the individual moves (up, down, left, right) and the
// attachment commands of a drop.
#include "tools/outline_moves.h"

#include <QAction>
#include <QTreeWidget>

#include "common/auto_temp_state.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "mainform/node_data.h"
#include "mainform/tree_update_guard.h"
#include "platform/escape_poller.h"
#include "platform/message_box.h"
#include "tools/item_links.h"

namespace {
std::string Copy(const char* text) { return text ? text : ""; }
_TEntryBase* AsEntry(TFolderEntry* folder) { return reinterpret_cast<_TEntryBase*>(folder); }

enum class TPlace { Above, Below, FirstChild, LastChild };

bool IsInBranch(TTreeNode* branch, TTreeNode* node) {
  for (TTreeNode* n = node; n; n = n->parent())
    if (n == branch) return true;
  return false;
}

void InsertItem(QTreeWidget* tree, TTreeNode* target, TTreeNode* item, TPlace place) {
  if (place == TPlace::FirstChild) {
    target->insertChild(0, item);
    return;
  }
  if (place == TPlace::LastChild) {
    target->addChild(item);
    return;
  }
  TTreeNode* parent = target->parent();
  const int at =
      (parent ? parent->indexOfChild(target) : tree->indexOfTopLevelItem(target)) + (place == TPlace::Below ? 1 : 0);
  if (parent)
    parent->insertChild(at, item);
  else
    tree->insertTopLevelItem(at, item);
}

// The library's part of a move or copy, then the tree's: a fresh item for the
// arriving folder beside or under the target, its sub-items loaded from the
// new path; a move deletes the old item and takes the item links along.
TTreeNode* TransferItem(TMainForm& form, TTreeNode* source, TTreeNode* target, TPlace place, bool move,
                        TTreeUpdateGuards& guards) {
  if (form.LinkMode()) EndLinkMode();
  form.CheckReadOnly();
  if (!source || !target) return nullptr;
  TDVK_DllWrapper& dvk = *form.Dvk();
  TStructStorageDocument* doc = form.Document();
  const std::string sourcePath = form.GetNodePath(source);
  std::string destFolder;
  int position = 0;
  if (place == TPlace::Above || place == TPlace::Below) {
    destFolder = form.GetNodePath(target->parent());
    TFolderEntry* targetFolder = dvk.dvk_get_folder(doc, form.GetNodePath(target).c_str(), false);
    if (!targetFolder) return nullptr;
    const int targetIndex = dvk.dvk_entry_getindex(AsEntry(targetFolder));
    const bool sameParent = move && source->parent() == target->parent();
    int sourceIndex = 0;
    if (sameParent) {
      TFolderEntry* sourceFolder = dvk.dvk_get_folder(doc, sourcePath.c_str(), false);
      if (!sourceFolder) return nullptr;
      sourceIndex = dvk.dvk_entry_getindex(AsEntry(sourceFolder));
    }
    position = SiblingMovePosition(targetIndex, place == TPlace::Below, sameParent, sourceIndex);
  } else {
    destFolder = form.GetNodePath(target);
    position = place == TPlace::FirstChild ? 0 : kLastPosition;
  }
  // A note being edited in the moved branch is stored under its old path
  // first, and no view keeps showing an item that goes away; a note that
  // could not be stored keeps the branch where it is.
  if (move && IsInBranch(source, form.SelectedNode()) && !form.SelectNode(nullptr)) return nullptr;
  _TEntryBase* arrived = move ? dvk.dvk_move(doc, sourcePath.c_str(), destFolder.c_str(), position, kRenameOnClash)
                              : dvk.dvk_copy(doc, sourcePath.c_str(), destFolder.c_str(), position, kRenameOnClash);
  if (!arrived) return nullptr;
  guards.BeginOnce(&form);
  TNodeData data(Copy(dvk.dvk_entry_getname(arrived)), Copy(dvk.dvk_entry_gethint(arrived)),
                 dvk.dvk_entry_getattr(arrived));
  auto* moved = move ? dynamic_cast<TOutlineItem*>(source) : nullptr;
  if (moved && source != target) {
    // A moved branch arrives as it left: its items go along, and only its
    // top may have been renamed. Loading it again from the document would
    // cost a library call per sub-item, and an item per sub-item made and
    // deleted.
    TTreeNode* oldParent = source->parent();
    {
      const bool previous = form.SetSelectionRouting(true);
      if (oldParent)
        oldParent->removeChild(source);
      else
        form.MyTreeView1->takeTopLevelItem(form.MyTreeView1->indexOfTopLevelItem(source));
      form.SetSelectionRouting(previous);
    }
    moved->Data = std::move(data);
    if (moved->HasOwnText()) moved->setText(0, form.NodeText(moved->Data));
    InsertItem(form.MyTreeView1, target, moved, place);
    SetTreeItemIcons(&form, {moved, moved->parent(), oldParent});
    form.RelocateLinks(sourcePath, form.GetNodePath(moved));
    return moved;
  }
  TTreeNode* item = form.MakeTreeItem(std::move(data));
  InsertItem(form.MyTreeView1, target, item, place);
  TTreeNode* oldParent = nullptr;
  if (move) {
    oldParent = source->parent();
    const bool previous = form.SetSelectionRouting(true);
    delete source;
    form.SetSelectionRouting(previous);
  }
  const std::string newPath = form.GetNodePath(item);
  form.LoadChildren(item, newPath);
  SetTreeItemIcons(&form, {item, item->parent(), oldParent});
  if (move) form.RelocateLinks(sourcePath, newPath);
  return item;
}

// Whether a step of item past its neighbour can trade the two rows instead
// of taking the item out of the tree and putting it back: neither shows
// sub-items that would have to go along.
bool CanStepPast(TTreeNode* item, TTreeNode* neighbour) {
  return item && neighbour && item->childCount() == 0 && neighbour->childCount() == 0 &&
         dynamic_cast<TOutlineItem*>(item) && dynamic_cast<TOutlineItem*>(neighbour);
}

// Moves the selected item one place past its sibling neighbour (below it
// when below). The library moves the entry as for any sibling move; in the
// tree the two rows trade the entries they stand for and the selection goes
// to the item's new row. Removing and inserting a row among thousands of
// siblings would lay out the whole outline again. The item's path does not
// change, so the views showing it stay as they are. False when the library
// refused the move (nothing changed then).
bool StepPastSibling(TMainForm& form, TTreeNode* item, TTreeNode* neighbour, bool below) {
  TDVK_DllWrapper& dvk = *form.Dvk();
  TStructStorageDocument* doc = form.Document();
  const std::string sourcePath = form.GetNodePath(item);
  TFolderEntry* sourceFolder = dvk.dvk_get_folder(doc, sourcePath.c_str(), false);
  TFolderEntry* targetFolder = dvk.dvk_get_folder(doc, form.GetNodePath(neighbour).c_str(), false);
  if (!sourceFolder || !targetFolder) return false;
  const int position = SiblingMovePosition(dvk.dvk_entry_getindex(AsEntry(targetFolder)), below, true,
                                           dvk.dvk_entry_getindex(AsEntry(sourceFolder)));
  const std::string parentPath = form.GetNodePath(item->parent());
  _TEntryBase* arrived = dvk.dvk_move(doc, sourcePath.c_str(), parentPath.c_str(), position, kRenameOnClash);
  if (!arrived) return false;
  // No update guard: the view repaints only the rows the trade and the
  // selection touch, together, once the command is over.
  auto* from = static_cast<TOutlineItem*>(item);
  auto* to = static_cast<TOutlineItem*>(neighbour);
  from->Data = TNodeData(Copy(dvk.dvk_entry_getname(arrived)), Copy(dvk.dvk_entry_gethint(arrived)),
                         dvk.dvk_entry_getattr(arrived));
  from->TradeEntriesWith(*to);
  form.OutlineItemsTraded(from, to);
  {
    // The item stays selected: only its row changed.
    const bool previous = form.SetSelectionRouting(true);
    form.MyTreeView1->setCurrentItem(to);
    form.SetSelectionRouting(previous);
  }
  form.RelocateLinks(sourcePath, form.GetNodePath(to));
  return true;
}

// The direction of an individual move from the control that ran it.
int MoveDirection(const QObject* sender) {
  const QString name = sender ? sender->objectName() : QString();
  if (name.endsWith("Down")) return 1;
  if (name.endsWith("Left")) return 2;
  if (name.endsWith("Right")) return 3;
  return 0;
}

TTreeNode* NextSibling(TTreeNode* item) {
  TTreeNode* parent = item->parent();
  QTreeWidget* tree = item->treeWidget();
  const int at = parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
  return parent ? parent->child(at + 1) : tree->topLevelItem(at + 1);
}

TTreeNode* PreviousSibling(TTreeNode* item) {
  TTreeNode* parent = item->parent();
  QTreeWidget* tree = item->treeWidget();
  const int at = parent ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
  if (at <= 0) return nullptr;
  return parent ? parent->child(at - 1) : tree->topLevelItem(at - 1);
}
}  // namespace

TTreeUpdateGuards::TTreeUpdateGuards() = default;
TTreeUpdateGuards::~TTreeUpdateGuards() = default;

void TTreeUpdateGuards::BeginOnce(TMainForm* form) {
  if (!guard_) guard_ = std::make_unique<TBeginUpdate_TreeNodes>(form);
}

int SiblingMovePosition(int targetIndex, bool below, bool sameParent, int sourceIndex) {
  int position = targetIndex + (below ? 1 : 0);
  if (sameParent && sourceIndex < targetIndex) --position;
  return position;
}

bool TMainForm::IsAncestorNode(TTreeNode* a, TTreeNode* b) {
  if (!a || !b) return false;
  for (TTreeNode* n = b->parent(); n; n = n->parent())
    if (n == a) return true;
  return false;
}

void TMainForm::RelocateLinks(const std::string& oldPath, const std::string& newPath) {
  FFolderLinks.ReplacePathPrefix(oldPath, newPath);
}

TTreeNode* TMainForm::MoveItemSibling(TTreeNode* source, TTreeNode* target, bool below, TTreeUpdateGuards& guards) {
  return TransferItem(*this, source, target, below ? TPlace::Below : TPlace::Above, true, guards);
}

TTreeNode* TMainForm::CopyItemSibling(TTreeNode* source, TTreeNode* target, bool below, TTreeUpdateGuards& guards) {
  return TransferItem(*this, source, target, below ? TPlace::Below : TPlace::Above, false, guards);
}

TTreeNode* TMainForm::MoveItemChild(TTreeNode* source, TTreeNode* target, bool first, TTreeUpdateGuards& guards) {
  return TransferItem(*this, source, target, first ? TPlace::FirstChild : TPlace::LastChild, true, guards);
}

TTreeNode* TMainForm::CopyItemChild(TTreeNode* source, TTreeNode* target, bool first, TTreeUpdateGuards& guards) {
  return TransferItem(*this, source, target, first ? TPlace::FirstChild : TPlace::LastChild, false, guards);
}

// ---- the drop menu of items ----

namespace {
using TWorker = TTreeNode* (TMainForm::*)(TTreeNode*, TTreeNode*, bool, TTreeUpdateGuards&);

void RunDropCommand(TMainForm& form, TTreeNode* source, TTreeNode* target, const char* status, TWorker worker,
                    bool flag, bool move, bool select) {
  form.CheckReadOnly();
  TAutoHintLine hint(QString::fromLatin1(status), true, false);
  // The note being edited goes along as shown; one that could not be
  // stored stops the command, and a move leaves no selection behind in the
  // branch it takes away.
  if (!form.CommitNotes() || (move && !form.SelectNode(nullptr))) return;
  TTreeUpdateGuards guards;
  TTreeNode* item = (form.*worker)(source, target, flag, guards);
  // The drop's highlight goes with the command's one repaint of the outline.
  form.SetDropHighlight(nullptr);
  if (!item)
    form.ReportDvkError();
  else if (select)
    form.SelectNode(item);
}
}  // namespace

void TMainForm::Menu_MoveSiblingAboveClick(QObject*) {
  RunDropCommand(*this, FDragSourceNode, FDropTargetNode, "Moving item sibling above ...", &TMainForm::MoveItemSibling,
                 false, true, true);
}

void TMainForm::Menu_MoveSiblingBelowClick(QObject*) {
  RunDropCommand(*this, FDragSourceNode, FDropTargetNode, "Moving item sibling below ...", &TMainForm::MoveItemSibling,
                 true, true, true);
}

void TMainForm::Menu_MoveChildFirstClick(QObject*) {
  RunDropCommand(*this, FDragSourceNode, FDropTargetNode, "Moving item first child ...", &TMainForm::MoveItemChild,
                 true, true, true);
}

void TMainForm::Menu_MoveChildLastClick(QObject*) {
  RunDropCommand(*this, FDragSourceNode, FDropTargetNode, "Moving item last child ...", &TMainForm::MoveItemChild,
                 false, true, true);
}

void TMainForm::Menu_CopySiblingAboveClick(QObject*) {
  RunDropCommand(*this, FDragSourceNode, FDropTargetNode, "Copying item sibling above ...", &TMainForm::CopyItemSibling,
                 false, false, true);
}

void TMainForm::Menu_CopySiblingBelowClick(QObject*) {
  // This one command leaves the selection as it was.
  RunDropCommand(*this, FDragSourceNode, FDropTargetNode, "Copying item sibling below ...", &TMainForm::CopyItemSibling,
                 true, false, false);
}

void TMainForm::Menu_CopyChildFirstClick(QObject*) {
  RunDropCommand(*this, FDragSourceNode, FDropTargetNode, "Copying item first child ...", &TMainForm::CopyItemChild,
                 true, false, true);
}

void TMainForm::Menu_CopyChildLastClick(QObject*) {
  RunDropCommand(*this, FDragSourceNode, FDropTargetNode, "Copying item last child ...", &TMainForm::CopyItemChild,
                 false, false, true);
}

// ---- individual moves ----

void TMainForm::Menu_MoveNodeClick(QObject* sender) {
  if (!SelectedNode()) return;
  TAutoHintLine hint(QStringLiteral("Moving branch ..."), true, false);
  MoveNodeIndividually(MoveDirection(sender));
}

void TMainForm::MoveNodeIndividually(int direction) {
  if (FLinkMode) EndLinkMode();
  CheckReadOnly();
  TTreeNode* n = SelectedNode();
  if (!n) return;
  // A note that could not be stored keeps its item where it is.
  if (!CommitNotes()) return;
  TTreeNode* previous = PreviousSibling(n);
  TTreeNode* next = NextSibling(n);
  if (direction == 0 || direction == 1) {
    TTreeNode* neighbour = direction == 0 ? previous : next;
    if (CanStepPast(n, neighbour)) {
      if (!StepPastSibling(*this, n, neighbour, direction == 1)) ReportDvkError();
      return;
    }
  }
  if (!SelectNode(nullptr)) return;
  TTreeNode* parent = n->parent();
  TTreeUpdateGuards guards;
  TTreeNode* result = nullptr;
  bool tried = false;
  const bool wasExpanded = n->isExpanded();
  auto failed = [&] {
    ReportDvkError();
    return;
  };
  switch (direction) {
    case 0:
    case 1: {
      TTreeNode* neighbour = direction == 0 ? previous : next;
      if (!neighbour) break;
      tried = true;
      const bool neighbourExpanded = neighbour->isExpanded();
      result = MoveItemSibling(n, neighbour, direction == 1, guards);
      if (!result) return failed();
      if (wasExpanded) result->setExpanded(true);
      if (neighbourExpanded) neighbour->setExpanded(true);
      break;
    }
    case 2:
      // Items of the first and second level do not move left.
      if (!parent || !parent->parent()) break;
      tried = true;
      // The following siblings go along as the item's last children.
      while (TTreeNode* sibling = NextSibling(n))
        if (!MoveItemChild(sibling, n, false, guards)) return failed();
      result = MoveItemSibling(n, parent, true, guards);
      if (!result) return failed();
      result->setExpanded(true);
      break;
    case 3:
      if (!previous) break;
      tried = true;
      result = MoveItemChild(n, previous, false, guards);
      if (!result) return failed();
      // The item alone goes one level down; its sub-items stay on their
      // level, after it.
      while (result->childCount() > 0)
        if (!MoveItemChild(result->child(0), result->parent(), false, guards)) {
          ReportDvkError();
          break;
        }
      break;
    default: break;
  }
  SelectNode(tried ? result : n);
}

// ---- attachments dropped on another item ----

namespace {
int TransferAttachments(TMainForm& form, TTreeNode* source, TTreeNode* target, bool move) {
  form.CheckReadOnly();
  if (!source || !target) return -1;
  TListView* list = form.ListView1;
  const int selected = int(list->selectedItems().size());
  if (selected == 0) return 0;
  TDVK_DllWrapper& dvk = *form.Dvk();
  TStructStorageDocument* doc = form.Document();
  const std::string sourcePath = form.GetNodePath(source);
  const std::string targetPath = form.GetNodePath(target);
  if (!dvk.dvk_get_folder(doc, sourcePath.c_str(), false) || !dvk.dvk_get_folder(doc, targetPath.c_str(), false)) {
    form.ReportDvkError();
    return -1;
  }
  TAutoHintLine hint(move ? QStringLiteral("Moving attachments ...") : QStringLiteral("Copying attachments ..."), true,
                     false);
  const bool progress = ConfigOptions.PromptLine.ProgressBar;
  if (progress)
    hint.ShowProgress(selected, move ? QStringLiteral("Moving (Esc:Abort)") : QStringLiteral("Copying (Esc:Abort)"));
  int count = 0;
  int row = 0;
  // The poll handles waiting events with the user's input held back, so no
  // click can change the outline or the list under the loop.
  while (row < list->topLevelItemCount() && count < selected && !PeekEscapeKey(&form)) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (!item->isSelected()) {
      ++row;
      continue;
    }
    const QString name = item->text(0);
    if (ConfigOptions.progressDetails)
      hint.SetHint((move ? QStringLiteral("Moving '") : QStringLiteral("Copying '")) + name + "'");
    const std::string bytes = TMainForm::AttachmentRowName(item);
    const std::string sourceFile = sourcePath + bytes;
    const std::string destFile = targetPath + bytes;
    if (dvk.dvk_get_file(doc, destFile.c_str(), false)) {
      int answer;
      {
        TAutoTempState<bool> monitorOff(&form.ClipboardMonitorOn(), false);
        QString text = QString::fromStdString(ConfigOptions.GetLangFormat(
            "Prompt.OverwriteDropFiles",
            "Attachment '%s' already exists in the droping folder. Do you want to overwrite it?"));
        answer = ShowAppMessageBox(text.replace("%s", name), MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
      }
      if (answer == IDCANCEL) return count;
      if (answer != IDYES) {
        ++row;
        continue;
      }
      if (dvk.dvk_mark_removed(doc, destFile.c_str()) == 0) {
        form.ReportDvkError();
        return count;
      }
    }
    _TEntryBase* arrived = move ? dvk.dvk_move(doc, sourceFile.c_str(), targetPath.c_str(), kLastFilePosition, 1)
                                : dvk.dvk_copy(doc, sourceFile.c_str(), targetPath.c_str(), kLastFilePosition, 1);
    if (!arrived) {
      form.ReportDvkError();
      return count;
    }
    ++count;
    if (progress) hint.SetProgress(count);
    if (move)
      delete item;  // the row that takes its place is next
    else
      ++row;
  }
  return count;
}
}  // namespace

int TMainForm::CopyDroppedAttachments(TTreeNode* source, TTreeNode* target) {
  return TransferAttachments(*this, source, target, false);
}

int TMainForm::MoveDroppedAttachments(TTreeNode* source, TTreeNode* target) {
  return TransferAttachments(*this, source, target, true);
}

// A refusal (a read-only document) ends these commands quietly.
void TMainForm::Menu_DropCopyAttachmentsClick(QObject*) {
  try {
    CopyDroppedAttachments(FDragSourceNode, FDropTargetNode);
  } catch (...) {
  }
}

void TMainForm::Menu_DropMoveAttachmentsClick(QObject*) {
  try {
    MoveDroppedAttachments(FDragSourceNode, FDropTargetNode);
  } catch (...) {
  }
}
