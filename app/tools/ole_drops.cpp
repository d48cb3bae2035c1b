// Drops on the outline and the attachment list while OLE drag is on: files
// and documents from any program, branches and attachments dragged out of
// an outline of this window, another window or another running copy. The
// drop event only takes the drop's data; the menu, the stop messages and
// the commands run once the event has returned, so that no modal loop and
// no exception runs inside the window system's drag.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>

#include "controls/my_tree_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/picked_file.h"
#include "mainform/main_form.h"
#include "mainform/node_data.h"
#include "mainform/tree_update_guard.h"
#include "platform/drop_target.h"
#include "platform/exception.h"
#include "platform/exchange_folder.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/text_kinds.h"
#include "tools/branch_transfer.h"
#include "tools/dragged_files_wait.h"
#include "tools/file_shortcuts.h"
#include "tools/item_links.h"
#include "tools/locate_path.h"
#include "tools/ole_drop_menus.h"
#include "tools/outline_moves.h"

namespace {
QString LangText(const char* key, const char* text) { return ConfigOptions.GetLangQText(key, QString::fromUtf8(text)); }

void ShowStop(const char* key, const char* text) { ShowAppMessageBox(LangText(key, text), MB_OK | MB_ICONSTOP); }

bool HasCtrl(Qt::KeyboardModifiers keys) { return keys & Qt::ControlModifier; }
bool HasShift(Qt::KeyboardModifiers keys) { return keys & Qt::ShiftModifier; }

// The action the drag shows: Ctrl+Shift links, Shift moves, anything else
// copies. The command itself is chosen from the keys at the drop.
Qt::DropAction OleDropAction(Qt::KeyboardModifiers keys) {
  if (HasCtrl(keys) && HasShift(keys)) return Qt::LinkAction;
  if (HasShift(keys)) return Qt::MoveAction;
  return Qt::CopyAction;
}

uint32_t IdOf(TTreeNode* item) { return item ? static_cast<TOutlineItem*>(item)->Id() : 0; }
TTreeNode* ItemOf(uint32_t id) { return id ? TOutlineItem::FindById(id) : nullptr; }

void BringToFront(TMainForm& form) {
  form.raise();
  form.activateWindow();
}

// A drop of nothing but what is no regular file (a pipe, a device, a
// folder) is taken only to name what was left out.
bool TakeOnlySkipped(TMainForm& form, const __TDroppingMessage& drop) {
  if (drop.Skipped.empty()) return false;
  QMetaObject::invokeMethod(
      &form,
      [&form, skipped = drop.Skipped] {
        form.Guarded([&] {
          BringToFront(form);
          ReportSkippedFiles(skipped);
        });
      },
      Qt::QueuedConnection);
  return true;
}

// The children of parent, the top level for null.
int ChildCount(QTreeWidget* tree, TTreeNode* parent) {
  return parent ? parent->childCount() : tree->topLevelItemCount();
}
TTreeNode* ChildAt(QTreeWidget* tree, TTreeNode* parent, int index) {
  return parent ? parent->child(index) : tree->topLevelItem(index);
}
int IndexOf(QTreeWidget* tree, TTreeNode* item) {
  return item->parent() ? item->parent()->indexOfChild(item) : tree->indexOfTopLevelItem(item);
}

// Puts item directly before `before`, a sibling of it, in the outline.
void MoveBefore(QTreeWidget* tree, TTreeNode* item, TTreeNode* before) {
  if (item == before || item->parent() != before->parent()) return;
  TTreeNode* parent = item->parent();
  const bool expanded = item->isExpanded();
  if (parent)
    parent->takeChild(parent->indexOfChild(item));
  else
    tree->takeTopLevelItem(tree->indexOfTopLevelItem(item));
  const int at = IndexOf(tree, before);
  if (parent)
    parent->insertChild(at, item);
  else
    tree->insertTopLevelItem(at, item);
  item->setExpanded(expanded);
}

_TEntryBase* AsEntry(TFolderEntry* folder) { return reinterpret_cast<_TEntryBase*>(folder); }
}  // namespace

// ---- the drop targets ----

