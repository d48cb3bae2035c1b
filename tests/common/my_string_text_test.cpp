/*
 * Runs the editing, searching and formatting methods of TMyString against tables and short
 * sequences of calls. Methods that change the string are checked twice, by the count they return
 * and by the text left, because a right count can hide a wrong edit.
 */
#include <gtest/gtest.h>

#include "common/my_string.h"
#include "common/text_helpers.h"

namespace {

// As the search resumes behind the insertion, "aaa" with "a" replaced by "aa" ends after 3 steps
// instead of finding its own output. A null replacement deletes, and an empty search text changes
// nothing.
TEST(MyStringText, ReplaceGoesOnBehindTheInsertedText) {
  struct Case {
    const char* text;
    int start;
    const char* from;
    const char* to;
    bool all;
    bool caseSensitive;
    int count;
    const char* after;
  } cases[] = {
      {"aaa", 0, "a", "aa", true, true, 3, "aaaaaa"},     {"abab", 0, "ab", "", true, true, 2, ""},
      {"abab", 0, "ab", nullptr, false, true, 1, "ab"},   {"abcabc", 1, "abc", "x", true, true, 1, "abcx"},
      {"AbcAbc", 0, "abc", "xy", true, false, 2, "xyxy"}, {"AbcAbc", 0, "abc", "xy", true, true, 0, "AbcAbc"},
      {"abc", 0, "b", "B", true, true, 1, "aBc"},         {"abc", -4, "", "x", true, true, 0, "abc"},
      {"ab", 1, "ab", "x", true, true, 0, "ab"},
  };
  for (const auto& c : cases) {
    TMyString s(c.text);
    EXPECT_EQ(s.Replace(c.start, c.from, c.to, c.all, c.caseSensitive), c.count) << c.text << " " << c.from;
    EXPECT_STREQ(s.c_str(), c.after) << c.text << " " << c.from;
  }
}

TEST(MyStringText, FindPatternWithQuestionMark) {
  TMyString s("abcabc");
  EXPECT_EQ(s.FindPattern(0, "b?a", true), 1);
  EXPECT_EQ(s.FindPattern(2, "b?", true), 4);
  // The start is the lowest position allowed to match, not the place where the backward search
  // begins. From 0 the last match is at 3; from 4 there is none, since 3 lies below it.
  EXPECT_EQ(s.FindPatternBack(0, "a?c", true), 3);
  EXPECT_EQ(s.FindPatternBack(4, "a?c", true), -1);
  EXPECT_EQ(s.FindPattern(0, "B?A", false), 1);
  EXPECT_EQ(s.FindPattern(0, "B?A", true), -1);
  EXPECT_EQ(s.FindPattern(5, "", true), 0);  // an empty pattern answers 0 whatever the start
  EXPECT_EQ(s.FindPattern(0, nullptr, true), -1);
  EXPECT_EQ(s.FindPattern(5, "bc", true), -1);
  EXPECT_EQ(TMyString().FindPattern(0, "a", true), -1);
}

// The pattern has to cover the whole text, so "aXbYcd" fails on its last letter. A star may stand
// for no characters, as "*ab" on "ab" shows, yet an empty text does not match even "*".
TEST(MyStringText, MatchWildcard) {
  struct Case {
    const char* text;
    const char* pattern;
    bool caseSensitive;
    bool match;
  } cases[] = {
      {"abc", "*", true, true},
      {"", "*", true, false},
      {"abc", "", true, false},
      {"a.txt", "*.txt", true, true},
      {"a.txt.bak", "*.txt", true, false},
      {"a", "a*", true, true},
      {"a", "a*b", true, false},
      {"x", "?", true, true},
      {"xy", "?", true, false},
      {"xabc", "abc", true, false},
      {"abc", "abc", true, true},
      {"ABC.TXT", "*.txt", false, true},
      {"ABC.TXT", "*.txt", true, false},
      {"aXbYc", "a*b*c", true, true},
      {"aXbYcd", "a*b*c", true, false},
      {"bab", "*a*", true, true},
      {"abxb", "a**b", true, true},  // a run of stars is one star
      {"ab", "*ab", true, true},
      {"ab", "ab*c", true, false},
      {"readme", "r?ad*", true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TMyString(c.text).MatchWildcard(c.pattern, c.caseSensitive), c.match)
        << "'" << c.text << "' against '" << c.pattern << "'";
}

// Trimming drops closing zeros and a bare point, but has no effect with precision -1, where six
// digits stay. The value -0.25 is exact in binary, so one digit is a tie and goes to the even
// -0.2.
TEST(MyStringText, FormatFloat) {
  struct Case {
    double value;
    int precision;
    bool trim;
    const char* text;
  } cases[] = {
      {15.0, 2, true, "15"},         {15.0, -1, false, "15.000000"},
      {15.0, -1, true, "15.000000"}, {2.5, 3, true, "2.5"},
      {3.0, 3, false, "3.000"},      {-0.25, 1, false, "-0.2"},
      {0.0, 2, true, "0"},           {1e20, 0, true, "100000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_STREQ(TMyString(c.value, c.precision, c.trim).c_str(), c.text) << c.value;
}

TEST(MyStringText, TrimAndCutThroughFirst) {
  TMyString s("\t x \r\n");
  EXPECT_EQ(s.TrimLeft(CharAll), 2);
  EXPECT_EQ(s.TrimRight(CharAll), 3);
  EXPECT_STREQ(s.c_str(), "x");
  TMyString path("\\a\\b\\c");
  // The cut includes the found text: "\b" starts at 2 and is 2 long, so 4 characters go.
  EXPECT_EQ(path.CutThroughFirst("\\b", true), 4);
  EXPECT_STREQ(path.c_str(), "\\c");
  TMyString empty;
  EXPECT_EQ(empty.TrimLeft(CharAll), 0);
  EXPECT_EQ(empty.CutThroughFirst("x", true), -1);
}

}  // namespace
