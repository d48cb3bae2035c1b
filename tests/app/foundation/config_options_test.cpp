/*
 * Checks how the settings object reads, limits and writes its text file, and how the place of that
 * file is chosen. Most cases go through LoadLines, which writes a small file into the fixture's
 * temporary folder and loads it into the same options_ object, so a value from an earlier load
 * persists unless the loader resets it. Several cases then write the options into a TMySettings
 * document and read single keys back, which shows what a save would store. The reopen list and the
 * search history are also driven directly through their own methods.
 */
#include "foundation/config_options.h"
#include "foundation/user_folders.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A configuration whose program folder is a fresh temporary folder, with
// the language abbreviation fixed (the default depends on the locale).
class Config : public ::testing::Test {
 protected:
  Config() {
    // The closing slash is needed: the tests build paths by plain concatenation, such as
    // programFolder + "glyphs/".
    options_.programFolder = dir_.path().toStdString() + "/";
    options_.Language.abbr3 = "ENU";
  }
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  // Loads a file made of these lines (joined by CR LF).
  bool LoadLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    WriteWholeFile(Path("ventrel.ini"), text);
    return options_.LoadConfigFile(Path("ventrel.ini").c_str());
  }
  // Gives the paths in list order, so one comparison checks order, duplicates and the limit
  // together.
  std::vector<std::string> ReopenPaths() const {
    std::vector<std::string> out;
    for (int i = 0; i < options_.GetReopenCount(); ++i) out.push_back(options_.GetReopenEntry(i)->path.c_str());
    return out;
  }

  QTemporaryDir dir_;
  TConfigOptions options_;
};

using V = std::vector<std::string>;

TEST_F(Config, DefaultFileEqualsTheGoldenFile) {
  const std::string golden = ReadWholeFile(ORLUNE_SOURCE_DIR "/tests/app/foundation/golden/ventrel.ini");
  ASSERT_FALSE(golden.empty());
  // The temporary folder has another name on each run, so equality with a fixed file also shows
  // that this path is not written into it.
  ASSERT_TRUE(options_.SaveConfigFile(Path("ventrel.ini").c_str()));
  EXPECT_EQ(ReadWholeFile(Path("ventrel.ini")), golden);

  // Reading the defaults back into changed members gives the defaults again.
  TConfigOptions other;
  other.programFolder = options_.programFolder;
  // An integer, a string and a floating-point member are changed first; a key the loader skipped
  // would keep its wrong value.
  other.TreeView.ExpandDelay = 7;
  other.print.header.right = "changed";
  other.DataSafe.IntervalAutoSave = 1;
  ASSERT_TRUE(other.LoadConfigFile(Path("ventrel.ini").c_str()));
  EXPECT_EQ(other.TreeView.ExpandDelay, 1500);
  EXPECT_STREQ(other.print.header.right.c_str(), "&page / &total");
  EXPECT_DOUBLE_EQ(other.DataSafe.IntervalAutoSave, 15.0);
  // The colour does not fit a positive int: the same 32 bits read as signed give -2147483643.
  EXPECT_EQ(other.DvkPathBar.bkColor, int(0x80000005u));
  EXPECT_STREQ(other.BtnGlyph.path.c_str(), "./glyphs/");                    // disk paths are read in POSIX form
  EXPECT_STREQ(other.Yoq4DvkStart.RootFolder.c_str(), "\\Ventrel\\data\\");  // a storage path stays
}

