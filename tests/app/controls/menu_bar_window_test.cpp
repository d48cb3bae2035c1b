/*
 * Exercises a main window assembled from the project's own controls: menu buttons clicked through
 * their Alt shortcuts, and a panel painted through a callback set by its owner. Both tests build a
 * fresh MainWindowShape, whose constructor shows and activates the window before keys are sent or
 * pictures grabbed. Clicks are gathered as captions in one list, so a test can compare which
 * buttons fired and in what order.
 */
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "controls/my_tool_bar.h"
#include "controls/my_tree_view.h"
#include "controls/win_paint_box.h"
#include "support/widget_shots.h"

namespace {

// The shape of the main window: the menu-bar toolbar above the outline and
// a paint panel.
struct MainWindowShape {
  MainWindowShape() {
    bar = new TMyToolBar(&window);
    window.addToolBar(bar);
    for (const char* caption : {"&File", "&Edit", "&Outline", "&Tools", "&Help"}) {
      QToolButton* b = bar->AddMenuButton(caption);
      // The lambda keeps this, so the struct must stay at one address while its buttons can be
      // clicked; copying or moving it would leave them writing to the old list.
      QObject::connect(b, &QToolButton::clicked, [this, caption] { clicked << caption; });
    }
    auto* split = new QSplitter(&window);
    tree = new TMyTreeView(split);
    auto* top = new QTreeWidgetItem(tree, QStringList{"Projects"});
    new QTreeWidgetItem(top, QStringList{"Orlune"});
    new QTreeWidgetItem(top, QStringList{"Garden"});
    new QTreeWidgetItem(tree, QStringList{"Reading list"});
    tree->expandAll();
    auto* right = new QWidget(split);
    edit = new QLineEdit(right);
    edit->setGeometry(8, 8, 200, 24);
    panel = new TWinPaintBox(right);
    panel->setGeometry(8, 40, 200, 120);
    window.setCentralWidget(split);
    window.resize(520, 260);
    window.show();
    window.activateWindow();
    // Shortcuts are matched only in the active window, so a test that went on earlier could lose
    // its Alt keys.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  QMainWindow window;
  TMyToolBar* bar;
  TMyTreeView* tree;
  QLineEdit* edit;
  TWinPaintBox* panel;
  QStringList clicked;
};

}  // namespace

TEST(MenuBarWindowTest, AltLetterClicksTheMenuButtonAPlainLetterTypes) {
  MainWindowShape w;
  w.edit->setFocus();
  QTest::keyClick(w.edit, Qt::Key_F);
  EXPECT_EQ(w.edit->text(), "f");
  EXPECT_TRUE(w.clicked.isEmpty());
  QTest::keyClick(w.edit, Qt::Key_F, Qt::AltModifier);
  // A button's shortcut clicks it the way a mouse would: pressed, then
  // released a moment later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.clicked.size() == 1; }, 2000));
  QTest::keyClick(w.edit, Qt::Key_H, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w.clicked.size() == 2; }, 2000));
  EXPECT_EQ(w.clicked, (QStringList{"&File", "&Help"}));
  EXPECT_EQ(w.edit->text(), "f");
}

TEST(MenuBarWindowTest, PaintPanelPaintsOnlyThroughItsOwner) {
  MainWindowShape w;
  const QImage before = w.panel->grab().toImage();
  const QColor background = before.pixelColor(100, 60);
  EXPECT_EQ(before.pixelColor(2, 2), background);  // no bevel, no caption

  QPainter* seen = nullptr;
  w.panel->OnUserPaint = [&](QObject* sender) {
    EXPECT_EQ(sender, w.panel);
    seen = w.panel->Canvas();
    seen->fillRect(QRect(20, 20, 160, 80), Qt::white);
    seen->setPen(Qt::black);
    seen->drawText(QRect(20, 20, 160, 80), Qt::AlignCenter, "Page 1 of 3");
  };
  const QImage after = w.panel->grab().toImage();
  EXPECT_NE(seen, nullptr);
  // The canvas exists only while the handler runs. After the grab, seen may be compared with null
  // but not used for drawing.
  EXPECT_EQ(w.panel->Canvas(), nullptr);
  // The white area starts at (20, 20) and the text is centred in it, so (25, 25) holds fill and no
  // glyph.
  EXPECT_EQ(after.pixelColor(25, 25), QColor(Qt::white));

  w.panel->update();
  EXPECT_TRUE(w.window.grab().save(ScreenshotPath("main_window_shape.png")));
}
