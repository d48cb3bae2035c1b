// The window's layout (size, position, panes) to and from the options, and
// the option values applied to the controls.
#include <QComboBox>
#include <QHeaderView>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <climits>
#include <cmath>

#include "controls/my_rich_edit.h"
#include "controls/my_tool_bar.h"
#include "controls/my_tree_view.h"
#include "forms/cool_bar.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "mainform/main_form_state.h"
#include "mainform/window_bounds.h"
#include "platform/color.h"

namespace {

constexpr int kOutlineMin = 4;      // Splitter1
constexpr int kAttachmentMin = 24;  // Splitter2
constexpr int kFoundListMin = 30;   // Splitter3
constexpr int kLinkMin = 24;        // Splitter4

// Background colour of a view.
void SetBackground(QWidget* widget, int color) {
  if (!widget) return;
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Base, ToQColor(TColor(color)));
  widget->setPalette(palette);
}

// The font of a view: the name only when one is configured.
void SetViewFont(QWidget* widget, const TMyString& name, int size, int color, bool bold, bool underline) {
  if (!widget || name.IsEmpty()) return;
  QFont font = widget->font();
  font.setFamily(QString::fromUtf8(name.c_str()));
  if (size > 0) font.setPointSize(size);
  font.setBold(bold);
  font.setUnderline(underline);
  widget->setFont(font);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Text, ToQColor(TColor(color)));
  widget->setPalette(palette);
}

}  // namespace

int AutoSaveIntervalMs(double minutes) {
  // A hand-edited value may be huge or not a number: off when it is not
  // above 0, else at least 1 ms and at most what the timer takes.
  if (!(minutes > 0)) return 0;
  const double ms = std::trunc(minutes * 60.0 * 1000.0);
  if (ms >= double(INT_MAX)) return INT_MAX;
  return std::max(1, int(ms));
}

void TMainForm::GatherLayoutOptions() {
  auto& f = ConfigOptions.MainForm;
  // The bounds of the window in its normal state, also while it is
  // maximised or minimised (to the tray): the next start restores those.
  const bool maximized = windowState() & Qt::WindowMaximized;
  const bool minimized = windowState() & Qt::WindowMinimized;
  QRect bounds = geometry();
  if (maximized || minimized) bounds = normalGeometry();
  f.state = maximized ? 2 : 0;
  if (bounds.isValid()) {
    f.left = bounds.left();
    f.top = bounds.top();
    f.width = bounds.width();
    f.height = bounds.height();
  }
  // Panes.
  if (IsOutlinePaneVisible()) ConfigOptions.TreeView.width = PaneExtent(Splitter1, Panel_LeftArea);
  ConfigOptions.TreeView.visible = IsOutlinePaneVisible();
  if (IsAttachmentPaneVisible()) ConfigOptions.ListView.height = PaneExtent(Splitter2, Panel_AttachmentArea);
  ConfigOptions.ListView.visible = IsAttachmentPaneVisible();
  ConfigOptions.ListView.ViewStyle = AttachmentViewStyle();
  ConfigOptions.FolderLink.visible = IsLinkPaneVisible();
  if (IsLinkPaneVisible()) ConfigOptions.FolderLink.height = PaneExtent(Splitter4, Panel_LinkArea);
  // The three bars: a bar whose control is in no band keeps its values.
  if (CoolBar_MainTools) {
    // The order, lines and positions the user dragged the bars to.
    CoolBar_MainTools->SyncFromWindow();
    auto gather = [&](TConfigOptions::TBar& bar, QWidget* control) {
      if (!control) return;
      bar.visible = CoolBar_MainTools->IsControlVisible(control);
      const int band = CoolBar_MainTools->BandOf(control);
      if (band < 0) return;
      bar.index = band;
      bar.Break = CoolBar_MainTools->BandBreak(band);
      bar.left = CoolBar_MainTools->BandLeft(band);
    };
    gather(ConfigOptions.MainMenuBar, ToolBar_MainMenu);
    gather(ConfigOptions.MainToolBar, Dock97_MainToolbar);
    gather(ConfigOptions.DvkPathBar, Panel_PathBar);
  }
}

