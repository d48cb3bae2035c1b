/*
 * Tests a list of strings that is split from a delimited text, joined back and passed through a
 * stream. The list keeps its own copies, and its case flag governs both splitting and lookup.
 */
#include "common/my_str_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/my_memory_stream.h"

namespace {

std::vector<std::string> Items(TMyStrList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(*list.GetAt(i));
  return out;
}

using V = std::vector<std::string>;

TEST(MyStrList, Split) {
  // A delimiter at the start or between two others yields an empty item, but one at the very end
  // adds nothing, so ",a,,b," gives four items. An empty delimiter leaves the text whole, and
  // "\r\n" matches as a unit, so a lone "\n" does not split.
  struct Case {
    const char* text;
    const char* delimiter;
    bool caseSensitive;
    V items;
  } cases[] = {
      {",a,,b,", ",", true, {"", "a", "", "b"}},
      {"", ",", true, {}},
      {"a,b", "", true, {"a,b"}},
      {"a\r\n\r\nb\r\n", "\r\n", true, {"a", "", "b"}},
      {"a\nb", "\r\n", true, {"a\nb"}},
      {"aXbxc", "x", false, {"a", "b", "c"}},
      {"aXbxc", "x", true, {"aXb", "c"}},
  };
  for (const auto& c : cases) {
    TMyStrList list(c.text, c.delimiter, c.caseSensitive);
    EXPECT_EQ(Items(list), c.items) << c.text;
  }
}

TEST(MyStrList, Join) {
  TMyStrList list(true);
  list.AddText("a");
  list.AddText("b");
  TMyString out;
  // The last argument asks for a delimiter after the final item too. Each call replaces what out
  // held, and a null delimiter joins the items directly.
  JoinStrList(list, out, ";", false);
  EXPECT_STREQ(out.c_str(), "a;b");
  JoinStrList(list, out, ";", true);
  EXPECT_STREQ(out.c_str(), "a;b;");
  JoinStrList(list, out, nullptr, true);
  EXPECT_STREQ(out.c_str(), "ab");
  TMyStrList empty(true);
  JoinStrList(empty, out, ";", true);
  EXPECT_STREQ(out.c_str(), "");
}

TEST(MyStrList, StoresCopiesAndRefusesNull) {
  TMyStrList list(false);
  std::string source = "Alpha";
  list.AddText(source.c_str());
  source[0] = 'X';
  EXPECT_STREQ(list.Text(0), "Alpha");  // a copy, not the caller's buffer
  // Insert positions are clamped, -3 to the front and 99 to the end, here index 2. SetText does
  // not clamp: index 3 equals the count and is refused.
  EXPECT_EQ(list.InsertText(-3, "first"), 0);
  EXPECT_EQ(list.InsertText(99, "last"), 2);
  EXPECT_EQ(list.InsertText(0, nullptr), -1);
  EXPECT_FALSE(list.SetText(0, nullptr));
  EXPECT_FALSE(list.SetText(3, "x"));
  EXPECT_TRUE(list.SetText(1, "beta"));
  EXPECT_EQ(Items(list), (V{"first", "beta", "last"}));
  EXPECT_EQ(list.IndexOfText("BETA"), 1);
  // The flag is consulted at lookup time, so changing it affects items already stored.
  list.caseSensitive = true;
  EXPECT_EQ(list.IndexOfText("BETA"), -1);
  EXPECT_TRUE(list.DeleteAt(0));
  // An index past the end gives an empty string, so the result can be used without a null check.
  EXPECT_STREQ(list.Text(5), "");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(MyStrList, StreamRoundTrip) {
  TMyStrList list(true);
  for (const char* s : {"one", "", "three"}) list.AddText(s);
  TMyMemoryStream stream;
  WriteStrListToStream(list, &stream, "\r\n");
  // 3 + 2 + 0 + 2 + 5 = 12: three texts and two separators of two bytes.
  EXPECT_EQ(stream.GetSize(), 12);  // no separator after the last line
  // Writing left the position at the end, so without this rewind there would be nothing to read.
  stream.SetPosition(0);
  TMyStrList back(true);
  // This item must vanish, because reading replaces the list instead of adding to it.
  back.AddText("stale");
  ReadStrListFromStream(back, &stream, "\r\n");
  EXPECT_EQ(Items(back), (V{"one", "", "three"}));

  TMyStrList empty(true);
  TMyMemoryStream nothing;
  WriteStrListToStream(empty, &nothing, "\r\n");
  EXPECT_EQ(nothing.GetSize(), 0);
}

}  // namespace