TEST_F(Config, ForeignLinesStayAndNewKeysAreAppendedInTableOrder) {
  // The last line has no CR LF, so the saver must add one before the first new key. That is why
  // the expected continuation begins with a line break.
  const std::string file =
      "; my notes\r\n"
      "Someone.else\t\t=keep\r\n"
      "TreeView.ExpandDelay\t\t=900\r\n"
      "MainForm.left\t\t=5";
  WriteWholeFile(Path("ventrel.ini"), file);
  ASSERT_TRUE(options_.LoadConfigFile(Path("ventrel.ini").c_str()));
  EXPECT_EQ(options_.TreeView.ExpandDelay, 900);
  EXPECT_EQ(options_.MainForm.left, 5);
  ASSERT_TRUE(options_.SaveConfigFile(Path("ventrel.ini").c_str()));
  const std::string saved = ReadWholeFile(Path("ventrel.ini"));
  // The first four lines stay where they were, with the known keys updated
  // in place; everything else follows in table order.
  EXPECT_EQ(saved.rfind(file, 0), 0u);
  // MainForm.left is already in the file, so MainForm.top is the first key to append; nothing set
  // it or the width, hence -1.
  const std::string next = "\r\nMainForm.top\t\t=-1\r\nMainForm.width\t\t=-1\r\n";
  EXPECT_EQ(saved.substr(file.size(), next.size()), next);
  // The search starts after the original text, so it would find a second copy of the key that was
  // updated in place.
  EXPECT_EQ(saved.find("TreeView.ExpandDelay", file.size()), std::string::npos);
}

TEST_F(Config, GuardedKeysResetWhenMissingOthersKeep) {
  options_.editor.ImeMode = 7;
  options_.DataSafe.RestorePasswd = 1234;
  options_.PathHistory.AppFile = "/somewhere/";
  options_.TreeImport.ImportMode = 0;
  options_.print.PrintSel = 0;
  // With -1 all bits are on beforehand, so the masks 0x3f and 0x7 below show that the low six and
  // the low three bits were really cleared.
  options_.FindOptions.Scope = -1;
  options_.FindOptions.Options = -1;
  options_.TreeView.ExpandDelay = 777;
  options_.application.MinZipSize = 1;
  ASSERT_TRUE(LoadLines({"Unrelated.key\t\t=1"}));
  EXPECT_EQ(options_.editor.ImeMode, 3);
  EXPECT_EQ(options_.DataSafe.RestorePasswd, 0);
  EXPECT_STREQ(options_.PathHistory.AppFile.c_str(), "./");
  EXPECT_EQ(options_.TreeImport.ImportMode, 2);
  EXPECT_EQ(options_.print.PrintSel, 1);
  EXPECT_EQ(options_.FindOptions.Scope & 0x3f, 0);  // every missing flag clears its bit
  EXPECT_EQ(options_.FindOptions.Options & 0x7, 0);
  EXPECT_EQ(options_.TreeView.ExpandDelay, 777);
  EXPECT_EQ(options_.application.MinZipSize, 1);

  struct {
    const char* value;
    int ime;
  } imes[] = {{"20", 11}, {"-4", 0}, {"5", 5}, {"300", 11}};
  // The value is limited to the range 0 to 11: 20 and 300 become 11, -4 becomes 0, and 5 passes
  // unchanged.
  for (const auto& c : imes) {
    ASSERT_TRUE(LoadLines({std::string("editor.ImeMode\t\t=") + c.value}));
    EXPECT_EQ(options_.editor.ImeMode, c.ime) << c.value;
  }
}

TEST_F(Config, ColumnIdsStopAtTheFirstBadPiece) {
  struct {
    const char* value;
    std::vector<int> ids;
  } cases[] = {{"0,3,x,5", {0, 3}}, {"", {}}, {"2,3x,4", {2}}, {"1,-1,2", {1}}, {"4,,5", {4}}, {"7,8", {7, 8}}};
  // A piece must be a number as a whole: "2,3x,4" keeps only 2, as no 3 is taken out of "3x".
  // Negative and empty pieces stop the reading too. The list is rebuilt by each load, or ids from
  // the previous case would show up here.
  for (const auto& c : cases) {
    ASSERT_TRUE(LoadLines({std::string("ListView.ColumnIDs\t\t=") + c.value}));
    std::vector<int> ids;
    for (int i = 0; i < options_.ListView.ColumnIDs.Count(); ++i) ids.push_back(*options_.ListView.ColumnIDs.GetAt(i));
    EXPECT_EQ(ids, c.ids) << c.value;
  }
  // The last case loaded was "7,8", so the writer has to join exactly those two ids again.
  TMySettings doc;
  options_.WriteOptions(doc);
  TMyString text;
  ASSERT_TRUE(doc.ReadString("ListView", "ColumnIDs", text));
  EXPECT_STREQ(text.c_str(), "7,8");
}