void TMainForm::ApplyWindowLayout() {
  const auto& f = ConfigOptions.MainForm;
  // 1. The bounds are those of the window's inside, as they are gathered,
  // so a start after a start does not drift by the frame. A first start
  // suits the screen; a stored size too small to work in is raised.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  setGeometry(NormalWindowBounds(screen ? screen->availableGeometry() : QRect(), f.left, f.top, f.width, f.height));
  // 2. A stored minimised state is not restored.
  if (f.state != 1) {
    Qt::WindowStates state = windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (f.state == 2) state |= Qt::WindowMaximized;
    setWindowState(state);
  }
  // 3.
  if (Panel_LeftArea) Panel_LeftArea->setMinimumWidth(kOutlineMin);
  if (Panel_AttachmentArea) Panel_AttachmentArea->setMinimumHeight(kAttachmentMin);
  if (Panel_FoundList) Panel_FoundList->setMinimumHeight(kFoundListMin);
  if (Panel_LinkArea) Panel_LinkArea->setMinimumHeight(kLinkMin);
  // 4. - 6.
  if (ConfigOptions.TreeView.width >= kOutlineMin)
    SetPaneExtent(Splitter1, Panel_LeftArea, ConfigOptions.TreeView.width);
  if (ConfigOptions.ListView.height >= kAttachmentMin)
    SetPaneExtent(Splitter2, Panel_AttachmentArea, ConfigOptions.ListView.height);
  if (ConfigOptions.FolderLink.height >= kLinkMin) {
    SetPaneExtent(Splitter4, Panel_LinkArea, ConfigOptions.FolderLink.height);
  } else {
    // The attachment pane's height as stored, or as it is once laid out.
    const int attachments = ConfigOptions.ListView.height >= kAttachmentMin
                                ? ConfigOptions.ListView.height
                                : PaneExtent(Splitter2, Panel_AttachmentArea);
    if (attachments >= kLinkMin) SetPaneExtent(Splitter4, Panel_LinkArea, attachments);
  }
  // 7.
  if (!ConfigOptions.TreeView.visible) ShowOutlinePane(false);
  if (!ConfigOptions.ListView.visible) ShowAttachmentPane(false);
  if (!ConfigOptions.FolderLink.visible) ShowItemLinkPane(false);
}

void TMainForm::ApplyOptions() {
  // 1. The outline.
  const auto& tv = ConfigOptions.TreeView;
  if (MyTreeView1) {
    MyTreeView1->SetShowLines(tv.ShowLines);
    MyTreeView1->SetHotTrack(tv.HotTrack);
    MyTreeView1->SetToolTips(tv.ToolTips);
    MyTreeView1->SetAutoExpand(tv.AutoExpand);
    MyTreeView1->SetRowSelect(tv.RowSelect);
    MyTreeView1->setIconSize(tv.icons ? QSize(16, 16) : QSize(0, 0));
    SetBackground(MyTreeView1, tv.bkColor);
    SetViewFont(MyTreeView1, tv.TextFontName, tv.TextFontSize, tv.TextFontColor, tv.TextFontBold, tv.TextFontUnderline);
  }
  // 2. The attachment list.
  auto& lv = ConfigOptions.ListView;
  lv.ViewStyle = std::clamp(lv.ViewStyle, 0, 3);
  if (ListView1) {
    ListView1->setIconSize(ConfigOptions.FileIcon.visible ? QSize(16, 16) : QSize(0, 0));
    ListView1->SetViewStyle(lv.ViewStyle);
    ListView1->SetGridLines(lv.GridLines);
    ListView1->SetHotTrack(lv.HotTrack);
    ListView1->SetRowSelect(lv.RowSelect);
    SetBackground(ListView1, lv.bkColor);
    SetViewFont(ListView1, lv.TextFontName, lv.TextFontSize, lv.TextFontColor, lv.TextFontBold, lv.TextFontUnderline);
    // 3. The columns in the configured order; the list is empty afterwards.
    ApplyColumnOrder(ListView1, lv.ColumnIDs);
    ListView1->clear();
  }
  // 4. The editor.
  const auto& ed = ConfigOptions.editor;
  if (MyRichEdit1) {
    MyRichEdit1->SetAutoURLDetect(ed.URLDetect);
    MyRichEdit1->SetAllowInPlace(ed.AllowInplace);
    MyRichEdit1->SetAllowObjects(ed.AllowObjects);
    MyRichEdit1->SetPlainText(ed.PlainText);
    MyRichEdit1->SetUndoLimit(ed.UndoLimit);
    MyRichEdit1->SetWantReturns(ed.WantReturns);
    MyRichEdit1->SetWantTabs(ed.WantTabs);
    MyRichEdit1->SetWordSelection(ed.WordSelection);
    MyRichEdit1->SetWordWrap(ed.WordWrap);
    MyRichEdit1->SetColor(TColor(ed.bkColor));
  }
  SetBackground(CBox_FontName, ed.bkColor);
  SetBackground(CBox_FontSize, ed.bkColor);
  // 5. With entry names in the outline the path bar shows titles.
  if (Panel_PathBar) {
    const QString label = tv.ShowDvkPath ? QStringLiteral("Caption") : QStringLiteral("Path");
    if (Panel_PathBar->Caption() != label) {
      Panel_PathBar->SetCaption(label);
      Panel_PathBarResize(Panel_PathBar);
    }
  }
  // 6.
  if (Document()) FDvk->dvk_set_integritycheck(Document(), ConfigOptions.DataSafe.IntegrityCheck);
  // 7. The web view fetches nothing itself: offline and silent always hold.
  // 8. Enabled state first, then the interval.
  if (Timer_AutoSave) {
    const int interval = AutoSaveIntervalMs(ConfigOptions.DataSafe.IntervalAutoSave);
    if (interval > 0 && ConfigOptions.DataSafe.AutoSave) {
      Timer_AutoSave->start(interval);
    } else {
      Timer_AutoSave->stop();
      if (interval > 0) Timer_AutoSave->setInterval(interval);
    }
  }
  // 9.
  SetBackground(ListView2, ConfigOptions.FoundList.bkColor);
  // 10. The option on adds the tray icon with the title as tip; off
  // removes it at once.
  ApplyTrayIcon();
  // 11.
  SetBackground(ListView3, ConfigOptions.FolderLink.bkColor);
}
