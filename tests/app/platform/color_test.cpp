/*
 * Checks the two kinds of TColor: fixed ones that carry their own value with red in the lowest
 * byte, and system ones that are looked up in the application's palette at the time of the call.
 * Both kinds go through ToQColor and ColorToRGB. The palette belongs to the whole application, so
 * the test that changes it puts the old one back.
 */
#include "platform/color.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

TEST(ColorTest, FixedColoursKeepTheirBgrValue) {
  struct Case {
    TColor color;
    uint32_t rgb;
  } cases[] = {{clBlack, 0x000000},
               {clRed, 0x0000FF},
               {clBlue, 0xFF0000},
               {clTeal, 0x808000},
               {RGBColor(0x12, 0x34, 0x56), 0x563412},
               {TColor(0x01ABCDEF), 0xABCDEF}};
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
    // The way through QColor keeps the low three bytes: 0x01ABCDEF comes back as 0x00ABCDEF.
    EXPECT_EQ(FromQColor(ToQColor(c.color)), TColor(c.rgb)) << std::hex << c.color;
  }
  EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
}

TEST(ColorTest, SystemColoursFollowTheApplicationPalette) {
  const QPalette saved = QApplication::palette();
  QPalette p = saved;
  p.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
  p.setColor(QPalette::Active, QPalette::Text, QColor(4, 5, 6));
  p.setColor(QPalette::Active, QPalette::Button, QColor(7, 8, 9));
  p.setColor(QPalette::Active, QPalette::Highlight, QColor(10, 11, 12));
  p.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(13, 14, 15));
  QApplication::setPalette(p);
  struct Case {
    TColor color;
    QColor expected;
  } cases[] = {
      {clWindow, QColor(1, 2, 3)},    {clWindowText, QColor(4, 5, 6)},
      {clBtnFace, QColor(7, 8, 9)},   {clHighlight, QColor(10, 11, 12)},
      {clInfoBk, QColor(13, 14, 15)}, {TColor(0x800000FF), QColor(1, 2, 3)}};  // unknown index: the window colour
  for (const Case& c : cases) {
    EXPECT_TRUE(IsSystemColor(c.color));
    EXPECT_EQ(ToQColor(c.color), c.expected) << std::hex << c.color;
  }
  // Red 1, green 2 and blue 3 give 0x030201, the same byte order as for fixed colours.
  EXPECT_EQ(ColorToRGB(clWindow), 0x030201u);
  QApplication::setPalette(saved);
}
