// TMainForm: construction, destruction, event routing and the binding of
// the components' events to their handlers.
#include "mainform/main_form.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>

#include "common/my_exception.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tool_bar.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "forms/main_form_buttons.h"
#include "forms/main_form_menus.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/error_dialog.h"
#include "foundation/file_icon_cache.h"
#include "mainform/open_document_check.h"
#include "platform/app_title.h"
#include "platform/exception.h"
#include "platform/handler_guard.h"
#include "tools/found_list.h"
#include "tools/item_links.h"
#include "tools/navigation_history.h"

TMainForm* MainForm = nullptr;

int TBtnMenuList::IndexOf(const QToolButton* button) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)].button == button) return i;
  return -1;
}

void CheckDvkVersion(int32_t version) {
  if (version < kRequiredDvkVersion) throw Exception("A later version of 'libdvk.so' required");
}

TMainForm::TMainForm(QWidget* owner, TMainFormStartup startup) : QMainWindow(owner), startup_(std::move(startup)) {
  MainForm = this;
  InstallOpenDocumentCheck();
  try {
    BuildComponents();
    FIconCache = std::make_unique<TFileIconCache>(&ImageList_Large, &ImageList_Small);
    FDvk = std::make_unique<TDVK_DllWrapper>(DvkLibraryPath());
    session_.Bind(FDvk.get());
    if (startup_.libraryBound) startup_.libraryBound(*FDvk);
    SetApplicationTitle(QString());
    setWindowTitle(QString());
    CheckDvkVersion(FDvk->_get_version());
    InitMainForm();
    // The program starts its drags itself when OLE drag is on.
    if (ConfigOptions.TreeView.OleDrag) {
      RegisterDropTarget(DropFileTarget3, MyTreeView1);
      RegisterDropTarget(DropFileTarget4, ListView1);
      MyTreeView1->setDragEnabled(false);
      ListView1->setDragEnabled(false);
    } else {
      RegisterDropTarget(DropFileTarget1, MyTreeView1);
      RegisterDropTarget(DropFileTarget2, ListView1);
      MyTreeView1->setDragEnabled(true);
      ListView1->setDragEnabled(true);
    }
    BindOutlineHooks();
    BindOleDropTargets();
    show();
    // The window stands now: a document that fails to open is reported and
    // the program goes on without it.
    Guarded([&] {
      const QStringList params = CommandLineParams();
      if (!params.isEmpty())
        OpenStartupDocument(params);
      else if (ConfigOptions.startup.LaunchCount > 1)
        OpenLastDocument();
      else
        AskFirstUse();
    });
  } catch (...) {
    SetHandlerExceptionReporter(nullptr);
    SetErrorDialogSupportAction(nullptr);
    destroyed_ = true;
    MainForm = nullptr;
    throw;
  }
}

TMainForm::~TMainForm() {
  if (!destroyed_) FormDestroy(this);
  SetHandlerExceptionReporter(nullptr);
  SetErrorDialogSupportAction(nullptr);
  QObject::disconnect(idleConnection_);
  // The child widgets outlive this destructor (Qt deletes them afterwards)
  // and raise signals while they go; none of them may reach the window's
  // handlers once its members are gone.
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
  for (TPanel* panel : findChildren<TPanel*>()) {
    panel->OnResize = nullptr;
    panel->OnDblClick = nullptr;
  }
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::RegisterDropTarget(TDropFileTarget& target, QWidget* control) {
  UnregisterDropTarget(target);
  target.control = control;
  // No drop handler is set yet: the target refuses every drop.
  if (control) target.target = new TDropTarget(control);
}

void TMainForm::UnregisterDropTarget(TDropFileTarget& target) {
  delete target.target.data();
  target.target = nullptr;
  target.control = nullptr;
}

void TMainForm::HandleException(std::exception_ptr error) noexcept {
  try {
    AppException(this, error);
  } catch (...) {
    qWarning("An error could not be shown.");
  }
}

bool TMainForm::event(QEvent* e) {
  if (e->type() == TMessageEvent::EventType()) {
    auto* m = static_cast<TMessageEvent*>(e);
    Guarded([&] { Dispatch(m->message); });
    return true;
  }
  return QMainWindow::event(e);
}

void TMainForm::closeEvent(QCloseEvent* e) {
  bool canClose = true;
  if (!Guarded([&] { FormCloseQuery(this, canClose); })) canClose = false;
  if (canClose)
    e->accept();
  else
    e->ignore();
}

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Only the window being made visible, not the desktop restoring it, is a
  // show: the bars keep what the user did with them meanwhile.
  if (e->spontaneous()) return;
  Guarded([&] { FormShow(this); });
}

void TMainForm::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(e);
  const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
  const bool isMinimized = windowState() & Qt::WindowMinimized;
  if (isMinimized && !wasMinimized)
    Guarded([&] { AppMinimize(this); });
  else if (wasMinimized && !isMinimized)
    Guarded([&] { AppRestore(this); });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
  // The window's keys come before its controls see them.
  if (e->type() == QEvent::KeyPress) {
    bool handled = false;
    Guarded([&] { handled = RouteKeyPress(watched, static_cast<QKeyEvent*>(e)); });
    if (handled) return true;
  }
  // Status tips of every widget and menu item feed the hint line, as the
  // application's hint event does.
  if (e->type() == QEvent::StatusTip) {
    const QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    Guarded([&] { AppHint(tip); });
  }
  return QMainWindow::eventFilter(watched, e);
}

