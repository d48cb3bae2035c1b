// The item-link pane with the window shown: rows listed, made, followed and
// broken, the pane's toggles, and the back and forward menus.
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "forms/list_view.h"
#include "forms/panel.h"
#include "search_fixture.h"
#include "tools/item_links.h"
#include "tools/navigation_history.h"

namespace {

// Opens small built documents in the main window and checks what follows the selected item: the
// pane listing its links, and the back and forward history. Link tests add links straight to the
// form's list, then select items and read the rows, the title and the status bar. Links are made
// through a link mode, by mouse or by keyboard, which must leave the selection where it was.
// History tests select items in a known order and compare the menus built from the two lists,
// which hold tree nodes.
class LinkPaneTest : public SearchTest {
 protected:
  // Item 0 is the first end of two links and the second end of one, so a listing that looked at
  // one end only would miss rows.
  TMainForm& OpenLinked() {
    TMainForm& form = OpenBuilt([](TDocBuilder& doc) {
      doc.Item("0").Title("Hub");
      doc.Item("1").Title("Left");
      doc.Item("2").Title("Right");
      doc.Item("3").Title("Far");
    });
    form.FolderLinks().AddLink(kDocRoot + "0\\", kDocRoot + "1\\");
    form.FolderLinks().AddLink(kDocRoot + "2\\", kDocRoot + "0\\");
    form.FolderLinks().AddLink(kDocRoot + "0\\", kDocRoot + "3\\");
    EXPECT_TRUE(form.SelectNode(nullptr));  // the next selection lists them
    return form;
  }
  std::string Rows() const {
    std::string out;
    for (int i = 0; i < form_->ListView3->RowCount(); ++i)
      out += form_->ListView3->topLevelItem(i)->text(0).toStdString() + ";";
    return out;
  }
};

TEST_F(LinkPaneTest, LinksAreCountedAndListedWithThePaneShownOrHidden) {
  TMainForm& form = OpenLinked();
  ASSERT_TRUE(form.IsLinkPaneVisible()) << "shown by default";
  ASSERT_TRUE(form.SelectNode(Item("0")));
  // The rows follow the order in which the links were added, whichever end the hub is on.
  EXPECT_EQ(Rows(), "Left;Right;Far;");
  EXPECT_EQ(form.Panel_LinkTitle->Caption(), " Links ( 3 ) found");
  EXPECT_EQ(form.Panel_ItemLinkStat->Caption(), "3  ");
  // Hidden by its button: no rows, the status bar still counts.
  form.Btn_HideLink->click();
  EXPECT_FALSE(form.IsLinkPaneVisible());
  ASSERT_TRUE(form.SelectNode(Item("1")));
  EXPECT_EQ(Rows(), "");
  EXPECT_EQ(form.Panel_ItemLinkStat->Caption(), "1  ");
  // The menu toggle shows it again, filled.
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ShowItemLink));
  EXPECT_TRUE(form.IsLinkPaneVisible());
  // Item 1 is still selected, so the toggle has to fill the rows itself without waiting for a new
  // selection.
  EXPECT_EQ(Rows(), "Hub;");
  ASSERT_TRUE(form.SelectNode(Item("3")));
  EXPECT_EQ(Rows(), "Hub;");
}

TEST_F(LinkPaneTest, GoSelectsTheLinkedItemAndBreakRemovesAdjacentRows) {
  TMainForm& form = OpenLinked();
  ASSERT_TRUE(form.SelectNode(Item("0")));
  // Row 1 is "Right", which is item 2; Return follows the current row.
  form.ListView3->setCurrentItem(form.ListView3->topLevelItem(1));
  QTest::keyClick(form.ListView3, Qt::Key_Return);
  EXPECT_EQ(form.SelectedNode(), Item("2"));

  ASSERT_TRUE(form.SelectNode(Item("0")));
  form.ListView3->topLevelItem(0)->setSelected(true);
  // Neighbouring rows test the order of removal. Once link 0 is deleted, "Right" moves to 0 and
  // "Far" to 1, so deleting the old position 1 next would break "Far" and leave "Right".
  form.ListView3->topLevelItem(1)->setSelected(true);
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_LinkBreakClick(nullptr);
  EXPECT_EQ(Asked(), "Do you really want to break the selected links?");
  EXPECT_EQ(Rows(), "Far;");
  EXPECT_EQ(form.FolderLinks().Count(), 1);
  EXPECT_TRUE(form.FolderLinks().IsModified());
  EXPECT_EQ(form.Panel_LinkTitle->Caption(), " Links ( 1 ) found");
}

