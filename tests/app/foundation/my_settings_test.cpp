/*
 * Drives the settings document through text: a string goes in through a memory stream, entries are
 * read or written by section and key, and the saved bytes are compared with literals. That pins
 * the stored form: section, dot, key, two tabs, an equals sign and the value, with CR LF between
 * lines and none after the last. Separate tests cover the text conversions, the hashed lookup, and
 * streams and files that fail. A load replaces what the document held, so one document can serve
 * several loads within a test.
 */
#include "foundation/my_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/my_file_stream.h"
#include "common/my_memory_stream.h"
#include "support/scratch_dir.h"

namespace {

// Rewinds after writing, because the write leaves the position at the end and the load has to see
// the text from its first byte. A failed ASSERT_TRUE returns from this helper only; the calling
// test goes on.
void LoadText(TMySettings& doc, const std::string& text) {
  TMyMemoryStream stream;
  if (!text.empty()) stream.write(text.data(), int(text.size()));
  stream.SetPosition(0);
  ASSERT_TRUE(doc.LoadFromStream(stream));
}

// Checks with EXPECT_TRUE because the ASSERT macros return without a value and do not compile in a
// function that returns a string. The test on GetMemory keeps std::string from being built on a
// null pointer.
std::string SaveText(TMySettings& doc) {
  TMyMemoryStream stream;
  EXPECT_TRUE(doc.SaveToStream(stream));
  return std::string(stream.GetMemory() ? stream.GetMemory() : "", stream.GetSize());
}

TEST(MySettings, ForeignLinesSurviveAndWritesReplaceInPlace) {
  const std::string file =
      "; comment\r\n"
      "  # indented comment\r\n"
      "=starts with equals\r\n"
      "no equals sign\r\n"
      "\r\n"
      "A.key  \t=first\r\n"
      "a.KEY\t\t=second\r\n"
      "Other.x\t\t= keep blanks \r\n";
  TMySettings doc;
  LoadText(doc, file);
  TMyString v;
  // Lookup ignores case and the blanks before the equals sign, so "A.key  \t=first" answers to a
  // and key. Blanks after the equals sign belong to the value.
  ASSERT_TRUE(doc.ReadString("a", "key", v));
  EXPECT_STREQ(v.c_str(), "first");  // the first of two entries
  ASSERT_TRUE(doc.ReadString("Other", "x", v));
  EXPECT_STREQ(v.c_str(), " keep blanks ");
  EXPECT_FALSE(doc.ReadString("no equals sign", "", v));

  // Replaces the first matching entry only and takes over the caller's spelling: "A.key  \t=first"
  // becomes "A.Key\t\t=new", while the duplicate below keeps its old text. A key that is not there
  // yet goes to the end.
  ASSERT_TRUE(doc.WriteString("A", "Key", "new"));
  ASSERT_TRUE(doc.WriteInt("New", "n", 7));
  // The final CR LF is dropped; everything else is written back in place.
  EXPECT_EQ(SaveText(doc),
            "; comment\r\n"
            "  # indented comment\r\n"
            "=starts with equals\r\n"
            "no equals sign\r\n"
            "\r\n"
            "A.Key\t\t=new\r\n"
            "a.KEY\t\t=second\r\n"
            "Other.x\t\t= keep blanks \r\n"
            "New.n\t\t=7");
}

TEST(MySettings, LinesEndInCrLfOrLf) {
  // What a Linux editor writes loads whole; a lone CR stays in its line;
  // whatever was read, the program writes CR LF back.
  const struct {
    // One CR directly before an LF counts as part of the line end. In "a\rb\r\r\nc\r" the second
    // of the two CRs goes with the LF, which leaves the lines "a\rb\r" and "c\r".
    const char* text;
    std::vector<std::string> lines;
    // A single empty line saves as no bytes at all, the same as a document without lines, so "\n"
    // does not come back as one line after a save and a load.
    const char* saved;
  } cases[] = {
      {"a.b\t\t=1\nc.d\t\t=2\n", {"a.b\t\t=1", "c.d\t\t=2"}, "a.b\t\t=1\r\nc.d\t\t=2"},
      {"a\r\nb\nc", {"a", "b", "c"}, "a\r\nb\r\nc"},
      {"a\n\nb", {"a", "", "b"}, "a\r\n\r\nb"},
      {"a\rb\r\r\nc\r", {"a\rb\r", "c\r"}, "a\rb\r\r\nc\r"},
      {"\n", {""}, ""},
  };
  for (const auto& c : cases) {
    TMySettings doc;
    LoadText(doc, c.text);
    std::vector<std::string> got;
    for (int i = 0; i < doc.lines.Count(); ++i) got.emplace_back(doc.lines.Text(i));
    EXPECT_EQ(got, c.lines) << c.text;
    EXPECT_EQ(SaveText(doc), c.saved) << c.text;
  }
  TMySettings doc;
  LoadText(doc, "; made on Linux\nA.x\t\t=1\nA.y\t\t= two \n");
  TMyString v;
  ASSERT_TRUE(doc.ReadString("A", "y", v));
  EXPECT_STREQ(v.c_str(), " two ");
  // Empty lines in the middle count: x, two empty ones and y make four. The CR LF after y ends
  // that line and does not start a fifth.
  LoadText(doc, "x\r\n\r\n\r\ny\r\n");
  EXPECT_EQ(doc.lines.Count(), 4);
  EXPECT_EQ(SaveText(doc), "x\r\n\r\n\r\ny");
  LoadText(doc, "");
  EXPECT_EQ(doc.lines.Count(), 0);
  EXPECT_EQ(SaveText(doc), "");
}

// Only whole words for false, in whatever case, give false; other text counts as true. So "off",
// the empty text and "false " with its trailing blank are true.
TEST(MySettings, BoolAndIntWords) {
  struct BoolCase {
    const char* text;
    bool value;
  } bools[] = {{"No", false}, {"FALSE", false}, {"0", false},  {".F.", false}, {"none", false}, {"n", false},
               {"yes", true}, {"2", true},      {"off", true}, {"", true},     {" no", true},   {"false ", true}};
  for (const auto& c : bools) EXPECT_EQ(SettingsTextToBool(c.text), c.value) << "'" << c.text << "'";

  // Hex digits fill 32 bits and wrap into the sign, so 0xffffffff is -1, while a decimal that is
  // too large stops at 2147483647. Leading blanks are skipped, reading ends at the first character
  // that does not fit ("12abc" gives 12), and text without digits gives 0.
  struct IntCase {
    const char* text;
    int value;
  } ints[] = {{"0x1A", 26},
              {" 0x10", 16},
              {"0x", 0},
              {"0xZZ", 0},
              {"-5", -5},
              {"12abc", 12},
              {"abc", 0},
              {"0xffffffff", -1},
              {"0X80000005", int(0x80000005u)},
              {"\t 42", 42},
              {"99999999999", 2147483647}};
  for (const auto& c : ints) EXPECT_EQ(SettingsTextToInt(c.text), c.value) << "'" << c.text << "'";

  EXPECT_DOUBLE_EQ(SettingsTextToFloat("15.000000"), 15.0);
  EXPECT_DOUBLE_EQ(SettingsTextToFloat(" 2.5x"), 2.5);
  EXPECT_DOUBLE_EQ(SettingsTextToFloat("abc"), 0.0);
}

TEST(MySettings, TypedWritesAndKeys) {
  TMySettings doc;
  EXPECT_TRUE(doc.WriteInt("S", "i", -1));
  // Colours are written as unsigned hex, so -1 is stored as 0xffffffff, where WriteInt stores -1.
  EXPECT_TRUE(doc.WriteColor("S", "c", -1));
  EXPECT_TRUE(doc.WriteColor("S", "zero", 0));
  EXPECT_TRUE(doc.WriteColor("S", "sys", int(0x80000005u)));
  EXPECT_TRUE(doc.WriteFloat("S", "f", 15));
  EXPECT_TRUE(doc.WriteBool("S", "b", false));
  // The blank in the section name is dropped, giving MainForm.left, and a null value is stored as
  // an empty one. Section or key may be empty, but not both.
  EXPECT_TRUE(doc.WriteString("Main Form", "left", nullptr));
  EXPECT_TRUE(doc.WriteString("", "lang", "x"));
  EXPECT_TRUE(doc.WriteString("sec", "", "y"));
  EXPECT_FALSE(doc.WriteString("", "", "z"));
  EXPECT_EQ(SaveText(doc),
            "S.i\t\t=-1\r\nS.c\t\t=0xffffffff\r\nS.zero\t\t=0x0\r\nS.sys\t\t=0x80000005\r\n"
            "S.f\t\t=15.000000\r\nS.b\t\t=false\r\nMainForm.left\t\t=\r\n.lang\t\t=x\r\nsec.\t\t=y");

  // Starts at 99 so that the -1 can only come from the read, which turns 0xffffffff back into the
  // signed value.
  int i = 99;
  EXPECT_TRUE(doc.ReadInt("S", "c", i));
  EXPECT_EQ(i, -1);
  EXPECT_FALSE(doc.ReadInt("S", "missing", i));
  EXPECT_EQ(i, -1);  // untouched
  EXPECT_FALSE(doc.ReadInt("", "", i));
}

// Goes through a save and a load, since a line break inside a value would only show as an extra
// line once the text is split again. Two writes have to come back as two lines.
TEST(MySettings, ValueWithLineBreakCannotInjectALine) {
  TMySettings doc;
  doc.WriteString("Find", "str", "x\r\nInjected.key\t\t=1\r\r\n");
  doc.WriteString("Find", "lone", "a\rb\nc");
  const std::string text = SaveText(doc);
  TMySettings back;
  LoadText(back, text);
  EXPECT_EQ(back.lines.Count(), 2);
  TMyString v;
  EXPECT_FALSE(back.ReadString("Injected", "key", v));
  ASSERT_TRUE(back.ReadString("Find", "lone", v));
  EXPECT_STREQ(v.c_str(), "a\rb c");  // a lone CR stays; an LF would end the line
}

TEST(MySettings, HashedLookupFoldsCaseAndStaysInStep) {
  _TMySettingsWithHash doc;
  LoadText(doc, ".Prompt.FileNotExist\t\t=Missing!\r\n.Empty\t\t=\r\n.b\t\t=B");
  // Nine bits give hash values from 0 to 511.
  EXPECT_EQ(doc.GetBits(), 9);
  TMyString v = "preset";
  EXPECT_TRUE(doc.FindValue(".prompt.filenotexist", v));
  EXPECT_STREQ(v.c_str(), "Missing!");
  v = "preset";
  EXPECT_FALSE(doc.FindValue(".nothing.here", v));
  EXPECT_STREQ(v.c_str(), "preset");  // an empty bucket leaves the preset default

  // An entry added after the load has to enter the hash index too, or the lookup that follows
  // would miss it.
  doc.SetValue(".added", "A");
  EXPECT_TRUE(doc.FindValue(".ADDED", v));
  EXPECT_STREQ(v.c_str(), "A");
  EXPECT_EQ(SettingsKeyHash("", 9), 0);
  EXPECT_EQ(SettingsKeyHash("AbC", 9), SettingsKeyHash("abc", 9));
  // As a signed char 0xff is -1, and the low nine bits of -1 are 511.
  EXPECT_EQ(SettingsKeyHash("\xff", 9), 511);  // bytes above 127 count as negative
  // Clearing also drops the index, shown by -1 bits; a lookup in that state has to report a miss.
  doc.Clear();
  EXPECT_EQ(doc.GetBits(), -1);
  EXPECT_FALSE(doc.FindValue(".b", v));
}

// A stream that claims ten bytes and delivers none, as a failing disk would.
class BrokenStream : public TMyStream {
 public:
  const char* GetName() const override { return "broken"; }
  int _read(void*, int) override { return 0; }
  int _write(const void*, int) override { return 0; }
  int _SetSize(int) override { return -1; }
  // Origin 2 is the end of the stream, so asking for the size this way yields ten, while _read
  // returns 0 bytes.
  int seek(int offset, int origin) override { return origin == 2 ? 10 : 0; }
};

// A load that fails midway leaves no lines, not even the earlier entry a.b. This differs from a
// file that cannot be opened, which leaves the document as it was.
TEST(MySettings, ReadErrorIsReportedAndEmptiesTheDocument) {
  TMySettings doc;
  doc.WriteInt("a", "b", 1);
  BrokenStream broken;
  EXPECT_FALSE(doc.LoadFromStream(broken));
  EXPECT_EQ(doc.lines.Count(), 0);
  doc.WriteInt("x", "y", 1);
  EXPECT_FALSE(doc.SaveToStream(broken));  // the write error is caught and reported
}

// Google Test builds a new fixture object for each test, so the tests never share a folder, and
// QTemporaryDir removes it afterwards.
class SettingsFile : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  QTemporaryDir dir_;
};