TEST_F(Config, WebFileMatches) {
  // An empty piece between two semicolons is an entry of its own, while the semicolon at the end
  // adds none, so this text gives three entries.
  ASSERT_TRUE(LoadLines({"BrowseInplace.DefWebFileMatches\t\t=index.htm*;;*.html;"}));
  const TMyStrList& list = options_.BrowseInplace.DefWebFileMatches;
  ASSERT_EQ(list.Count(), 3);
  EXPECT_STREQ(list.Text(0), "index.htm*");
  EXPECT_STREQ(list.Text(1), "");
  EXPECT_STREQ(list.Text(2), "*.html");
  // The closing semicolon is not written back; the shorter text still stands for the same three
  // entries.
  TMySettings doc;
  options_.WriteOptions(doc);
  TMyString text;
  ASSERT_TRUE(doc.ReadString("BrowseInplace", "DefWebFileMatches", text));
  EXPECT_STREQ(text.c_str(), "index.htm*;;*.html");
  ASSERT_TRUE(LoadLines({"Other.key\t\t=1"}));
  EXPECT_EQ(list.Count(), 0);  // emptied first, also when the key is missing
}

TEST_F(Config, ReopenListReading) {
  // When the list is full, the next entry read replaces the last one held: with a maximum of 2, A
  // and B fill it and C then takes the place of B. The folder and the read-only flag follow C to
  // its new index 1.
  ASSERT_TRUE(
      LoadLines({"reopen.FileCount\t\t=3", "reopen.CountMax\t\t=2", "reopen.file[0]\t\t=A", "reopen.file[1]\t\t=B",
                 "reopen.file[2]\t\t=C", "reopen.folder[2]\t\t=\\x\\", "reopen.readonly[2]\t\t=true"}));
  EXPECT_EQ(ReopenPaths(), (V{"A", "C"}));
  EXPECT_TRUE(options_.GetReopenEntry(1)->readonly);
  EXPECT_STREQ(options_.GetReopenFolder("C").c_str(), "\\x\\");
  EXPECT_STREQ(options_.GetReopenFolder("c").c_str(), "");  // letter case matters, as on disk

  // The entry with an empty path is skipped without ending the loop, so a count of 4 gives three
  // entries.
  ASSERT_TRUE(LoadLines({"reopen.FileCount\t\t=4", "reopen.CountMax\t\t=16", "reopen.file[0]\t\t=/a",
                         "reopen.file[1]\t\t=/B", "reopen.file[2]\t\t=", "reopen.file[3]\t\t=/b"}));
  EXPECT_EQ(ReopenPaths(), (V{"/a", "/B", "/b"}));  // other letter case: another file

  // The -3 is stored as 0, yet one place remains. /a takes it and /b replaces it, by the same rule
  // as above.
  ASSERT_TRUE(LoadLines(
      {"reopen.FileCount\t\t=2", "reopen.CountMax\t\t=-3", "reopen.file[0]\t\t=/a", "reopen.file[1]\t\t=/b"}));
  EXPECT_EQ(ReopenPaths(), (V{"/b"}));  // a maximum of 0 or less keeps one entry
  EXPECT_EQ(options_.reopen.CountMax, 0);
  TMySettings doc;
  options_.WriteOptions(doc);
  TMyString text;
  EXPECT_TRUE(doc.ReadString("reopen", "file[0]", text));  // the entry held is written all the same
  EXPECT_STREQ(text.c_str(), "/b");
}

