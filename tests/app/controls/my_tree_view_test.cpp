#include "controls/my_tree_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct Press {
  int calls = 0;
  TShiftState shift = 0;
  int x = -1, y = -1;
  QObject* sender = nullptr;
};

// A window with a line edit (which holds the focus first) and the tree.
class TreeWindow {
 public:
  TreeWindow() {
    auto* layout = new QVBoxLayout(&window);
    edit = new QLineEdit(&window);
    tree = new TMyTreeView(&window);
    layout->addWidget(edit);
    layout->addWidget(tree);
    for (const char* title : {"Projects", "Notes", "Archive"})
      tree->addTopLevelItem(new QTreeWidgetItem(QStringList{title}));
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    tree->setCurrentItem(tree->topLevelItem(0));
    edit->setFocus();
    QCoreApplication::processEvents();
  }
  QPoint CenterOf(int row) const { return tree->visualItemRect(tree->topLevelItem(row)).center(); }

  QWidget window;
  QLineEdit* edit;
  TMyTreeView* tree;
};

TMouseButtonDownEvent Recorder(Press& p, bool allow) {
  return [&p, allow](QObject* sender, TShiftState shift, int x, int y, bool& allowDefault) {
    ++p.calls;
    p.sender = sender;
    p.shift = shift;
    p.x = x;
    p.y = y;
    allowDefault = allow;
  };
}

}  // namespace

TEST(MyTreeViewTest, AVetoedPressChangesNeitherSelectionNorFocus) {
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
    TreeWindow w;
    Press p;
    (button == Qt::LeftButton ? w.tree->_OnLButtonDown : w.tree->_OnRButtonDown) = Recorder(p, false);
    QTest::mousePress(w.tree->viewport(), button, {}, w.CenterOf(2));
    QTest::mouseRelease(w.tree->viewport(), button, {}, w.CenterOf(2));
    EXPECT_EQ(p.calls, 1);
    EXPECT_EQ(p.sender, w.tree);
    EXPECT_EQ(w.tree->currentItem(), w.tree->topLevelItem(0));
    EXPECT_TRUE(w.edit->hasFocus());
    EXPECT_FALSE(w.tree->hasFocus());
  }
}

TEST(MyTreeViewTest, AnAllowedPressBehavesLikeAnOrdinaryPressAfterTheHandler) {
  TreeWindow w;
  Press p;
  int currentAtCall = -1;
  w.tree->_OnLButtonDown = [&](QObject* s, TShiftState sh, int x, int y, bool& allow) {
    currentAtCall = w.tree->indexOfTopLevelItem(w.tree->currentItem());
    Recorder(p, true)(s, sh, x, y, allow);
  };
  QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, Qt::ShiftModifier | Qt::AltModifier, w.CenterOf(1));
  EXPECT_EQ(p.calls, 1);
  EXPECT_EQ(currentAtCall, 0);           // the handler ran before the tree acted
  EXPECT_EQ(p.shift, ssLeft | ssShift);  // Alt is never reported
  EXPECT_EQ(w.tree->currentItem(), w.tree->topLevelItem(1));
  EXPECT_TRUE(w.tree->hasFocus());
}

TEST(MyTreeViewTest, AVetoedClickOnTheLastClickedItemNeitherClicksNorEdits) {
  // A click on the selected item begins editing its label (after the
  // double-click interval) unless the click is vetoed.
  for (bool veto : {false, true}) {
    TreeWindow w;
    w.tree->setEditTriggers(QAbstractItemView::SelectedClicked);
    for (int i = 0; i < 3; ++i)
      w.tree->topLevelItem(i)->setFlags(w.tree->topLevelItem(i)->flags() | Qt::ItemIsEditable);
    int clicks = 0;
    QObject::connect(w.tree, &QTreeWidget::itemClicked, [&] { ++clicks; });
    QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, w.CenterOf(1));
    ASSERT_EQ(clicks, 1);
    Press p;
    w.tree->_OnLButtonDown = Recorder(p, !veto);
    QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, w.CenterOf(1), 1000);
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    auto* editor = w.tree->viewport()->findChild<QLineEdit*>();
    EXPECT_EQ(p.calls, 1);
    EXPECT_EQ(clicks, veto ? 1 : 2) << veto;
    EXPECT_EQ(editor != nullptr && editor->isVisible(), !veto) << veto;
  }
}

TEST(MyTreeViewTest, OnlyTheAssignedButtonEventIsRaised) {
  TreeWindow w;
  Press right;
  w.tree->_OnRButtonDown = Recorder(right, false);
  QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, w.CenterOf(2));
  EXPECT_EQ(right.calls, 0);
  EXPECT_EQ(w.tree->currentItem(), w.tree->topLevelItem(2));
  EXPECT_TRUE(w.tree->hasFocus());
}

TEST(MyTreeViewTest, CtrlRightPressReportsButtonKeysAndClientPosition) {
  TreeWindow w;
  Press p;
  w.tree->_OnRButtonDown = Recorder(p, false);
  QTest::mouseClick(w.tree->viewport(), Qt::RightButton, Qt::ControlModifier, QPoint(10, 20));
  EXPECT_EQ(p.calls, 1);
  EXPECT_EQ(p.shift, ssRight | ssCtrl);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
}
