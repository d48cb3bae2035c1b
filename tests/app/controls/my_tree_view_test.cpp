/*
 * Covers the tree's mouse-press handlers and its painting after several scrolls in a row. In the
 * press tests a handler built by Recorder notes what it was given and sets allowDefault; the test
 * then looks at the current item, the focus, clicks or editing to see whether the tree went on
 * with the press. TreeWindow gives them a known start, with row 0 current and the focus in a line
 * edit. The scroll test instead compares the window's buffer with a fresh drawing of the viewport,
 * and needs events processed in between so that the pending paint has happened.
 */
#include "controls/my_tree_view.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The position starts at -1, which no press inside the viewport reports, so an untouched record
// can be told from a press at (0, 0).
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
    // Row 0 is made current and the line edit focused last, so that a press on another row would
    // change both. A test can then tell a vetoed press from one that was carried out.
    tree->setCurrentItem(tree->topLevelItem(0));
    edit->setFocus();
    QCoreApplication::processEvents();
  }
  // visualItemRect answers in viewport coordinates, so the point has to be sent to the viewport
  // and not to the tree, whose frame would shift it.
  QPoint CenterOf(int row) const { return tree->visualItemRect(tree->topLevelItem(row)).center(); }

  QWidget window;
  QLineEdit* edit;
  TMyTreeView* tree;
};

// The returned handler refers to p and does not copy it, so the Press must outlive every press
// sent to the tree. The value of allow is copied and given as the answer each time.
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
    // Row 2 was pressed, yet row 0 from the constructor is still current.
    EXPECT_EQ(w.tree->currentItem(), w.tree->topLevelItem(0));
    EXPECT_TRUE(w.edit->hasFocus());
    EXPECT_FALSE(w.tree->hasFocus());
  }
}

TEST(MyTreeViewTest, AnAllowedPressBehavesLikeAnOrdinaryPressAfterTheHandler) {
  TreeWindow w;
  Press p;
  int currentAtCall = -1;
  // Wraps Recorder to read the current row first. It finds 0 although row 1 is being pressed,
  // which shows that the tree has not yet acted.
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
    // This click comes before any handler is set. It makes row 1 the selected item, which
    // SelectedClicked needs before a further click can start editing, and brings the count to 1.
    QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, w.CenterOf(1));
    ASSERT_EQ(clicks, 1);
    Press p;
    w.tree->_OnLButtonDown = Recorder(p, !veto);
    // The last argument waits 1000 ms before the press, so that at Qt's usual interval of 400 ms
    // the two clicks do not merge into a double click.
    QTest::mouseClick(w.tree->viewport(), Qt::LeftButton, {}, w.CenterOf(1), 1000);
    // The editor opens from a timer that runs for the double-click interval, so looking sooner
    // would find none in either case.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    // Item views create their editors as children of the viewport, so an open label editor is
    // found there.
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
  // With no handler for the left button, the press takes its ordinary course: row 2 becomes
  // current and the tree takes the focus.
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

namespace {

// What the window shows of the tree's viewport, as painted into the
// window's buffer (moved pictures included), and the viewport drawn anew.
QImage ShownViewport(TMyTreeView* tree) {
  // The cast succeeds only where the window is painted into a QImage. Otherwise the caller gets a
  // null image, which the test asserts against before comparing.
  const auto* buffer = dynamic_cast<const QImage*>(tree->window()->backingStore()->paintDevice());
  if (!buffer) return QImage();
  // The buffer is measured in device pixels and the widgets in logical ones. At a ratio of 2, a
  // viewport at (10, 20) starts at (20, 40) in the buffer.
  const qreal ratio = buffer->devicePixelRatio();
  const QRect area(tree->viewport()->mapTo(tree->window(), QPoint(0, 0)), tree->viewport()->size());
  return buffer->copy(QRect(area.topLeft() * ratio, area.size() * ratio)).convertToFormat(QImage::Format_RGB32);
}

// grab() has the viewport paint itself from its present state, so nothing left over from a
// scrolled picture can show here.
QImage DrawnViewport(TMyTreeView* tree) {
  return tree->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// Selections made one after the other before a paint (a command, a held key)
// each scroll the tree: the last item is in view, and what is painted then
// is the tree as it is, not a picture moved fewer times than the rows were.
TEST(MyTreeViewTest, ARunOfScrollsBeforeAPaintShowsTheRowsAsTheyAre) {
  struct Run {
    const char* what;
    // Each run starts where the one before ended or would end: 0 to 120, back to 10, then on by
    // 17. The last visits 10, 27 and so on to 146, since 163 is past 150.
    int from, to, step;
  } runs[] = {{"down one at a time", 0, 120, 1}, {"up one at a time", 120, 10, -1}, {"down by pages", 10, 150, 17}};
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* tree = new TMyTreeView(&window);
  layout->addWidget(tree);
  for (int i = 0; i < 160; ++i) tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString("Item %1").arg(i)}));
  window.resize(240, 260);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();
  for (const Run& run : runs) {
    // No events are processed inside this loop, so the scrolls pile up before a single paint. The
    // sign of step picks the end test, which lets one loop run both ways.
    for (int i = run.from; run.step > 0 ? i <= run.to : i >= run.to; i += run.step)
      tree->setCurrentItem(tree->topLevelItem(i));
    QTreeWidgetItem* last = tree->currentItem();
    ASSERT_NE(last, nullptr) << run.what;
    // The whole row must lie inside the viewport; a row cut off at the edge fails.
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(last))) << run.what;
    // Lets the pending paint reach the window's buffer. Without it ShownViewport would read the
    // picture from before the run.
    QCoreApplication::processEvents();
    const QImage shown = ShownViewport(tree), drawn = DrawnViewport(tree);
    ASSERT_FALSE(shown.isNull()) << run.what;
    EXPECT_EQ(shown.size(), drawn.size()) << run.what;
    EXPECT_TRUE(shown == drawn) << run.what;
  }
}
