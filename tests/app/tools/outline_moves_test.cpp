// Moving and copying outline items: the tree and the document stay in step
// (checked again after reloading the outline), the individual moves' edge
// cases, copies, item links, folder passwords and one repaint per command.
#include "tools/outline_moves.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <fstream>
#include <map>
#include <set>

#include "forms/list_view.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/paint_counter.h"
#include "tools/navigation_history.h"

namespace {

// Opens a document in a window that is not shown. Tests that count paints or need visible rows
// call show() themselves. The usual check is to compare the outline after a command with the
// outline loaded again, which exposes a tree that changed without its document.
class OutlineMovesTest : public DocumentsTest {
 protected:
  // Opens a document that build filled.
  TMainForm& Open(const std::function<void(TDocBuilder&)>& build) {
    // The builder's block ends before the window starts, so the file is written and let go before
    // it is opened.
    const std::string path = folder_ + "moves.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      build(doc);
      doc.Save();
    }
    TMainForm& form = Start();
    form.resize(800, 600);
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    return form;
  }

  // The titles of the sub-items of item (top level for null), in order.
  static std::string Kids(QTreeWidget* tree, QTreeWidgetItem* item = nullptr) {
    std::string out;
    const int count = item ? item->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
      if (!out.empty()) out += ",";
      out += (item ? item->child(i) : tree->topLevelItem(i))->text(0).toStdString();
    }
    return out;
  }

  // The item of the title, searched depth first.
  TTreeNode* Find(const QString& title) {
    QList<QTreeWidgetItem*> found = form_->MyTreeView1->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }

  // The outline as loaded again from the document.
  std::string Reloaded() {
    form_->ReloadChildren(nullptr);
    return Outline(form_->MyTreeView1);
  }

  // Every row: its title, the title of the entry its path names, and the
  // colour of its icon.
  std::string Rows() {
    std::string out;
    for (QTreeWidgetItemIterator it(form_->MyTreeView1); *it; ++it) {
      TTreeNode* item = *it;
      TFolderEntry* folder = Dvk().dvk_get_folder(form_->Document(), form_->GetNodePath(item).c_str(), false);
      const char* hint = folder ? Dvk().dvk_entry_gethint(reinterpret_cast<_TEntryBase*>(folder)) : "<none>";
      // The test icons are 16 by 16 and of one colour, so the pixel at 8, 8 is enough to tell
      // which one is shown. A red icon reads #ff0000.
      const QImage icon = item->icon(0).pixmap(16, 16).toImage();
      out += item->text(0).toStdString() + "=" + hint + ":" +
             (icon.isNull() ? std::string("no icon") : QColor(icon.pixel(8, 8)).name().toStdString()) + "\n";
    }
    return out;
  }

  void Click(const char* name) {
    QAction* action = form_->findChild<QAction*>(name);
    ASSERT_NE(action, nullptr) << name;
    // Brings the enabled state in line with the present selection. Triggering a disabled action
    // does nothing, and the test would fail with no hint of the reason.
    form_->UpdateUIState();
    action->trigger();
  }
};

// Moves source above or below target. order is what the top level must read afterwards, both in
// the tree at once and after a reload.
struct SiblingCase {
  const char* source;
  const char* target;
  bool below;
  const char* order;
};

// The base fixture has no parameter, so the interface is mixed in here. Each case runs twice, with
// and without the hidden sibling.
class SiblingMoveTest : public OutlineMovesTest, public ::testing::WithParamInterface<std::tuple<SiblingCase, bool>> {};

TEST_P(SiblingMoveTest, TreeAndDocumentAgree) {
  const SiblingCase c = std::get<0>(GetParam());
  const bool hiddenSibling = std::get<1>(GetParam());
  TMainForm& form = Open([&](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    // A removed item takes a place in the document but has no row. With it B is row 1 but the
    // third folder, so a move that used the row number as the document's position would land one
    // place off.
    if (hiddenSibling) doc.Item("r").Title("R").Removed();
    doc.Item("b").Title("B");
    doc.Item("c").Title("C");
  });
  ASSERT_EQ(Kids(form.MyTreeView1), "A,B,C");
  // Handed to the move and kept to the end of the test, so it is the caller who decides how long
  // the guards last.
  TTreeUpdateGuards guards;
  ASSERT_NE(form.MoveItemSibling(Find(c.source), Find(c.target), c.below, guards), nullptr);
  // The tree is checked before the reload, because the reload would replace a wrong tree by the
  // document's order.
  EXPECT_EQ(Kids(form.MyTreeView1), c.order);
  Reloaded();
  EXPECT_EQ(Kids(form.MyTreeView1), c.order) << "after reloading";
}

