// The drop menus as tables: for each drop and each origin of the drop, the
// exact entries with their separators and tags, or the stop message.
#include <gtest/gtest.h>

#include <string>

#include "tools/ole_drop_menus.h"

namespace {

// "caption:tag" per entry, "-" for a separator, joined by " | "; a refused
// drop is "stop <key>".
std::string Describe(const TOleDropMenu& menu) {
  // A set stopKey wins over the rows, so rows left beside a stop key would not show up in this
  // text. The last test of the file checks for them separately.
  if (menu.stopKey) return std::string("stop ") + menu.stopKey;
  std::string out;
  for (const TOleDropMenuRow& row : menu.rows) {
    // An empty out marks the first entry. This works because each row adds at least one character,
    // "-" or ":" with its tag. A menu with neither rows nor a stop key gives "", which is what the
    // table expects for a drop that is ignored without a message.
    if (!out.empty()) out += " | ";
    out += row.IsSeparator() ? std::string("-") : std::string(row.caption) + ":" + std::to_string(row.tag);
  }
  return out;
}

// One row of the table. The builder is a plain function pointer, so the three menu functions can
// share one test body.
struct MenuCase {
  const char* name;
  TOleDropMenu (*build)(TDropOrigin);
  TDropOrigin origin;
  const char* expected;
};

// The comparison is on the whole text, so caption, order, separators and tag all count. A branch
// from another window gets no "Create link:9", yet the separators on both sides of that entry
// stay, hence the "- | -" before Cancel.
const MenuCase kCases[] = {
    // A document on empty outline space.
    {"OpenFromOutside", DocumentOpenMenu, TDropOrigin::Outside, "Open file:10 | View file:11 | - | Cancel:-1"},
    {"OpenFromOtherWindow", DocumentOpenMenu, TDropOrigin::OtherWindow, ""},
    {"OpenFromThisWindow", DocumentOpenMenu, TDropOrigin::ThisWindow, ""},
    {"OpenOnSelf", DocumentOpenMenu, TDropOrigin::ThisWindowOnSelf, ""},
    // A document on an outline item.
    {"BranchFromOutside", BranchDropMenu, TDropOrigin::Outside,
     "Copy,Sibling,Above:3 | Copy,Sibling,Below:4 | Copy,Child:5 | - | Save as attachment:7 | Create shortcuts:8 | - | "
     "Cancel:-1"},
    {"BranchFromOtherWindow", BranchDropMenu, TDropOrigin::OtherWindow,
     "Copy,Sibling,Above:3 | Copy,Sibling,Below:4 | Copy,Child:5 | - | Move,Sibling,Above:0 | Move,Sibling,Below:1 | "
     "Move,Child:2 | - | - | Cancel:-1"},
    {"BranchFromThisWindow", BranchDropMenu, TDropOrigin::ThisWindow,
     "Copy,Sibling,Above:3 | Copy,Sibling,Below:4 | Copy,Child:5 | - | Move,Sibling,Above:0 | Move,Sibling,Below:1 | "
     "Move,Child:2 | - | Create link:9 | - | Cancel:-1"},
    {"BranchOnSelfOrBelow", BranchDropMenu, TDropOrigin::ThisWindowOnSelf, "stop OleDragDrop.DropBranchOnSelfSub"},
    // Files on an outline item or on the attachment list.
    {"FilesFromOutside", FileDropMenu, TDropOrigin::Outside, "Attach files:7 | Create shortcuts:8 | - | Cancel:-1"},
    {"FilesFromOtherWindow", FileDropMenu, TDropOrigin::OtherWindow,
     "Copy attachments:7 | Move attachments:6 | - | Cancel:-1"},
    {"FilesFromThisWindow", FileDropMenu, TDropOrigin::ThisWindow,
     "Copy attachments:7 | Move attachments:6 | - | Cancel:-1"},
    {"FilesOnTheirOwnItem", FileDropMenu, TDropOrigin::ThisWindowOnSelf, "stop OleDragDrop.DropAttachmentsOnSelf"},
};

class OleDropMenuTable : public ::testing::TestWithParam<MenuCase> {};

TEST_P(OleDropMenuTable, OffersExactlyTheseEntries) {
  const MenuCase& c = GetParam();
  EXPECT_EQ(Describe(c.build(c.origin)), c.expected);
}

// The row's name becomes the suffix of the test name, so names must be unique and hold only
// letters, digits and underscores, or GoogleTest rejects them.
INSTANTIATE_TEST_SUITE_P(Drops, OleDropMenuTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OleDropMenus, EveryEntryHasItsLanguageKeysAndStopsHaveTheirTexts) {
  for (const MenuCase& c : kCases) {
    const TOleDropMenu menu = c.build(c.origin);
    // A stop needs a text to show and must come without rows.
    if (menu.stopKey) {
      EXPECT_NE(std::string(menu.stopText), "") << c.name;
      EXPECT_TRUE(menu.rows.empty()) << c.name;
    }
    for (const TOleDropMenuRow& row : menu.rows) {
      if (row.IsSeparator()) continue;
      // rfind with position 0 can only match at the very start, so this is a prefix test: 0 when
      // the key begins with the prefix, npos otherwise.
      EXPECT_EQ(std::string(row.captionKey).rfind("OleDragDrop.Menu_", 0), 0u) << row.caption;
      EXPECT_EQ(std::string(row.hintKey).rfind("OleDragDrop.Menu_", 0), 0u) << row.caption;
      EXPECT_NE(std::string(row.hint), "") << row.caption;
    }
  }
}

}  // namespace
