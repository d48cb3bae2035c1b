// The back and forward lists on their own.
#include "tools/navigation_history.h"

#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Items = std::vector<TTreeNode*>;

// SelectionChanging is given the item being left, or null if there is none. Null adds no entry, so
// a, a, null, b gives the list a, b.
TEST(NavigationHistoryTest, LeavingAnItemRecordsItOnceAndEmptiesForward) {
  QTreeWidgetItem a, b, c;
  TNavigationHistory history;
  EXPECT_FALSE(history.CanGoBack());
  history.SetForwardItems({&c});
  history.SelectionChanging(&a);
  history.SelectionChanging(&a);  // the same item again: one entry
  history.SelectionChanging(nullptr);
  history.SelectionChanging(&b);
  EXPECT_EQ(history.BackItems(), (Items{&a, &b}));
  EXPECT_FALSE(history.CanGoForward());
  EXPECT_TRUE(history.CanGoBack());
}

// The keeping is used up by the next change, whatever that change is: leaving a spares the forward
// list, leaving b empties it.
TEST(NavigationHistoryTest, ABackOrForwardStepKeepsForwardForOneChangeOnly) {
  QTreeWidgetItem a, b, c;
  TNavigationHistory history;
  history.SetForwardItems({&c});
  history.KeepForwardOnNextSelect();
  history.SelectionChanging(&a);
  EXPECT_EQ(history.ForwardItems(), (Items{&c}));
  history.SelectionChanging(&b);
  EXPECT_TRUE(history.ForwardItems().empty());

  // A refused change (nothing left) still ends the keeping.
  history.SetForwardItems({&c});
  history.KeepForwardOnNextSelect();
  history.SelectionChanging(nullptr);
  history.SelectionChanging(&a);
  EXPECT_TRUE(history.ForwardItems().empty());
}

TEST(NavigationHistoryTest, TwoItemsThatTradedEntriesTradeEveryOccurrence) {
  QTreeWidgetItem a, b, c;
  TNavigationHistory history;
  history.SelectionChanging(&a);
  history.SelectionChanging(&c);
  history.SelectionChanging(&b);
  history.SetForwardItems({&b, &c, &a});
  // The exchange has to treat both items in one pass. Replacing a by b and afterwards b by a would
  // turn a, c, b into a, c, a instead of b, c, a.
  history.ReplaceInHistory(&a, &b);
  EXPECT_EQ(history.BackItems(), (Items{&b, &c, &a}));
  EXPECT_EQ(history.ForwardItems(), (Items{&a, &c, &b}));
  // Null or the item itself changes nothing.
  history.ReplaceInHistory(&a, nullptr);
  history.ReplaceInHistory(nullptr, &c);
  history.ReplaceInHistory(&c, &c);
  EXPECT_EQ(history.BackItems(), (Items{&b, &c, &a}));
  EXPECT_EQ(history.ForwardItems(), (Items{&a, &c, &b}));
}

TEST(NavigationHistoryTest, RemovingAnItemDropsEveryOccurrenceAndClearingKeepsItems) {
  // On the heap, unlike b, so that it can be deleted while the history still exists.
  auto* a = new QTreeWidgetItem;
  QTreeWidgetItem b;
  TNavigationHistory history;
  history.SelectionChanging(a);
  history.SelectionChanging(&b);
  history.SelectionChanging(a);
  history.SetForwardItems({a, &b, a});
  // The lists hold plain pointers, so an item has to be taken out before it is deleted. Here a, b,
  // a shrinks to b in both lists, and the null call after it changes nothing.
  history.RemoveFromHistory(a);
  history.RemoveFromHistory(nullptr);
  EXPECT_EQ(history.BackItems(), (Items{&b}));
  EXPECT_EQ(history.ForwardItems(), (Items{&b}));
  delete a;

  history.Clear();
  EXPECT_FALSE(history.CanGoBack());
  EXPECT_FALSE(history.CanGoForward());
  EXPECT_EQ(b.childCount(), 0) << "the items themselves are untouched";
}

}  // namespace