// Two of the five cases, A above B and C below B, ask for the place the item already has. They
// must leave the order alone and still return the item.
INSTANTIATE_TEST_SUITE_P(
    Order, SiblingMoveTest,
    ::testing::Combine(::testing::Values(SiblingCase{"A", "C", true, "B,C,A"}, SiblingCase{"C", "A", false, "C,A,B"},
                                         SiblingCase{"A", "B", false, "A,B,C"}, SiblingCase{"C", "B", true, "A,B,C"},
                                         SiblingCase{"B", "A", false, "B,A,C"}),
                       ::testing::Bool()));

// The position is the target's, one more when going below, and one less when the source stood
// before it in the same folder. For A below C that is 2 + 1 - 1 = 2. In the last line the source
// comes from another folder, so its own index 5 plays no part: 1 + 1 = 2.
TEST(SiblingMovePosition, CountsTheSourceLeavingItsPlace) {
  EXPECT_EQ(SiblingMovePosition(2, true, true, 0), 2);   // A below C
  EXPECT_EQ(SiblingMovePosition(0, false, true, 2), 0);  // C above A
  EXPECT_EQ(SiblingMovePosition(1, false, true, 0), 0);  // A above B
  EXPECT_EQ(SiblingMovePosition(1, true, false, 5), 2);  // from another folder
}

// a with b, c; b holds b1, b2 and b has d, e following... built per test.
TEST_F(OutlineMovesTest, MoveLeftTakesTheFollowingSiblingsAlongOnlyFromTheThirdLevel) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("t").Title("T");
    doc.Item("t\\p").Title("P");
    doc.Item("t\\p\\x").Title("X");
    doc.Item("t\\p\\y").Title("Y");
    doc.Item("t\\p\\z").Title("Z");
    doc.Item("t\\q").Title("Q");
  });
  TTreeNode* p = Find("P");
  // The second level does not move left.
  ASSERT_TRUE(form.SelectNode(p));
  // The argument picks the direction: in these tests 2 is left, 3 is right and 1 is down. P would
  // have to become a top-level item here, and the command leaves it where it is.
  form.MoveNodeIndividually(2);
  EXPECT_EQ(Kids(form.MyTreeView1, Find("T")), "P,Q");
  EXPECT_EQ(form.SelectedNode(), p);

  ASSERT_TRUE(form.SelectNode(Find("X")));
  // X goes right behind its old parent P. Y and Z, which followed it under P, become its sub-items
  // and so keep both their level and their order below it.
  form.MoveNodeIndividually(2);
  EXPECT_EQ(Kids(form.MyTreeView1, Find("T")), "P,X,Q");
  EXPECT_EQ(Kids(form.MyTreeView1, Find("P")), "");
  EXPECT_EQ(Kids(form.MyTreeView1, Find("X")), "Y,Z");
  // X had no sub-items before. Without expanding it, Y and Z would vanish from sight.
  EXPECT_TRUE(Find("X")->isExpanded());
  EXPECT_EQ(form.SelectedNode(), Find("X"));
  // Taken before the call, since Reloaded() rebuilds the outline that this text has to be compared
  // with.
  const std::string now = Outline(form.MyTreeView1);
  EXPECT_EQ(Reloaded(), now);
}

TEST_F(OutlineMovesTest, MoveRightLeavesTheSubItemsOnTheirLevel) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("b").Title("B");
    doc.Item("b\\1").Title("B1");
    doc.Item("b\\2").Title("B2");
    doc.Item("c").Title("C");
  });
  ASSERT_TRUE(form.SelectNode(Find("A")));
  form.MoveNodeIndividually(3);  // a first child: nothing
  EXPECT_EQ(Kids(form.MyTreeView1), "A,B,C");
  EXPECT_EQ(form.SelectedNode(), Find("A"));

  ASSERT_TRUE(form.SelectNode(Find("B")));
  // B becomes the last sub-item of A, the sibling before it. B1 and B2 would sink a level if they
  // stayed inside, so they are put behind B: they were on the second level and remain there.
  form.MoveNodeIndividually(3);
  EXPECT_EQ(Kids(form.MyTreeView1), "A,C");
  EXPECT_EQ(Kids(form.MyTreeView1, Find("A")), "B,B1,B2");
  EXPECT_EQ(Kids(form.MyTreeView1, Find("B")), "");
  EXPECT_EQ(form.SelectedNode(), Find("B"));
  const std::string now = Outline(form.MyTreeView1);
  EXPECT_EQ(Reloaded(), now);
}

