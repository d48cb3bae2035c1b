/*
 * Checks that a living TOutlineItem has a nonzero id that no other living item in the test shares,
 * and that FindById answers with the item itself, or with null once the item or its parent is
 * deleted.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "mainform/node_data.h"

namespace {

TEST(OutlineItemIdTest, IdsAreUniqueAmongLivingItemsAndLookedUpNeverGuessed) {
  std::vector<std::unique_ptr<TOutlineItem>> items;
  std::set<uint32_t> ids;
  for (int i = 0; i < 20; ++i) {
    items.push_back(std::make_unique<TOutlineItem>(TNodeData("n" + std::to_string(i), "", 0)));
    EXPECT_NE(items.back()->Id(), 0u);
    ids.insert(items.back()->Id());
  }
  EXPECT_EQ(ids.size(), items.size());
  // A child deleted with its parent is gone from the lookup as well.
  auto* child = new TOutlineItem(TNodeData("child", "", 0));
  // From here items[3] owns the child, so the raw pointer needs no delete and dangles after the
  // reset below.
  items[3]->addChild(child);
  const uint32_t childId = child->Id();
  EXPECT_EQ(TOutlineItem::FindById(childId), child);
  const uint32_t parentId = items[3]->Id();
  EXPECT_EQ(TOutlineItem::FindById(parentId), items[3].get());
  items[3].reset();
  EXPECT_EQ(TOutlineItem::FindById(parentId), nullptr);
  EXPECT_EQ(TOutlineItem::FindById(childId), nullptr);
  EXPECT_EQ(TOutlineItem::FindById(0), nullptr);
}

}  // namespace
