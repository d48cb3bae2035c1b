/*
 * Exercises a string list that creates its storage on first use, a splitter that fills such a list
 * from delimited text, and the loader that reads plain or packed text files into it. Lines copies
 * a list out, so whole contents compare in one assertion. The packed-file case replaces the static
 * unpack hooks with lambdas, so the loader's choices are tested without a real unpacker.
 */
#include "foundation/auto_strings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "support/own_temp_folder.h"

namespace {

using V = std::vector<std::string>;

V Lines(const TAutoStrings& s) {
  V out;
  for (int i = 0; i < s.GetCount(); ++i) out.push_back(s.Get(i));
  return out;
}

TEST(AutoStrings, MadeOnFirstUseAndBounded) {
  TAutoStrings s;
  EXPECT_EQ(s.Count(), 0);
  EXPECT_EQ(s.Get(0), "");
  EXPECT_EQ(s.IndexOf("a"), -1);
  EXPECT_FALSE(s.Delete(0));
  EXPECT_TRUE(SaveStringsToFile(s, "/nonexistent/folder/file.txt"));  // no list: nothing written
  // Put replaces a line that exists and does not append, so it fails on the empty list and
  // succeeds further down for index 1 of two.
  EXPECT_FALSE(s.Put(0, "x"));
  s.Add("Alpha");
  s.AddObject("beta", 7);
  EXPECT_EQ(s.Get(-1), "");
  EXPECT_EQ(s.Get(2), "");
  EXPECT_EQ(s.IndexOf("ALPHA"), 0);  // the list's own lookup ignores case
  EXPECT_TRUE(s.Put(1, "gamma"));
  EXPECT_EQ(s.GetStrings()->Objects(1), 7);
  EXPECT_FALSE(s.Delete(2));
  EXPECT_TRUE(s.Delete(0));
  EXPECT_EQ(Lines(s), V{"gamma"});
  // The earlier save to this path succeeded; now a list exists, so the file must be opened and the
  // missing folder makes it fail.
  EXPECT_FALSE(SaveStringsToFile(s, "/nonexistent/folder/file.txt"));
  s.Reset();
  EXPECT_EQ(s.Count(), 0);
}

TEST(StrFields, Split) {
  struct {
    const char* text;
    const char* separator;
    bool caseSensitive;
    V fields;
  } cases[] = {
      {",a,,b,", ",", true, {"", "a", "", "b"}},
      {"", ",", true, {}},
      {"a,b", "", true, {"a,b"}},
      {"oneANDtwoandthree", "and", false, {"one", "two", "three"}},
      {"oneANDtwoandthree", "and", true, {"oneANDtwo", "three"}},
  };
  // Empty fields before and between separators are kept, but a closing separator adds none:
  // ",a,,b," gives four fields, not five.
  for (const auto& c : cases) EXPECT_EQ(Lines(TStrFields(c.text, c.separator, c.caseSensitive)), c.fields) << c.text;
}

// The fixture works in a private temporary folder of its own, so the count
// of leftovers is not disturbed by other test programs running at the same time.
class PackedText : public ::testing::Test {
 protected:
  // The hooks outlive the test, and one lambda captures a local by reference, so a hook left set
  // could write to a dead variable.
  ~PackedText() override { TAutoStrings::SetPackedTextHooks({}); }
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  static int TempLeftovers() { return TempFolderListing().filter(QRegularExpression("^~zv")).size(); }
  OwnTempFolder ownTemp_;
  QTemporaryDir dir_;
};

TEST_F(PackedText, LoadTextFile) {
  const std::string plain = Path("plain.txt");
  const std::string packed = Path("packed.txt");
  std::ofstream(plain, std::ios::binary) << "one\r\ntwo\nthree";
  // The four leading bytes alone mark the file as packed; the body can be nonsense because a hook
  // does the unpacking.
  std::ofstream(packed, std::ios::binary) << std::string("\x47\x57\x31\x01", 4) << "zlib data";

  const int leftovers = TempLeftovers();
  TAutoStrings s;
  s.Add("before");
  EXPECT_FALSE(s.LoadTextFile(Path("missing.txt")));
  EXPECT_EQ(Lines(s), V{"before"});
  TAutoStrings::SetPackedTextHooks({nullptr, [](const char*, const char*) { return false; }});
  EXPECT_FALSE(s.LoadTextFile(packed));  // a failed unpack is reported and loads nothing
  EXPECT_EQ(Lines(s), V{"before"});

  ASSERT_TRUE(s.LoadTextFile(plain));
  EXPECT_EQ(Lines(s), (V{"one", "two", "three"}));

  std::string unpackedFrom;
  TAutoStrings::SetPackedTextHooks({nullptr, [&](const char* source, const char* dest) {
                                      unpackedFrom = source;
                                      std::ofstream(dest, std::ios::binary) << "x\r\ny";
                                      return true;
                                    }});
  ASSERT_TRUE(s.LoadTextFile(packed));
  EXPECT_EQ(unpackedFrom, packed);
  EXPECT_EQ(Lines(s), (V{"x", "y"}));
  EXPECT_EQ(TempLeftovers(), leftovers);  // the unpacked copy is gone
}

}  // namespace