void TMainForm::BindOleDropTargets() {
  if (DropFileTarget3.target) {
    TDropTarget& outline = *DropFileTarget3.target;
    outline.onDragOver = [this](const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys,
                                Qt::DropAction& action) {
      const bool accept = !IsWindowLocked() && data.hasUrls();
      FOleDragOverOutline = accept;
      SetDropHighlight(accept ? MyTreeView1->itemAt(at) : nullptr);
      // The outline scrolls at its edges and opens the item the drag rests
      // on, whoever started the drag.
      if (!Timer_Dragging->isActive()) EnableDragTimer(true);
      action = OleDropAction(keys);
      return accept;
    };
    outline.onLeave = [this] {
      FOleDragOverOutline = false;
      EnableDragTimer(false);
      SetDropHighlight(nullptr);
    };
    outline.onDropAt = [this](const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys) {
      FOleDragOverOutline = false;
      EnableDragTimer(false);
      bool taken = false;
      Guarded([&] { taken = DropFileTarget3Take(data, at, keys); });
      if (!taken) SetDropHighlight(nullptr);
      return taken;
    };
  }
  if (DropFileTarget4.target) {
    TDropTarget& list = *DropFileTarget4.target;
    list.onDragOver = [this](const QMimeData& data, const QPoint&, Qt::KeyboardModifiers keys, Qt::DropAction& action) {
      // Without a selected item the files would have nowhere to go.
      action = OleDropAction(keys);
      return !IsWindowLocked() && data.hasUrls() && SelectedNode() != nullptr;
    };
    list.onDropAt = [this](const QMimeData& data, const QPoint&, Qt::KeyboardModifiers keys) {
      bool taken = false;
      Guarded([&] { taken = DropFileTarget4Take(data, keys); });
      return taken;
    };
  }
}

bool TMainForm::DropFileTarget3Take(const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys) {
  if (IsWindowLocked() || !data.hasUrls()) return false;
  __TDroppingMessage drop = __TDroppingMessage::FromMimeData(data);
  if (drop.Files.isEmpty()) return TakeOnlySkipped(*this, drop);
  if (drop.FilesPending)
    drop.MakeFiles = DraggedFilesWaiter(*this, *drop.Notice, drop.Files);
  else if (drop.MakeFiles && drop.FromBranchDrag())
    drop.MakeFiles = ProducedFilesReporter(*this, *drop.Notice, drop.Files, std::move(drop.MakeFiles));
  // The drop, its menu and the highlight all take the item under the
  // pointer now, which a scroll since the last drag move may have changed.
  TTreeNode* target = MyTreeView1->itemAt(at);
  SetDropHighlight(target);
  drop.Node = IdOf(target);
  const QPoint global = MyTreeView1->viewport()->mapToGlobal(at);
  QMetaObject::invokeMethod(
      this,
      [this, drop = std::move(drop), keys, global]() mutable {
        FDroppingMessage = std::move(drop);
        Guarded([&] { DropFileTarget3Drop(keys, global); });
        SetDropHighlight(nullptr);
      },
      Qt::QueuedConnection);
  return true;
}

bool TMainForm::DropFileTarget4Take(const QMimeData& data, Qt::KeyboardModifiers keys) {
  if (IsWindowLocked() || !data.hasUrls() || !SelectedNode()) return false;
  try {
    CheckReadOnly();
  } catch (...) {
    // The refusal is shown once the drop has been ignored.
    QMetaObject::invokeMethod(
        this, [this, error = std::current_exception()] { HandleException(error); }, Qt::QueuedConnection);
    return false;
  }
  __TDroppingMessage drop = __TDroppingMessage::FromMimeData(data);
  if (drop.Files.isEmpty()) return TakeOnlySkipped(*this, drop);
  if (drop.FilesPending) drop.MakeFiles = DraggedFilesWaiter(*this, *drop.Notice, drop.Files);
  drop.Node = IdOf(SelectedNode());
  const QPoint global = QCursor::pos();
  QMetaObject::invokeMethod(
      this,
      [this, drop = std::move(drop), keys, global]() mutable {
        FDroppingMessage = std::move(drop);
        Guarded([&] { DropFileTarget4Drop(keys, global); });
      },
      Qt::QueuedConnection);
  return true;
}

