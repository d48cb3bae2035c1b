// Drags that leave the window (OLE drag on): the selected outline branch as a
// document file, or the selected attachments as one file each, for any
// program that takes dropped files, another window or another running copy.
//
// Protocol of one drag:
//  1. A press arms the drag; a move of 4 pixels along either axis with the
//     left button down starts it. A locked document refuses.
//  2. The pending note is stored, then fresh files (mode 0600) are made in
//     a new folder of the exchange folder, which this copy holds (a lock
//     the kernel drops when the process ends) while the drag's files are
//     in use: the next start removes the folder of a copy that was killed,
//     and never a live one. Attachments are written into
//     them at once, under the hint line; Esc or a failure cancels the drag.
//     The branch file stays empty until a receiver asks for the file list
//     (a program the drop lands on, or a drop command of a window that
//     reads the file): only then is the branch exported into it. A drop
//     on this window's own outline moves or copies inside the document and
//     never writes it. The export's own files lie in the drag's folder
//     too, and a branch that could not be written whole is never offered.
//  3. The drag carries the files, a drag notice (random drag id, this
//     window's instance id, the item's id and storage path, the kind) and,
//     for attachments, one attribute line per file.
//  4. After the drag the waiting events run (a drop menu of this process
//     picks its command now); then the sender waits, event-driven and with
//     no deadline, for a drop notice carrying its drag id. Its next drag or
//     closing the document ends the wait; a cancelled drag waits for
//     nothing. The drag's files go with the notice, at the next drag or
//     when the window goes (a cancelled drag's at once), and a branch file
//     that Esc or a failure cut short goes at once.
//     A receiver in another copy may stop waiting for the file list before
//     a large branch is written: it has the files' paths from the drag's
//     data, and the sender says in the drag's folder when the branch file
//     is written, or why it could not be.
//  5. A matching notice deletes exactly what was dragged: the branch found
//     again by its id and exact storage path, or the attachments by the
//     names recorded at the start, never the selection of the moment.
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeWidget>
#include <QUrl>
#include <unistd.h>

#include <climits>

#include "common/ascii_case.h"
#include "common/auto_temp_state.h"
#include "common/disk_name_set.h"
#include "common/my_tools.h"
#include "content/attachment_rows.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "mainform/node_data.h"
#include "mainform/ole_drag_start.h"
#include "platform/ansi_code_page.h"
#include "platform/delayed_file_data.h"
#include "platform/drag_launcher.h"
#include "platform/escape_poller.h"
#include "platform/exception.h"
#include "platform/exchange_folder.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"
#include "tools/branch_transfer.h"
#include "tools/dragged_files_wait.h"
#include "tools/item_links.h"
#include "tools/locate_path.h"

__TOleDragStart TreeDragStart;
__TOleDragStart ListDragStart;

TOleDragSession::~TOleDragSession() {
  wait.reset();
  producing = false;
  RemoveFiles();
}

void TOleDragSession::RemoveFiles() {
  if (producing || folder.empty()) return;
  MyTools::RemoveTree(folder.c_str());
  folder.clear();
}

