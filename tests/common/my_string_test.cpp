/*
 * Checks TMyString and the free Str functions by the values they return, the text they leave
 * behind and, where memory handling matters, the address or absence of the buffer. Several tests
 * run a table of literal cases through one call and compare both the returned number and the
 * resulting text. The stream tests write a string into a TMyMemoryStream, rewind it with
 * SetPosition(0) and read it back, since reading starts at the current position. A null from
 * GetBuffer goes with the empty string, while c_str still points to a terminator.
 */
#include "common/my_string.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/my_exception.h"
#include "common/my_memory_stream.h"

namespace {

// Copies by explicit size because the stream forms contain zero bytes that would end a C string.
// The empty literal stands in for null memory, from which a std::string must not be built; this
// relies on the size being 0 then.
std::string Bytes(TMyMemoryStream& s) { return std::string(s.GetMemory() ? s.GetMemory() : "", s.GetSize()); }

}  // namespace

TEST(MyString, EmptyStringIsNeverNull) {
  TMyString s;
  ASSERT_NE(s.c_str(), nullptr);
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(s.Length(), 0);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.GetBuffer(), nullptr);
}

TEST(MyString, AssignFreesOnEmptyAndKeepsBufferWhenShorter) {
  TMyString s("abcdef");
  char* buf = s.GetBuffer();
  s = "xy";
  EXPECT_EQ(s.GetBuffer(), buf);  // a shorter text reuses the buffer
  EXPECT_STREQ(s.c_str(), "xy");
  // The source lies inside the buffer being overwritten, so the "y" at offset 1 has to survive its
  // own move to offset 0.
  s.Assign(s.c_str() + 1);  // a text inside the own buffer
  EXPECT_STREQ(s.c_str(), "y");
  s = "a much longer text than before";
  EXPECT_STREQ(s.c_str(), "a much longer text than before");
  s = "";
  EXPECT_EQ(s.GetBuffer(), nullptr);
  // Refilled so that the null case also starts from a held buffer and has something to free.
  s = "z";
  s.Assign(nullptr);
  EXPECT_EQ(s.GetBuffer(), nullptr);
}