TEST_F(LinkPaneTest, LinkModeLinksTheMarkedItemWithTheOneClicked) {
  TMainForm& form = OpenLinked();
  ASSERT_TRUE(form.SelectNode(Item("1")));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_MakeLink));
  EXPECT_TRUE(form.LinkMode());
  EXPECT_EQ(form.Panel_LinkTitle->Caption(), "Linking to \"...\" ?");
  prompts_.AnswerMessageBox(IDYES);
  const QRect rect = form.MyTreeView1->visualItemRect(Item("2"));
  // visualItemRect gives viewport coordinates, so the click has to go to the viewport and not to
  // the tree widget.
  QTest::mouseClick(form.MyTreeView1->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_FALSE(form.LinkMode());
  EXPECT_EQ(Asked(), "Do you really want to make the two items linked:\n\n'Left' <-> 'Right'");
  // The ends are given in the opposite order to the question, and IndexOf must still find the
  // link.
  const __TFolderLink made(kDocRoot + "2\\", kDocRoot + "1\\");
  EXPECT_GE(form.FolderLinks().IndexOf(&made), 0);
  EXPECT_EQ(form.SelectedNode(), Item("1")) << "the click that made the link selects nothing";
  // The same pair again is refused with a message; an item with itself is no link.
  prompts_.asked.clear();
  // Yes answers the question and OK the message that follows: the question comes first even for a
  // pair already linked.
  prompts_.AnswerMessageBox(IDYES).AnswerMessageBox(IDOK);
  // True is returned although no new link is added; only the item paired with itself gives false
  // below.
  EXPECT_TRUE(MakeItemLink(Item("2"), Item("1")));
  EXPECT_EQ(prompts_.asked.back().text, "The link already exists!");
  EXPECT_FALSE(MakeItemLink(Item("2"), Item("2")));
}

