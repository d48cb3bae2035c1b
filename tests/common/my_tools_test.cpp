/*
 * Exercises the MyTools helpers for paths, names, URLs, numbers and files. The text helpers run
 * through tables, while the file tests build real entries in a scratch folder, act on them through
 * the helpers and check the outcome with system calls or a second helper. Package paths are joined
 * with backslashes and disk paths with slashes, and each family has its own table because the two
 * treat empty parts differently. The stale-entry test changes XDG_RUNTIME_DIR for the whole
 * process, so it has to restore it before it ends.
 */
#include "common/my_tools.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "common/my_exception.h"
#include "support/scratch_dir.h"

using namespace MyTools;

TEST(MyTools, AttributesAndReadOnly) {
  TScratchDir dir;
  const std::string file = dir.Write("f.txt", "x");
  const std::string hidden = dir.Write(".hidden", "x");
  EXPECT_FALSE(PathExists(""));
  EXPECT_FALSE(PathExists(nullptr));
  EXPECT_FALSE(PathExists((dir / "none").c_str()));
  EXPECT_TRUE(PathExists(dir.Path().c_str()));
  EXPECT_EQ(GetAttributes(file.c_str()), kAttrArchive);
  // The hidden bit comes from the leading dot in the name and is added to the archive bit of a
  // regular file.
  EXPECT_EQ(GetAttributes(hidden.c_str()), kAttrArchive | kAttrHidden);
  EXPECT_EQ(GetAttributes(dir.Path().c_str()), kAttrDirectory);
  EXPECT_EQ(GetAttributes((dir / "none").c_str()), 0u);
  EXPECT_TRUE(IsDirectory(dir.Path().c_str()));

  ASSERT_TRUE(SetReadOnly(file.c_str(), true));
  EXPECT_TRUE(IsReadOnly(file.c_str()));
  struct stat st;
  ::stat(file.c_str(), &st);
  // 0222 covers the write bits of owner, group and others, and all three have to be clear.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  ASSERT_TRUE(SetReadOnly(file.c_str(), false));
  EXPECT_FALSE(IsReadOnly(file.c_str()));
  EXPECT_FALSE(SetReadOnly((dir / "none").c_str(), true));
}

// Backslashes meeting at the joint collapse to one, while the outer ones stay: "\Ventrel\\" and
// "\\data\" give "\Ventrel\data\". An empty path still gets a leading backslash. AppendPath
// changes its argument and CombinePackagePath returns a new text, and both have to agree.
TEST(MyTools, PackagePathJoin) {
  const struct {
    const char* path;
    const char* name;
    const char* joined;
  } cases[] = {{"C:\\dir\\", "\\name", "C:\\dir\\name"},
               {"C:\\", "", "C:\\"},
               {"", "x", "\\x"},
               {"\\Ventrel\\\\", "\\\\data\\", "\\Ventrel\\data\\"},
               {"a/b", "c", "a/b\\c"}};
  for (const auto& c : cases) {
    TMyString p(c.path);
    AppendPath(p, c.name);
    EXPECT_STREQ(p.c_str(), c.joined) << c.path << " + " << c.name;
    EXPECT_EQ(CombinePackagePath(c.path, c.name), c.joined);
  }
  TMyString t("\\\\a\\\\");
  EXPECT_EQ(TrimLeadingBackslashes(t, false), 1);
  EXPECT_EQ(TrimTrailingBackslashes(t, true), 2);
  EXPECT_STREQ(t.c_str(), "\\a");
}

