// The panes of the window: their extents on their splitters, kept until a
// splitter is laid out, and the commands that show and hide them.
#include <QAction>
#include <QSplitter>

#include "forms/list_view.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"

// ---------------------------------------------------------------------------
// Panes

namespace {
// Holds an extent for a pane until its splitter has a size of its own: the
// sizes of a splitter that was never laid out are only ratios.
class TPendingExtent : public QObject {
 public:
  TPendingExtent(QSplitter* splitter, QWidget* pane, int extent)
      : QObject(splitter), splitter_(splitter), pane_(pane), extent_(extent) {
    splitter->installEventFilter(this);
  }
  void SetExtent(int extent) { extent_ = extent; }
  QWidget* Pane() const { return pane_; }
  int Extent() const { return extent_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A splitter shown with the window has its size when its show event
    // comes; one that was visible already gets it with a resize.
    const bool sized = event->type() == QEvent::Show || (event->type() == QEvent::Resize && splitter_->isVisible());
    if (watched == splitter_ && sized && splitter_->width() > 0 && splitter_->height() > 0) {
      splitter_->removeEventFilter(this);
      SetPaneExtent(splitter_, pane_, extent_);
      deleteLater();
    }
    return false;
  }

 private:
  QSplitter* splitter_;
  QWidget* pane_;
  int extent_;
};

TPendingExtent* PendingExtentOf(QSplitter* splitter, QWidget* pane) {
  // No Q_OBJECT on the class, so qobject_cast (and findChildren) cannot tell
  // it from the splitter's other children: look at each with dynamic_cast.
  for (QObject* child : splitter->children())
    if (auto* p = dynamic_cast<TPendingExtent*>(child); p && p->Pane() == pane) return p;
  return nullptr;
}
}  // namespace

void SetPaneExtent(QSplitter* splitter, QWidget* pane, int extent) {
  const int index = splitter && pane ? splitter->indexOf(pane) : -1;
  if (index < 0) return;
  const bool laidOut = splitter->isVisible() && splitter->width() > 0 && splitter->height() > 0;
  TPendingExtent* pending = PendingExtentOf(splitter, pane);
  if (!laidOut) {
    if (pending)
      pending->SetExtent(extent);
    else
      new TPendingExtent(splitter, pane, extent);
    return;
  }
  if (pending) pending->SetExtent(extent);
  QList<int> sizes = splitter->sizes();
  const int total = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
  int others = 0;
  for (int i = 0; i < sizes.size(); ++i)
    if (i != index && sizes[i] > 0) ++others;
  const int rest = std::max(0, total - extent - splitter->handleWidth() * others);
  for (int i = 0; i < sizes.size(); ++i)
    if (i != index && sizes[i] > 0) sizes[i] = others > 0 ? rest / others : 0;
  sizes[index] = extent;
  splitter->setSizes(sizes);
}

int PaneExtent(QSplitter* splitter, QWidget* pane) {
  if (!splitter || !pane) return 0;
  if (TPendingExtent* pending = PendingExtentOf(splitter, pane)) return pending->Extent();
  const int index = splitter->indexOf(pane);
  const QList<int> sizes = splitter->sizes();
  if (index >= 0 && index < sizes.size() && sizes[index] > 0) return sizes[index];
  return splitter->orientation() == Qt::Horizontal ? pane->width() : pane->height();
}

void TMainForm::ShowOutlinePane(bool show) {
  if (show) {
    const int width = ConfigOptions.TreeView.width < 4 ? 200 : ConfigOptions.TreeView.width;
    Panel_LeftArea->show();
    SetPaneExtent(Splitter1, Panel_LeftArea, width);
  } else {
    if (IsOutlinePaneVisible()) ConfigOptions.TreeView.width = PaneExtent(Splitter1, Panel_LeftArea);
    Panel_LeftArea->hide();
  }
  ConfigOptions.TreeView.visible = show;
}

void TMainForm::ShowAttachmentPane(bool show) {
  if (show) {
    const int height = ConfigOptions.ListView.height > 0 ? ConfigOptions.ListView.height : 90;
    Panel_AttachmentArea->show();
    SetPaneExtent(Splitter2, Panel_AttachmentArea, height);
    if (TTreeNode* item = GetSelectedNode(); item && Document()) LoadAttachmentList(GetNodePath(item));
    UpdateAttachmentTitle();
  } else {
    if (IsAttachmentPaneVisible()) ConfigOptions.ListView.height = PaneExtent(Splitter2, Panel_AttachmentArea);
    Panel_AttachmentArea->hide();
    EmptyAttachmentList();
  }
  ConfigOptions.ListView.visible = show;
}

void TMainForm::ShowItemLinkPane(bool show) {
  if (show) {
    const int height = ConfigOptions.FolderLink.height > 0 ? ConfigOptions.FolderLink.height : 120;
    Panel_LinkArea->show();
    SetPaneExtent(Splitter4, Panel_LinkArea, height);
  } else {
    if (IsLinkPaneVisible()) ConfigOptions.FolderLink.height = PaneExtent(Splitter4, Panel_LinkArea);
    Panel_LinkArea->hide();
  }
}

void TMainForm::Menu_ViewStyleClick(QObject* sender) {
  auto* action = qobject_cast<QAction*>(sender);
  if (!action) return;
  const int style = std::clamp(action->data().toInt(), 0, 3);
  ListView1->SetViewStyle(style);
  ConfigOptions.ListView.ViewStyle = style;
}

void TMainForm::Menu_ShowOutlineClick(QObject* sender) { ShowOutlinePane(!IsOutlinePaneVisible()); }

void TMainForm::Menu_ShowAttachmentsClick(QObject* sender) {
  TWaitCursor wait;
  ShowAttachmentPane(!IsAttachmentPaneVisible());
}

void TMainForm::Btn_HideTreeClick(QObject* sender) { ShowOutlinePane(false); }
void TMainForm::Btn_HideAttachmentsClick(QObject* sender) { ShowAttachmentPane(false); }