namespace {
// Resets a drag start record when the drag ends, however it ends.
struct TDragStartScope {
  explicit TDragStartScope(__TOleDragStart& start) : start(start) {}
  ~TDragStartScope() { start.Reset(); }
  __TOleDragStart& start;
};

// A disk name for a name from the document: characters that file names must
// not hold become "_", an empty name becomes "unknown" and a number.
std::string DiskNameOf(const std::string& name) {
  TMyString valid(name.c_str());
  MyTools::MakeValidFileName(valid, "_");
  return valid.c_str();
}

// The name of a branch file: the title as a disk name, cut at a character
// boundary so that it and the extension fit what the folder's file system
// allows.
std::string BranchFileName(const std::string& title, const std::string& folder) {
  static const std::string ext = ".ozt";
  long most = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (most <= long(ext.size()) || most > NAME_MAX) most = NAME_MAX;
  std::string base = DiskNameOf(title);
  size_t room = size_t(most) - ext.size();
  if (base.size() > room) {
    while (room > 0 && (static_cast<unsigned char>(base[room]) & 0xC0) == 0x80) --room;  // keep UTF-8 whole
    base.resize(room);
  }
  return base + ext;
}

// The item of exactly this storage path: the one with the recorded id when
// it still has that path (the outline may have been reloaded), else the one
// the path leads to all the way; never an ancestor reached by a partial path.
TTreeNode* ExactNode(const TMainForm& form, uint32_t id, const std::string& path) {
  if (TOutlineItem* item = TOutlineItem::FindById(id); item && form.GetNodePath(item) == path) return item;
  TTreeNode* located = LocateNodeByPath(nullptr, path.c_str());
  return located && form.GetNodePath(located) == path ? located : nullptr;
}

void ShowLockedRefusal() {
  ShowAppMessageBox(ConfigOptions.GetLangText("Prompt.LockedNoCopy",
                                              "Information in locked documents can not be copied or exported."),
                    MB_OK | MB_ICONSTOP);
}

// The drag's data; with a producer the files are written when first asked
// for.
std::unique_ptr<QMimeData> DragData(const TOleDragSession& session, const TDragNotice& notice,
                                    const std::vector<TAttachmentAttrs>* attrs,
                                    TDelayedFileData::TProducer produce = {}) {
  QList<QUrl> urls;
  for (const std::string& file : session.files) urls << QUrl::fromLocalFile(QString::fromStdString(file));
  std::unique_ptr<QMimeData> data;
  const bool delayed = bool(produce);
  if (delayed) {
    data = std::make_unique<TDelayedFileData>(urls, std::move(produce));
  } else {
    data = std::make_unique<QMimeData>();
    data->setUrls(urls);
  }
  data->setData(kDragNoticeMime, QByteArray::fromStdString(FormatDragNotice(notice)));
  if (delayed) {
    QByteArray planned;
    for (const std::string& file : session.files) planned += QByteArray::fromStdString(file) + "\n";
    data->setData(kDragFilesMime, planned);
  }
  if (attrs) data->setData(kAttachmentAttrsMime, QByteArray::fromStdString(FormatAttachmentAttrs(*attrs)));
  return data;
}
}  // namespace

// ---- mouse ----

void TMainForm::BindOleDragSources() {
  MyTreeView1->_OnMouseMove = [this](QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    bool started = false;
    Guarded([&] { started = MyTreeView1MouseMove(event->buttons(), p.x(), p.y()); });
    return started;
  };
  MyTreeView1->_OnMouseUp = [this](QMouseEvent*) { MyTreeView1MouseUp(); };
  ListView1->OnMouseDown = [this](QMouseEvent* event, QAbstractItemView* view) {
    const QPoint p = event->position().toPoint();
    Guarded([&] { ListView1MouseDown(view, event->button(), p.x(), p.y()); });
    return false;
  };
  ListView1->OnMouseMove = [this](QMouseEvent* event, QAbstractItemView* view) {
    const QPoint p = event->position().toPoint();
    bool started = false;
    Guarded([&] { started = ListView1MouseMove(view, event->buttons(), p.x(), p.y()); });
    return started;
  };
  ListView1->OnMouseUp = [this](QMouseEvent*, QAbstractItemView*) {
    Guarded([&] { ListView1MouseUp(); });
    return false;
  };
}

bool TMainForm::MyTreeView1MouseMove(Qt::MouseButtons buttons, int x, int y) {
  if (!ConfigOptions.TreeView.OleDrag) return false;
  if (FLinkMode) {
    ShowLinkingTitle(MyTreeView1->itemAt(x, y));
    return false;
  }
  const __TOleDragStart& start = TreeDragStart;
  if (start.Dragging || !start.Pending() || !start.PassedThreshold(x, y) || !(buttons & Qt::LeftButton)) return false;
  // The press may have been refused (a folder password): then the item
  // under it is not the selected one and nothing is dragged.
  if (!SelectedNode() || start.Item != SelectedNode()) return false;
  StartBranchDrag();
  return true;
}

void TMainForm::MyTreeView1MouseUp() {
  if (ConfigOptions.TreeView.OleDrag) TreeDragStart.Reset();
}

