// The found list's seek state on its own.
#include "tools/found_list_state.h"

#include <gtest/gtest.h>

namespace {

TEST(FoundListStateTest, EntriesOutsideTheListAreNone) {
  TFoundListState state;
  EXPECT_EQ(state.Index(), -1);
  // Entry answers an index outside the list with the point (-1, -1), for an empty list as for a
  // negative index.
  EXPECT_EQ(state.Entry(0).x, -1);
  EXPECT_EQ(state.Entry(0).y, -1);
  // A row may have several entries. Row 2 gets the entries 1 and 2, so its first one is 1; row 1
  // has none and gives -1.
  state.Add(0, -1);
  state.Add(2, 0);
  state.Add(2, 1);
  EXPECT_EQ(state.Count(), 3);
  EXPECT_EQ(state.Entry(2).x, 2);
  EXPECT_EQ(state.Entry(2).y, 1);
  EXPECT_EQ(state.Entry(-1).x, -1);
  EXPECT_EQ(state.FirstEntryOfRow(2), 1);
  EXPECT_EQ(state.FirstEntryOfRow(1), -1);
  state.SetIndex(1);
  state.Clear();
  EXPECT_EQ(state.Count(), 0);
  EXPECT_EQ(state.Index(), -1);
}

TEST(FoundListStateTest, SeekingPastEitherEndWraps) {
  TFoundListState state;
  // With three entries, 3 and 7 both go to 0: an index past the end restarts the list and is not
  // taken modulo the count, which would make 7 a 1.
  struct Case {
    int index, expected;
  } cases[] = {{3, 0}, {7, 0}, {-1, 2}, {1, 1}};
  for (int i = 0; i < 3; ++i) state.Add(i, 0);
  for (const Case& c : cases) {
    state.SetIndex(c.index);
    EXPECT_EQ(state.WrapIndex(), c.expected) << c.index;
  }
  state.Clear();
  state.SetIndex(0);
  EXPECT_EQ(state.WrapIndex(), -1) << "an empty list has no entry";
}

TEST(FoundListStateTest, ShowingReturnsThePreviousStateForNestedSeeks) {
  TFoundListState state;
  EXPECT_FALSE(state.SetShowing(true));
  EXPECT_TRUE(state.SetShowing(true));
  EXPECT_TRUE(state.Showing());
  EXPECT_TRUE(state.SetShowing(false));
  EXPECT_FALSE(state.Showing());
}

}  // namespace