void TMainForm::InstallApplicationHooks() {
  qApp->installEventFilter(this);
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
    idleConnection_ = connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      bool done = true;
      AppIdle(this, done);
    });
  }
  // Exceptions caught by the controls' own guards are shown once the event
  // that raised them has been handled.
  SetHandlerExceptionReporter([this](const std::string& message) {
    QString text = QString::fromStdString(message);
    QMetaObject::invokeMethod(
        this, [this, text] { Guarded([&] { throw Exception(text.toStdString()); }); }, Qt::QueuedConnection);
  });
  // The error dialog's support button writes to support, as the help menu does.
  SetErrorDialogSupportAction([this] { Guarded([&] { Menu_EmailToSupportClick(this); }); });
}

void TMainForm::BindEvents() {
  BindOutlineEvents();
  BindClipboardMonitor();
  // Menu items.
  for (const TMenuItemRow& row : MainFormMenuRows()) {
    TMainFormHandler handler = HandlerOf(row.handler);
    if (!handler) continue;
    QAction* action = findChild<QAction*>(row.name);
    if (!action) continue;
    action->setProperty("handler", QString(row.handler));
    const std::string_view name = row.handler;
    connect(action, &QAction::triggered, this, [this, action, handler, name] {
      Guarded([&] {
        if (!CommandRefusedByLock(name)) (this->*handler)(action);
      });
    });
  }
  // Buttons and boxes: their own handlers and the menu handlers they share.
  // A control whose command is not built runs nothing; the command state
  // keeps it disabled.
  for (const TButtonRow& row : MainFormButtonRows()) {
    QWidget* control = findChild<QWidget*>(row.name);
    if (!control) continue;
    control->setProperty("handler", QString(row.handler));
    TMainFormHandler handler = HandlerOf(row.handler);
    if (!handler) continue;
    const std::string_view name = row.handler;
    if (auto* button = qobject_cast<QToolButton*>(control)) {
      connect(button, &QToolButton::clicked, this, [this, button, handler, name] {
        Guarded([&] {
          if (!CommandRefusedByLock(name)) (this->*handler)(button);
        });
      });
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
      auto run = [this, box, handler, name] {
        Guarded([&] {
          if (!CommandRefusedByLock(name)) (this->*handler)(box);
        });
      };
      // A pick from the list, or Enter after typing (the box adds nothing
      // to its list, so it reports no pick for a typed text).
      connect(box, &QComboBox::textActivated, this, run);
      if (box->lineEdit()) connect(box->lineEdit(), &QLineEdit::returnPressed, this, run);
    }
  }
  // The menu bar.
  for (QToolButton* b : {ToolBtn_File, ToolBtn_Outline, ToolBtn_Text, ToolBtn_Attachments, ToolBtn_Tools, ToolBtn_Help})
    connect(b, &QToolButton::clicked, this, [this, b] { Guarded([&] { OnMenuButtonClick(b); }); });
  // Menus that refresh their items when they open.
  struct MenuPopup {
    QMenu* menu;
    void (TMainForm::*handler)(QObject*);
  };
  const MenuPopup popups[] = {
      {PopMenu_File, &TMainForm::PopMenu_FilePopup},     {PopMenu_Outline, &TMainForm::PopMenu_OutlinePopup},
      {PopMenu_Editor, &TMainForm::PopMenu_EditorPopup}, {PopMenu_Attachments, &TMainForm::PopMenu_AttachmentsPopup},
      {PopMenu_Tools, &TMainForm::PopMenu_ToolsPopup},   {PopMenu_Reopen, &TMainForm::PopMenu_ReopenPopup},
  };
  for (const MenuPopup& p : popups) {
    QMenu* menu = p.menu;
    auto handler = p.handler;
    connect(menu, &QMenu::aboutToShow, this, [this, menu, handler] { Guarded([&] { (this->*handler)(menu); }); });
  }
  // Timers.
  connect(Timer1, &QTimer::timeout, this, [this] { Guarded([&] { Timer1Timer(Timer1); }); });
  connect(Timer_AutoSave, &QTimer::timeout, this, [this] { Guarded([&] { Timer_AutoSaveTimer(Timer_AutoSave); }); });
  // Panels.
  auto onResize = [this](TPanel* panel, void (TMainForm::*handler)(QObject*)) {
    panel->OnResize = [this, handler](QObject* sender) { Guarded([&] { (this->*handler)(sender); }); };
  };
  onResize(Panel_PathBar, &TMainForm::Panel_PathBarResize);
  onResize(Panel_OutlineTitle, &TMainForm::Panel_OutlineTitleResize);
  onResize(Panel_LinkTitle, &TMainForm::Panel_LinkTitleResize);
  onResize(Panel_AttachmentTitle, &TMainForm::Panel_AttachmentTitleResize);
  onResize(Panel_StatusBar, &TMainForm::Panel_StatusBarResize);
  onResize(Panel_FoundListTool, &TMainForm::Panel_FoundListToolResize);
  auto onDblClick = [this](TPanel* panel, void (TMainForm::*handler)(QObject*)) {
    panel->OnDblClick = [this, handler](QObject* sender) { Guarded([&] { (this->*handler)(sender); }); };
  };
  onDblClick(Panel_ModifyFlag, &TMainForm::Panel_ModifyFlagDblClick);
  onDblClick(Panel_AttachmentStat, &TMainForm::Panel_AttachmentStatDblClick);
  onDblClick(Panel_TreeNodeStat, &TMainForm::Panel_TreeNodeStatDblClick);
  BindEditorEvents();
  BindFoundListEvents(*this);
  BindAttachmentEvents();
  BindItemLinkEvents(*this);
  BindNavigationEvents(*this);
  onDblClick(Panel_ItemLinkStat, &TMainForm::Menu_ShowItemLinkClick);
}