void TMainForm::ListView1MouseDown(QAbstractItemView* view, Qt::MouseButton button, int x, int y) {
  if (!ConfigOptions.TreeView.OleDrag) return;
  ListDragStart.Reset();
  if (button != Qt::LeftButton) return;
  const QModelIndex index = view->indexAt(QPoint(x, y));
  if (!index.isValid()) return;  // empty space arms nothing
  ListDragStart.X = x;
  ListDragStart.Y = y;
  ListDragStart.Item = ListView1->topLevelItem(index.row());
}

bool TMainForm::ListView1MouseMove(QAbstractItemView*, Qt::MouseButtons buttons, int x, int y) {
  if (!ConfigOptions.TreeView.OleDrag) return false;
  const __TOleDragStart& start = ListDragStart;
  if (start.Dragging || !start.Pending() || !start.PassedThreshold(x, y) || !(buttons & Qt::LeftButton)) return false;
  StartAttachmentDrag();
  return true;
}

void TMainForm::ListView1MouseUp() {
  if (ConfigOptions.TreeView.OleDrag) ListDragStart.Reset();
}

// ---- the drags ----

TDropNoticeWait* TMainForm::DropNoticeWaiting() const {
  return FOleDrag && FOleDrag->wait && FOleDrag->wait->Waiting() ? FOleDrag->wait.get() : nullptr;
}

void TMainForm::EndDropNoticeWait() {
  if (FOleDrag && FOleDrag->wait) FOleDrag->wait->Expire();
}

namespace {
// Runs the drag of session's files, then the events waiting (a drop menu of
// this process picks its command now), then waits for the drop notice.
void RunDrag(TMainForm& form, QWidget* source, TOleDragSession& session, std::unique_ptr<QMimeData> data,
             std::function<void(const TDragNotice&)> complete) {
  const std::string dragId = session.dragId;
  const Qt::DropAction action = DragLauncher().Exec(source, std::move(data));
  QCoreApplication::processEvents();
  // What ran meanwhile may have ended this drag's session (the window went,
  // another drag started): then there is nothing to wait for.
  if (form.OleDragId() != dragId) return;
  const TExchangeFolder* folder = form.ExchangeFolder();
  if (!folder) {
    session.RemoveFiles();
    return;
  }
  // No deadline: a receiver may read a large branch, or its user pick the
  // drop menu's command, long after the drop. The files go with the
  // receiver's notice, at the next drag or when the window goes; closing
  // the document ends the wait but leaves them to a receiver still reading.
  session.wait = std::make_unique<TDropNoticeWait>(*folder, session.dragId,
                                                   [&form, &session, complete, dragId](const TDragNotice& notice) {
                                                     form.Guarded([&] { complete(notice); });
                                                     if (form.OleDragId() == dragId) session.RemoveFiles();
                                                   });
  // A notice written inside the drag is there now; a cancelled drag waits
  // for nothing more, and nobody reads its files.
  if (!session.wait->Check() && action == Qt::IgnoreAction) {
    session.wait->Expire();
    session.RemoveFiles();
  }
}

// The drag notice that travels with session's data.
TDragNotice DragNoticeOf(const TOleDragSession& session, const std::string& instanceId) {
  TDragNotice notice;
  notice.itemId = session.sourceId;
  notice.processId = ::getpid();
  notice.storagePath = session.sourcePath;
  notice.dragId = session.dragId;
  notice.instanceId = instanceId;
  notice.kind = session.kind;
  return notice;
}
// A new drag of kind from item, with a fresh folder of its own in the
// exchange folder.
std::unique_ptr<TOleDragSession> NewDragSession(const TMainForm& form, const TExchangeFolder& exchange, TDragKind kind,
                                                TTreeNode* item) {
  auto session = std::make_unique<TOleDragSession>();
  session->kind = kind;
  session->dragId = NewNoticeId();
  session->documentFile = form.DocFileName();
  session->sourcePath = form.GetNodePath(item);
  session->sourceId = static_cast<TOutlineItem*>(item)->Id();
  std::string error;
  session->folder = exchange.MakeDragFolder(&error, &session->hold);
  if (session->folder.empty()) throw Exception(error);
  return session;
}
}  // namespace

