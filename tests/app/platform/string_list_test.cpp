/*
 * Checks TStringList: how text is cut into lines, how case counts in a lookup, how objects stay
 * with their lines, and that a saved list loads back the same. Lines copies a list out so that it
 * can be compared as a whole.
 */
#include "platform/string_list.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "platform/exception.h"
#include "support/scratch_dir.h"

namespace {
std::vector<std::string> Lines(const TStringList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.Count(); ++i) out.push_back(l[i]);
  return out;
}
}  // namespace

TEST(StringListTest, TextSplitsAtEveryKindOfLineBreak) {
  struct Case {
    std::string text;
    // CR LF is one break, and a break at the end opens no further line. In the last row the first
    // CR stands alone and the second belongs to the LF, which leaves one empty line between.
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\n\r", {"", ""}},  // LF then CR: two breaks
      {"a\r\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    TStringList l;
    l.SetText(c.text);
    EXPECT_EQ(Lines(l), c.lines) << c.text;
  }
}

TEST(StringListTest, IndexOfIgnoresAsciiCaseAndObjectsTravelWithLines) {
  TStringList l;
  l.Add("Alpha", 1);
  l.Add("beta", 2);
  l.Add("\xC3\x84rger", 3);  // "Ärger": only ASCII letters fold
  EXPECT_EQ(l.IndexOf("ALPHA"), 0);
  EXPECT_EQ(l.IndexOf("Beta"), 1);
  EXPECT_EQ(l.IndexOf("\xC3\x84RGER"), 2);
  EXPECT_EQ(l.IndexOf("\xC3\xA4rger"), -1);
  l.CaseSensitive = true;
  EXPECT_EQ(l.IndexOf("ALPHA"), -1);
  l.CaseSensitive = false;
  l.Insert(0, "zeta", 9);
  // Object 9 moves with "zeta" from index 0 to 2, and object 2 is then at 1. The non-ASCII line
  // sorts last.
  l.Sort();
  EXPECT_EQ(Lines(l), (std::vector<std::string>{"Alpha", "beta", "zeta", "\xC3\x84rger"}));
  EXPECT_EQ(l.Objects(2), 9);
  EXPECT_EQ(l.IndexOfObject(2), 1);
  // An index outside the list gives an empty line or a zero object.
  EXPECT_EQ(l[99], "");
  EXPECT_EQ(l.Objects(-1), 0);
}

TEST(StringListTest, SaveEndsEveryLineWithCrLfAndLoadReadsItBack) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("list.txt").toStdString();
  TStringList l;
  l.Add("one");
  l.Add("");
  l.Add("three");
  l.SaveToFile(path);
  EXPECT_EQ(ReadWholeFile(path), "one\r\n\r\nthree\r\n");
  TStringList back;
  back.LoadFromFile(path);
  EXPECT_EQ(Lines(back), Lines(l));
  EXPECT_THROW(back.LoadFromFile(dir.filePath("missing.txt").toStdString()), EFileError);
  EXPECT_THROW(l.SaveToFile(dir.filePath("no/such/dir.txt").toStdString()), EFileError);
}