TEST_F(OutlineMovesTest, UpAndDownKeepExpandedItemsExpandedAndRepaintOnce) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\1").Title("A1");
    doc.Item("b").Title("B");
    doc.Item("b\\1").Title("B1");
  });
  // A window that is not shown gets no paint events, so the count would be 0 whatever the command
  // does.
  form.show();
  Find("A")->setExpanded(true);
  Find("B")->setExpanded(true);
  ASSERT_TRUE(form.SelectNode(Find("B")));
  // Works off the paints that showing, expanding and selecting caused, so that the counter starts
  // with a quiet window.
  QApplication::processEvents();

  // Paints of the outline while the command runs and right after it.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      // False lets the event go on to the viewport, which still paints as usual.
      return false;
    }
  } counter;
  form.MyTreeView1->viewport()->installEventFilter(&counter);
  Click("Menu_MoveNodeUp");
  // Repaints are queued, so they have to be delivered while the filter is still installed.
  QApplication::processEvents();
  form.MyTreeView1->viewport()->removeEventFilter(&counter);
  EXPECT_EQ(counter.paints, 1);

  EXPECT_EQ(Kids(form.MyTreeView1), "B,A");
  EXPECT_TRUE(Find("B")->isExpanded());
  EXPECT_TRUE(Find("A")->isExpanded());
  EXPECT_EQ(form.SelectedNode(), Find("B"));

  // The button is reached without Click(), so its enabled state must be brought up to date here.
  // It takes the way through the toolbar, where the move up took the menu.
  form.UpdateUIState();
  form.Btn_MoveNodeDown->click();
  EXPECT_EQ(Kids(form.MyTreeView1), "A,B");
  EXPECT_TRUE(Find("B")->isExpanded());
  EXPECT_EQ(Reloaded(), "A\n  A1\nB\n  B1\n");
}

TEST_F(OutlineMovesTest, ADropMenuMoveRepaintsTheOutlineOnceAndTakesTheHighlightAlong) {
  // Enough items for a scroll bar, so that a change the outline made item
  // by item would lay out and paint it more than once.
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    for (int i = 0; i < 60; ++i) doc.Item("a\\" + std::to_string(i)).Title("A" + std::to_string(i));
    doc.Item("b").Title("B");
  });
  form.show();
  Find("A")->setExpanded(true);
  ASSERT_TRUE(form.SelectNode(Find("A")));
  // The drag has come over B and highlighted it.
  form.SetDropHighlight(Find("B"));
  QApplication::processEvents();

  // Declared outside so that the number outlives the counter, whose block ends the watching before
  // the checks below.
  int paints = 0;
  {
    TPaintCounter counter(form.MyTreeView1->viewport());
    prompts_.AnswerMenu("4. Move,Child,Last");
    // A drop without keys asks through the menu, which the queued answer settles. The source is
    // the selected A.
    ASSERT_TRUE(form.DropTreeNode(Find("B"), Qt::NoModifier, QPoint()));
    // Both the paints and any work the drop left for later run here, still under the counter.
    QApplication::processEvents();
    paints = counter.paints;
  }
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(Kids(form.MyTreeView1), "B");
  EXPECT_EQ(Kids(form.MyTreeView1, Find("B")), "A");
  // The whole branch came along in the one command.
  EXPECT_EQ(Find("A")->childCount(), 60);
  EXPECT_EQ(form.SelectedNode(), Find("A"));
  // An empty QVariant means that no background is set at all, not that it was painted back to some
  // colour.
  EXPECT_EQ(Find("B")->data(0, Qt::BackgroundRole), QVariant()) << "the highlight is gone";
  EXPECT_TRUE(prompts_.failures.empty());
}

// A holds one live and one removed file, and one live and one removed sub-item. The copy must have
// just the live one of each.
TEST_F(OutlineMovesTest, CopyBelowGetsAFreshNameTheSameTitleAndLeavesTheRecycleBinBehind) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A").RemovedFile("old.txt", "gone").Attach("kept.txt", "here");
    doc.Item("a\\x").Title("X");
    doc.Item("a\\gone").Title("Gone").Removed();
    doc.Item("b").Title("B");
  });
  TTreeNode* a = Find("A");
  TTreeNode* b = Find("B");
  ASSERT_TRUE(form.SelectNode(b));
  TTreeUpdateGuards guards;
  // Source and target are the same item, so the copy lands right behind its original.
  TTreeNode* copy = form.CopyItemSibling(a, a, true, guards);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Kids(form.MyTreeView1), "A,A,B");
  // The copying itself leaves the selection alone.
  EXPECT_EQ(form.SelectedNode(), b);
  const std::string name = form.GetNodeData(copy)->Name;
  EXPECT_NE(name, "a");
  // The copy sits in the same folder as the original, where the name "a" is taken. The expected
  // form is "cpmv." and four hexadecimal digits in lower case.
  EXPECT_TRUE(QRegularExpression("^cpmv\\.[0-9a-f]{4}$").match(QString::fromStdString(name)).hasMatch()) << name;
  EXPECT_EQ(Kids(form.MyTreeView1, copy), "X");

  // Only what is not in the recycle bin arrives.
  const std::string copied = form.GetNodePath(copy);
  // The count of -1 takes in the recycle bin, so 1 shows that the removed item is not there even
  // in a hidden state. Without the filtering both counts would be 2.
  EXPECT_EQ(Dvk().dvk_get_foldercount(form.Document(), copied.c_str(), -1), 1);
  EXPECT_EQ(Dvk().dvk_get_filecount(form.Document(), copied.c_str(), -1), 1);
  EXPECT_TRUE(Dvk().dvk_path_exists(form.Document(), (copied + "kept.txt").c_str()));
}