bool TMainForm::StartBranchDrag() {
  TTreeNode* item = SelectedNode();
  if (!item || !Document()) return false;
  TDragStartScope startScope(TreeDragStart);
  if (IsDocLocked()) {
    ShowLockedRefusal();
    return false;
  }
  TreeDragStart.Item = item;
  TreeDragStart.Dragging = true;
  // The export reads the document: the note being edited goes in first.
  // A note that could not be stored stays in the editor: nothing is dragged.
  if (!CommitNotes()) return false;
  FOleDrag.reset();  // the earlier drag's files and wait end here
  TempFiles().ClearDragFiles();
  std::string error;
  const TExchangeFolder* folder = ExchangeFolder();  // a refused one was reported
  if (!folder) return false;
  auto session = NewDragSession(*this, *folder, TDragKind::Branch, item);
  // Named by the title: an item without one is shown with a stand-in text
  // that names nothing.
  const std::string name =
      BranchFileName(UiFromDocBytes(GetNodeData(item)->Hint).toStdString(), session->folder);
  const std::string file = CreateExclusiveFile(session->folder, name, &error);
  if (file.empty()) throw Exception(error);
  session->files.push_back(file);
  // The branch goes into the file when a receiver asks for it, while this
  // drag's files are still there.
  QPointer<TMainForm> self(this);
  // It keeps the folder held while it writes, should the drag end meanwhile.
  auto produce = [self, id = session->sourceId, path = session->sourcePath, dragId = session->dragId,
                  folder = session->folder, hold = session->hold, file] {
    bool written = false;
    if (!self || self->OleDragId() != dragId) return false;
    TDragFilesState state{false, BranchNotWrittenReason()};
    // Writing lets events run: the drag may end, and its files go, meanwhile.
    self->FOleDrag->producing = true;
    self->Guarded([&] {
      TTreeNode* source = ExactNode(*self, id, path);
      if (!source) {
        state.why = ConfigOptions.GetLangText("OleDragDrop.BranchGone",
                                              "the dragged item is no longer in the window it was dragged from");
        return;
      }
      TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.PreparingDrag", "Preparing the dragged data ..."), true,
                         false);
      // The copy's own files lie in the drag's folder: they go with it, also
      // when this copy is killed while it writes.
      written = ExportBranchToFile(*self, source, file, folder);
    });
    if (self && self->OleDragId() == dragId) self->FOleDrag->producing = false;
    // A file cut short by Esc or a failure is never offered.
    if (!written) ::unlink(file.c_str());
    // A receiver that stopped waiting for the answer reads the outcome here.
    state.ready = written;
    if (self && self->OleDragId() == dragId)
      if (const auto own = TExchangeFolder::Open(folder))
        own->WriteFile(kDragFilesStateName, FormatDragFilesState(state));
    return written;
  };
  const TDragNotice notice = DragNoticeOf(*session, instanceId_);
  auto data = DragData(*session, notice, nullptr, std::move(produce));
  FOleDrag = std::move(session);
  TOleDragSession& running = *FOleDrag;
  RunDrag(*this, MyTreeView1, running, std::move(data), [this](const TDragNotice& n) { CompleteBranchDrag(n); });
  return true;
}

