/*
 * Checks links between two folders and the list that holds them. A link is a pair without
 * direction, compared without case, and the closing backslash of each path makes prefix tests end
 * at a folder border. The list keeps a changed flag, which the test lowers by hand before a step
 * to see whether that step raises it.
 */
#include "foundation/folder_links.h"

#include <gtest/gtest.h>

TEST(FolderLinksTest, LinksCompareWithoutCaseAndDirection) {
  const __TFolderLink link("\\top\\a\\", "\\top\\b\\");
  EXPECT_TRUE(link.SameLink(__TFolderLink("\\TOP\\B\\", "\\top\\A\\")));
  EXPECT_TRUE(link.SameLink(__TFolderLink("\\top\\a\\", "\\top\\B\\")));
  EXPECT_FALSE(link.SameLink(__TFolderLink("\\top\\a\\", "\\top\\c\\")));
  EXPECT_TRUE(link.Involves("\\TOP\\b\\"));
  EXPECT_FALSE(link.Involves("\\top\\"));

  struct Case {
    const char* end;
    bool under;
  } cases[] = {{"\\top\\a\\c\\", true}, {"\\TOP\\A\\", true}, {"\\top\\x\\top\\a\\", false}, {"\\top\\ab\\", false}};
  // The prefix must stand at the very start, and the folder itself counts as under; "\top\ab\"
  // fails because of the closing backslash in "\top\a\".
  for (const Case& c : cases) EXPECT_EQ(__TFolderLink(c.end, "\\other\\").IsUnder("\\top\\a\\"), c.under) << c.end;
}

TEST(FolderLinksTest, ReplacePathPrefixRewritesEveryEndBelowTheOldPrefix) {
  __TFolderLink both("\\top\\a\\b\\", "\\Top\\A\\c\\");
  EXPECT_TRUE(both.ReplacePathPrefix("\\top\\a\\", "\\top\\z\\"));
  EXPECT_EQ(both.path1, "\\top\\z\\b\\");
  EXPECT_EQ(both.path2, "\\top\\z\\c\\");

  __TFolderLink none("\\top\\x\\top\\a\\", "\\y\\");
  EXPECT_FALSE(none.ReplacePathPrefix("\\top\\a\\", "\\top\\z\\"));
  EXPECT_EQ(none.path1, "\\top\\x\\top\\a\\");
  // An empty prefix would match every path, so it is refused.
  EXPECT_FALSE(none.ReplacePathPrefix("", "\\new\\"));
}

TEST(FolderLinksTest, ListFindsLinksAndTracksChanges) {
  __TFolderLinks links;
  EXPECT_FALSE(links.IsModified());
  const __TFolderLink probe("\\a\\", "\\b\\");
  EXPECT_EQ(links.IndexOf(&probe), -1);
  links.AddLink("\\a\\", "\\b\\");
  links.AddLink("\\c\\", "\\A\\");
  links.AddLink("\\d\\e\\", "\\f\\");
  EXPECT_EQ(links.AddLink("\\B\\", "\\a\\"), 0);  // already listed
  EXPECT_EQ(links.Count(), 3);
  EXPECT_TRUE(links.IsModified());
  EXPECT_EQ(links.IndexOf(&probe), 0);

  TDynaDataArrayBase<int> found(nullptr, 8);
  found.Push(99);
  // Matches are appended: the 99 already there plus the indexes 0 and 1 give 3, the array's total
  // and not the number found.
  EXPECT_EQ(links.FindLinks("\\a\\", &found), 3);
  EXPECT_EQ(*found.At(1), 0);
  EXPECT_EQ(*found.At(2), 1);
  EXPECT_EQ(links.FindLinks("\\nowhere\\", &found), 3);

  links.changed = false;
  EXPECT_EQ(links.ReplacePathPrefix("\\d\\", "\\g\\"), 1);
  EXPECT_EQ(links.Item(2)->path1, "\\g\\e\\");
  EXPECT_TRUE(links.IsModified());
  links.changed = false;
  EXPECT_EQ(links.RemoveLinksUnder("\\x\\"), 0);
  EXPECT_FALSE(links.IsModified());
  // Either end is enough: the first link matches by path1 and the second by path2.
  EXPECT_EQ(links.RemoveLinksUnder("\\A\\"), 2);
  EXPECT_EQ(links.Count(), 1);
  EXPECT_TRUE(links.IsModified());
}
