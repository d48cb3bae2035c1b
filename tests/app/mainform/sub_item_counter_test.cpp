// The sliced sub-item count on its own, over outline items without a view.
#include "mainform/sub_item_counter.h"

#include <QTreeWidgetItem>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A root with `children` items, each with `grandchildren` items below.
std::unique_ptr<QTreeWidgetItem> Branch(int children, int grandchildren) {
  auto root = std::make_unique<QTreeWidgetItem>();
  for (int i = 0; i < children; ++i) {
    auto* child = new QTreeWidgetItem(root.get());
    for (int j = 0; j < grandchildren; ++j) new QTreeWidgetItem(child);
  }
  return root;
}

TEST(SubItemCounterTest, CountsEveryDepthInSlicesAndReportsProgress) {
  auto root = Branch(10, 9);  // 10 children, 100 items in all
  TSubItemCounter counter;
  ASSERT_TRUE(counter.Begin(counter.Request()));
  counter.Start(root.get());
  std::vector<int> progress;
  int slices = 0;
  while (!counter.Step(16, [&](int n) { progress.push_back(n); })) ++slices;
  EXPECT_GT(slices, 3) << "a slice stops after its steps";
  EXPECT_FALSE(counter.Running());
  EXPECT_EQ(counter.Children(), 10);
  EXPECT_EQ(counter.Counted(), 100);
  EXPECT_EQ(progress, (std::vector<int>{32, 64, 96}));
}

TEST(SubItemCounterTest, OnlyTheLatestRequestBegins) {
  TSubItemCounter counter;
  const uint64_t first = counter.Request();
  const uint64_t second = counter.Request();
  EXPECT_TRUE(counter.Counting()) << "asked for, not yet begun";
  EXPECT_FALSE(counter.Begin(first));
  EXPECT_TRUE(counter.Counting());
  EXPECT_TRUE(counter.Begin(second));
  EXPECT_FALSE(counter.Counting());
}

TEST(SubItemCounterTest, AChangedOutlineMakesTheRunningCountOutdated) {
  auto root = Branch(3, 3);
  TSubItemCounter counter;
  counter.OutlineChanged();  // changes before the start do not count
  ASSERT_TRUE(counter.Begin(counter.Request()));
  counter.Start(root.get());
  EXPECT_FALSE(counter.Outdated());
  EXPECT_EQ(counter.Target(), root.get());
  counter.OutlineChanged();
  EXPECT_TRUE(counter.Outdated());
  counter.Stop();
  EXPECT_FALSE(counter.Running());
  EXPECT_FALSE(counter.Counting());
  // A new request stops the old count before it begins again.
  counter.Start(root.get());
  ASSERT_TRUE(counter.Begin(counter.Request()));
  EXPECT_FALSE(counter.Running());
}

}  // namespace