TEST_F(OutlineMovesTest, LinksFollowAMoveAndNotACopy) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\x").Title("X");
    doc.Item("b").Title("B");
  });
  // The link starts at X, a level below the item that moves. Only the front part of its path
  // changes, so comparing whole paths with the moved item's would miss it.
  form.FolderLinks().AddLink(kDocRoot + "a\\x\\", kDocRoot + "b\\");
  // Adding the link may have marked the list as changed. Cleared, the mark tells only what the
  // copy and the move do.
  form.FolderLinks().changed = false;
  TTreeUpdateGuards guards;
  // The copy comes first: the link still leads to the original, which is there, so the list must
  // stay unmodified.
  ASSERT_NE(form.CopyItemChild(Find("A"), Find("B"), true, guards), nullptr);
  EXPECT_FALSE(form.FolderLinks().IsModified());
  ASSERT_NE(form.MoveItemChild(Find("A"), Find("B"), false, guards), nullptr);
  ASSERT_EQ(form.FolderLinks().Count(), 1);
  // The copy is B's first sub-item and the moved A its second, hence child(1). The name is read
  // from the item because the library may have given it a new one on arrival.
  const std::string moved = form.GetNodePath(Find("B")->child(1)) + "x\\";
  EXPECT_EQ(form.FolderLinks().Item(0)->path1, moved);
  EXPECT_TRUE(form.FolderLinks().IsModified());
}

TEST_F(OutlineMovesTest, TheNavigationHistoryLosesTheMovedItems) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("b").Title("B");
    doc.Item("c").Title("C");
  });
  ASSERT_TRUE(form.SelectNode(Find("A")));
  ASSERT_TRUE(form.SelectNode(Find("B")));
  ASSERT_TRUE(form.SelectNode(Find("C")));
  // A and B were left behind on the way to C, and C is the present item, so two are in the list.
  ASSERT_EQ(form.History().BackItems().size(), 2u);
  ASSERT_TRUE(form.SelectNode(Find("A")));
  // Moves A down by one place, past B.
  form.MoveNodeIndividually(1);
  // Gathers the address of each item that exists now. The history is checked against the set
  // without following its pointers, so a leftover pointer to a deleted item makes the test fail
  // and not crash.
  std::set<const TTreeNode*> live;
  for (QTreeWidgetItemIterator it(form.MyTreeView1); *it; ++it) live.insert(*it);
  for (TTreeNode* item : form.History().BackItems()) EXPECT_TRUE(live.count(item)) << "a deleted item stayed";
  EXPECT_EQ(Kids(form.MyTreeView1), "B,A,C");
}

TEST_F(OutlineMovesTest, AMovedBranchKeepsItsFolderPassword) {
  const std::string path = folder_ + "moves.ozt";
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("b").Title("B");
    doc.FolderPassword("a", "fp");
  });
  // Queued before the move, which needs the folder's contents and so may ask for its password.
  prompts_.AnswerPassword("fp");
  std::string movedPath;
  {
    // The guards end with this block, before the document is saved and the window is closed.
    TTreeUpdateGuards guards;
    TTreeNode* moved = form.MoveItemChild(Find("A"), Find("B"), true, guards);
    ASSERT_NE(moved, nullptr);
    // Kept as text, because the item itself goes with the window.
    movedPath = form.GetNodePath(moved);
  }
  ASSERT_TRUE(form.SaveDocument(false));
  // Closes the window, so the file is opened afresh below and no password already entered can
  // help.
  form_.reset();
  TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
  ASSERT_NE(doc, nullptr);
  // No password was given with the path, so the library has to withhold the folder. A null result
  // is also what a missing folder gives, which is why the path comes from the moved item itself.
  EXPECT_EQ(Dvk().dvk_get_folder(doc, movedPath.c_str(), false), nullptr) << "opened without its password";
  Dvk().dvk_close(doc);
}

