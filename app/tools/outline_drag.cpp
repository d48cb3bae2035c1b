// Drags inside the window (OLE drag off): an outline item or the selected
// attachments dragged onto an outline item. The drag is a Qt drag with a
// private data type; the drop highlight is painted on the target, never made
// the current item (that would store the note and ask passwords). While the
// drag runs, a timer scrolls the outline near its edges and expands the
// collapsed item the pointer rests on.
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "mainform/version_text.h"
#include "platform/drag_launcher.h"
#include "tools/drag_scroll.h"
#include "tools/file_drops.h"

namespace {
const QString kItemDragType = QStringLiteral("application/x-orlune-outline-item");
const QString kAttachmentDragType = QStringLiteral("application/x-orlune-attachments");

// What a drag of this program carries: the process and a random number, so
// a drag from another running copy is not taken for one of ours.
const QByteArray& DragToken() {
  static const QByteArray token = QByteArray::number(QCoreApplication::applicationPid()) + ":" +
                                  QByteArray::number(QRandomGenerator::global()->generate64());
  return token;
}

bool IsOwnDrag(const QMimeData& data, const QString& type) {
  return data.hasFormat(type) && data.data(type) == DragToken();
}

std::unique_ptr<QMimeData> OwnDragData(const QString& type) {
  auto data = std::make_unique<QMimeData>();
  data->setData(type, DragToken());
  return data;
}

QString DefaultHint() {
  return "|" + QString::fromStdString(std::string(ConfigOptions.application.title.c_str()) + " " + VersionText());
}

// What is being dragged over the outline: the drag timer, which scrolls the
// outline under a resting pointer, decides the drop target anew with it.
enum class TOutlineDrag { kNone, kItem, kAttachments, kFiles };
TOutlineDrag& DragOverOutline() {
  static TOutlineDrag kind = TOutlineDrag::kNone;
  return kind;
}

TOutlineDrag DragKindOf(const QMimeData& data) {
  if (IsOwnDrag(data, kItemDragType)) return TOutlineDrag::kItem;
  if (IsOwnDrag(data, kAttachmentDragType)) return TOutlineDrag::kAttachments;
  return data.hasUrls() ? TOutlineDrag::kFiles : TOutlineDrag::kNone;
}

// The item a drag of that kind would drop on at the point; null where it
// may not drop.
TTreeNode* DropTargetAt(TMainForm& form, TOutlineDrag kind, const QPoint& at) {
  TTreeNode* target = form.MyTreeView1->itemAt(at);
  bool accept = false;
  switch (kind) {
    case TOutlineDrag::kItem: form.Guarded([&] { form.CanDropTreeNode(target, accept); }); break;
    case TOutlineDrag::kAttachments: form.Guarded([&] { form.CanDropListItems(target, accept); }); break;
    case TOutlineDrag::kFiles: accept = true; break;
    case TOutlineDrag::kNone: break;
  }
  return accept ? target : nullptr;
}

void QueueScroll(QScrollBar* bar, int direction) {
  if (!direction || !bar) return;
  const auto action = direction < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
  QMetaObject::invokeMethod(
      bar, [bar, action] { bar->triggerAction(action); }, Qt::QueuedConnection);
}
}  // namespace