TEST(MyString, IntegerConstructor) {
  const struct {
    int v;
    const char* text;
  } cases[] = {{-42, "-42"}, {0, "0"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
  for (const auto& c : cases) EXPECT_STREQ(TMyString(c.v, 10).c_str(), c.text);
}

TEST(MyString, AppendIncludingItself) {
  TMyString s("ab");
  // Source and target are the same object, so growing the buffer must not lose the characters
  // still to be copied.
  s.Append(s);
  EXPECT_STREQ(s.c_str(), "abab");
  s += nullptr;
  s += "";
  EXPECT_STREQ(s.c_str(), "abab");
  TMyString e;
  e += "x";
  EXPECT_STREQ(e.c_str(), "x");
}

TEST(MyString, SetLengthCutsWithZerosAndGrows) {
  TMyString s("abcdef");
  s.SetLength(3);
  EXPECT_STREQ(s.c_str(), "abc");
  s.SetLength(5);
  EXPECT_STREQ(s.c_str(), "abc");  // the cut characters stay zero
  s.SetLength(0);
  EXPECT_EQ(s.GetBuffer(), nullptr);
}

// A count beyond the end is cut to what is left: start 2 and count 100 take the 3 characters
// "llo". A negative start, a start at the end or a count below 1 gives 0 and an empty string. Each
// case begins with "previous", so old text left in place would fail.
TEST(MyString, AssignPart) {
  const struct {
    int start, count, result;
    const char* text;
  } cases[] = {{1, 3, 3, "ell"}, {5, 1, 0, ""}, {2, 100, 3, "llo"}, {-1, 2, 0, ""}, {0, -1, 0, ""}, {0, 0, 0, ""}};
  for (const auto& c : cases) {
    TMyString s("previous");
    EXPECT_EQ(s.AssignPart("hello", c.start, c.count), c.result) << c.start << "," << c.count;
    EXPECT_STREQ(s.c_str(), c.text);
  }
  TMyString own("hello");
  EXPECT_EQ(own.AssignPart(own.c_str(), 1, 2), 2);  // from its own buffer
  EXPECT_STREQ(own.c_str(), "el");
  EXPECT_EQ(own.AssignPart(own.c_str(), 9, 1), 0);  // unchanged when src is the own buffer
  EXPECT_STREQ(own.c_str(), "el");
  TMyString inner("hello");
  EXPECT_EQ(inner.AssignPart(inner.c_str() + 1, 1, 2), 2);  // from the middle of its own text
  EXPECT_STREQ(inner.c_str(), "ll");
  // The source here is the single character "l", so start 5 is out of range. As the pointer is not
  // the start of the buffer, the string is emptied, unlike "el" above, which stayed.
  EXPECT_EQ(inner.AssignPart(inner.c_str() + 1, 5, 2), 0);
  EXPECT_STREQ(inner.c_str(), "");
}

TEST(MyString, CompareAndEquality) {
  TMyString s("Abc");
  EXPECT_EQ(s.Compare("abc", false), 0);
  EXPECT_EQ(s.Compare("abc", true), -1);
  EXPECT_EQ(s.Compare(nullptr, true), 1);
  EXPECT_TRUE(TMyString("x") == TMyString("x"));
  EXPECT_FALSE(TMyString("x") == TMyString("X"));
  // 0xE9 is 233 unsigned but -23 as a signed char, which would sort before 'a' (97).
  EXPECT_EQ(StrCompare("\xE9", "a", true), 1);  // bytes compare unsigned
  EXPECT_EQ(StrCompare(nullptr, "", true), 0);
  EXPECT_EQ(StrNCompare("abcX", "ABCy", 3, false), 0);
}

// A negative start counts as 0, so "a.b.c" from -3 finds the dot at 1. StrFindLast takes no start,
// which is why "ab" from 5 is not found forwards yet has its last position at 0.
TEST(MyString, FindAndSearch) {
  const struct {
    const char* text;
    const char* sub;
    bool cs;
    int start;
    int find;
    int last;
  } cases[] = {
      {"aaab", "ab", true, 0, 2, 2},  {"aaab", "", true, 0, -1, -1},  {"ab", "ab", true, 5, -1, 0},
      {"abAB", "ab", false, 1, 2, 2}, {"abAB", "ab", true, 1, -1, 0}, {"a.b.c", ".", true, -3, 1, 3},
      {"", "a", true, 0, -1, -1},     {"ab", "abc", true, 0, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StrFind(c.text, c.sub, c.cs, c.start), c.find) << c.text << "/" << c.sub;
    EXPECT_EQ(StrFindLast(c.text, c.sub, c.cs), c.last) << c.text << "/" << c.sub;
  }
  TMyString t("one two one");
  EXPECT_EQ(FindTextPos(t, "one", true, false), 0);
  EXPECT_EQ(FindTextPos(t, "one", true, true), 8);
  // The attempt at 0 fails on its third character, and the real match at 1 overlaps the characters
  // already compared, so the search may not skip past them.
  EXPECT_EQ(StrSearch("aaab", "aab"), 1);
  EXPECT_EQ(StrSearch("abc", "d"), -1);
  EXPECT_EQ(StrSearch("ab", "abc"), -1);
  EXPECT_EQ(StrSearchNoCase("xxAaB", "aab"), 2);
}

TEST(MyString, Cutting) {
  const struct {
    const char* text;
    const char* sub;
    bool all;
    int tail;
    const char* afterTail;
  } tails[] = {
      {"dir\\\\", "\\", false, 1, "dir\\"}, {"dir\\\\", "\\", true, 2, "dir"}, {"a\\b", "\\", true, 0, "a\\b"},
      {"\\\\", "\\", true, 2, ""},          {"", "\\", true, -1, ""},          {"a", "ab", true, -1, "a"},
  };
  for (const auto& c : tails) {
    TMyString s(c.text);
    // The result tells two failures apart: 0 when the tail does not match, as for "a\b", and -1
    // when the text is shorter than the tail, as for "a" against "ab".
    EXPECT_EQ(s.CutTail(c.sub, true, c.all), c.tail) << c.text;
    EXPECT_STREQ(s.c_str(), c.afterTail);
  }
  TMyString h("\\\\\\x");
  EXPECT_EQ(h.CutHead("\\", true, false), 1);
  EXPECT_EQ(h.CutHead("\\", true, true), 2);
  EXPECT_STREQ(h.c_str(), "x");
  TMyString f("a.b.c");
  EXPECT_EQ(f.CutFromLast(".", true), 2);
  EXPECT_STREQ(f.c_str(), "a.b");
  EXPECT_EQ(f.CutFromLast("/", true), -1);
}

// The plain form is a zero byte, the length in four bytes with the lowest first, then the
// characters without a terminator: "ab" takes 1 + 4 + 2 = 7 bytes.
TEST(MyString, StreamForm) {
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {{"ab", std::string("\0\2\0\0\0ab", 7)}, {"", std::string(5, '\0')}};
  for (const auto& c : cases) {
    TMyMemoryStream m(16);
    TMyString(c.text).WriteToStream(m, false);
    EXPECT_EQ(Bytes(m), c.bytes);
    m.SetPosition(0);
    TMyString back("old");
    back.ReadFromStream(m);
    EXPECT_STREQ(back.c_str(), c.text);
    EXPECT_EQ(m.GetRemaining(), 0);
  }
}

// The first byte holds the key, and as 0 marks the plain form, ReadFromStream needs no flag. The
// key varies from write to write, so many rounds are run to meet many keys.
TEST(MyString, ScrambledFormReadsBackWhateverTheKey) {
  const TMyString text("Scrambled \xE9 text");
  std::set<int> keys;
  for (int i = 0; i < 10000; ++i) {
    TMyMemoryStream m(64);
    text.WriteToStream(m, true);
    const int key = static_cast<unsigned char>(m.GetMemory()[0]);
    ASSERT_TRUE((key >= 1 && key <= 126) || key == 255) << key;
    keys.insert(key);
    m.SetPosition(0);
    TMyString back;
    back.ReadFromStream(m);
    ASSERT_TRUE(back == text);
  }
  EXPECT_STREQ(text.c_str(), "Scrambled \xE9 text");  // scrambling works on a copy
  EXPECT_GT(keys.size(), 50u);
}

TEST(MyString, DamagedStreamForms) {
  // A length of -1 reads as empty and consumes exactly five bytes.
  TMyMemoryStream m(16);
  m.write("\0\xFF\xFF\xFF\xFFrest", 9);
  m.SetPosition(0);
  TMyString s("old");
  s.ReadFromStream(m);
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(m.GetPosition(), 5);

  // A stream that ends inside the characters, and a length far beyond the
  // stream, fail with a read error (the latter before allocating anything).
  const std::string damaged[] = {std::string("\0\5\0\0\0abc", 8), std::string("\0\xF0\xFF\xFF\x7F", 5)};
  for (const auto& bytes : damaged) {
    TMyMemoryStream d(16);
    d.write(bytes.data(), int(bytes.size()));
    d.SetPosition(0);
    try {
      s.ReadFromStream(d);
      ADD_FAILURE() << "no error";
    } catch (const EMyLocaleException& e) {
      EXPECT_STREQ(e.Identifier.c_str(), "TMyStream.ReadErr");
    }
  }
}

TEST(MyString, SetBufferRefusesItsOwnBuffer) {
  TMyString s("abc");
  EXPECT_THROW(s._SetBuffer(s.GetBuffer()), int);
  EXPECT_STREQ(s.c_str(), "abc");
  char* fresh = TMyString::_AllocBuffer(4);
  // Only the first character is set, so the terminator behind 'q' has to come from _AllocBuffer.
  // The test does not free fresh, as it hands it over to s.
  fresh[0] = 'q';
  s._SetBuffer(fresh);
  EXPECT_STREQ(s.c_str(), "q");
}

TEST(MyException, CarriesFiveTextsAndCopies) {
  const EMyLocaleException e("TX.Err", "Went wrong!", "TX::Do()", "A = 1\nB = 2", nullptr);
  const EMyLocaleException copy = e;
  EXPECT_STREQ(copy.Identifier.c_str(), "TX.Err");
  EXPECT_STREQ(copy.what(), "Went wrong!");
  EXPECT_STREQ(copy.Where.c_str(), "TX::Do()");
  EXPECT_STREQ(copy.Parameters.c_str(), "A = 1\nB = 2");
  EXPECT_STREQ(copy.Comments.c_str(), "");
  EXPECT_STREQ(MyFormatText("N = %d\nS = %s", 7, "x").c_str(), "N = 7\nS = x");
  EXPECT_EQ(MyFormatText("%s", std::string(5000, 'a').c_str()).Length(), 4095);
}
