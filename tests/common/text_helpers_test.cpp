/*
 * Checks helpers that remove, trim, skip, reverse and cut characters in C strings. Those that
 * change text work in the caller's buffer, so table rows are first copied into a std::string whose
 * data() is passed on. Results are read through c_str(), up to the new terminator, because the
 * string's own size does not follow the shortening.
 */
#include "common/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Shared by the removal and trimming tables; count is the number of characters taken out, not the
// length left.
struct MaskCase {
  const char* text;
  int mask;
  const char* expected;
  int count;
};

TEST(TextHelpers, RemoveCharsByMask) {
  const MaskCase cases[] = {
      {"a\tb\r\nc", CharControl, "abc", 3},
      {" a b ", CharBlank, "ab", 3},
      {"a\tb c", CharTab, "ab c", 1},
      {"\r\n\r\n", CharCR, "\n\n", 2},
      {"\xC3\xA9 x", CharAll, "\xC3\xA9x", 1},  // bytes above 127 belong to no class
      {"", CharAll, "", 0},
  };
  for (const auto& c : cases) {
    std::string buf = c.text;
    EXPECT_EQ(StrRemoveChars(buf.data(), c.mask), c.count) << c.text;
    EXPECT_STREQ(buf.c_str(), c.expected) << c.text;
  }
  EXPECT_EQ(StrRemoveChars(nullptr, CharAll), 0);
}

TEST(TextHelpers, TrimLeftAndRight) {
  const MaskCase left[] = {
      {"\t  x ", CharAll, "x ", 3},
      {"  x", CharTab, "  x", 0},
      {" \t ", CharAll, "", 3},
  };
  for (const auto& c : left) {
    std::string buf = c.text;
    EXPECT_EQ(StrTrimLeft(buf.data(), c.mask), c.count) << c.text;
    EXPECT_STREQ(buf.c_str(), c.expected);
  }
  const MaskCase right[] = {
      {" x \r\n", CharAll, " x", 3},
      {"x  ", CharLF, "x  ", 0},
      {"\n\n", CharLF, "", 2},
  };
  for (const auto& c : right) {
    std::string buf = c.text;
    // Only the tail is trimmed: " x \r\n" loses the blank, CR and LF, giving 3, and keeps its
    // leading blank.
    EXPECT_EQ(StrTrimRight(buf.data(), c.mask), c.count) << c.text;
    EXPECT_STREQ(buf.c_str(), c.expected);
  }
}

TEST(TextHelpers, SkipReverseAndEmpty) {
  EXPECT_EQ(StrSkipCount(" \tx", CharAll), 2);
  EXPECT_EQ(StrSkipCount("", CharAll), 0);
  EXPECT_STREQ(StrSkipChars("  x", CharBlank), "x");
  EXPECT_EQ(StrSkipChars(nullptr, CharBlank), nullptr);
  std::string s = "abc";
  EXPECT_STREQ(StrReverse(s.data()), "cba");
  EXPECT_TRUE(IsEmptyStr(nullptr));
  EXPECT_TRUE(IsEmptyStr(""));
  EXPECT_FALSE(IsEmptyStr(" "));
}

TEST(TextHelpers, CutThrough) {
  // The result is the index just past the first match: "/" stands at 4 in "path/name", so 5 is
  // returned and "name" moves to the front. Ignoring case, "x" already matches the "X" at 1 and
  // gives 2. No match or an empty pattern gives -1 and leaves the text alone.
  struct Case {
    const char* text;
    const char* pattern;
    bool caseSensitive;
    int result;
    const char* after;
  } cases[] = {
      {"path/name", "/", true, 5, "name"}, {"path/name", "|", true, -1, "path/name"},
      {"aXbxc", "x", false, 2, "bxc"},     {"aXbxc", "x", true, 4, "c"},
      {"abc", "", true, -1, "abc"},        {"", "a", true, -1, ""},
  };
  for (const auto& c : cases) {
    std::string buf = c.text;
    EXPECT_EQ(StrCutThrough(buf.data(), c.pattern, c.caseSensitive), c.result) << c.text;
    EXPECT_STREQ(buf.c_str(), c.after);
  }
}

}  // namespace