void TMainForm::DropFileTarget3Drop(Qt::KeyboardModifiers keys, const QPoint& globalPos) {
  BringToFront(*this);
  ReportSkippedFiles(FDroppingMessage.Skipped);
  const __TDroppingMessage& drop = FDroppingMessage;
  TTreeNode* node = ItemOf(drop.Node);
  PopMenu_OleDrag->clear();
  // The item under the drop went while the drop waited: nothing to drop on.
  if (drop.Node && !node) return;
  const bool ctrl = HasCtrl(keys), shift = HasShift(keys);
  // Dragged attachments are files, whatever they hold. A branch of this
  // window is a document without a look at its file, which is written
  // only for a command that reads it.
  const TDropOrigin origin = drop.FromBranchDrag() ? DropOrigin(true) : TDropOrigin::Outside;
  const bool ownBranch = origin == TDropOrigin::ThisWindow || origin == TDropOrigin::ThisWindowOnSelf;
  const auto isDocument = [&] {
    return drop.FilesReady() && FDvk->_dvk_checkfile(PathFromUi(drop.FirstFile).c_str()) == 1;
  };
  const bool document = drop.Files.size() == 1 && !drop.FromAttachmentDrag() && (ownBranch || isDocument());
  if (document && !node) {
    FillOleDropMenu(DocumentOpenMenu(DropOrigin(true)));
  } else if (document) {
    if (FillOleDropMenu(BranchDropMenu(DropOrigin(true)))) {
      if (ctrl && shift) {
        PopMenu_OleDrag->clear();
        DropLinkCommand();
      } else if (ctrl) {
        RunOleDropMenuItem(kDropCopyChild);
      } else if (shift) {
        RunOleDropMenuItem(kDropMoveChild);
      }
    }
  } else if (node) {
    // A dragged branch never becomes attachments.
    if (FillOleDropMenu(drop.FromBranchDrag() ? TOleDropMenu{} : FileDropMenu(DropOrigin(false)))) {
      if (ctrl && shift) {
        PopMenu_OleDrag->clear();
        DropShortcutsCommand();
      } else if (ctrl) {
        RunOleDropMenuItem(kDropCopyFiles);
      } else if (shift) {
        RunOleDropMenuItem(kDropMoveFiles);
      }
    }
  }
  if (!PopMenu_OleDrag->isEmpty()) Prompts().PopupMenu(*PopMenu_OleDrag, globalPos);
}

void TMainForm::DropFileTarget4Drop(Qt::KeyboardModifiers keys, const QPoint& globalPos) {
  BringToFront(*this);
  CheckReadOnly();
  ReportSkippedFiles(FDroppingMessage.Skipped);
  PopMenu_OleDrag->clear();
  if (!ItemOf(FDroppingMessage.Node)) return;
  const bool ctrl = HasCtrl(keys), shift = HasShift(keys);
  if (ctrl && shift)
    DropShortcutsCommand();
  else if (ctrl || shift)
    DropFilesCommand(0);  // both copy
  else
    FillOleDropMenu(FDroppingMessage.FromBranchDrag() ? TOleDropMenu{} : FileDropMenu(DropOrigin(false)));
  if (!PopMenu_OleDrag->isEmpty()) Prompts().PopupMenu(*PopMenu_OleDrag, globalPos);
}

TDropOrigin TMainForm::DropOrigin(bool branch) const {
  const std::optional<TDragNotice>& notice = FDroppingMessage.Notice;
  if (!notice || !notice->itemId) return TDropOrigin::Outside;
  TTreeNode* dragged = notice->instanceId == DragInstanceId() ? ItemOf(notice->itemId) : nullptr;
  // A drag of this window whose item has gone is taken as one from elsewhere.
  if (!dragged) return TDropOrigin::OtherWindow;
  TTreeNode* node = ItemOf(FDroppingMessage.Node);
  if (dragged == node || (branch && IsAncestorNode(dragged, node))) return TDropOrigin::ThisWindowOnSelf;
  return TDropOrigin::ThisWindow;
}

bool TMainForm::FillOleDropMenu(const TOleDropMenu& menu) {
  PopMenu_OleDrag->clear();
  if (menu.stopKey) {
    ShowStop(menu.stopKey, menu.stopText);
    return false;
  }
  for (const TOleDropMenuRow& row : menu.rows) {
    if (row.IsSeparator()) {
      PopMenu_OleDrag->addSeparator();
      continue;
    }
    QAction* action = PopMenu_OleDrag->addAction(LangText(row.captionKey, row.caption));
    action->setStatusTip(LangText(row.hintKey, row.hint));
    action->setData(row.tag);
    const int tag = row.tag;
    connect(action, &QAction::triggered, this, [this, tag] { Guarded([&] { RunOleDropCommand(tag); }); });
  }
  return true;
}

