/*
 * Pins down how a growable array picks its capacity, treats indexes outside its range and keeps
 * element order through inserts, moves and deletes. Arrays are filled with multiples of ten, so an
 * item's value tells where it started. The last tests cover buffers that are sized at construction
 * and a guard that puts a variable back when its scope ends.
 */
#include "common/dyna_data_array.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/auto_buffer.h"
#include "common/auto_temp_state.h"

namespace {

// The arrays take the address of their default value, so it lives at namespace scope and outlasts
// each of them.
const int kMinusOne = -1;

std::vector<int> Items(TDynaDataArrayBase<int>& a) {
  std::vector<int> v;
  for (int i = 0; i < a.Count(); ++i) v.push_back(*a.GetAt(i));
  return v;
}

TDynaDataArrayBase<int>& Fill(TDynaDataArrayBase<int>& a, int n) {
  for (int i = 0; i < n; ++i) a.Push(i * 10);
  return a;
}

}  // namespace

TEST(DynaDataArray, NewArrayIsEmpty) {
  TDynaDataArrayBase<int> a(&kMinusOne, 3);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.GetCapacity(), 0);
  EXPECT_EQ(a.GetData(), nullptr);
  EXPECT_EQ(a.Shrink(), 0);
}

TEST(DynaDataArray, GrowsInFixedSteps) {
  // Capacity is rounded up to whole steps: a fourth item with step 3 gives 6, and item 33 with
  // step 32 gives 64. A step of 0 or below acts as 1, so three items with step -5 take exactly 3
  // slots.
  const struct {
    int growBy;
    int adds;
    int capacity;
  } cases[] = {{3, 1, 3}, {3, 3, 3}, {3, 4, 6}, {0, 2, 2}, {-5, 3, 3}, {32, 33, 64}};
  for (const auto& c : cases) {
    TDynaDataArrayBase<int> a(&kMinusOne, c.growBy);
    Fill(a, c.adds);
    EXPECT_EQ(a.GetCapacity(), c.capacity) << c.growBy << " x" << c.adds;
  }
}

TEST(DynaDataArray, ReserveAddsStepsOnTopAndClearResetsTheStep) {
  TDynaDataArrayBase<int> a(&kMinusOne, 4);
  Fill(a, 1);  // capacity 4
  // Room for five more is rounded up to two steps of 4 and put on top of the existing 4, although
  // three of those slots are still free: 4 + 8 = 12.
  EXPECT_EQ(a.Reserve(5, true), 12);
  EXPECT_EQ(a.Reserve(0, true), 0);
  EXPECT_EQ(a.GetCapacity(), 12);
  EXPECT_EQ(*a.GetAt(0), 0);  // kept
  a.Clear();
  Fill(a, 1);
  EXPECT_EQ(a.GetCapacity(), 32);  // after Clear the step is 32
  // The result is the number of slots given back, 32 - 1 = 31.
  EXPECT_EQ(a.Shrink(), 31);
  EXPECT_EQ(a.GetCapacity(), 1);
}

TEST(DynaDataArray, ScratchDefaultOutsideTheArray) {
  TDynaDataArrayBase<int> a(&kMinusOne, 3);
  Fill(a, 2);
  // Index 2 equals the count and is already invalid, even though the capacity of 3 has a slot
  // there.
  for (int bad : {-1, 2, 100}) {
    int* p = a.GetAt(bad);
    EXPECT_EQ(*p, -1);
    *p = 7;  // writing through it never reaches the array
    EXPECT_EQ(*a.GetAt(bad), -1);
    EXPECT_FALSE(a.SetAt(bad, &kMinusOne));
    EXPECT_FALSE(a.DeleteAt(bad));
  }
  EXPECT_EQ(Items(a), (std::vector<int>{0, 10}));
}