TEST_F(OutlineMovesTest, DropMenuCommandsUseTheDropsSourceAndTarget) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("b").Title("B");
  });
  // The drop menu, as a drop without keys opens it.
  struct Case {
    const char* menuItem;
    const char* outline;
  } cases[] = {
      {"7. Copy,Child,First", "A\nB\n  A\n"},
      {"3. Move,Child,First", "B\n  A\n  A\n"},
  };
  for (const Case& c : cases) {
    // With the copy in place there are two items titled A. The search meets the one at the top
    // first, before it comes to B's sub-item.
    ASSERT_TRUE(form.SelectNode(Find("A")));
    prompts_.AnswerMenu(c.menuItem);
    ASSERT_TRUE(form.DropTreeNode(Find("B"), Qt::NoModifier, QPoint()));
    QApplication::processEvents();
    EXPECT_EQ(Outline(form.MyTreeView1), c.outline) << c.menuItem;
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(OutlineMovesTest, AReadOnlyDocumentRefusesTheMoveBeforeAnythingChanges) {
  const std::string path = folder_ + "moves.ozt";
  {
    // Built by hand, since Open() always opens for writing.
    TDocBuilder doc(Dvk(), path);
    doc.Item("a").Title("A");
    doc.Item("b").Title("B");
    doc.Save();
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, true, false, false));
  TTreeUpdateGuards guards;
  // The refusal must come before the tree is touched. Otherwise the exception would leave a row
  // moved that the document still has in its old place.
  EXPECT_ANY_THROW(form.MoveItemSibling(Find("A"), Find("B"), true, guards));
  EXPECT_EQ(Reloaded(), "A\nB\n");
}

// ---- "Move up" and "Move down" by one place ----

// A step past a sibling: the rows show the right items (titles, icons,
// expansion, the entries behind them, the ids drag notices name them by),
// the selection stays on the moved item, and the document agrees. Items
// with sub-items take the general move.
class StepMoveTest : public OutlineMovesTest {
 protected:
  // The base is set up first, as the lines below work in folder_. The icons and their list are in
  // place before any test starts its window.
  void SetUp() override {
    OutlineMovesTest::SetUp();
    // Tree icons of three colours, so that a row showing another level's or
    // kind's icon is told apart.
    const std::string glyphs = folder_ + "glyphs/";
    QDir().mkpath(QString::fromStdString(glyphs));
    ConfigOptions.BtnGlyph.path = glyphs.c_str();
    const std::pair<const char*, QColor> colours[] = {{"root0", Qt::red},     {"root1", Qt::darkRed},
                                                      {"folder0", Qt::green}, {"folder1", Qt::darkGreen},
                                                      {"leaf0", Qt::blue},    {"leaf1", Qt::darkBlue}};
    // Each icon is one flat colour, so the pixel Rows() reads names the icon without doubt.
    for (const auto& [name, colour] : colours) {
      QImage image(16, 16, QImage::Format_RGB32);
      image.fill(colour);
      ASSERT_TRUE(image.save(QString::fromStdString(glyphs + name + ".bmp"), "BMP"));
    }
    // The stream is a temporary, so the list is flushed and closed at the end of this line. Binary
    // mode writes the line ends as they stand.
    std::ofstream(glyphs + "treeicons.txt", std::ios::binary) << "root0,root1\nfolder0,folder1\nleaf0,leaf1\n";
  }

  // A, a removed R the outline does not show, B, C with C1, D, P with X
  // and Y; C and P expanded.
  TMainForm& OpenSteps() {
    TMainForm& form = Open([](TDocBuilder& doc) {
      doc.Item("a").Title("A");
      doc.Item("r").Title("R").Removed();
      doc.Item("b").Title("B");
      doc.Item("c").Title("C");
      doc.Item("c\\1").Title("C1");
      doc.Item("d").Title("D");
      doc.Item("p").Title("P");
      doc.Item("p\\x").Title("X");
      doc.Item("p\\y").Title("Y");
    });
    form.show();
    // The indexes count rows, and R has none: A 0, B 1, C 2, D 3, P 4.
    form.MyTreeView1->topLevelItem(2)->setExpanded(true);  // C
    form.MyTreeView1->topLevelItem(4)->setExpanded(true);  // P
    return form;
  }

  // The id of each item by its title.
  std::map<std::string, uint32_t> Ids() {
    std::map<std::string, uint32_t> ids;
    for (QTreeWidgetItemIterator it(form_->MyTreeView1); *it; ++it)
      ids[(*it)->text(0).toStdString()] = static_cast<TOutlineItem*>(*it)->Id();
    return ids;
  }
};

// With trades set, each id from before the step must still be found. Without it ids may disappear,
// but one that is still found must name the item of the same title.
struct StepCase {
  const char* name;
  const char* item;  // the title of the selected item
  bool down;
  const char* outline;  // afterwards
  bool trades;          // the two rows trade their entries (ids kept)
};