void TMainForm::RunOleDropMenuItem(int tag) {
  for (QAction* action : PopMenu_OleDrag->actions()) {
    if (action->isSeparator() || action->data().toInt() != tag) continue;
    PopMenu_OleDrag->clear();
    RunOleDropCommand(tag);
    return;
  }
}

void TMainForm::RunOleDropCommand(int tag) {
  switch (tag) {
    case kDropCancel: return;
    case kDropMoveSiblingAbove:
    case kDropMoveSiblingBelow:
    case kDropMoveChild:
    case kDropCopySiblingAbove:
    case kDropCopySiblingBelow:
    case kDropCopyChild: DropBranchCommand(tag); return;
    case kDropMoveFiles:
    case kDropCopyFiles: DropFilesCommand(tag); return;
    case kDropShortcuts: DropShortcutsCommand(); return;
    case kDropLink: DropLinkCommand(); return;
    default: DropOpenDocumentCommand(tag); return;
  }
}

// ---- the commands ----

void TMainForm::DropBranchCommand(int tag) {
  CheckReadOnly();
  bool move = false;
  bool child = false;
  switch (tag) {
    case kDropMoveSiblingAbove:
    case kDropMoveSiblingBelow: move = true; break;
    case kDropMoveChild: move = child = true; break;
    case kDropCopySiblingAbove:
    case kDropCopySiblingBelow: break;
    case kDropCopyChild: child = true; break;
    default: throw Exception("Program Errors.");
  }
  const bool below = tag == kDropMoveSiblingBelow || tag == kDropCopySiblingBelow;
  TTreeNode* target = ItemOf(FDroppingMessage.Node);
  if (!target) return;
  const TDropOrigin origin = DropOrigin(true);
  if (origin == TDropOrigin::ThisWindowOnSelf) return;
  if (origin == TDropOrigin::ThisWindow) {
    // A branch of this window's document moves and copies inside it, so
    // its folder passwords, times and links stay with it.
    TTreeNode* source = ItemOf(FDroppingMessage.Notice->itemId);
    TTreeUpdateGuards guards;
    // The note being edited goes along as shown; one that could not be
    // stored keeps everything where it is.
    if (!CommitNotes() || (move && !SelectNode(nullptr))) return;
    TTreeNode* item =
        child
            ? (move ? MoveItemChild(source, target, false, guards) : CopyItemChild(source, target, false, guards))
            : (move ? MoveItemSibling(source, target, below, guards) : CopyItemSibling(source, target, below, guards));
    if (!item)
      ReportDvkError();
    else
      SelectNode(item);
    return;
  }
  DropBranchFromFile(target, child, below, move);
}

void TMainForm::DropBranchFromFile(TTreeNode* target, bool child, bool below, bool move) {
  if (!FDroppingMessage.FilesReady()) return;
  QTreeWidget* tree = MyTreeView1;
  const std::string targetPath = GetNodePath(target);
  TTreeNode* parent = child ? target : target->parent();
  const std::string parentPath = GetNodePath(parent);
  TTreeNode* newItem = nullptr;
  TTreeNode* anchor = nullptr;
  {
    TBeginUpdate_TreeNodes update(this);
    if (!ImportBranchFromFile(*this, parent, PathFromUi(FDroppingMessage.FirstFile))) return;
    // The import reloaded the parent's items: both are found again by
    // their exact paths.
    const bool topLevel = !parent;
    if (!topLevel) parent = FindNodeByExactPath(parentPath);
    const int count = topLevel || parent ? ChildCount(tree, parent) : 0;
    if (count > 0) newItem = ChildAt(tree, parent, count - 1);
    anchor = FindNodeByExactPath(targetPath);
    if (!child && newItem && anchor && anchor != newItem && anchor->parent() == newItem->parent()) {
      TFolderEntry* anchorFolder = FDvk->dvk_get_folder(Document(), targetPath.c_str(), false);
      TFolderEntry* newFolder = FDvk->dvk_get_folder(Document(), GetNodePath(newItem).c_str(), false);
      // The stored order counts the siblings in the recycle bin, which the
      // outline may hide: the position comes from the document.
      const int anchorIndex = anchorFolder ? FDvk->dvk_entry_getindex(AsEntry(anchorFolder)) : -1;
      const int newIndex = newFolder ? FDvk->dvk_entry_getindex(AsEntry(newFolder)) : -1;
      const int position = anchorIndex < 0 ? -1 : anchorIndex + (below ? 1 : 0);
      TTreeNode* before = below ? ChildAt(tree, anchor->parent(), IndexOf(tree, anchor) + 1) : anchor;
      if (before && before != newItem) MoveBefore(tree, newItem, before);
      if (position >= 0 && newIndex >= 0 && position != newIndex) FDvk->dvk_entry_moveto(AsEntry(newFolder), position);
    }
  }
  if (newItem) SelectNode(newItem);
  if (move && FDroppingMessage.Notice) WriteOwnDropNotice(anchor ? anchor : target);
}

