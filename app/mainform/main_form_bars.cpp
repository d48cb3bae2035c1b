// The bars of the main window: the menu bar (six buttons with the behaviour
// of a real menu bar), the placing of the three bars from the options, the
// user-defined toolbar glyphs, the window title, and the layout of the
// title panels and the status bar with its progress display.
#include <algorithm>
#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <initializer_list>

#include "common/my_tools.h"
#include "controls/my_tool_bar.h"
#include "forms/cool_bar.h"
#include "forms/glyphs.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/app_title.h"
#include "platform/color.h"
#include "platform/exception.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "tools/item_links.h"

void TMainForm::FormShow(QObject* sender) { SendMessage(this, WM_APPLY_BARLAYOUT, 0, 0); }

void TMainForm::WMApplyBarLayout(TMessage& message) {
  const int n = CoolBar_MainTools->BandCount();
  auto place = [&](const TConfigOptions::TBar& bar, QWidget* control) {
    if (bar.index >= 0 && bar.index < n) {
      // The bar goes back to the band it was stored in.
      CoolBar_MainTools->SetBandControl(bar.index, control);
      CoolBar_MainTools->SetBandBreak(bar.index, bar.Break);
    }
    CoolBar_MainTools->SetControlVisible(control, bar.visible);
    CoolBar_MainTools->SetBandLeft(CoolBar_MainTools->BandOf(control), bar.left);
  };
  place(ConfigOptions.MainMenuBar, ToolBar_MainMenu);
  if (n > 0) CoolBar_MainTools->SetBandWidth(0, ToolBtn_Help->x() + ToolBtn_Help->width() + 20);
  place(ConfigOptions.MainToolBar, Dock97_MainToolbar);
  place(ConfigOptions.DvkPathBar, Panel_PathBar);
  QPalette p = Edit_NodePath->palette();
  p.setColor(QPalette::Base, ToQColor(ConfigOptions.DvkPathBar.bkColor));
  Edit_NodePath->setPalette(p);
  const bool any =
      ConfigOptions.MainMenuBar.visible || ConfigOptions.MainToolBar.visible || ConfigOptions.DvkPathBar.visible;
  // Shown bands only are placed on their lines and positions.
  CoolBar_MainTools->SetVisible(any);
  CoolBar_MainTools->Relayout();
}

void TMainForm::OnMenuButtonClick(QObject* sender) {
  if (FLinkMode) EndLinkMode();
  const int index = FBtnMenus.IndexOf(qobject_cast<QToolButton*>(sender));
  // Posted, so the button's click finishes before the menu opens.
  PostMessage(this, WM_POPUP_MENUBAR, index, intptr_t(sender));
}

void TMainForm::WMPopupMenuBar(TMessage& message) { PopupMenuBarButton(int(message.WParam)); }

namespace {
// Left and Right in an open menu-bar menu go to the neighbouring menu, as in
// a real menu bar (Right only where no submenu would open).
class TMenuBarKeys : public QObject {
 public:
  TMenuBarKeys(TMainForm* form, QMenu* menu, int index) : form_(form), menu_(menu), index_(index) {
    menu->installEventFilter(this);
  }
  ~TMenuBarKeys() override {
    if (menu_) menu_->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != menu_ || event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const QAction* active = menu_->activeAction();
    const bool opensSubmenu = active && active->menu() && active->isEnabled();
    int step = 0;
    if (key == Qt::Key_Left) step = -1;
    if (key == Qt::Key_Right && !opensSubmenu) step = 1;
    if (step == 0) return false;
    const int count = form_->BtnMenus().Count();
    const int next = (index_ + step + count) % count;
    PostMessage(form_, WM_POPUP_MENUBAR, next, intptr_t(form_->BtnMenus().Item(next).button));
    menu_->close();
    return true;
  }

 private:
  TMainForm* form_;
  QPointer<QMenu> menu_;
  int index_;
};
}  // namespace