// Unlike package paths, an empty folder adds no separator, and "/etc" behind it even loses its
// slash and becomes relative. A backslash is an ordinary character here.
TEST(MyTools, DiskPathJoin) {
  const struct {
    const char* folder;
    const char* name;
    const char* joined;
  } cases[] = {{"/home/u/", "/notes.ozt", "/home/u/notes.ozt"},
               {"/", "x", "/x"},
               {"", "x", "x"},
               {"", "/etc", "etc"},
               {"/tmp//", "", "/tmp/"},
               {"rel", "a\\b", "rel/a\\b"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CombinePath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
    TMyString p(c.folder);
    AppendDiskPath(p, c.name);
    EXPECT_STREQ(p.c_str(), c.joined);
  }
  EXPECT_TRUE(IsDotEntry("."));
  EXPECT_TRUE(IsDotEntry(".."));
  EXPECT_FALSE(IsDotEntry("..."));
  EXPECT_FALSE(IsDotEntry(".a"));
}

// Bytes above 127 pass whether or not they form valid UTF-8, as the lone 0xE9 shows. The names "."
// and ".." are refused because they mean the folder itself and its parent; "..." is an ordinary
// name.
TEST(MyTools, FileNameCheck) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {{"notes.txt", true},  {"caf\xC3\xA9 \xE9", true},
               {"a|b", false},       {"a\nb", false},
               {"tab\there", false}, {"drive:", false},
               {"", false},          {".", false},
               {"..", false},        {"...", true},
               {"a/b", false},       {"a\\b", false},
               {".profile", true}};
  for (const auto& c : cases) EXPECT_EQ(IsValidFileName(c.name), c.valid) << c.name;
  EXPECT_FALSE(IsValidFileName(nullptr));
  EXPECT_TRUE(IsValidDiskName(std::string(255, 'a').c_str()));
  EXPECT_FALSE(IsValidDiskName(std::string(256, 'a').c_str()));

  CheckFileNameOK("fine \xE9");
  try {
    CheckFileNameOK("bad:");
    FAIL() << "accepted";
  } catch (const EMyLocaleException& e) {
    EXPECT_STREQ(e.Identifier.c_str(), "MyTools.BadFileNameErr");
    EXPECT_STREQ(e.what(),
                 "Bad folder name or file name.\nFolder name or file name does NOT allow Control characters and "
                 "'\\  /  :  *  ?  \"  <  >  |'");
    EXPECT_STREQ(e.Parameters.c_str(), "Filename = bad:");
    EXPECT_STREQ(e.Where.c_str(), "MyTools::CheckFileNameOK()");
  }
  try {
    CheckFileNameOK("");
    FAIL() << "accepted";
  } catch (const EMyLocaleException& e) {
    EXPECT_STREQ(e.Identifier.c_str(), "MyTools.EmptyFileNameErr");
    EXPECT_STREQ(e.what(), "Folder or file name can NOT be empty!");
  }
}

TEST(MyTools, MakeValidFileName) {
  TMyString first, second;
  MakeValidFileName(first, "_");
  MakeValidFileName(second, "_");
  // The number comes from a counter that runs on between calls, so the test reads the first value
  // and expects the next one instead of fixed numbers. The offset 7 is the length of "unknown".
  const int n = std::atoi(first.c_str() + 7);
  EXPECT_EQ(std::string(first.c_str(), 7), "unknown");
  EXPECT_EQ(std::string(second.c_str()), "unknown" + std::to_string(n + 1));

  // Forbidden visible characters are replaced but control characters are dropped: "a:b?c" gives
  // "a_b_c", while "a\tb" gives "ab". A name left empty or made of one or two dots becomes "_"
  // whatever the replacement, as "." with "-" shows.
  const struct {
    const char* in;
    const char* replacement;
    const char* out;
  } cases[] = {
      {"a:b?c", "_", "a_b_c"}, {"a\tb", "_", "ab"}, {"x/y\\z", nullptr, "xyz"}, {"..", "_", "_"}, {".", "-", "_"},
      {"\t\n", "_", "_"},      {"<>", "", "_"},     {"ok \xE9", "_", "ok \xE9"}};
  for (const auto& c : cases) {
    TMyString s(c.in);
    MakeValidFileName(s, c.replacement);
    EXPECT_STREQ(s.c_str(), c.out) << c.in;
  }
  // Cut to what a file system allows, never inside a UTF-8 character.
  std::string longName(254, 'a');
  // This makes 258 bytes. A cut at 255 would keep 0xC3 without its second byte, so the cut has to
  // step back to 254.
  longName += "\xC3\xA9\xC3\xA9";
  TMyString s(longName.c_str());
  MakeValidFileName(s, "_");
  EXPECT_EQ(std::string(s.c_str()), std::string(254, 'a'));
}

