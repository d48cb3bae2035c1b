// The bars: menu-bar switching while a menu is open, the bar layout from the
// options, user-defined glyphs, outline icons, and the shutdown sequence.
#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <functional>
#include <memory>
#include <QStyleOptionToolBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "controls/my_tool_bar.h"
#include "forms/cool_bar.h"
#include "forms/panel.h"
#include "support/main_form_fixture.h"
#include "support/wait_for.h"
#include "support/widget_shots.h"
#include "platform/message_box.h"
#include "platform/qt_prompt_service.h"

namespace {

class MainFormBarsTest : public MainFormTest {
 protected:
  QString GlyphFolder() {
    QDir(dir_.path()).mkpath("glyphs");
    return dir_.filePath("glyphs");
  }
  static void SaveBmp(const QString& path, int width, QColor color = Qt::blue) {
    QImage image(width, 16, QImage::Format_RGB32);
    image.fill(color);
    image.setPixelColor(0, 15, Qt::magenta);
    ASSERT_TRUE(image.save(path, "BMP"));
  }
};

// Calls then() once the menu-bar tracking timer has ticked count more times:
// what the bar does with the mouse or a key happens on those ticks.
void AfterTicks(TMainForm* form, int count, std::function<void()> then) {
  auto ticks = std::make_shared<int>(0);
  OnceTrue([ticks, count] { return *ticks >= count; },
           [ticks, then] {
             *ticks = -1000;  // the connection below stays; nothing calls then() twice
             then();
           });
  QObject::connect(form->Timer1, &QTimer::timeout, form, [ticks] { ++*ticks; });
}

bool MenuOpen(TMainForm* form) { return form->OpenMenuIndex() >= 0 && QApplication::activePopupWidget(); }

// Calls then() from the open menu's own loop once a menu-bar menu is open;
// gives up after five seconds, so that nothing waits for a menu that never came.
void OnceMenuOpen(TMainForm* form, std::function<void()> then) {
  OnceTrue([form] { return MenuOpen(form); },
           [form, then] {
             if (MenuOpen(form)) then();
           });
}

void CloseOpenMenus() {
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

TEST_F(MainFormBarsTest, MovingToAnotherMenuButtonSwitchesTheOpenMenu) {
  auto form = StartQuietly();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  TQtPromptService qtMenus;  // real menus with their own modal loop
  TScopedPromptService useQt(qtMenus);
  int openAtFirst = -2, openAfterMove = -2, openAfterHover = -2;
  bool done = false;
  const QPoint overHelp = form->ToolBtn_Help->mapToGlobal(form->ToolBtn_Help->rect().center());
  OnceMenuOpen(form.get(), [&] {
    openAtFirst = form->OpenMenuIndex();
    QCursor::setPos(overHelp);
    OnceTrue([&] { return MenuOpen(form.get()) && form->OpenMenuIndex() != openAtFirst; },
             [&] {
               openAfterMove = form->OpenMenuIndex();
               QCursor::setPos(overHelp + QPoint(1, 0));  // hovering the open one changes nothing
               AfterTicks(form.get(), 5, [&] {
                 openAfterHover = form->OpenMenuIndex();
                 CloseOpenMenus();
                 done = true;
               });
             });
  });
  QCursor::setPos(form->ToolBtn_File->mapToGlobal(form->ToolBtn_File->rect().center()));
  form->ToolBtn_File->click();
  ASSERT_TRUE(WaitFor([&] { return done && form->OpenMenuIndex() == -1; }));
  EXPECT_EQ(openAtFirst, 0);
  EXPECT_EQ(openAfterMove, 5);
  EXPECT_EQ(openAfterHover, 5);
  EXPECT_EQ(form->OpenMenuIndex(), -1);
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_FALSE(form->ToolBtn_Help->isDown());
}

TEST_F(MainFormBarsTest, LeftAndRightKeysGoToTheNeighbouringMenu) {
  auto form = StartQuietly();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  TQtPromptService qtMenus;
  TScopedPromptService useQt(qtMenus);
  QCursor::setPos(form->mapToGlobal(QPoint(form->width() / 2, form->height() / 2)));  // away from the bar
  std::vector<int> seen;
  bool done = false;
  // Presses each key in the open menu once it is open, then the next one in
  // the menu the key moved to, and notes which menu each key found open.
  std::function<void(std::vector<int>)> pressInTurn = [&](std::vector<int> keys) {
    const int openNow = form->OpenMenuIndex();
    seen.push_back(openNow);
    if (keys.empty()) {
      CloseOpenMenus();
      done = true;
      return;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup, Qt::Key(keys.front()));
    keys.erase(keys.begin());
    OnceTrue([&, openNow] { return MenuOpen(form.get()) && form->OpenMenuIndex() != openNow; },
             [&, keys] { pressInTurn(keys); });
  };
  // File -> Help (wraps) -> File -> Outline
  OnceMenuOpen(form.get(), [&] { pressInTurn({Qt::Key_Left, Qt::Key_Right, Qt::Key_Right}); });
  form->ToolBtn_File->click();
  ASSERT_TRUE(WaitFor([&] { return done && form->OpenMenuIndex() == -1; }));
  EXPECT_EQ(seen, (std::vector<int>{0, 5, 0, 1}));
  EXPECT_EQ(form->OpenMenuIndex(), -1);
}

TEST_F(MainFormBarsTest, AltLetterOpensItsOwnMenuWhereverTheMouseRests) {
  auto form = StartQuietly();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  TQtPromptService qtMenus;
  TScopedPromptService useQt(qtMenus);
  // A menu opened with the mouse: the mouse stays on its button.
  QCursor::setPos(form->ToolBtn_Tools->mapToGlobal(form->ToolBtn_Tools->rect().center()));
  OnceMenuOpen(form.get(), [] { CloseOpenMenus(); });
  form->ToolBtn_Tools->click();
  ASSERT_TRUE(WaitFor([&] { return form->OpenMenuIndex() == -1 && !QApplication::activePopupWidget(); }));
  // Alt+F then opens the File menu, and it stays open over the timer's ticks.
  std::vector<int> seen;
  bool done = false;
  OnceMenuOpen(form.get(), [&] {
    seen.push_back(form->OpenMenuIndex());
    AfterTicks(form.get(), 10, [&] {
      seen.push_back(form->OpenMenuIndex());
      CloseOpenMenus();
      done = true;
    });
  });
  QTest::keyClick(form.get(), Qt::Key_F, Qt::AltModifier);
  ASSERT_TRUE(WaitFor([&] { return done; }));
  EXPECT_EQ(seen, (std::vector<int>{0, 0}));
}

TEST_F(MainFormBarsTest, TheReopenSubmenuShowsAgainAfterItWasOpenedEmpty) {
  auto form = StartQuietly();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  TQtPromptService qtMenus;
  TScopedPromptService useQt(qtMenus);
  QCursor::setPos(form->mapToGlobal(QPoint(form->width() / 2, form->height() / 2)));  // away from the bar
  // Opens File > Reopen from the keyboard and tells what the submenu showed.
  auto openReopen = [&] {
    QString shown = QStringLiteral("<not shown>");
    bool done = false;
    OnceMenuOpen(form.get(), [&] {
      form->PopMenu_File->setActiveAction(form->Menu_Reopen);
      QTest::keyClick(form->PopMenu_File, Qt::Key_Right);
      OnceTrue([&] { return form->PopMenu_Reopen->isVisible(); },
               [&] {
                 if (form->PopMenu_Reopen->isVisible()) {
                   QStringList rows;
                   for (QAction* a : form->PopMenu_Reopen->actions())
                     rows << a->text() + (a->isEnabled() ? "" : " (off)");
                   shown = rows.join(';');
                 }
                 CloseOpenMenus();
                 done = true;
               });
    });
    form->ToolBtn_File->click();
    EXPECT_TRUE(WaitFor([&] { return done && form->OpenMenuIndex() == -1; }));
    return shown;
  };
  ASSERT_EQ(ConfigOptions.GetReopenCount(), 0);
  EXPECT_EQ(openReopen(), "(none) (off)");
  const std::string doc = MakeDocument("later.ozt");
  ASSERT_TRUE(form->OpenDocument(doc, false, true, false));
  EXPECT_EQ(openReopen(), QString::fromStdString("&0. " + doc));
}

TEST_F(MainFormBarsTest, BarLayoutFollowsTheOptions) {
  auto form = StartQuietly();
  struct Case {
    bool menu, tool, path;
    int menuIndex;
    bool coolBarVisible;
  } cases[] = {
      {false, false, false, 0, false}, {false, false, true, 0, true}, {true, true, false, 0, true},
      {true, false, false, 7, true},  // a band index out of range still applies visibility
      {false, true, true, -1, true},
  };
  for (const Case& c : cases) {
    ConfigOptions.MainMenuBar.visible = c.menu;
    ConfigOptions.MainMenuBar.index = c.menuIndex;
    ConfigOptions.MainToolBar.visible = c.tool;
    ConfigOptions.DvkPathBar.visible = c.path;
    SendMessage(form.get(), WM_APPLY_BARLAYOUT, 0, 0);
    TCoolBar* cool = form->CoolBar_MainTools;
    EXPECT_EQ(cool->IsVisible(), c.coolBarVisible) << c.menu << c.tool << c.path;
    EXPECT_EQ(cool->IsControlVisible(form->ToolBar_MainMenu), c.menu);
    EXPECT_EQ(cool->IsControlVisible(form->Panel_PathBar), c.path);
    EXPECT_EQ(form->Panel_PathBar->isVisibleTo(form.get()), c.path && c.coolBarVisible);
  }
  // Stored band order comes back: the main toolbar first, then the menu bar.
  ConfigOptions.MainMenuBar = {true, false, 1, 9};
  ConfigOptions.MainToolBar = {true, false, 0, 9};
  SendMessage(form.get(), WM_APPLY_BARLAYOUT, 0, 0);
  EXPECT_EQ(form->CoolBar_MainTools->BandOf(form->Dock97_MainToolbar), 0);
  EXPECT_EQ(form->CoolBar_MainTools->BandOf(form->ToolBar_MainMenu), 1);
}

TEST_F(MainFormBarsTest, UserGlyphStripsGiveOneGlyphPerSixteenPixels) {
  const QString glyphs = GlyphFolder();
  SaveBmp(glyphs + "/new_32x16.bmp", 48);
  SaveBmp(glyphs + "/open_32x16.bmp", 32);
  SaveBmp(glyphs + "/save_32x16.bmp", 16);
  QFile broken(glyphs + "/about_32x16.bmp");
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("not a bitmap");
  broken.close();
  auto form = StartQuietly();
  prompts_.AnswerMessageBox(IDOK);
  LoadToolbarGlyphs(form.get());
  EXPECT_EQ(form->Btn_NewDoc->property("glyphCount").toInt(), 3);
  EXPECT_EQ(form->Btn_OpenDoc->property("glyphCount").toInt(), 2);
  EXPECT_EQ(form->Btn_SaveDoc->property("glyphCount").toInt(), 1);
  EXPECT_FALSE(form->Btn_Find->property("glyphCount").isValid()) << "a missing file is skipped";
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "Errors detected while loading toolbar glyphs!");
  EXPECT_EQ(prompts_.asked[0].flags, MB_OK | MB_ICONWARNING) << "a failure is no information";
}

TEST_F(MainFormBarsTest, OutlineIconsComeInPairsFromTheListFile) {
  const QString glyphs = GlyphFolder();
  for (const char* name : {"root0", "root1", "folder0", "leaf0", "leaf1", "x", "y", "z"})
    SaveBmp(glyphs + "/" + name + ".bmp", 16);
  QFile list(glyphs + "/treeicons.txt");
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("; outline icons\r\n  root0,root1  \r\n// x,y\r\nx,y,z\r\nfolder0,missing\r\nleaf0,leaf1\r\n");
  list.close();
  auto form = StartQuietly();
  // The missing bitmap drops only its own name.
  ASSERT_EQ(form->TreeImageKeys().Count(), 5);
  EXPECT_STREQ(*form->TreeImageKeys().GetAt(2), "folder0");
  EXPECT_STREQ(*form->TreeImageKeys().GetAt(3), "leaf0");
  EXPECT_EQ(form->ImgLst_tv1.Count(), 5);
}

// Closes the document as the library does, then fails: the shutdown must go
// on past the failure, and nothing stays open.
decltype(TDVK_DllWrapper::dvk_close) realClose = nullptr;
bool CloseThatFails(TStructStorageDocument* doc) {
  realClose(doc);
  throw std::runtime_error("close failed");
}

TEST_F(MainFormBarsTest, AFailingShutdownStepStillStoresTheConfiguration) {
  const std::string doc = MakeDocument("a.ozt");
  TMainFormStartup startup;
  startup.arguments = QStringList{QString::fromStdString(doc)};
  startup.libraryBound = [](TDVK_DllWrapper& dvk) {
    realClose = dvk.dvk_close;
    dvk.dvk_close = &CloseThatFails;
  };
  auto form = std::make_unique<TMainForm>(nullptr, startup);
  ASSERT_NE(form->Document(), nullptr);
  prompts_.AnswerMessageBox(IDOK);
  form.reset();
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text,
            "Some problems occurred while closing. I appreciate you could report this bug. Thanks !");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(ConfigFile())));
  FreshProcess();
  ASSERT_TRUE(ConfigOptions.LoadConfigFile(ConfigFile().c_str()));
  EXPECT_EQ(ConfigOptions.startup.LaunchCount, 1);
  EXPECT_EQ(ConfigOptions.GetReopenCount(), 1);
}

}  // namespace

