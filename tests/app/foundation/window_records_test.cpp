/*
 * Checks that IndexOf on the record lists compares by content, so a separately built probe finds
 * its entry.
 */
#include "foundation/window_records.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QWidget>

#include "common/point.h"

namespace {

TEST(WindowRecords, ButtonMenuIsFoundByItsButton) {
  QWidget a, b;
  QMenu menuA, menuB;
  TBtnMenuList list;
  list.Push(_TBtnMenu(&a, &menuA)).Push(_TBtnMenu(&b, &menuB));
  // The menu is null here, yet entry 1 matches: only the button is compared.
  const _TBtnMenu probe(&b, nullptr);
  EXPECT_EQ(list.IndexOf(&probe), 1);
  const _TBtnMenu other(nullptr, &menuA);
  EXPECT_EQ(list.IndexOf(&other), -1);
}

TEST(WindowRecords, PointsCompareByValue) {
  TDynaDataArrayBase<__POINT> points(nullptr, 32);
  points.Push(__POINT(1, 2)).Push(__POINT(3, 4));
  const __POINT p(3, 4);
  EXPECT_EQ(points.IndexOf(&p), 1);
  // An index past the end gives a default point.
  EXPECT_EQ(*points.GetAt(5), __POINT());
}

}  // namespace
