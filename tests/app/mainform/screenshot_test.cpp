// The empty main window as a user first sees it, rendered for a person to
// look at; the checks catch a pane that collapsed or went missing.
#include <QImage>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "support/widget_shots.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tool_bar.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "support/main_form_fixture.h"
#include "platform/message_box.h"

namespace {

TEST_F(MainFormTest, EmptyMainWindowShowsEveryArea) {
  // A normal window of a known size with every bar and pane shown.
  ConfigOptions.MainForm = {40, 40, 900, 640, 0};
  ConfigOptions.DvkPathBar.visible = true;
  ConfigOptions.TreeView.width = 280;
  ConfigOptions.FolderLink.visible = true;
  ConfigOptions.FolderLink.height = 90;
  prompts_.AnswerMessageBox(IDNO);
  auto form = Start({});
  // The same sizes again, whoever applied them first.
  form->showNormal();
  form->resize(900, 640);
  form->Splitter1->setSizes({280, 620});
  form->Splitter4->setSizes({330, 90});
  form->Panel_FoundList->show();
  form->Splitter3->setSizes({420, 90});
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

  struct Area {
    const char* name;
    QWidget* widget;
    int minWidth, minHeight;
  } areas[] = {
      {"menu bar", form->ToolBar_MainMenu, 200, 16},  {"main toolbar", form->TB97_MainToolbar, 200, 16},
      {"path bar", form->Panel_PathBar, 200, 16},     {"outline", form->MyTreeView1, 120, 100},
      {"editor", form->MyRichEdit1, 300, 100},        {"attachments", form->ListView1, 300, 60},
      {"item links", form->ListView3, 120, 30},       {"found list", form->ListView2, 300, 40},
      {"status bar", form->Panel_StatusBar, 850, 23}, {"hint line", form->Panel_HintLine, 200, 19},
  };
  for (const Area& a : areas) {
    EXPECT_TRUE(a.widget->isVisible()) << a.name;
    EXPECT_GE(a.widget->width(), a.minWidth) << a.name;
    EXPECT_GE(a.widget->height(), a.minHeight) << a.name;
  }
  const QImage shot = form->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(ScreenshotPath("mainwindow-empty.png")));

  // The Outline menu with its Utilities submenu open, as a user opens it.
  form->PopMenu_Outline->popup(form->ToolBtn_Outline->mapToGlobal(QPoint(0, form->ToolBtn_Outline->height())));
  form->PopMenu_Outline->setActiveAction(form->Menu_OutlineUtilities);
  QMenu* utilities = form->Menu_OutlineUtilities->menu();
  utilities->popup(form->PopMenu_Outline->geometry().topRight());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form->PopMenu_Outline));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(utilities));
  EXPECT_TRUE(form->PopMenu_Outline->grab().save(ScreenshotPath("menu-outline.png")));
  EXPECT_TRUE(utilities->grab().save(ScreenshotPath("menu-outline-utilities.png")));
  utilities->close();
  form->PopMenu_Outline->close();
}

}  // namespace