TEST(MyTools, MakeUrl) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"HTTP://Example.com", "HTTP://Example.com"},
      {"  https://x.org/a  ", "https://x.org/a"},
      {"MailTo:me@x.org", "MailTo:me@x.org"},
      {"C:\\dir\\f.txt", "file://C:/dir/f.txt"},
      {"\\\\server\\share\\f", "file:////server/share/f"},
      {"/home/u/f.txt", "file:///home/u/f.txt"},
      {"me@example.org", "mailto:me@example.org"},
      {"word", "http://www.word.com"},
      {"example.org", "http://example.org"},
      {"user@host", "http://www.user@host.com"},
  };
  for (const auto& c : cases) {
    TMyString t(c.in);
    EXPECT_TRUE(MakeUrl(t)) << c.in;
    EXPECT_STREQ(t.c_str(), c.out) << c.in;
  }
  TMyString blank(" \t\r\n ");
  EXPECT_FALSE(MakeUrl(blank));
}

// The value -9 is the fallback and no case parses to it, so it shows when the fallback was used:
// for null or blank text and for "0xZZ". In contrast "abc" and a bare "0x" give 0, and a number
// too large for an int stops at 2147483647.
TEST(MyTools, TextToInt) {
  const struct {
    const char* text;
    int value;
  } cases[] = {{"  0x1F", 31}, {"0xZZ", -9}, {"0x", 0},     {"12abc", 12}, {"", -9},  {"  ", -9},
               {"-7", -7},     {"\t42", 42}, {"0XfF", 255}, {"abc", 0},    {"+5", 5}, {"99999999999", 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text, -9), c.value) << c.text;
  EXPECT_EQ(TextToInt(nullptr, -9), -9);
}

TEST(MyTools, FindBytesInFile) {
  TScratchDir dir;
  // The file is built so that matches lie at awkward offsets. Each replacement is as long as the
  // bytes it replaces, so the positions stay fixed: "NEEDL" covers 32766 to 32770, and "TAIL" ends
  // at 69999, the last of 70000 bytes.
  std::string data(70000, 'x');
  data.replace(32766, 5, "NEEDL");  // straddles the first window's end
  data.replace(69996, 4, "TAIL");   // the file's last bytes
  data.replace(50000, 3, "MiX");
  const std::string path = dir.Write("big.bin", data);
  const struct {
    const char* pattern;
    bool cs;
    int at;
  } cases[] = {{"NEEDL", true, 32766}, {"TAIL", true, 69996}, {"needl", false, 32766}, {"needl", true, -1},
               {"mix", false, 50000},  {"xN", true, 32765},   {"", true, -1},          {"nothere", false, -1}};
  for (const auto& c : cases) EXPECT_EQ(FindBytesInFile(path.c_str(), c.pattern, c.cs), c.at) << c.pattern;

  const std::string small = dir.Write("small.bin", "abc");
  EXPECT_EQ(FindBytesInFile(small.c_str(), "abcd", true), -1);  // longer than the file
  EXPECT_EQ(FindBytesInFile(small.c_str(), "c", true), 2);
  EXPECT_EQ(FindBytesInFile((dir / "none").c_str(), "a", true), -1);
  EXPECT_EQ(FindBytesInFile(nullptr, "a", true), -1);
  EXPECT_EQ(FindBytesInFile(path.c_str(), nullptr, true), -1);
}

