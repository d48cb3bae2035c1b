// The find request: its history, its configuration round trip, and the hit
// records it carries.
#include "foundation/find_options.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "foundation/config_options.h"

namespace {

// Lists the history from index 0, the top, downwards, so that a whole order can be compared at
// once.
std::vector<std::string> History(const __TFindOptions& options) {
  std::vector<std::string> out;
  for (int i = 0; i < options.History.Count(); ++i) out.push_back(options.History.Text(i));
  return out;
}

TEST(FindOptions, DefaultsOfANewRequest) {
  const __TFindOptions options;
  // Every bit is set except 0x20; the cast is needed because the literal is unsigned and too large
  // for an int32_t.
  EXPECT_EQ(options.Scope, int32_t(0xFFFFFFDF));
  EXPECT_EQ(options.Options, 2);
  // Direction 2 searches down and 1 searches up, which is what SearchUp reports here and in the
  // round trip below.
  EXPECT_EQ(options.Direction, 2);
  EXPECT_EQ(options.MaxHistory, 16);
  EXPECT_TRUE(options.InLinkedFile()) << "linked files are searched until switched off";
  EXPECT_FALSE(options.InSubNodes());
  EXPECT_TRUE(options.Rewind());
  EXPECT_FALSE(options.SearchUp());
  EXPECT_EQ(options.Found.CurMatch, __TFoundNode::kNoMatch);
  EXPECT_EQ(options.Found.Node, nullptr);
}

TEST(FindOptions, HistoryTable) {
  // Sixteen entries are exactly the default MaxHistory, so one more has to push an entry out.
  std::vector<std::string> sixteen;
  for (int i = 0; i < 16; ++i) sixteen.push_back("t" + std::to_string(i));
  struct Case {
    const char* name;
    std::vector<std::string> before;
    const char* text;
    bool atTop;
    bool result;
    std::vector<std::string> after;
  };
  std::vector<std::string> fullAfter = {"abc"};
  // The new text stands first, t0 to t14 move down by one, and t15 falls off the end.
  fullAfter.insert(fullAfter.end(), sixteen.begin(), sixteen.end() - 1);
  const Case cases[] = {
      {"a full list drops its last entry", sixteen, "abc", true, true, fullAfter},
      {"an entry moves to the top, nothing dropped",
       {"a", "b", "c", "d", "abc", "e"},
       "abc",
       true,
       true,
       {"abc", "a", "b", "c", "d", "e"}},
      {"case counts", {"abc"}, "Abc", true, true, {"Abc", "abc"}},
      {"empty text", {"x"}, "", true, false, {"x"}},
      {"the reader appends", {"x", "y"}, "z", false, true, {"x", "y", "z"}},
      {"appending an entry moves it to the end", {"x", "y"}, "x", false, true, {"y", "x"}},
  };
  for (const Case& c : cases) {
    __TFindOptions options;
    // The starting list is filled through AddText, so its order does not depend on AddHistory, the
    // method under test.
    for (const std::string& t : c.before) options.History.AddText(t.c_str());
    // An equal text already in the list is taken out before the new one goes in, at the top or at
    // the end, so it is never held twice. For example, appending "x" to x, y gives y, x. The
    // comparison is exact, so "Abc" and "abc" are two entries.
    EXPECT_EQ(options.AddHistory(c.text, c.atTop), c.result) << c.name;
    EXPECT_EQ(History(options), c.after) << c.name;
  }
  __TFindOptions options;
  // A null text is refused in the same way as an empty one.
  EXPECT_FALSE(options.AddHistory(nullptr, true));
}

TEST(FindOptions, ConfigurationRoundTripOfEveryField) {
  QTemporaryDir dir;
  const std::string file = dir.filePath("ventrel.ini").toStdString();
  struct Case {
    int32_t scope;
    int32_t options;
    int32_t direction;
    int maxHistory;
    std::vector<std::string> history;
  } cases[] = {
      {0x3f, 0x7, 1, 16, {"newest", "older", "Older"}},
      {0x15, 0x5, 2, 3, {"one"}},
      {0x2a, 0x2, 1, 5, {}},
      {0x00, 0x0, 2, 16, {"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    TConfigOptions saved;
    saved.programFolder = dir.path().toStdString() + "/";
    __TFindOptions& out = saved.FindOptions;
    out.Scope = c.scope;
    out.Options = c.options;
    out.Direction = c.direction;
    out.MaxHistory = c.maxHistory;
    out.History.Clear();
    // Appending keeps the order of the table; adding at the top would store the list reversed and
    // the comparison after loading would fail.
    for (const std::string& t : c.history) out.AddHistory(t.c_str(), false);
    ASSERT_TRUE(saved.SaveConfigFile(file.c_str()));

    TConfigOptions loaded;
    loaded.programFolder = saved.programFolder;
    // The target starts with every bit opposite to the saved value, so a field that the load skips
    // cannot pass by chance. With 0x15 saved, the low six bits start as 0x2a.
    loaded.FindOptions.Scope = ~c.scope;
    loaded.FindOptions.Options = ~c.options;
    loaded.FindOptions.FindText = "stale";
    ASSERT_TRUE(loaded.LoadConfigFile(file.c_str()));
    const __TFindOptions& in = loaded.FindOptions;
    // Only the low six bits of Scope and the low three of Options are compared, as the table sets
    // no others.
    EXPECT_EQ(in.Scope & 0x3f, c.scope) << c.scope;
    EXPECT_EQ(in.Options & 0x7, c.options) << c.options;
    EXPECT_EQ(in.Direction, c.direction);
    EXPECT_EQ(in.SearchUp(), c.direction == 1);
    EXPECT_EQ(in.MaxHistory, c.maxHistory);
    EXPECT_EQ(History(in), c.history);
    // Loading also puts the top history entry into FindText, replacing "stale". With an empty
    // history nothing is claimed about FindText.
    if (!c.history.empty()) {
      EXPECT_STREQ(in.FindText.c_str(), c.history.front().c_str());
    }
  }
}

// Gives each field a value that differs from its empty state, so a copy or a Clear that misses one
// is noticed. The copy tests rely on these numbers: the last of the 40 matches is (39, 45).
__TFoundNode SampleHits() {
  __TFoundNode hits;
  hits.LookFor = "needle";
  hits.Node = reinterpret_cast<QTreeWidgetItem*>(0x1234);  // never followed
  hits.NodePath = "\\Ventrel\\data\\1\\";
  hits.TitleMatch = true;
  hits.CurMatch = {4, 10};
  for (int i = 0; i < 40; ++i) hits.Matches.Push(__POINT(i, i + 6));  // past one growth step
  hits.AddMatchedFile("\\Ventrel\\data\\1\\a.txt");
  return hits;
}

TEST(FoundNode, MatchedFilesIgnoreCase) {
  __TFoundNode hits;
  EXPECT_TRUE(hits.AddMatchedFile("\\V\\1\\Readme.TXT"));
  // The same path in another case is already listed, so it is refused and the count at the end is
  // 2, not 3.
  EXPECT_FALSE(hits.AddMatchedFile("\\v\\1\\README.txt"));
  EXPECT_FALSE(hits.AddMatchedFile(""));
  EXPECT_TRUE(hits.AddMatchedFile("\\v\\1\\other.txt"));
  EXPECT_EQ(hits.MatchedFiles.Count(), 2);
}

TEST(FoundNode, CopiesAreDeepAndIndependent) {
  __TFoundNode original = SampleHits();
  __TFoundNode copy(original);
  __TFoundNode assigned;
  // The target has contents of its own before the assignment; if they were kept, the counts below
  // would be 41 and 2 instead of 40 and 1.
  assigned.Matches.Push(__POINT(99, 99));
  assigned.MatchedFiles.AddText("old");
  assigned = original;
  for (__TFoundNode* c : {&copy, &assigned}) {
    EXPECT_STREQ(c->LookFor.c_str(), "needle");
    EXPECT_EQ(c->Node, original.Node);
    EXPECT_STREQ(c->NodePath.c_str(), "\\Ventrel\\data\\1\\");
    EXPECT_TRUE(c->TitleMatch);
    EXPECT_EQ(c->CurMatch, __POINT(4, 10));
    ASSERT_EQ(c->Matches.Count(), 40);
    EXPECT_EQ(*c->Matches.At(39), __POINT(39, 45));
    ASSERT_EQ(c->MatchedFiles.Count(), 1);
    // Text returns a character pointer, so this compares addresses and not contents. A shared
    // address would leave the copy dangling once the original is cleared.
    EXPECT_NE(c->MatchedFiles.Text(0), original.MatchedFiles.Text(0)) << "the text is copied, not shared";
  }
  // Changing or clearing the original leaves the copies alone.
  original.Matches.At(0)->x = -7;
  // Values are changed first and the original cleared afterwards, which shows up both shared
  // elements and shared storage.
  original.MatchedFiles.SetText(0, "changed");
  original.Clear();
  EXPECT_EQ(copy.Matches.Count(), 40);
  EXPECT_EQ(copy.Matches.At(0)->x, 0);
  EXPECT_STREQ(assigned.MatchedFiles.Text(0), "\\Ventrel\\data\\1\\a.txt");
  // Clear empties every field; a cleared list reads the null point.
  copy.Clear();
  EXPECT_STREQ(copy.LookFor.c_str(), "");
  EXPECT_EQ(copy.Node, nullptr);
  EXPECT_FALSE(copy.TitleMatch);
  EXPECT_EQ(copy.CurMatch, __TFoundNode::kNoMatch);
  EXPECT_EQ(copy.Matches.Count(), 0);
  // At still returns a pointer that can be read when the list is empty, so callers get kNoMatch
  // and not a null pointer.
  EXPECT_EQ(*copy.Matches.At(0), __TFoundNode::kNoMatch);
  EXPECT_EQ(copy.MatchedFiles.Count(), 0);
}

TEST(FoundNode, TheRequestCarriesItsHitsThroughCopiesAndResets) {
  __TFindOptions request("needle");
  request.Found = SampleHits();
  // One copy is constructed and one is assigned, both before the reset, so the hits must survive
  // in each of them on their own.
  const __TFindOptions copy(request);
  __TFindOptions assigned;
  assigned = request;
  request.ResetFoundNode();
  EXPECT_EQ(request.Found.Matches.Count(), 0);
  EXPECT_STREQ(request.Found.NodePath.c_str(), "");
  EXPECT_STREQ(request.FindText.c_str(), "needle") << "only the hits are reset";
  EXPECT_EQ(copy.Found.Matches.Count(), 40);
  EXPECT_EQ(assigned.Found.MatchedFiles.Count(), 1);
}

}  // namespace