TEST_F(SettingsFile, SaveReplacesTheFileWholeAndKeepsItsMode) {
  const std::string path = Path("ventrel.ini");
  WriteWholeFile(path, "old.key\t\t=1\r\n");
  ::chmod(path.c_str(), 0640);
  TMySettings doc;
  ASSERT_TRUE(doc.LoadFromFile(path.c_str()));
  doc.WriteInt("old", "key", 2);
  ASSERT_TRUE(doc.SaveToFile(path.c_str()));
  EXPECT_EQ(ReadWholeFile(path), "old.key\t\t=2");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask strips the file type bits, leaving the permissions set before the save.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path().toStdString())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsFile, FailedSaveLeavesTheOldFile) {
  const std::string path = Path("ventrel.ini");
  WriteWholeFile(path, "keep.me\t\t=1");
  TMySettings doc;
  ASSERT_TRUE(doc.LoadFromFile(path.c_str()));
  doc.WriteInt("new", "key", 1);
  // The write and the flush fail in separate rounds, and the scope object ends with its round.
  // Fired confirms that the save really reached the injected fault and did not fail for some other
  // reason.
  for (unsigned kind : {FileFaults::kWrite, FileFaults::kFlush}) {
    FileFaults::TScope fault(1, kind, true);
    EXPECT_FALSE(doc.SaveToFile(path.c_str()));
    EXPECT_TRUE(FileFaults::Fired());
  }
  EXPECT_EQ(ReadWholeFile(path), "keep.me\t\t=1");
  int entries = 0;  // no temporary file is left behind
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path().toStdString())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(SettingsFile, LoadFailures) {
  TMySettings doc;
  doc.WriteInt("a", "b", 1);
  EXPECT_FALSE(doc.LoadFromFile(Path("missing.ini").c_str()));
  EXPECT_EQ(doc.lines.Count(), 1);                                    // a file that cannot be opened changes nothing
  EXPECT_FALSE(doc.LoadFromFile(dir_.path().toStdString().c_str()));  // a folder is no file
  EXPECT_FALSE(doc.LoadFromFile(""));
}

}  // namespace