TEST_F(LinkPaneTest, LinkModeHasAKeyboardPath) {
  TMainForm& form = OpenLinked();
  // Keyboard focus is only granted in an active window, and the hasFocus check below depends on
  // it.
  form.activateWindow();
  ASSERT_TRUE(form.SelectNode(Item("1")));
  form.MyTreeView1->setFocus();
  QWidget* tree = form.MyTreeView1;
  QTest::keyClick(tree, Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(form.LinkMode());
  EXPECT_TRUE(tree->hasFocus());
  EXPECT_EQ(form.GetHintLine().trimmed().toStdString(),
            "Linking: the arrow keys choose the item to link with, Enter links it, Esc leaves");
  // The arrows move a mark through the outline; the selection stays.
  QTest::keyClick(tree, Qt::Key_Down);
  // With the key before and the one after, the mark goes from item 1 to 2, to 3 and back to 2, so
  // both directions are covered.
  QTest::keyClick(tree, Qt::Key_Down);
  QTest::keyClick(tree, Qt::Key_Up);
  EXPECT_TRUE(form.LinkMode());
  EXPECT_EQ(form.SelectedNode(), Item("1"));
  EXPECT_EQ(form.Panel_LinkTitle->Caption(), "Linking to \"Right\" ?");
  // The mark is painted as the item's background in the highlight colour, since the real selection
  // stays on item 1.
  EXPECT_EQ(Item("2")->background(0).color(), form.MyTreeView1->palette().color(QPalette::Active, QPalette::Highlight));
  // Enter links the marked item.
  prompts_.AnswerMessageBox(IDYES);
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_FALSE(form.LinkMode());
  EXPECT_EQ(Asked(), "Do you really want to make the two items linked:\n\n'Left' <-> 'Right'");
  const __TFolderLink made(kDocRoot + "1\\", kDocRoot + "2\\");
  EXPECT_GE(form.FolderLinks().IndexOf(&made), 0);
  EXPECT_EQ(form.SelectedNode(), Item("1"));
  // An invalid QVariant means the background role is unset again, not merely painted in another
  // colour.
  EXPECT_EQ(Item("2")->data(0, Qt::BackgroundRole), QVariant()) << "the mark goes";
  EXPECT_TRUE(form.GetHintLine().trimmed().isEmpty());

  // Esc leaves link mode and links nothing.
  prompts_.asked.clear();
  QTest::keyClick(tree, Qt::Key_L, Qt::ControlModifier);
  ASSERT_TRUE(form.LinkMode());
  // Puts the mark on the last item, so that the final check can see Esc remove it from there.
  QTest::keyClick(tree, Qt::Key_End);
  QTest::keyClick(tree, Qt::Key_Escape);
  EXPECT_FALSE(form.LinkMode());
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(form.SelectedNode(), Item("1"));
  EXPECT_EQ(Item("3")->data(0, Qt::BackgroundRole), QVariant());
}

// Fixture for the history tests. Both helpers keep titles predictable, so a whole menu can be
// compared as one string.
class HistoryTest : public SearchTest {
 protected:
  TMainForm& OpenMany(int count) {
    return OpenBuilt([count](TDocBuilder& doc) {
      for (int i = 0; i < count; ++i)
        doc.Item(std::to_string(i)).Title(i == 0 ? std::string(60, 'L') : "Item " + std::to_string(i));
    });
  }
  std::string Menu(QMenu* menu) const {
    std::string out;
    for (QAction* a : menu->actions()) out += a->text().toStdString() + ";";
    return out;
  }
};

TEST_F(HistoryTest, MenusListTheMostRecentFifteenWithShortTitles) {
  TMainForm& form = OpenMany(20);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(form.SelectNode(Item(std::to_string(i))));
  BuildHistoryMenu(form, *form.PopMenu_Back, false);
  const QList<QAction*> items = form.PopMenu_Back->actions();
  ASSERT_EQ(items.size(), 15);
  // Item 19 is selected now and is not listed, so entry n, counted from 0, is item 18 - n: entry 9
  // is item 9 and entry 14 is item 4. The keys run from 1 to 9 and go on with A to F.
  EXPECT_EQ(items[0]->text(), "&1. Item 18");
  EXPECT_EQ(items[9]->text(), "&A. Item 9");
  EXPECT_EQ(items[14]->text(), "&F. Item 4");
  EXPECT_EQ(items[0]->statusTip().isEmpty() ? items[0]->toolTip() : items[0]->statusTip(), "Go back: 'Item 18'");
  // A long title is cut to 48 characters.
  TMainForm& again = form;
  ASSERT_TRUE(again.SelectNode(Item("0")));
  // Moving on to item 1 puts item 0 at the head of the back list, where its long title can be
  // read.
  ASSERT_TRUE(again.SelectNode(Item("1")));
  BuildHistoryMenu(again, *again.PopMenu_Back, false);
  EXPECT_EQ(again.PopMenu_Back->actions()[0]->text(), "&1. " + QString(48, 'L'));
}

TEST_F(HistoryTest, AnAmpersandInATitleShowsAsTyped) {
  TMainForm& form = OpenBuilt([](TDocBuilder& doc) {
    doc.Item("0").Title("Salt & pepper");
    doc.Item("1").Title("&Other");
  });
  ASSERT_TRUE(form.SelectNode(Item("0")));
  ASSERT_TRUE(form.SelectNode(Item("1")));
  // The menu fills when it is about to show, so emitting the signal builds it without opening a
  // popup.
  Q_EMIT form.PopMenu_Back->aboutToShow();
  // In a Qt menu text a single & marks the shortcut key and && shows one ampersand, so those in
  // titles are doubled.
  EXPECT_EQ(Menu(form.PopMenu_Back), "&1. Salt && pepper;");
  form.Btn_NavigateBackClick(nullptr);
  ASSERT_EQ(form.SelectedNode(), Item("0"));
  Q_EMIT form.PopMenu_Forward->aboutToShow();
  EXPECT_EQ(Menu(form.PopMenu_Forward), "&1. &&Other;");
}

TEST_F(HistoryTest, BackAndForwardRearrangeOnlyWhenTheSelectionMoved) {
  TMainForm& form = OpenMany(4);
  for (const char* i : {"0", "1", "2", "3"}) ASSERT_TRUE(form.SelectNode(Item(i)));
  // Choosing the oldest entry: the forward menu lists the items passed over.
  BuildHistoryMenu(form, *form.PopMenu_Back, false);
  // The newest entry comes first, so the last action is the oldest, item 0.
  form.PopMenu_Back->actions().back()->trigger();
  EXPECT_EQ(form.SelectedNode(), Item("0"));
  BuildHistoryMenu(form, *form.PopMenu_Forward, true);
  // The nearest comes first: items 1 and 2 were passed over, and item 3 was the one left.
  EXPECT_EQ(Menu(form.PopMenu_Forward), "&1. Item 1;&2. Item 2;&3. Item 3;");
  // Refreshes the enabled state of the buttons; click() does nothing on a disabled button.
  form.UpdateUIState();
  ASSERT_TRUE(form.Btn_NavigateForward->isEnabled());
  form.Btn_NavigateForward->click();
  EXPECT_EQ(form.SelectedNode(), Item("1"));
  form.UpdateUIState();
  form.Btn_NavigateBack->click();
  EXPECT_EQ(form.SelectedNode(), Item("0"));

  // A refused selection leaves both lists as they were.
  const auto back = form.History().BackItems();
  const auto forward = form.History().ForwardItems();
  TNavigationHistory& history = form.History();
  // The callback does the selecting, and its false must stop the lists from being rearranged, even
  // for the farthest entry.
  EXPECT_FALSE(history.GoForward(int(forward.size()) - 1, [](TTreeNode*) { return false; }));
  EXPECT_EQ(history.BackItems(), back);
  EXPECT_EQ(history.ForwardItems(), forward);

  // A click elsewhere empties the forward list.
  ASSERT_TRUE(form.SelectNode(Item("3")));
  EXPECT_TRUE(form.History().ForwardItems().empty());
}

TEST_F(HistoryTest, ReloadedBranchLeavesBothLists) {
  TMainForm& form = OpenBuilt([](TDocBuilder& doc) {
    doc.Item("0").Title("Top");
    doc.Item("0\\0").Title("Inner");
    doc.Item("1").Title("Other");
  });
  ASSERT_TRUE(form.SelectNode(Item("0\\0")));
  ASSERT_TRUE(form.SelectNode(Item("1")));
  // Filled by hand so that both lists hold the inner item when its parent is reloaded.
  form.History().SetForwardItems({Item("0\\0")});
  // The lists hold node pointers, and a reload replaces the nodes below item 0, so an entry kept
  // for the old inner node would point to one that is gone.
  ASSERT_TRUE(form.ReloadChildren(Item("0")));
  // Item 0 keeps its own node when its children are reloaded, so its entry stays.
  EXPECT_EQ(form.History().BackItems(), std::vector<TTreeNode*>{Item("0")}) << "only the reloaded items go";
  EXPECT_TRUE(form.History().ForwardItems().empty());
}

}  // namespace