TEST(MyTools, ProgramFolderAndFileTimes) {
  const std::string folder = GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(GetModulePath().rfind(folder, 0), 0u);

  TScratchDir dir;
  const std::string file = dir.Write("f", "x");
  const uint64_t now = FileTimeToU64(GetSystemFileTime());
  const uint64_t mod = FileTimeToU64(GetFileModifyTime(file.c_str()));
  // File times count 100 ns units, so the allowance here is 2 seconds and the one below is 60.
  // Both are added to one side because subtracting unsigned values could wrap.
  EXPECT_LE(mod, now + 20000000ULL);
  EXPECT_GE(mod + 600000000ULL, now);  // within a minute
  EXPECT_THROW(GetFileModifyTime((dir / "none").c_str()), EMyLocaleException);

  // The first number is the start of 1970 counted from 1601. One day of 86400 seconds leads to 2
  // January, a Friday, which is 5 when Sunday is 0. The extra 5000 units are half a millisecond
  // and must not disturb the date.
  const SYSTEMTIME st = FileTimeToLocalSystemTime(U64ToFileTime(116444736000000000ULL + 10000000ULL * 86400 + 5000));
  EXPECT_EQ(st.wYear, 1970);  // TZ=UTC in the test environment
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 2);
  EXPECT_EQ(st.wDayOfWeek, 5);
}

TEST(MyTools, FindDataAndSameFile) {
  TScratchDir dir;
  const std::string file = dir.Write("data.bin", "12345");
  TFindData fd;
  ASSERT_TRUE(GetFindData(file.c_str(), &fd));
  EXPECT_EQ(fd.nFileSize, 5u);
  EXPECT_EQ(fd.cFileName, "data.bin");
  EXPECT_EQ(fd.dwFileAttributes, kAttrArchive);
  EXPECT_EQ(fd.ftLastWriteTime, GetFileModifyTime(file.c_str()));
  ASSERT_TRUE(GetFindData((dir.Path() + "/").c_str(), &fd));
  EXPECT_EQ(fd.dwFileAttributes, kAttrDirectory);
  EXPECT_FALSE(GetFindData((dir / "none").c_str(), &fd));
  EXPECT_FALSE(GetFindData(file.c_str(), nullptr));

  ASSERT_EQ(::link(file.c_str(), (dir / "hard").c_str()), 0);
  ASSERT_EQ(::symlink(file.c_str(), (dir / "soft").c_str()), 0);
  const std::string other = dir.Write("other.bin", "12345");
  // Sameness goes by the file behind the path, not by spelling or content: both kinds of link and
  // the "/./" detour count as the same file, while other.bin with equal bytes does not.
  EXPECT_TRUE(IsSameFile(file.c_str(), (dir / "hard").c_str()));
  EXPECT_TRUE(IsSameFile(file.c_str(), (dir / "soft").c_str()));
  EXPECT_TRUE(IsSameFile(file.c_str(), (dir.Path() + "/./data.bin").c_str()));
  EXPECT_FALSE(IsSameFile(file.c_str(), other.c_str()));
  EXPECT_FALSE(IsSameFile(file.c_str(), (dir / "none").c_str()));
}

TEST(MyTools, WriteProbe) {
  TScratchDir dir;
  const std::string file = dir.Write("doc.ozt", "x");
  const std::string userFile = dir.Write("~$~$~$~$.~$~", "the user's own");
  EXPECT_TRUE(CanCreateFileIn(dir.Path().c_str()));
  EXPECT_TRUE(CanWriteFile(file.c_str()));
  EXPECT_EQ(ReadWholeFile(userFile), "the user's own");  // never truncated or removed
  EXPECT_FALSE(CanCreateFileIn((dir / "none").c_str()));
  EXPECT_FALSE(CanWriteFile((dir / "none").c_str()));
  ASSERT_TRUE(SetReadOnly(file.c_str(), true));
  // This is expected of the superuser too, so the answer cannot rest on trying to open the file,
  // which root can normally do despite the mode.
  EXPECT_FALSE(CanWriteFile(file.c_str()));
  if (::geteuid() != 0) {  // the superuser may create files anywhere
    ::chmod(dir.Path().c_str(), 0500);
    EXPECT_FALSE(CanCreateFileIn(dir.Path().c_str()));
    ::chmod(dir.Path().c_str(), 0700);
  }
  std::vector<std::string> left;
  ListFiles(left, dir.Path(), "*.*", false);
  // The two are doc.ozt and the user's file.
  EXPECT_EQ(left.size(), 2u);  // no probe left behind
}