void TMainForm::BindOutlineHooks() {
  BindOleDragSources();
  MyTreeView1->_OnExpanding = [this](QTreeWidgetItem* item, bool& allow) { MyTreeView1Expanding(item, allow); };
  connect(Timer_Dragging, &QTimer::timeout, this, [this] { Guarded([&] { Timer_DraggingTimer(Timer_Dragging); }); });
  if (!DropFileTarget1.target || !DropFileTarget2.target) return;
  // The drop targets take every drag event before the view sees it, so
  // only the drag timer scrolls and expands, never the view's own.
  MyTreeView1->_OnStartDrag = [this] { MyTreeView1StartDrag(); };
  ListView1->OnStartDrag = [this] { ListView1StartDrag(); };

  TDropTarget& outline = *DropFileTarget1.target;
  outline.onDragOver = [this](const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys,
                              Qt::DropAction& action) {
    const TOutlineDrag kind = DragKindOf(data);
    DragOverOutline() = kind;
    // Files from other programs are always copied; on empty space the drop
    // does nothing.
    if (kind == TOutlineDrag::kFiles) action = Qt::CopyAction;
    if (kind == TOutlineDrag::kItem || kind == TOutlineDrag::kAttachments) action = DragActionOfKeys(keys);
    TTreeNode* target = DropTargetAt(*this, kind, at);
    SetDropHighlight(target);
    return target != nullptr || kind == TOutlineDrag::kFiles;
  };
  outline.onLeave = [this] {
    DragOverOutline() = TOutlineDrag::kNone;
    SetDropHighlight(nullptr);
  };
  outline.onDropAt = [this](const QMimeData& data, const QPoint& at, Qt::KeyboardModifiers keys) {
    DragOverOutline() = TOutlineDrag::kNone;
    // The drop's work runs once the drag has ended: a menu or a message box
    // must not open inside the drag's own event loop. An item drops on the
    // highlighted item, which the drag timer keeps under the pointer while
    // it scrolls.
    const QPersistentModelIndex target(MyTreeView1->indexFromItem(DropHighlight()));
    const QPoint global = MyTreeView1->viewport()->mapToGlobal(at);
    auto itemAt = [this, target] { return target.isValid() ? MyTreeView1->itemFromIndex(target) : nullptr; };
    if (IsOwnDrag(data, kItemDragType)) {
      QMetaObject::invokeMethod(
          this, [=, this] { Guarded([&] { DropTreeNode(itemAt(), keys, global); }); }, Qt::QueuedConnection);
      return true;
    }
    if (IsOwnDrag(data, kAttachmentDragType)) {
      QMetaObject::invokeMethod(
          this, [=, this] { Guarded([&] { DropListItems(itemAt(), keys, global); }); }, Qt::QueuedConnection);
      return true;
    }
    if (!data.hasUrls()) return false;
    const QStringList files = DroppedLocalFiles(data);
    QMetaObject::invokeMethod(
        this,
        [=, this] {
          Guarded([&] { DropFileTarget1Drop(files, at); });
          SetDropHighlight(nullptr);
        },
        Qt::QueuedConnection);
    return true;
  };

  TDropTarget& list = *DropFileTarget2.target;
  list.onDragOver = [this](const QMimeData& data, const QPoint&, Qt::KeyboardModifiers, Qt::DropAction& action) {
    // Without a selected item the files would have nowhere to go.
    action = Qt::CopyAction;
    return data.hasUrls() && SelectedNode() != nullptr;
  };
  list.onDropAt = [this](const QMimeData& data, const QPoint&, Qt::KeyboardModifiers) {
    if (!data.hasUrls() || !SelectedNode()) return false;
    const QStringList files = DroppedLocalFiles(data);
    QMetaObject::invokeMethod(
        this, [=, this] { Guarded([&] { DropFileTarget2Drop(files); }); }, Qt::QueuedConnection);
    return true;
  };
}

// ---- the drag ----

void TMainForm::MyTreeView1StartDrag() {
  // A press whose item refused its password starts nothing.
  if (!SelectedNode() || FRefusedNode) return;
  // A note that could not be stored stays with its item: nothing is dragged.
  if (!CommitNotes()) return;
  SetControlHint(MyTreeView1,
                 ConfigOptions.GetLangQText(
                     "DragDrop.DragTreeNode.Hint",
                     "|Ctrl+Drop: Copy/Child/Last,  Shift+Drop: Move/Sibling/Above, Otherwise: Action menu"));
  EnableDragTimer(true);
  DragLauncher().Exec(MyTreeView1, OwnDragData(kItemDragType));
  MyTreeView1EndDrag();
}

void TMainForm::ListView1StartDrag() {
  SetControlHint(MyTreeView1,
                 ConfigOptions.GetLangQText(
                     "DragDrop.DragListItem.Hint",
                     "|Ctrl+Drop: Copy attachments,  Shift+Drop: Move attachments, Otherwise: Action menu"));
  SetControlHint(ListView1,
                 ConfigOptions.GetLangQText("DragDrop.Dragging.ListItem.Hint",
                                            "Attachments can be dragged & dropped onto other item of outline"));
  EnableDragTimer(true);
  DragLauncher().Exec(ListView1, OwnDragData(kAttachmentDragType));
  MyTreeView1EndDrag();
}

void TMainForm::MyTreeView1EndDrag() {
  DragOverOutline() = TOutlineDrag::kNone;
  EnableDragTimer(false);
  SetDropHighlight(nullptr);
  SetControlHint(MyTreeView1, DefaultHint());
  SetControlHint(ListView1, DefaultHint());
}

void TMainForm::CanDropTreeNode(TTreeNode* target, bool& accept) {
  TTreeNode* source = SelectedNode();
  accept = source && target && source != target && !IsAncestorNode(source, target);
}

void TMainForm::CanDropListItems(TTreeNode* target, bool& accept) {
  // Attachments never drop on the item that holds them.
  accept = target && !ListView1->selectedItems().isEmpty() && target != SelectedNode();
}

namespace {
// The highlight of a drop target goes when the drop's work is done, also
// when the work failed.
struct TDropHighlightScope {
  explicit TDropHighlightScope(TMainForm& form, TTreeNode* target) : form(form) { form.SetDropHighlight(target); }
  ~TDropHighlightScope() { form.SetDropHighlight(nullptr); }
  TMainForm& form;
};
}  // namespace

