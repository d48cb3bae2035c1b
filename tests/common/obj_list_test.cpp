/*
 * Checks who deletes the items of a TObjList by comparing the number of live TCounted objects
 * after each step. The owning list is given heap objects alone, while the non-owning one also
 * holds stack objects, which must not be deleted.
 */
#include "common/obj_list.h"

#include <gtest/gtest.h>

namespace {

// Counts live instances, so a test sees every deletion.
struct TCounted {
  static inline int live = 0;
  TCounted() { ++live; }
  virtual ~TCounted() { --live; }
};

void FillList(TObjList<TCounted>& list, int n) {
  for (int i = 0; i < n; ++i) list.AddItem(new TCounted);
}

}  // namespace

TEST(ObjList, OwningListDeletesWhatItDrops) {
  // The counter is shared by the tests, so each starts it at 0.
  TCounted::live = 0;
  {
    TObjList<TCounted> list(nullptr, true, 32);
    FillList(list, 4);
    EXPECT_TRUE(list.DeleteAt(0));
    EXPECT_EQ(TCounted::live, 3);

    TCounted* kept = list.Item(0);
    EXPECT_TRUE(list.RemoveAt(0, false));
    EXPECT_EQ(TCounted::live, 3);  // removed, not deleted
    // The false above held for that one call: the list still owns its other items, and the test
    // has to delete kept itself.
    EXPECT_TRUE(list.GetOwnsItems());
    delete kept;

    TCounted* same = list.Item(0);
    EXPECT_TRUE(list.SetAt(0, &same));  // the same pointer is not freed
    EXPECT_EQ(TCounted::live, 2);
    EXPECT_EQ(list.Item(0), same);
    TCounted* other = new TCounted;
    EXPECT_TRUE(list.SetAt(0, &other));
    EXPECT_EQ(TCounted::live, 2);  // the replaced one went
    EXPECT_FALSE(list.SetAt(5, &other));

    const int capacity = list.GetCapacity();
    // Reset returns the capacity, not the number of items dropped.
    EXPECT_EQ(list.Reset(false), capacity);
    EXPECT_EQ(TCounted::live, 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetData()[0], nullptr);
    FillList(list, 2);
  }
  EXPECT_EQ(TCounted::live, 0);  // the destructor deleted the rest
}

TEST(ObjList, NonOwningListDeletesOnlyWhenAsked) {
  TCounted::live = 0;
  TCounted a, b, *c = new TCounted;
  {
    TObjList<TCounted> list(nullptr, false, 32);
    list.AddItem(&a);
    list.AddItem(c);
    // Passing true deletes c even though the list owns nothing, which leaves a and b.
    EXPECT_TRUE(list.RemoveAt(1, true));
    EXPECT_EQ(TCounted::live, 2);
    EXPECT_FALSE(list.GetOwnsItems());
    TCounted* pb = &b;
    EXPECT_TRUE(list.SetAt(0, &pb));
    EXPECT_EQ(TCounted::live, 2);
    list.Clear();
    list.AddItem(&a);
  }
  EXPECT_EQ(TCounted::live, 2);
}
