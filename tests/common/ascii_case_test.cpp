/*
 * Checks a case-insensitive comparison that folds ASCII letters and leaves high bytes alone, even
 * after the process locale has been changed to a UTF-8 one.
 */
#include "common/ascii_case.h"

#include <clocale>
#include <gtest/gtest.h>

TEST(AsciiCase, FoldsOnlyAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"Report", "REPORT", 0}, {"abc", "abd", -1}, {"b", "A", 1},
      {"ab", "abc", -1},       {"", "", 0},        {"\xC4", "\xE4", -1},  // Ä/ä in cp1252 stay apart
      {"[", "a", -1},                                                     // '[' sorts below 'a' once 'A'..'Z' fold down
  };
  for (const auto& c : cases) {
    const int r = ascii::CompareNoCase(c.a, c.b);
    // The difference of the two tests reduces a result of any size to -1, 0 or 1, so the table
    // fixes the order and not the magnitude.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
}

TEST(AsciiCase, IgnoresProcessLocale) {
  std::setlocale(LC_ALL, "C.UTF-8");
  EXPECT_TRUE(ascii::EqualNoCase("NOTES.RTF", "notes.rtf"));
  EXPECT_FALSE(ascii::EqualNoCase("\xC9", "\xE9"));
  // The limit of 3 stops before X and y, which would otherwise make the strings differ.
  EXPECT_EQ(ascii::CompareNoCaseN("abcX", "ABCy", 3), 0);
}