namespace {

// The user drags a band by its handle, as with the mouse.
void DragBand(QToolBar* band, const QPoint& by) {
  QStyleOptionToolBar option;
  option.initFrom(band);
  option.features = QStyleOptionToolBar::Movable;
  option.state |= QStyle::State_Horizontal;
  const QPoint grip = band->style()->subElementRect(QStyle::SE_ToolBarHandle, &option, band).center();
  QTest::mousePress(band, Qt::LeftButton, Qt::NoModifier, grip);
  // Moves in steps, as a hand does; the bar follows each one.
  const int steps = 10;
  for (int i = 1; i <= steps; ++i) {
    const QPoint at = grip + by * i / steps;
    QCursor::setPos(band->mapToGlobal(at));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(band->mapToGlobal(at)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(band, &move);
    QApplication::processEvents();
  }
  QTest::mouseRelease(band, Qt::LeftButton, Qt::NoModifier, grip + by);
  QApplication::processEvents();
}

TEST_F(MainFormBarsTest, BarsComeBackWhereTheUserDraggedThem) {
  // A start, what the user does to the two bands, a restart; the bands
  // (the menu bar's, the main toolbar's) as the restart shows them.
  auto run = [&](const std::function<void(TMainForm&, QToolBar * menu, QToolBar * tool)>& user,
                 const QString& shot) -> std::unique_ptr<TMainForm> {
    auto form = StartQuietly();
    form->resize(900, 600);
    form->show();
    QApplication::processEvents();
    TCoolBar* cool = form->CoolBar_MainTools;
    user(*form, cool->Band(cool->BandOf(form->ToolBar_MainMenu)), cool->Band(cool->BandOf(form->Dock97_MainToolbar)));
    QApplication::processEvents();
    form->grab().save(ScreenshotPath(shot + "_dragged.png"));
    form.reset();  // stores the configuration
    FreshProcess();
    form = StartQuietly();
    form->resize(900, 600);
    form->show();
    QApplication::processEvents();
    form->grab().save(ScreenshotPath(shot + "_restarted.png"));
    return form;
  };
  auto band = [](TMainForm& form, QWidget* control) {
    return form.CoolBar_MainTools->Band(form.CoolBar_MainTools->BandOf(control));
  };

  // Along its line to the right.
  int left = 0;
  auto form = run(
      [&](TMainForm&, QToolBar* menu, QToolBar* tool) {
        ASSERT_EQ(menu->y(), tool->y()) << "both start on one line";
        const int packed = tool->x();
        DragBand(tool, QPoint(150, 0));
        left = tool->x();
        ASSERT_GT(left, packed + 100);
      },
      "bars_along");
  EXPECT_EQ(band(*form, form->Dock97_MainToolbar)->x(), left);
  EXPECT_EQ(band(*form, form->Dock97_MainToolbar)->y(), band(*form, form->ToolBar_MainMenu)->y());
  // And the user can move it back.
  DragBand(band(*form, form->Dock97_MainToolbar), QPoint(-100, 0));
  EXPECT_LT(band(*form, form->Dock97_MainToolbar)->x(), left - 50);
  form.reset();

  // To a line of its own (where a drop below the bars puts it), and the
  // menu bar behind it on the first line.
  form = run(
      [&](TMainForm& window, QToolBar* menu, QToolBar* tool) {
        window.insertToolBarBreak(tool);
        QApplication::processEvents();
        ASSERT_GT(tool->y(), menu->y());
      },
      "bars_line");
  EXPECT_GT(band(*form, form->Dock97_MainToolbar)->y(), band(*form, form->ToolBar_MainMenu)->y());
  EXPECT_EQ(band(*form, form->Dock97_MainToolbar)->x(), 0);
}

}  // namespace