void TMainForm::PopupMenuBarButton(int index) {
  const _TBtnMenu entry = FBtnMenus.Item(index);
  if (!entry.button || !entry.menu) throw Exception("The menu bar cannot be built.");
  QPoint pos = entry.button->mapToGlobal(QPoint(0, entry.button->height()));
  pos.setX(std::max(0, pos.x()));
  pos.setY(std::max(0, pos.y()));
  entry.button->setDown(true);
  Timer1->start();
  FOpenMenuIndex = index;
  FMenuBarMouseAtOpen = QCursor::pos();
  struct Release {
    TMainForm* form;
    QToolButton* button;
    ~Release() {
      button->setDown(false);
      form->Timer1->stop();
      form->FOpenMenuIndex = -1;
    }
  } release{this, entry.button};
  TMenuBarKeys keys(this, entry.menu, index);
  Prompts().PopupMenu(*entry.menu, pos);
}

void TMainForm::Timer1Timer(QObject* sender) {
  // A menu opened by its key (Alt+letter, Left, Right) stays open while the
  // mouse rests where it was, over whichever button it last clicked.
  if (QCursor::pos() == FMenuBarMouseAtOpen) return;
  const QPoint mouse = ToolBar_MainMenu->mapFromGlobal(QCursor::pos());
  for (int i = 0; i < FBtnMenus.Count(); ++i) {
    QToolButton* button = FBtnMenus.Item(i).button;
    if (!button || !button->geometry().contains(mouse)) continue;
    if (button->isDown()) return;  // its menu is the open one
    if (FOpenMenuIndex >= 0) {
      if (QToolButton* open = FBtnMenus.Item(FOpenMenuIndex).button) open->setDown(false);
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
    PostMessage(this, WM_POPUP_MENUBAR, i, intptr_t(button));
    return;
  }
}

void LoadToolbarGlyphs(TMainForm* form) {
  struct TBtnImage {
    const char* file;
    QToolButton* button;
  };
  const TBtnImage table[] = {
      {"new_32x16.bmp", form->Btn_NewDoc},        {"open_32x16.bmp", form->Btn_OpenDoc},
      {"save_32x16.bmp", form->Btn_SaveDoc},      {"delete_32x16.bmp", form->Btn_MainDelete},
      {"findprev_32x16.bmp", form->Btn_FindPrev}, {"find_32x16.bmp", form->Btn_Find},
      {"findnext_32x16.bmp", form->Btn_FindNext}, {"savemin_32x16.bmp", form->Btn_SaveSleep},
      {"close_32x16.bmp", form->Btn_CloseDoc},    {"about_32x16.bmp", form->Btn_About},
  };
  const std::string folder = GetGlyphFolder();
  int errors = 0;
  for (const TBtnImage& entry : table) {
    const std::string path = MyTools::CombinePath(folder, entry.file);
    if (!MyTools::PathExists(path.c_str())) continue;
    QImage strip(QString::fromStdString(path));
    if (strip.isNull()) {
      ++errors;
      continue;
    }
    int count = 0;
    entry.button->setIcon(GlyphStripIcon(strip, &count));
    entry.button->setProperty("glyphCount", count);
  }
  if (errors > 0) ShowAppMessageBox("Errors detected while loading toolbar glyphs!", MB_OK | MB_ICONWARNING);
}

void TMainForm::SetWindowTitle(const std::string& text) {
  if (text.empty()) {
    const QString title = QString::fromUtf8(ConfigOptions.application.title.c_str());
    setWindowTitle(title);
    SetApplicationTitle(title);
  } else {
    setWindowTitle(QString::fromStdString(text));
    const size_t slash = text.find_last_of('/');
    SetApplicationTitle(QString::fromStdString(slash == std::string::npos ? text : text.substr(slash + 1)));
  }
  if (ConfigOptions.trayicon.enabled) TrayIconSetTip(FTrayIcon, ApplicationTitle());
}

void TMainForm::ShowProgress(int maximum, const QString& caption) {
  if (maximum >= 1) {
    Panel_Progress->SetCaption(" " + caption);
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(0);
    Panel_HintLine->hide();
    Panel_Progress->show();
    Panel_Progress->RepaintNow();
  } else {
    Panel_HintLine->show();
    Panel_Progress->hide();
  }
}

void TMainForm::StepProgress(int position) { ProgressBar1->setValue(position); }

namespace {
// Places buttons right to left: each one's left is the previous one's left
// minus its own width, after the given gap.
int PlaceLeftOf(int right, QWidget* button, int gap = 0, int top = 2) {
  const int left = right - gap - button->width();
  button->move(left, top);
  return left;
}
int ButtonTop(const QWidget* panel, const QWidget* button) {
  return std::max(0, (panel->height() - button->height()) / 2);
}

struct TTitleButton {
  QWidget* button;
  int gap;
};
// Places a title bar's buttons right to left from its right edge, each after
// its gap, all at the height that centres the first (rightmost) one.
void PlaceTitleButtons(const QWidget* panel, std::initializer_list<TTitleButton> buttons) {
  const int top = ButtonTop(panel, buttons.begin()->button);
  int x = panel->contentsRect().right() + 1;
  for (const TTitleButton& b : buttons) x = PlaceLeftOf(x, b.button, b.gap, top);
}
}  // namespace

void TMainForm::Panel_PathBarResize(QObject* sender) {
  const int captionWidth = QFontMetrics(Panel_PathBar->font()).horizontalAdvance(Panel_PathBar->DisplayedCaption());
  const int left = captionWidth + 10;
  Edit_NodePath->setGeometry(left, 1, std::max(0, Panel_PathBar->width() - left), Panel_PathBar->height() - 2);
}

void TMainForm::Panel_OutlineTitleResize(QObject* sender) {
  PlaceTitleButtons(Panel_OutlineTitle, {{Btn_HideTree, 0},
                                         {Btn_MoveNodeRight, 2},
                                         {Btn_MoveNodeLeft, 0},
                                         {Btn_MoveNodeDown, 0},
                                         {Btn_MoveNodeUp, 0},
                                         {Btn_NewChild, 2},
                                         {Btn_NewSibling, 0},
                                         {Btn_NavigateForward, 0},
                                         {Btn_NavigateBack, 0}});
}

void TMainForm::Panel_AttachmentTitleResize(QObject* sender) {
  PlaceTitleButtons(Panel_AttachmentTitle, {{Btn_HideAttachments, 0},
                                            {Btn_OpenAttachments, 8},
                                            {Btn_ExportAttachments, 0},
                                            {Btn_AddShortcuts, 4},
                                            {Btn_AddAttachments, 0},
                                            {Btn_NewAttachment, 0}});
}

void TMainForm::Panel_LinkTitleResize(QObject* sender) { PlaceTitleButtons(Panel_LinkTitle, {{Btn_HideLink, 0}}); }

void TMainForm::Panel_FoundListToolResize(QObject* sender) {
  // The close button at the top; the two seek buttons at the bottom edge,
  // previous above next, never over the close button.
  Btn_CloseFoundList->move(2, 2);
  const int below = Btn_CloseFoundList->y() + Btn_CloseFoundList->height() + 2;
  const int nextY = Panel_FoundListTool->height() - 2 - Btn_SeekNextFound->height();
  const int prevY = std::max(below, nextY - 2 - Btn_SeekPrevFound->height());
  Btn_SeekPrevFound->move(2, prevY);
  Btn_SeekNextFound->move(2, std::max(prevY + Btn_SeekPrevFound->height() + 2, nextY));
}

namespace {
// The width a status panel needs for the widest text it shows, in its
// current font, with room for its icon at the left.
int StatusPanelWidth(const TPanel* panel, int least, const QStringList& texts, const QWidget* icon) {
  const QFontMetrics metrics(panel->font());
  int widest = metrics.horizontalAdvance(panel->DisplayedCaption());
  for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
  const int iconRoom = icon ? icon->x() + icon->width() + 2 : 0;
  return std::max(least, iconRoom + widest + 2 * metrics.averageCharWidth());
}
}  // namespace

void TMainForm::Panel_StatusBarResize(QObject* sender) {
  constexpr int kTop = 2, kHeight = 19;
  struct Fixed {
    TPanel* panel;
    int width;
  };
  auto lang = [](const char* key, const char* text) { return ConfigOptions.GetLangQText(key, text); };
  // The texts each panel shows, at their widest.
  const QStringList states = {
      lang("MainForm.Panel_ModifyFlag.Caption1", "Locked  "), lang("MainForm.Panel_ModifyFlag.Caption2", "ReadOnly  "),
      lang("MainForm.Panel_ModifyFlag.Caption3", "Working!  "),
      lang("MainForm.Panel_ModifyFlag.Caption4", "Modified  "), lang("MainForm.Panel_ModifyFlag.Caption5", "Clean  ")};
  const QString longDate = QLocale::system().toString(QDate(2000, 12, 28), QLocale::ShortFormat) + " " +
                           QLocale::system().toString(QTime(23, 58, 58), QLocale::LongFormat);
  // Right to left.
  const Fixed fixed[] = {
      {Panel_ModifyFlag, StatusPanelWidth(Panel_ModifyFlag, 70, states, Image_DocState)},
      {Panel_AttachmentStat, StatusPanelWidth(Panel_AttachmentStat, 70, {"9999  "}, Image_AttachmentFlag)},
      {Panel_EditorStat, StatusPanelWidth(Panel_EditorStat, 70, {"99999:999"}, nullptr)},
      {Panel_ItemLinkStat, StatusPanelWidth(Panel_ItemLinkStat, 50, {"No Link", "999  "}, Image_ItemLinkFlag)},
      {Panel_TreeNodeStat, StatusPanelWidth(Panel_TreeNodeStat, 60, {"No Sub", "9999 / 99999"}, nullptr)},
      {Panel_TreeNodeTime, StatusPanelWidth(Panel_TreeNodeTime, 120, {longDate}, nullptr)}};
  Btn_GoUp->move(2, kTop);
  Btn_GoDown->move(Btn_GoUp->x() + Btn_GoUp->width(), kTop);
  const int left = Btn_GoDown->x() + Btn_GoDown->width() + 2;
  // A window too narrow for every panel drops them from the left (the date
  // first), so that none is drawn over the arrows; the state panel stays.
  int right = Panel_StatusBar->width() - 1;
  bool room = true;
  for (const Fixed& f : fixed) {
    room = room && (f.panel == Panel_ModifyFlag || right - f.width >= left);
    // While the window is locked only the document's state shows.
    f.panel->setVisible(room && (f.panel == Panel_ModifyFlag || !FWindowLocked));
    if (!room) continue;
    f.panel->setGeometry(right - f.width, kTop, f.width, kHeight);
    right -= f.width + 3;
  }
  const int width = std::max(0, right - left);
  Panel_HintLine->setGeometry(left, kTop, width, kHeight);
  Panel_HintLine->SetBevelOuter(TPanel::bvLowered);
  Panel_Progress->setGeometry(left, kTop, width, kHeight);
  Panel_Progress->SetBevelOuter(TPanel::bvNone);
  ProgressBar1->setGeometry(140, 4, std::min(240, std::max(0, Panel_Progress->contentsRect().width() - 148)), 10);
}

void TMainForm::Panel_ModifyFlagDblClick(QObject* sender) { Btn_SaveDoc->click(); }

void TMainForm::Panel_AttachmentStatDblClick(QObject* sender) { Menu_ShowAttachmentsClick(sender); }

void TMainForm::Panel_TreeNodeStatDblClick(QObject* sender) { Menu_ShowOutlineClick(sender); }