class StepMoveCaseTest : public StepMoveTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepMoveCaseTest, RowsShowTheRightItemsAndTheSelectionFollows) {
  const StepCase& c = GetParam();
  TMainForm& form = OpenSteps();
  ASSERT_TRUE(form.SelectNode(Find(c.item)));
  // Delivers the paints of opening and selecting before the recorder is installed.
  QApplication::processEvents();
  const std::map<std::string, uint32_t> ids = Ids();
  const std::string before = Outline(form.MyTreeView1);
  // The paints of the outline and what they covered.
  struct PaintRecorder : QObject {
    int paints = 0;
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) {
        ++paints;
        // Adds up the areas of all paints, so the check below can ask whether a row was covered
        // and not only whether something was painted.
        painted += static_cast<QPaintEvent*>(e)->region();
      }
      return false;
    }
  } recorder;
  form.MyTreeView1->viewport()->installEventFilter(&recorder);
  Click(c.down ? "Menu_MoveNodeDown" : "Menu_MoveNodeUp");
  QApplication::processEvents();
  form.MyTreeView1->viewport()->removeEventFilter(&recorder);
  // Also one in the cases where the item stays: the command must neither paint twice nor skip the
  // paint.
  EXPECT_EQ(recorder.paints, 1);
  // When the order changed, both rows the item and its neighbour now stand
  // on were painted again.
  TTreeNode* moved = Find(c.item);
  // The row next to the item on the side it came from. For B going down past the expanded C this
  // is C1, the last row of C's branch, and not C itself.
  TTreeNode* sibling = c.down ? form.MyTreeView1->itemAbove(moved) : form.MyTreeView1->itemBelow(moved);
  // An item at the end of its level stays, and then there is no reason to demand that its row was
  // covered.
  const bool changed = Outline(form.MyTreeView1) != before;
  for (TTreeNode* row : {moved, sibling})
    if (row && changed) {
      const QRect rect = form.MyTreeView1->visualItemRect(row);
      // The part of the row that was painted must equal the whole row. Half a row painted anew
      // would show remains of the old title.
      EXPECT_EQ(recorder.painted.intersected(rect), QRegion(rect)) << row->text(0).toStdString() << " not repainted";
    }
  EXPECT_EQ(Outline(form.MyTreeView1), c.outline);
  ASSERT_NE(form.SelectedNode(), nullptr);
  EXPECT_EQ(form.SelectedNode()->text(0).toStdString(), c.item);
  // The form's idea of the selection, the tree's current item and the tree's selected rows are
  // three separate things. A step that trades entries between rows has to bring all three along.
  EXPECT_EQ(form.SelectedNode(), form.MyTreeView1->currentItem());
  EXPECT_EQ(form.MyTreeView1->selectedItems(), QList<QTreeWidgetItem*>{form.SelectedNode()});
  EXPECT_TRUE(Find("C")->isExpanded());
  EXPECT_TRUE(Find("P")->isExpanded());
  for (const auto& [title, id] : ids) {
    // Looks the item up by the id a drag notice would carry. Finding one is not enough: it must
    // still be the item with that title.
    TOutlineItem* item = TOutlineItem::FindById(id);
    if (c.trades) {
      EXPECT_NE(item, nullptr) << title;
    }
    if (item) {
      EXPECT_EQ(item->text(0).toStdString(), title) << "the id names another item";
    }
  }
  // Taken before the reload, whose rows serve as the model. Titles, entries and icon colours must
  // all come out the same.
  const std::string rows = Rows();
  EXPECT_EQ(rows.find("<none>"), std::string::npos) << rows;
  EXPECT_EQ(rows.find("no icon"), std::string::npos) << rows;
  Reloaded();
  EXPECT_EQ(Outline(form.MyTreeView1), c.outline) << "after reloading";
  EXPECT_EQ(Rows(), rows) << "as a reload shows them";
}