bool TMainForm::DropTreeNode(TTreeNode* target, Qt::KeyboardModifiers keys, const QPoint& globalPos) {
  TTreeNode* source = SelectedNode();
  if (!source || !target) return false;
  FDragSourceNode = source;
  FDropTargetNode = target;
  TDropHighlightScope highlight(*this, target);
  switch (DragActionOfKeys(keys)) {
    case Qt::CopyAction: Menu_CopyChildLastClick(Menu_CopyChildLast); break;
    case Qt::MoveAction: Menu_MoveSiblingAboveClick(Menu_MoveSiblingAbove); break;
    default: Prompts().PopupMenu(*PopMenu_DropTreeNode, globalPos); break;
  }
  return true;
}

bool TMainForm::DropListItems(TTreeNode* target, Qt::KeyboardModifiers keys, const QPoint& globalPos) {
  TTreeNode* source = SelectedNode();
  if (!source || !target || ListView1->selectedItems().isEmpty()) return false;
  FDragSourceNode = source;
  FDropTargetNode = target;
  TDropHighlightScope highlight(*this, target);
  switch (DragActionOfKeys(keys)) {
    case Qt::CopyAction: Menu_DropCopyAttachmentsClick(Menu_DropCopyAttachments); break;
    case Qt::MoveAction: Menu_DropMoveAttachmentsClick(Menu_DropMoveAttachments); break;
    default: Prompts().PopupMenu(*PopMenu_DropListItem, globalPos); break;
  }
  return true;
}

void TMainForm::SetDropHighlight(TTreeNode* item) {
  if (item == FDropHighlight) return;
  if (FDropHighlight) {
    FDropHighlight->setData(0, Qt::BackgroundRole, QVariant());
    FDropHighlight->setData(0, Qt::ForegroundRole, QVariant());
  }
  FDropHighlight = item;
  if (item) {
    const QPalette palette = MyTreeView1->palette();
    item->setBackground(0, palette.brush(QPalette::Active, QPalette::Highlight));
    item->setForeground(0, palette.brush(QPalette::Active, QPalette::HighlightedText));
  }
}

// ---- the drag timer ----

void TMainForm::SetDragTimerInterval(int ms) { Timer_Dragging->setInterval(ClampDragInterval(ms)); }

void TMainForm::EnableDragTimer(bool on) {
  if (!on) {
    Timer_Dragging->stop();
    return;
  }
  SetDragTimerInterval(ConfigOptions.TreeView.ScrollInterval);
  FDragTimer = TMyTimer();
  Timer_Dragging->start();
}

void TMainForm::Timer_DraggingTimer(QObject*) {
  const QPoint p = MyTreeView1->viewport()->mapFromGlobal(QCursor::pos());
  DragTimerTick(p, int64_t(FDragTimer.ElapsedMSecs()));
}

void TMainForm::DragTimerTick(const QPoint& p, int64_t elapsed) {
  // A long operation owns the outline until it ends.
  if (IsBusyOrAsking()) return;
  const auto& tv = ConfigOptions.TreeView;
  const TDragScrollSettings settings{tv.DragScrollX, tv.DragScrollY, tv.ScrollMargin, tv.ScrollInterval};
  QWidget* viewport = MyTreeView1->viewport();
  const TDragScrollStep step =
      DragScrollStep(p, viewport->width(), viewport->height(), settings, Timer_Dragging->interval());
  QueueScroll(MyTreeView1->horizontalScrollBar(), step.horizontal);
  QueueScroll(MyTreeView1->verticalScrollBar(), step.vertical);
  if ((step.horizontal || step.vertical) && (DragOverOutline() != TOutlineDrag::kNone || FOleDragOverOutline)) {
    // The scroll moves other items under the resting pointer, and no drag
    // event tells of it: the highlight follows once the scroll is done.
    QMetaObject::invokeMethod(
        this,
        [this, p] {
          Guarded([&] {
            if (DragOverOutline() != TOutlineDrag::kNone)
              SetDropHighlight(DropTargetAt(*this, DragOverOutline(), p));
            else if (FOleDragOverOutline)
              SetDropHighlight(MyTreeView1->itemAt(p));
          });
        },
        Qt::QueuedConnection);
  }
  if (step.interval != Timer_Dragging->interval()) SetDragTimerInterval(step.interval);
  if (elapsed < tv.ExpandDelay) return;
  FDragTimer = TMyTimer();
  if (!tv.DragExpand) return;
  TTreeNode* item = MyTreeView1->itemAt(p);
  if (item && item->childCount() > 0 && !item->isExpanded()) item->setExpanded(true);
}