TTreeNode* TMainForm::FindNodeByExactPath(const std::string& path) {
  TTreeNode* item = LocateNodeByPath(nullptr, path.c_str());
  return item && GetNodePath(item) == path ? item : nullptr;
}

void TMainForm::DropFilesCommand(int tag) {
  CheckReadOnly();
  if (!FDroppingMessage.FilesReady()) return;
  const bool move = tag == kDropMoveFiles;
  TTreeNode* target = ItemOf(FDroppingMessage.Node);
  // A dragged branch is never stored as attachments: its sender would then
  // delete the branch.
  if (!target || FDroppingMessage.FromBranchDrag()) return;
  bool aborted = false;
  int count = 0;
  try {
    count = ImportDroppedAttachments(target, FDroppingMessage.Files, FDroppingMessage.Attrs, aborted);
  } catch (...) {
    aborted = true;
  }
  // The sender deletes its attachments only when every one arrived here.
  if (move && !aborted && count == FDroppingMessage.Files.size() && FDroppingMessage.FromAttachmentDrag())
    WriteOwnDropNotice(target);
}

void TMainForm::DropShortcutsCommand() {
  CheckReadOnly();
  if (!FDroppingMessage.FilesReady()) return;
  TTreeNode* node = ItemOf(FDroppingMessage.Node);
  if (!node) return;
  if (FDroppingMessage.Notice) {
    ShowStop("OleDragDrop.ShortcutToExternalOnly",
             "Shortcuts should be linked to external disk files, but not to branches nor attachments else!");
    return;
  }
  AddFileShortcuts(*this, node, FDroppingMessage.Files);
}

void TMainForm::DropLinkCommand() {
  const TDropOrigin origin = DropOrigin(true);
  if (origin != TDropOrigin::ThisWindow && origin != TDropOrigin::ThisWindowOnSelf) {
    ShowStop("OleDragDrop.LinkToDiffDocErr", "Node links can not be created between different documents currently!");
    return;
  }
  TTreeNode* dragged = ItemOf(FDroppingMessage.Notice->itemId);
  TTreeNode* node = ItemOf(FDroppingMessage.Node);
  if (dragged && node && dragged != node) MakeItemLink(dragged, node);
}

void TMainForm::DropOpenDocumentCommand(int tag) {
  if (tag != kDropOpenFile && tag != kDropViewFile) return;
  if (!FDroppingMessage.FilesReady()) return;
  OpenDocument(PathFromUi(FDroppingMessage.FirstFile), tag == kDropViewFile, true, true);
}

void TMainForm::WriteOwnDropNotice(TTreeNode* target) {
  TDragNotice notice;
  notice.deleteSource = true;
  notice.itemId = IdOf(target);
  notice.processId = QApplication::applicationPid();
  notice.storagePath = GetNodePath(target);
  notice.dragId = FDroppingMessage.Notice->dragId;
  notice.instanceId = DragInstanceId();
  notice.kind = FDroppingMessage.Notice->kind;
  // The folder the window's own drags use: a refused one was reported.
  const TExchangeFolder* folder = ExchangeFolder();
  std::string error;
  if (folder && !WriteDropNotice(*folder, notice, &error)) ShowAppMessageBox(error, MB_OK | MB_ICONERROR);
}