bool TMainForm::StartAttachmentDrag() {
  TTreeNode* node = SelectedNode();
  TDragStartScope startScope(ListDragStart);
  if (!node || !Document() || ListView1->selectedItems().isEmpty()) return false;
  if (IsDocLocked()) {
    ShowLockedRefusal();
    return false;
  }
  ListDragStart.Dragging = true;
  // The dragged copies hold the notes file, or an attachment open in the
  // editor, as the editor shows it; one that could not be stored is not
  // dragged older.
  if (!CommitNotes()) return false;
  FOleDrag.reset();
  TempFiles().ClearDragFiles();
  std::string error;
  const TExchangeFolder* folder = ExchangeFolder();  // a refused one was reported
  if (!folder) return false;
  auto session = NewDragSession(*this, *folder, TDragKind::Attachments, node);
  std::vector<TAttachmentAttrs> attrs;
  {
    TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.PreparingDrag", "Preparing the dragged data ..."), true,
                       false);
    MyTools::TDiskNameSet diskNames;
    for (QTreeWidgetItem* row : SelectedAttachmentRows()) {
      if (PeekEscapeKey(this)) return false;
      const std::string name = AttachmentRowName(row);
      const std::string entryPath = session->sourcePath + name;
      TFileEntry* entry = FDvk->dvk_get_file(Document(), entryPath.c_str(), false);
      if (!entry) continue;
      // Names that become the same disk name get numbered ones; a file that
      // cannot be made is left out of both lists, so line i still belongs to
      // file i.
      const std::string file = CreateExclusiveFile(session->folder, diskNames.Take(name));
      if (file.empty()) continue;
      if (FDvk->dvk_export_file(Document(), entryPath.c_str(), file.c_str()) < 0) {
        ReportDvkError();
        return false;
      }
      auto* base = reinterpret_cast<_TEntryBase*>(entry);
      const char* hintText = FDvk->dvk_entry_gethint(base);
      attrs.push_back({uint32_t(FDvk->dvk_entry_getattr(base)), uint32_t(FDvk->dvk_entry_getappattr(base)),
                       hintText ? hintText : ""});
      session->files.push_back(file);
      session->names.push_back(name);
    }
  }
  if (session->files.empty()) return false;
  const TDragNotice notice = DragNoticeOf(*session, instanceId_);
  auto data = DragData(*session, notice, &attrs);
  FOleDrag = std::move(session);
  TOleDragSession& running = *FOleDrag;
  RunDrag(*this, ListView1->ShownView(), running, std::move(data),
          [this](const TDragNotice& n) { CompleteAttachmentDrag(n); });
  return true;
}

// ---- completion ----

void TMainForm::CompleteBranchDrag(const TDragNotice& notice) {
  if (!FOleDrag || notice.dragId != FOleDrag->dragId || FOleDrag->kind != TDragKind::Branch) return;
  if (!Document() || DocFileName() != FOleDrag->documentFile) return;
  TTreeNode* source = ExactNode(*this, FOleDrag->sourceId, FOleDrag->sourcePath);
  if (notice.instanceId == instanceId_ && notice.itemId != 0 && source) {
    TTreeNode* target = TOutlineItem::FindById(notice.itemId);
    if (target && (target == source || IsAncestorNode(source, target))) {
      ShowAppMessageBox(ConfigOptions.GetLangText("OleDragDrop.MoveToSelfOrSub",
                                                  "It's unreasonable to move branch down to self or sub nodes."),
                        MB_OK | MB_ICONSTOP);
      return;
    }
  }
  if (notice.deleteSource && source) DeleteBranch(source, false);
}

void TMainForm::CompleteAttachmentDrag(const TDragNotice& notice) {
  if (!FOleDrag || notice.dragId != FOleDrag->dragId || FOleDrag->kind != TDragKind::Attachments) return;
  if (!Document() || DocFileName() != FOleDrag->documentFile) return;
  TTreeNode* node = ExactNode(*this, FOleDrag->sourceId, FOleDrag->sourcePath);
  if (notice.instanceId == instanceId_ && notice.itemId != 0 && node && TOutlineItem::FindById(notice.itemId) == node) {
    ShowAppMessageBox(ConfigOptions.GetLangText("OleDragDrop.MoveAttachmentsToSelf",
                                                "It's unreasonable to move attachments to self."),
                      MB_OK | MB_ICONSTOP);
    return;
  }
  if (!notice.deleteSource || !node) return;
  // A failure here ends the completion quietly: the receiver has its copy.
  try {
    CheckReadOnly();
    const std::string& folder = FOleDrag->sourcePath;
    TAutoHintLine hint(ConfigOptions.GetLangQText("Prompt.DeletingAttachments", "Deleting attachment files ..."), true,
                       false);
    for (const std::string& name : FOleDrag->names) {
      const std::string entryPath = folder + name;
      if (!FDvk->dvk_get_file(Document(), entryPath.c_str(), false)) continue;
      if (node == SelectedNode() && ascii::EqualNoCase(name, FEditorFileName)) {
        // The editor shows this attachment: it goes back to the item's note.
        FEditorFileName = kNotesFileName;
        FEditorExternalFile.clear();
        LoadNotes(folder);
        UpdateEditorHint();
      }
      if (FDvk->dvk_mark_removed(Document(), entryPath.c_str()) == 0) break;
    }
    if (node == SelectedNode() && IsAttachmentPaneVisible()) LoadAttachmentList(folder);
    UpdateAttachmentTitle();
  } catch (...) {
  }
}