TEST(MyTools, ListFilesAndFolders) {
  TScratchDir dir;
  ::mkdir((dir / "sub").c_str(), 0700);
  ::mkdir((dir / "sub/deeper").c_str(), 0700);
  dir.Write("a.txt", "");
  dir.Write("B.TXT", "");
  dir.Write("c.dat", "");
  dir.Write("sub/d.txt", "");
  dir.Write("sub/deeper/e.txt", "");
  ::symlink(dir.Path().c_str(), (dir / "sub/loop").c_str());  // a link back up must not loop
  ::symlink((dir / "a.txt").c_str(), (dir / "link.txt").c_str());
  ::symlink((dir / "gone").c_str(), (dir / "dangling.txt").c_str());

  std::vector<std::string> flat;
  ListFiles(flat, dir.Path(), "*.txt", false);
  // A folder is read in no fixed order, so the names are sorted first; 'B' (66) comes before 'a'
  // (97). The link to a file counts as a file, and the dangling one is left out.
  std::sort(flat.begin(), flat.end());
  EXPECT_EQ(flat, (std::vector<std::string>{dir / "B.TXT", dir / "a.txt", dir / "link.txt"}));

  std::vector<std::string> all;
  ListFiles(all, dir.Path(), "*.txt", true);
  // Three files from the top folder and one from each level below. Following the loop link would
  // add more. The first three come in folder order, so only the last two are compared by position.
  ASSERT_EQ(all.size(), 5u);
  // The files of a folder come before those of its sub-folders.
  EXPECT_EQ(all[3], dir / "sub/d.txt");
  EXPECT_EQ(all[4], dir / "sub/deeper/e.txt");

  std::vector<std::string> subs;
  ListSubFolders(subs, dir / "sub", "*.*");
  // The linked folder "loop" is not listed, and "*.*" also accepts "deeper", which has no dot.
  EXPECT_EQ(subs, (std::vector<std::string>{dir / "sub/deeper"}));
  std::vector<std::string> none;
  ListFiles(none, dir / "missing", "*.*", true);
  ListSubFolders(none, dir / "missing", "*");
  EXPECT_TRUE(none.empty());

  const struct {
    const char* name;
    const char* mask;
    bool match;
  } masks[] = {{"a.txt", "*.*", true},   {"noext", "*.*", true},     {"A.TXT", "*.txt", true},
               {"a.txt", "?.txt", true}, {"ab.txt", "?.txt", false}, {"a.txt2", "*.txt", false},
               {"x", "*", true}};
  for (const auto& m : masks) EXPECT_EQ(MatchFileMask(m.name, m.mask), m.match) << m.name << " " << m.mask;
}

TEST(MyToolsTemp, StaleEntriesGoAndRecentOnesStay) {
  char templ[] = "/tmp/orlune-stale-XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied at once, because the setenv below may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", templ, 1);
  TMyString folder;
  ASSERT_TRUE(MyTools::GetTempFolder(folder));
  const std::string stale = std::string(folder.c_str()) + "stale";
  const std::string fresh = std::string(folder.c_str()) + "fresh";
  // The call changes folder to the new subfolder, so the stale and fresh paths have to be built
  // before it.
  ASSERT_TRUE(MyTools::MakeTempSubfolder(folder));  // a recent operation's folder
  std::FILE* f = std::fopen(stale.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  f = std::fopen(fresh.c_str(), "w");
  std::fclose(f);
  // Access and modification time are both set to 172800 seconds ago, twice the age limit passed
  // below.
  const timespec twoDaysAgo[2] = {{::time(nullptr) - 2 * 86400, 0}, {::time(nullptr) - 2 * 86400, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), twoDaysAgo, 0), 0);

  EXPECT_EQ(MyTools::RemoveStaleTempEntries(86400), 1);
  EXPECT_FALSE(MyTools::PathExists(stale.c_str()));
  EXPECT_TRUE(MyTools::PathExists(fresh.c_str()));
  EXPECT_TRUE(MyTools::PathExists(folder.c_str()));

  if (saved.empty())
    unsetenv("XDG_RUNTIME_DIR");
  else
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  MyTools::RemoveTree(templ);
}