// An item with sub-items on either side rules out the trade, as for B past C, D past C and C
// itself. In the cases that stay, trades is true because no id may be lost when nothing moves. The
// names become parts of the test names and so hold letters only.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepMoveCaseTest,
    ::testing::Values(StepCase{"DownPastALeafOverAHiddenSibling", "A", true, "B\nA\nC\n  C1\nD\nP\n  X\n  Y\n", true},
                      StepCase{"UpPastALeafOverAHiddenSibling", "B", false, "B\nA\nC\n  C1\nD\nP\n  X\n  Y\n", true},
                      StepCase{"DownPastAnItemWithSubItems", "B", true, "A\nC\n  C1\nB\nD\nP\n  X\n  Y\n", false},
                      StepCase{"UpPastAnItemWithSubItems", "D", false, "A\nB\nD\nC\n  C1\nP\n  X\n  Y\n", false},
                      StepCase{"AnItemWithSubItemsDown", "C", true, "A\nB\nD\nC\n  C1\nP\n  X\n  Y\n", false},
                      StepCase{"SecondLevelDown", "X", true, "A\nB\nC\n  C1\nD\nP\n  Y\n  X\n", true},
                      StepCase{"SecondLevelUp", "Y", false, "A\nB\nC\n  C1\nD\nP\n  Y\n  X\n", true},
                      StepCase{"FirstUpStays", "A", false, "A\nB\nC\n  C1\nD\nP\n  X\n  Y\n", true},
                      StepCase{"LastDownStays", "Y", true, "A\nB\nC\n  C1\nD\nP\n  X\n  Y\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Visits D, B and A and then steps A past B. If the two rows only trade their entries, a history
// that remembered rows would lead to A where B was visited, so it has to follow the items.
TEST_F(StepMoveTest, BackAndForwardLeadToTheItemsWhereverTheyStepped) {
  TMainForm& form = OpenSteps();
  ASSERT_TRUE(form.SelectNode(Find("D")));
  ASSERT_TRUE(form.SelectNode(Find("B")));
  ASSERT_TRUE(form.SelectNode(Find("A")));
  Click("Menu_MoveNodeDown");  // B, A, C, ...
  ASSERT_EQ(Kids(form.MyTreeView1), "B,A,C,D,P");
  std::string visited;
  // Takes the handler of either button and notes where it led. "none;" keeps the note readable
  // when nothing is selected, where reading the title would crash.
  auto step = [&](void (TMainForm::*button)(QObject*)) {
    (form.*button)(nullptr);
    visited += form.SelectedNode() ? form.SelectedNode()->text(0).toStdString() + ";" : "none;";
  };
  step(&TMainForm::Btn_NavigateBackClick);
  step(&TMainForm::Btn_NavigateBackClick);
  step(&TMainForm::Btn_NavigateForwardClick);
  step(&TMainForm::Btn_NavigateForwardClick);
  // Two steps back from A give B and D, two forward give B and A again. The end of the list is
  // reached then.
  EXPECT_EQ(visited, "B;D;B;A;");
  EXPECT_FALSE(form.History().CanGoForward());
}

TEST_F(StepMoveTest, ALinkToTheMovedItemStillLeadsToIt) {
  TMainForm& form = OpenSteps();
  // The link runs from A to D, so it shows in the pane when D is selected, under the title of its
  // other end.
  form.FolderLinks().AddLink(kDocRoot + "a\\", kDocRoot + "d\\");
  ASSERT_TRUE(form.SelectNode(Find("A")));
  Click("Menu_MoveNodeDown");
  ASSERT_EQ(Kids(form.MyTreeView1), "B,A,C,D,P");
  form.ShowItemLinkPane(true);
  ASSERT_TRUE(form.SelectNode(Find("D")));
  ASSERT_EQ(form.ListView3->RowCount(), 1);
  // The title alone could be a stored text. Following the link below shows that it also leads to
  // the right row.
  EXPECT_EQ(form.ListView3->topLevelItem(0)->text(0), "A");
  form.ListView3->setCurrentItem(form.ListView3->topLevelItem(0));
  form.Menu_LinkGoClick(nullptr);
  ASSERT_NE(form.SelectedNode(), nullptr);
  EXPECT_EQ(form.SelectedNode()->text(0), "A");
  // A stands second now. A link that kept to the row would lead to the first one, where A was
  // before and B is now.
  EXPECT_EQ(form.SelectedNode(), form.MyTreeView1->topLevelItem(1));
}

TEST_F(StepMoveTest, TheNoteBeingEditedIsStoredAndStaysShown) {
  TMainForm& form = OpenSteps();
  ASSERT_TRUE(form.SelectNode(Find("X")));
  form.MyRichEdit1->selectAll();
  // Everything is selected, so the text replaces the whole note and leaves the editor with a
  // change not yet stored.
  form.MyRichEdit1->insertPlainText("written before the step");
  // The rows of X and Y trade their entries in this step. The note has to be stored before that,
  // or the text could end up with the wrong item.
  Click("Menu_MoveNodeDown");
  EXPECT_EQ(Kids(form.MyTreeView1, Find("P")), "Y,X");
  // Not modified but still showing the text means that the note was stored and not thrown away.
  EXPECT_FALSE(form.MyRichEdit1->IsModified());
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().contains("written before the step"));
  // Y's note is Y's, and X's went into the document.
  ASSERT_TRUE(form.SelectNode(Find("Y")));
  EXPECT_FALSE(form.MyRichEdit1->toPlainText().contains("written before the step"));
  ASSERT_TRUE(form.SelectNode(Find("X")));
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().contains("written before the step"));
}

TEST_F(StepMoveTest, TheDropHighlightStaysOnItsItem) {
  TMainForm& form = OpenSteps();
  ASSERT_TRUE(form.SelectNode(Find("A")));
  // The highlight is on the neighbour that A steps past, not on the item that moves. B's title
  // goes to another row, and the highlight has to go with it.
  form.SetDropHighlight(Find("B"));
  Click("Menu_MoveNodeDown");
  ASSERT_EQ(Kids(form.MyTreeView1), "B,A,C,D,P");
  ASSERT_NE(form.DropHighlight(), nullptr);
  EXPECT_EQ(form.DropHighlight()->text(0), "B");
  // The pointer and the painted background are checked apart: each could be left behind on the old
  // row without the other.
  EXPECT_TRUE(Find("B")->data(0, Qt::BackgroundRole).isValid());
  EXPECT_FALSE(Find("A")->data(0, Qt::BackgroundRole).isValid());
  form.SetDropHighlight(nullptr);
  // Taking the highlight off must clear the row it is on now, not the one it was set on.
  EXPECT_FALSE(Find("B")->data(0, Qt::BackgroundRole).isValid());
}

