// The status bar's panels fit their texts in the window's font, and an
// icon at a panel's left never covers its text.
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "forms/panel.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"

namespace {

class StatusBarFitTest : public DocumentsTest {
 protected:
  // The room the panel's text takes, and where it starts (text aligned
  // right, as the state panel is) must leave the icon free.
  static void ExpectFits(TPanel* panel, const QLabel* icon) {
    const QFontMetrics metrics(panel->font());
    const int text = metrics.horizontalAdvance(panel->DisplayedCaption());
    const int iconRight = icon && icon->isVisible() ? icon->geometry().right() : 0;
    EXPECT_LE(iconRight + text, panel->contentsRect().width())
        << panel->objectName().toStdString() << " '" << panel->DisplayedCaption().toStdString() << "'";
  }
};

TEST_F(StatusBarFitTest, PanelsFitTheirTextsInTheWindowsFont) {
  const std::string path = MakeDocument("fit.ozt", {{"0\\", "Item", "note"}, {"0\\0\\", "Sub", ""}});
  TMainForm& form = Start();
  form.showNormal();
  form.resize(900, 600);
  ASSERT_TRUE(form.OpenDocument(path, true, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  for (int points : {0, 13}) {
    SCOPED_TRACE(points ? "a large font" : "the default font");
    if (points) {
      QFont font = form.font();
      font.setPointSize(points);
      form.setFont(font);
      form.resize(901, 600);  // the status bar lays out again
    }
    QApplication::processEvents();
    form.UpdateUIState();
    form.UpdateNodeTime(form.GetFirstNode());
    QApplication::processEvents();
    ASSERT_EQ(form.Panel_ModifyFlag->Caption().trimmed(), "ReadOnly");
    ASSERT_FALSE(form.Panel_TreeNodeTime->Caption().isEmpty());
    ExpectFits(form.Panel_ModifyFlag, form.Image_DocState);
    ExpectFits(form.Panel_TreeNodeTime, nullptr);
    ExpectFits(form.Panel_TreeNodeStat, nullptr);
    ExpectFits(form.Panel_ItemLinkStat, form.Image_ItemLinkFlag);
    ExpectFits(form.Panel_AttachmentStat, form.Image_AttachmentFlag);
    // The panels stay side by side, the hint line to their left.
    EXPECT_LT(form.Panel_HintLine->geometry().right(), form.Panel_TreeNodeTime->x());
    EXPECT_LT(form.Panel_TreeNodeTime->geometry().right(), form.Panel_TreeNodeStat->x());
    if (!points) {
      EXPECT_TRUE(form.grab().save(ScreenshotPath("mainwindow-900x600-readonly.png")));
      EXPECT_TRUE(form.Panel_StatusBar->grab().save(ScreenshotPath("statusbar-readonly.png")));
    }
  }
}

// In a narrow window the panels that find no room go, from the left; none
// is drawn over the arrows, and those shown still fit their texts.
TEST_F(StatusBarFitTest, NarrowWindowKeepsThePanelsOffTheArrows) {
  const std::string path = MakeDocument("narrow.ozt", {{"0\\", "Item", "note"}});
  TMainForm& form = Start();
  form.showNormal();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  for (int width : {500, 400, 900}) {
    form.resize(width, 500);
    QApplication::processEvents();
    form.UpdateUIState();
    form.UpdateNodeTime(form.GetFirstNode());
    QApplication::processEvents();
    if (width == 500) {
      EXPECT_TRUE(form.Panel_StatusBar->grab().save(ScreenshotPath("statusbar-500.png")));
    }
    const int arrows = form.Btn_GoDown->geometry().right();
    for (TPanel* panel : {form.Panel_TreeNodeTime, form.Panel_TreeNodeStat, form.Panel_ItemLinkStat,
                          form.Panel_EditorStat, form.Panel_AttachmentStat, form.Panel_ModifyFlag}) {
      if (!panel->isVisible()) continue;
      EXPECT_GT(panel->x(), arrows) << width << " " << panel->objectName().toStdString();
    }
    EXPECT_TRUE(form.Panel_ModifyFlag->isVisible()) << width;
    if (form.Panel_TreeNodeTime->isVisible()) ExpectFits(form.Panel_TreeNodeTime, nullptr);
    EXPECT_GE(form.Panel_HintLine->x(), arrows) << width;
  }
  EXPECT_TRUE(form.Panel_TreeNodeTime->isVisible()) << "wide again, the date is back";
}

TEST_F(StatusBarFitTest, ACutOffFormattingBarOffersItsHiddenButtons) {
  TMainForm& form = Start();
  form.showNormal();
  auto* more = form.findChild<QToolButton*>("EditorToolsOverflow");
  ASSERT_NE(more, nullptr);
  form.resize(1600, 600);
  QApplication::processEvents();
  EXPECT_FALSE(more->isVisible()) << "everything fits";
  form.resize(640, 480);
  QApplication::processEvents();
  ASSERT_TRUE(more->isVisible());
  EXPECT_LE(more->geometry().right(), form.CoolBar_EditorTools->width() - 1);
  const QPixmap bar = form.CoolBar_EditorTools->grab();
  EXPECT_TRUE(bar.scaled(bar.size() * 2).save(ScreenshotPath("formatting-bar-overflow.png")));
  // Its menu holds the buttons out of sight, and runs them.
  QMenu* menu = more->menu();
  ASSERT_NE(menu, nullptr);
  QMetaObject::invokeMethod(menu, "aboutToShow");
  ASSERT_FALSE(menu->actions().isEmpty());
  const QList<QAction*> actions = menu->actions();
  EXPECT_EQ(actions.back()->text(), form.Btn_EditorPaste->toolTip());
}

}  // namespace