TEST_F(Config, HugeCountsAreClamped) {
  const auto start = std::chrono::steady_clock::now();
  // These counts bound loops over numbered keys, so without a limit the load and the write would
  // run for a very long time. The second value also shows that hexadecimal numbers are read, since
  // text taken as 0 would not reach the limit.
  ASSERT_TRUE(LoadLines({"reopen.FileCount\t\t=2000000000", "reopen.CountMax\t\t=0x7fffffff",
                         "FindOptions.StrCount\t\t=2000000000", "FindOptions.MaxCount\t\t=2000000000"}));
  EXPECT_EQ(options_.reopen.CountMax, kConfigCountLimit);
  EXPECT_EQ(options_.FindOptions.MaxHistory, kConfigCountLimit);
  TMySettings doc;
  options_.WriteOptions(doc);
  TMyString text;
  // Key numbers are written in hexadecimal, so 3ff is 1023 and 400 would be the 1025th entry. No
  // path was loaded here, so the keys written reach up to the maximum and do not stop at the
  // entries held.
  EXPECT_TRUE(doc.ReadString("reopen", "file[3ff]", text));
  EXPECT_FALSE(doc.ReadString("reopen", "file[400]", text));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(Config, AddReopenFile) {
  options_.reopen.CountMax = 3;
  // Each new path goes to the front and the oldest falls off the end, so after four additions to
  // three places /a is gone.
  for (const char* p : {"/a", "/b", "/c", "/d"}) EXPECT_TRUE(options_.AddReopenFile(p, "\\f\\", false, true));
  EXPECT_EQ(ReopenPaths(), (V{"/d", "/c", "/b"}));
  // A path already held moves to the front instead of appearing twice, and takes over the new
  // read-only flag.
  EXPECT_TRUE(options_.AddReopenFile("/b", "\\new\\", true, true));
  EXPECT_EQ(ReopenPaths(), (V{"/b", "/d", "/c"}));
  EXPECT_TRUE(options_.GetReopenEntry(0)->readonly);
  // Notes.ozt and notes.ozt are two files: both stay in the list.
  EXPECT_TRUE(options_.AddReopenFile("/D", "\\new\\", false, true));
  // /D does not match /d, so it takes a place of its own and pushes out /c, which was last.
  EXPECT_EQ(ReopenPaths(), (V{"/D", "/b", "/d"}));
  EXPECT_FALSE(options_.AddReopenFile("", "x", false, true));
  EXPECT_FALSE(options_.AddReopenFile(nullptr, "x", false, true));
  EXPECT_FALSE(options_.SetReopenFolder("/B", "\\sel\\"));
  EXPECT_TRUE(options_.SetReopenFolder("/d", "\\sel\\"));
  EXPECT_FALSE(options_.SetReopenFolder("/zzz", "\\sel\\"));
  EXPECT_FALSE(options_.SetReopenFolder("/d", ""));
  EXPECT_STREQ(options_.GetReopenFolder("/d").c_str(), "\\sel\\");
  EXPECT_STREQ(options_.GetReopenFolder("/D").c_str(), "\\new\\");
  // An unknown or null path gives an empty string, so callers need no check of their own before
  // asking.
  EXPECT_STREQ(options_.GetReopenFolder("/zzz").c_str(), "");
  EXPECT_STREQ(options_.GetReopenFolder(nullptr).c_str(), "");
}

TEST_F(Config, FindRequestReading) {
  struct {
    const char* direction;
    bool up;
  } dirs[] = {{"-1", true}, {"0", false}, {"1", false}, {"-7", true}};
  // The sign alone decides: -1 and -7 both search upwards, while 0 and 1 search downwards.
  for (const auto& d : dirs) {
    ASSERT_TRUE(LoadLines({std::string("FindOptions.Direction\t\t=") + d.direction}));
    EXPECT_EQ(options_.FindOptions.SearchUp(), d.up) << d.direction;
  }
  options_.FindOptions.History.Clear();
  // The empty str[1] is skipped; "one" and "two" then fill the two places and "three" replaces
  // "two", as in the reopen list.
  ASSERT_TRUE(LoadLines({"FindOptions.StrCount\t\t=4", "FindOptions.MaxCount\t\t=2", "FindOptions.str[0]\t\t=one",
                         "FindOptions.str[1]\t\t=", "FindOptions.str[2]\t\t=two", "FindOptions.str[3]\t\t=three",
                         "FindOptions.CaseSens\t\t=yes", "FindOptions.InSubNodes\t\t=1"}));
  EXPECT_EQ(options_.FindOptions.MaxHistory, 2);
  ASSERT_EQ(options_.FindOptions.History.Count(), 2);
  EXPECT_STREQ(options_.FindOptions.History.Text(0), "one");
  EXPECT_STREQ(options_.FindOptions.History.Text(1), "three");
  // No key here sets the search text, so it is taken from the first history entry.
  EXPECT_STREQ(options_.FindOptions.FindText.c_str(), "one");
  // Both "yes" and "1" switch a flag on; InOutline has no key in the file, so its flag ends up
  // off.
  EXPECT_TRUE(options_.FindOptions.CaseSens());
  EXPECT_TRUE(options_.FindOptions.InSubNodes());
  EXPECT_FALSE(options_.FindOptions.InOutline());
}

TEST_F(Config, RootFolderAndTitle) {
  struct {
    const char* root;
    const char* expected;
  } roots[] = {{"\\Mine\\data", "\\Mine\\data\\"}, {"", "\\Ventrel\\data\\"}, {"\\x\\", "\\x\\"}};
  // A missing closing backslash is added, one already there is not doubled, and an empty value
  // falls back to the default folder.
  for (const auto& r : roots) {
    ASSERT_TRUE(LoadLines({std::string("Yoq4DvkStart.RootFolder\t\t=") + r.root}));
    EXPECT_STREQ(options_.Yoq4DvkStart.RootFolder.c_str(), r.expected) << r.root;
  }
  // A title made only of blanks counts as empty and gets the default; one with other characters
  // keeps its outer blanks, as the case after the loop shows.
  for (const char* title : {"", "  \t "}) {
    ASSERT_TRUE(LoadLines({std::string("application.title\t\t=") + title}));
    EXPECT_STREQ(options_.application.title.c_str(), "Orlune");
  }
  ASSERT_TRUE(LoadLines({"application.title\t\t= Mine "}));
  EXPECT_STREQ(options_.application.title.c_str(), " Mine ");
}

TEST_F(Config, FileThatCannotBeReadIsNeverStoredOver) {
  // A folder where the file should be: it exists but cannot be read as one.
  std::filesystem::create_directory(Path("ventrel.ini"));
  options_.TreeView.ExpandDelay = 42;
  // A save keeps lines it does not know, so replacing something it cannot read would lose them; it
  // has to refuse.
  EXPECT_FALSE(options_.SaveConfigFile(Path("ventrel.ini").c_str()));
  EXPECT_TRUE(std::filesystem::is_directory(Path("ventrel.ini")));
  EXPECT_FALSE(options_.LoadConfigFile(Path("ventrel.ini").c_str()));
  // The failed load must leave the members as they were, so 42 is still here.
  EXPECT_EQ(options_.TreeView.ExpandDelay, 42);
  EXPECT_FALSE(options_.LoadConfigFile(Path("missing.ini").c_str()));
  EXPECT_FALSE(options_.SaveConfigFile(""));
}

TEST_F(Config, GlyphFolder) {
  // The default is returned even though the folder does not exist yet; creating it does not change
  // the answer.
  EXPECT_EQ(options_.GetGlyphFolder(), options_.programFolder + "glyphs/");
  std::filesystem::create_directory(Path("glyphs"));
  EXPECT_EQ(options_.GetGlyphFolder(), options_.programFolder + "glyphs/");
  std::filesystem::create_directory(Path("mine"));
  // A configured folder is used if it exists, and comes back with a closing slash although it is
  // set without one here. The missing folder set afterwards leads back to the default.
  options_.BtnGlyph.path = (options_.programFolder + "mine").c_str();
  EXPECT_EQ(options_.GetGlyphFolder(), options_.programFolder + "mine/");
  options_.BtnGlyph.path = "/no/such/folder/";
  EXPECT_EQ(options_.GetGlyphFolder(), options_.programFolder + "glyphs/");
}

TEST_F(Config, ConfigFileLocation) {
  EXPECT_EQ(GetConfigFilePath(options_.programFolder, true), options_.programFolder + "ventrel.ini");
  // A program folder nobody can write to (here: one that does not exist)
  // sends the file to the user's configuration folder.
  qputenv("XDG_CONFIG_HOME", dir_.path().toUtf8());
  const std::string user = Path("orlune/ventrel.ini");
  // With false the call only answers and creates nothing; with true it also makes the user's
  // folder, so that a save can follow at once.
  EXPECT_EQ(GetConfigFilePath("/no/such/program/", false), user);
  EXPECT_FALSE(std::filesystem::exists(Path("orlune")));
  EXPECT_EQ(GetConfigFilePath("/no/such/program/", true), user);
  EXPECT_TRUE(std::filesystem::is_directory(Path("orlune")));
  // The variable belongs to the whole process; left set, it would send later tests to a folder
  // that is deleted with this fixture.
  qunsetenv("XDG_CONFIG_HOME");
}

// An installed program folder takes no writes even when its owner (root)
// runs the program: the marker alone decides. A file shipped there is
// still read until the user has one of their own.
TEST_F(Config, AnInstalledProgramFolderKeepsNoSettings) {
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  const std::string user = config.filePath("orlune/ventrel.ini").toStdString();
  // The marker counts by being there, so an empty file is enough.
  WriteWholeFile(Path(kInstalledMarkerName), "");
  EXPECT_EQ(GetConfigFilePath(options_.programFolder, true), user);
  WriteWholeFile(Path("ventrel.ini"), "");
  EXPECT_EQ(GetConfigFilePath(options_.programFolder, true), user);
  EXPECT_EQ(GetConfigFilePath(options_.programFolder, false), Path("ventrel.ini"));
  // The calls with true above have already made the user's folder, so the file can be put into it.
  WriteWholeFile(user, "");
  EXPECT_EQ(GetConfigFilePath(options_.programFolder, false), user);
  qunsetenv("XDG_CONFIG_HOME");
}

TEST(FindOptionsHistory, AddHistory) {
  __TFindOptions find;
  // All bits are on except 0x20, which as a signed number is -33; a scope flag therefore starts on
  // unless it is that bit.
  EXPECT_EQ(find.Scope, int32_t(0xFFFFFFDF));
  EXPECT_TRUE(find.InLinkedFile());
  EXPECT_FALSE(find.InSubNodes());
  EXPECT_TRUE(find.Rewind());
  EXPECT_FALSE(find.SearchUp());
  // Each text goes on top, so counting down from 16 leaves t1 first and t16 last, at index 15.
  for (int i = 16; i >= 1; --i) find.AddHistory(("t" + std::to_string(i)).c_str(), true);
  ASSERT_EQ(find.History.Count(), 16);
  EXPECT_TRUE(find.AddHistory("abc", true));
  EXPECT_EQ(find.History.Count(), 16);
  EXPECT_STREQ(find.History.Text(0), "abc");
  EXPECT_EQ(find.History.IndexOfText("t16"), -1);  // the 16th entry was dropped
  EXPECT_TRUE(find.AddHistory("t4", true));        // the 5th entry moves to the top
  EXPECT_STREQ(find.History.Text(0), "t4");
  EXPECT_EQ(find.History.Count(), 16);
  // Moving t4 from index 4 to the top shifts only the entries that stood above it, so t15 stays at
  // index 15.
  EXPECT_EQ(find.History.IndexOfText("t15"), 15);
  EXPECT_TRUE(find.AddHistory("ABC", true));  // case-sensitive: both stay
  EXPECT_GE(find.History.IndexOfText("abc"), 0);
  EXPECT_FALSE(find.AddHistory("", true));
  EXPECT_FALSE(find.AddHistory(nullptr, true));

  __TFindOptions none;
  // A maximum of 0 still leaves room for one entry, so "y" replaces "x".
  none.MaxHistory = 0;
  EXPECT_TRUE(none.AddHistory("x", false));  // no removal from an empty list
  EXPECT_TRUE(none.AddHistory("y", false));
  ASSERT_EQ(none.History.Count(), 1);
  EXPECT_STREQ(none.History.Text(0), "y");

  // "ABC" is the last text accepted: the empty and null calls after it were refused and left the
  // top as it was.
  __TFindOptions copy(find);
  EXPECT_EQ(copy.History.Count(), find.History.Count());
  EXPECT_STREQ(copy.History.Text(0), "ABC");
}

}  // namespace