TEST_F(StepMoveTest, EntryNamesShownAsTitlesTradeToo) {
  // Set before the window opens, so the rows are made with entry names. The items are then found
  // as "x" and "p", not "X" and "P".
  ConfigOptions.TreeView.ShowDvkPath = true;
  TMainForm& form = OpenSteps();
  ASSERT_TRUE(form.SelectNode(Find("x")));
  Click("Menu_MoveNodeDown");
  EXPECT_EQ(Kids(form.MyTreeView1, Find("p")), "y,x");
  EXPECT_EQ(form.SelectedNode(), Find("x"));
  // A step changes the order alone. The entry keeps its name, so its path is the same as before.
  EXPECT_EQ(form.GetNodePath(Find("x")), kDocRoot + "p\\x\\");
}

// A moved branch keeps its items; the rows show what a load of the outline
// shows, also when the library renamed the branch's top on arrival.
class BranchMoveTest : public OutlineMovesTest, public ::testing::WithParamInterface<bool> {};

// Runs once with titles and once with entry names shown. The target holds both "a" and "a2", so
// whichever name the branch arrives with is taken and the library has to choose another.
TEST_P(BranchMoveTest, TheBranchArrivesWholeUnderItsNewName) {
  const bool showPath = GetParam();
  ConfigOptions.TreeView.ShowDvkPath = showPath;
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\x").Title("X");
    doc.Item("a\\x\\deep").Title("Deep");
    // Not shown in the outline before the move, and the check of the moved item's sub-items below
    // makes sure it does not appear afterwards.
    doc.Item("a\\gone").Title("Gone").Removed();
    doc.Item("b").Title("B");
    doc.Item("b\\a").Title("Other");
    doc.Item("b\\a2").Title("Other too");
    doc.Item("d").Title("D");
  });
  form.show();
  TTreeNode* top = form.MyTreeView1->topLevelItem(0);
  // Renamed in place first: the row's text is then its own. With entry
  // names shown this renames the entry, to a name the target folder has too.
  ASSERT_TRUE(form.SelectNode(top));
  form.MyTreeView1->editItem(top, 0);
  // With titles shown only the title changes and the entry is still "a". With entry names shown
  // the entry itself becomes "a2".
  TypeTitle(showPath ? "a2" : "A renamed");
  ASSERT_EQ(top->text(0), showPath ? "a2" : "A renamed");
  // The path is read after the renaming, so it begins with the name the entry has now. The link
  // starts two levels down, at Deep, and must be rewritten there too.
  form.FolderLinks().AddLink(form.GetNodePath(top) + "x\\deep\\", kDocRoot + "d\\");
  TTreeNode* target = form.MyTreeView1->topLevelItem(1);
  // A drop moves the selected item, so the top has to be selected again after the editing.
  ASSERT_TRUE(form.SelectNode(top));
  prompts_.AnswerMenu("4. Move,Child,Last");
  ASSERT_TRUE(form.DropTreeNode(target, Qt::NoModifier, QPoint()));
  QApplication::processEvents();

  ASSERT_EQ(target->childCount(), 3);
  // Behind "Other" and "Other too", as the menu's answer asks for the last place.
  TTreeNode* moved = target->child(2);
  EXPECT_EQ(form.SelectedNode(), moved);
  const std::string name = form.GetNodeData(moved)->Name;
  EXPECT_NE(name, showPath ? "a2" : "a") << "the library gave it a fresh name";
  // A title goes along unchanged. An entry name shown as the text has to be replaced by the fresh
  // one, even though the row's text was typed in by hand.
  EXPECT_EQ(moved->text(0).toStdString(), showPath ? name : "A renamed");
  EXPECT_EQ(Kids(form.MyTreeView1, moved), showPath ? "x" : "X");
  ASSERT_EQ(form.FolderLinks().Count(), 1);
  // The new parent and the new name stand at the front, and the part below the moved item is kept
  // as it was.
  EXPECT_EQ(form.FolderLinks().Item(0)->path1, kDocRoot + "b\\" + name + "\\x\\deep\\");
  const std::string outline = Outline(form.MyTreeView1);
  const std::string rows = Rows();
  EXPECT_EQ(rows.find("<none>"), std::string::npos) << rows;
  // The outline and the rows were noted before this reload. A stale text, path or icon in the
  // moved branch would differ from what the document gives.
  EXPECT_EQ(Reloaded(), outline);
  EXPECT_EQ(Rows(), rows);
}

INSTANTIATE_TEST_SUITE_P(Shown, BranchMoveTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "EntryNames" : "Titles"; });

}  // namespace