TEST(DynaDataArray, InsertDeleteMoveSwap) {
  TDynaDataArrayBase<int> a(&kMinusOne, 3);
  Fill(a, 3);
  const int v = 99;
  // Insert positions are clamped instead of refused: -5 becomes 0, and 14 becomes 4, the count at
  // that moment.
  EXPECT_EQ(a.InsertAt(-5, &v), 0);
  EXPECT_EQ(a.InsertAt(a.Count() + 10, &v), 4);
  EXPECT_EQ(Items(a), (std::vector<int>{99, 0, 10, 20, 99}));
  EXPECT_EQ(a.IndexOf(&v), 0);

  // The rows build on one another, each starting from the order the previous one left. A target
  // outside the array is clamped, so 100 means the last place, while a source outside it gives -1
  // and moves nothing.
  const struct {
    int from, to, result;
    std::vector<int> after;
  } moves[] = {{2, 100, 4, {99, 0, 20, 99, 10}},
               {7, 0, -1, {99, 0, 20, 99, 10}},
               {4, -3, 0, {10, 99, 0, 20, 99}},
               {1, 1, 1, {10, 99, 0, 20, 99}}};
  for (const auto& m : moves) {
    EXPECT_EQ(a.Move(m.from, m.to), m.result) << m.from << "->" << m.to;
    EXPECT_EQ(Items(a), m.after);
  }
  a.Swap(0, 3);
  EXPECT_EQ(Items(a), (std::vector<int>{20, 99, 0, 10, 99}));
  a.Swap(0, 9);  // an invalid index changes nothing
  a.Swap(-1, 2);
  EXPECT_EQ(Items(a), (std::vector<int>{20, 99, 0, 10, 99}));

  // The raw pointer is taken first because GetAt(4) would answer with the default once the count
  // has dropped to 4.
  int* data = a.GetData();
  EXPECT_TRUE(a.DeleteAt(4));
  EXPECT_EQ(data[4], 0);  // the freed slot holds zero bits
  EXPECT_EQ(a.Count(), 4);
}

TEST(DynaDataArray, AssignCopiesExactlyAndCompareIsUnsupported) {
  TDynaDataArrayBase<int> a(&kMinusOne, 3), b(&kMinusOne, 5);
  Fill(a, 4);
  b.Assign(a);
  EXPECT_EQ(Items(b), Items(a));
  // The copy has room for exactly four items; neither b's own step of 5 nor the source's capacity
  // of 6 is used.
  EXPECT_EQ(b.GetCapacity(), 4);
  b.Assign(b);
  EXPECT_EQ(b.Count(), 4);
  EXPECT_THROW(a.Compare(a.GetAt(0), a.GetAt(1)), int);
  // Without release the storage stays, so the result is the old capacity of 6; with true it is
  // freed and the result is 0.
  EXPECT_EQ(a.Reset(false), 6);
  EXPECT_EQ(a.Count(), 0);
  EXPECT_EQ(a.Reset(true), 0);
}

TEST(AutoBuffers, ReservedAtConstruction) {
  TAutoBytes bytes(4096, 2);
  EXPECT_EQ(bytes.GetCapacity(), 4096);
  EXPECT_EQ(bytes.Count(), 0);
  ASSERT_NE(bytes.GetBuffer(), nullptr);
  // The reserved bytes are zero up to the last one, although the count is still 0.
  EXPECT_EQ(bytes.GetBuffer()[4095], 0);

  TAutoArray<unsigned char> arr(3);
  ASSERT_EQ(arr.GetSize(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(arr.GetData()[i], 255);
  arr.GetData()[0] = 1;
  // Growing is relative, 3 + 2 = 5. Old items keep their values and the added ones start at 255
  // like the first three.
  arr.Grow(2);
  EXPECT_EQ(arr.GetSize(), 5);
  EXPECT_EQ(arr.GetData()[0], 1);
  EXPECT_EQ(arr.GetData()[4], 255);
}

TEST(AutoBuffers, TempStateRestores) {
  bool flag = true;
  {
    TAutoTempState<bool> guard(&flag, false);
    EXPECT_FALSE(flag);
  }
  EXPECT_TRUE(flag);
}
