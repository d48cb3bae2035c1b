/*
 * Pins down how byte strings become QString and back for a given code page number, and how names
 * and passwords choose their encoding. Widen and Narrow take the page as an argument, while
 * DecodeName and PasswordEncodings fall back on one legacy page that the whole process shares. The
 * name and password cases count on that page being 1252, so a test that changes it must set it
 * back.
 */
#include "platform/ansi_code_page.h"

#include <gtest/gtest.h>

using namespace ansi_cp;

TEST(AnsiCodePageTest, TheCodePagesThatDocumentsUseAreConvertible) {
  for (int cp : {437, 850, 874, 932, 936, 949, 950, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 65001})
    EXPECT_NE(CodePageName(cp), nullptr) << cp;
  EXPECT_EQ(CodePageName(12345), nullptr);
  EXPECT_STREQ(CodePageName(CP_ACP), "UTF-8");
  EXPECT_STREQ(CodePageName(CP_OEMCP), "IBM437");
  // The list above has 17 pages, so the table of known pages may grow but not shrink below it.
  EXPECT_GE(KnownCodePages().size(), 17u);
}

TEST(AnsiCodePageTest, WidenAndNarrowByCodePage) {
  struct Case {
    int cp;
    std::string bytes;
    QString text;
  } cases[] = {
      {1252, "caf\xE9 \x80", QStringLiteral(u"café €")},  {1251, "\xCF\xF0\xE8", QStringLiteral(u"При")},
      {932, "\x93\xFA\x96\x7B", QStringLiteral(u"日本")}, {437, "\x82", QStringLiteral(u"é")},
      {CP_ACP, "caf\xC3\xA9", QStringLiteral(u"café")},   {65001, "\xE2\x82\xAC", QStringLiteral(u"€")},
  };
  // Each pair is checked in both directions, so the bytes must be the exact encoding of the text.
  // The euro sign shows why the page matters: it is the single byte 0x80 in 1252 but E2 82 AC in
  // 65001.
  for (const Case& c : cases) {
    EXPECT_EQ(Widen(c.bytes, c.cp), c.text) << c.cp;
    EXPECT_EQ(Narrow(c.text, c.cp), c.bytes) << c.cp;
  }
}

TEST(AnsiCodePageTest, UnmappableCharactersBecomeQuestionMarks) {
  // The emoji takes two UTF-16 units in a QString, yet it must give one question mark, not two.
  EXPECT_EQ(Narrow(QStringLiteral(u"a中b😀c"), 1252), "a?b?c");
  EXPECT_EQ(Narrow(QStringLiteral(u"\x1A中"), 1252), "\x1A?");  // a real SUB stays
  EXPECT_EQ(Narrow(QStringLiteral(u"Ж"), 1250), "?");
}

TEST(AnsiCodePageTest, NamesAreUtf8WhenValidElseLegacy) {
  ASSERT_EQ(LegacyCodePage(), 1252);
  struct Case {
    std::string bytes;
    QString name;
  } cases[] = {
      {"plain", QStringLiteral("plain")},
      {"\xC3\xA9t\xC3\xA9", QStringLiteral(u"été")},
      {"\xE9t\xE9", QStringLiteral(u"été")},          // windows-1252
      {"\xC0\xAF", QStringLiteral(u"À¯")},            // overlong: not UTF-8
      {"\xED\xA0\x80", QStringLiteral(u"í\u00A0€")},  // a surrogate: not UTF-8
  };
  // Bytes that fail the strict UTF-8 check are read one by one in 1252: C0 AF gives two letters
  // instead of a slash, and ED A0 80 gives three characters.
  for (const Case& c : cases) EXPECT_EQ(DecodeName(c.bytes), c.name) << c.bytes;
  // The byte 0xCF alone is an unfinished UTF-8 sequence, so the legacy page decides, and 1251
  // makes it a Cyrillic letter. Without the return to 1252 below, later tests would decode in the
  // wrong page.
  SetLegacyCodePage(1251);
  EXPECT_EQ(DecodeName("\xCF"), QStringLiteral(u"П"));
  SetLegacyCodePage(1252);
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(IsValidUtf8("\xC3"));
}

TEST(AnsiCodePageTest, PasswordsAreTriedAsUtf8ThenInTheLegacyPage) {
  struct Case {
    QString password;
    std::vector<std::string> forms;
  } cases[] = {
      {QStringLiteral("plain"), {"plain"}},
      {QStringLiteral(u"grün"), {"gr\xC3\xBCn", "gr\xFCn"}},
      {QStringLiteral(u"日本"), {"\xE6\x97\xA5\xE6\x9C\xAC"}},  // not in windows-1252
      {QString(), {""}},
  };
  // Forms that come out equal are listed once, so plain ASCII gives one attempt. An empty password
  // still gives one empty form, not an empty list.
  for (const Case& c : cases) EXPECT_EQ(PasswordEncodings(c.password), c.forms) << c.password.toStdString();
  EXPECT_EQ(EncodeName(QStringLiteral(u"été")), "\xC3\xA9t\xC3\xA9");
}
