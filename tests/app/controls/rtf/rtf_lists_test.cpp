// Nested, continued and restarted lists as other programs write them: the
// numbers a reader sees survive reading and saving.
#include <QFile>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"
#include "rtf_list_labels.h"
#include "support/rtf_corpus.h"

using namespace richtext;
using rtf_test::Labels;

namespace {

std::string Joined(const QStringList& l) { return l.join(QLatin1Char(' ')).toStdString(); }

// A list table with a numbered first level and a lettered second one, as
// word processors write it.
const char kListTable[] =
    "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext \\'02\\'00.;}{\\levelnumbers\\'01;}"
    "\\fi-283\\li709}{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext \\'02\\'01.;}{\\levelnumbers\\'01;}"
    "\\fi-283\\li1418}\\listid7}}{\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}";

QByteArray WithTable(const char* body) { return QByteArray("{\\rtf1\\ansi") + kListTable + body + "}"; }

TEST(RtfLists, NestedLevelsKeepTheirOwnNumbers) {
  struct Case {
    const char* name;
    QByteArray rtf;
    const char* labels;
  } cases[] = {
      {"list table",
       WithTable("\\pard\\ls1\\li709\\fi-283 One\\par\\pard\\ls1\\li709\\fi-283 Two\\par"
                 "\\pard\\ls1\\ilvl1\\li1418\\fi-283 Two A\\par\\pard\\ls1\\ilvl1\\li1418\\fi-283 Two B\\par"
                 "\\pard\\ls1\\li709\\fi-283 Three\\par\\pard Done.\\par"),
       "1. 2. a. b. 3."},
      {"plain paragraph between items",
       WithTable("\\pard\\ls1 One\\par\\pard Between\\par\\pard\\ls1 Two\\par\\pard\\ls1\\ilvl1 A\\par"
                 "\\pard\\ls1 Three\\par\\pard\\ls1\\ilvl1 A again\\par"),
       "1. 2. a. 3. a."},
      {"old-style numbering nested by indent",
       "{\\rtf1\\ansi\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta.}}\\li360\\fi-360 One\\par"
       "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta.}}\\li360\\fi-360 Two\\par"
       "\\pard{\\*\\pn\\pnlvlbody\\pnlcltr\\pnstart1{\\pntxta.}}\\li720\\fi-360 Two A\\par"
       "\\pard{\\*\\pn\\pnlvlbody\\pnlcltr\\pnstart1{\\pntxta.}}\\li720\\fi-360 Two B\\par"
       "\\pard{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta.}}\\li360\\fi-360 Three\\par}",
       "1. 2. a. b. 3."},
      {"start at five, second list of the table",
       "{\\rtf1\\ansi{\\*\\listtable{\\list{\\listlevel\\levelnfc2\\levelstartat5{\\leveltext\\'03(\\'00);}}\\listid3}}"
       "{\\listoverridetable{\\listoverride\\listid3\\ls4}}\\pard\\ls4 x\\par\\pard\\ls4 y\\par}",
       "(v) (vi)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, c.rtf));
    EXPECT_EQ(Joined(Labels(doc)), c.labels);
    // Saved and read again, by us: the same numbers.
    const QByteArray saved = rtf::WriteDocument(doc);
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadDocument(&back, saved));
    EXPECT_EQ(Joined(Labels(back)), c.labels) << saved.toStdString();
    EXPECT_EQ(rtf::WriteDocument(back).toStdString(), saved.toStdString());
  }
}

TEST(RtfLists, ALevelGivenOnlyByItsNumberStandsIn) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, "{\\rtf1\\ansi\\pard\\ls1 Parent\\par\\pard\\ls1\\ilvl1 Child\\par}"));
  EXPECT_GT(doc.findBlockByNumber(1).blockFormat().leftMargin(), doc.findBlockByNumber(0).blockFormat().leftMargin());
  // From the list table's level when it has one.
  ASSERT_TRUE(rtf::LoadDocument(&doc, WithTable("\\pard\\ls1 Parent\\par\\pard\\ls1\\ilvl1 Child\\par")));
  EXPECT_EQ(PxToTwips(doc.findBlockByNumber(1).blockFormat().leftMargin()), 1418);
  EXPECT_EQ(FirstIndentTwips(doc.findBlockByNumber(1).blockFormat()), -283);
}

TEST(RtfLists, TheWriterWritesBothNumberingForms) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, WithTable("\\pard\\ls1 One\\par\\pard\\ls1 Two\\par\\pard\\ls1\\ilvl1 Two A\\par"
                                                "\\pard\\ls1 Three\\par")));
  const QByteArray saved = rtf::WriteDocument(doc);
  // The list table, with the text around each level's number.
  EXPECT_NE(saved.indexOf("{\\listlevel\\levelnfc0\\levelnfcn0\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1"
                          "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-283\\li709}"),
            -1)
      << saved.toStdString();
  EXPECT_NE(saved.indexOf("\\levelnfc4\\levelnfcn4\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1"
                          "{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-283\\li1418}"),
            -1);
  EXPECT_NE(saved.indexOf("{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"), -1);
  // Each paragraph in both forms, with its number as text for readers that
  // do not count.
  EXPECT_NE(saved.indexOf("{\\pntext\\f0 1.\\tab}"), -1);
  EXPECT_NE(saved.indexOf("{\\pntext\\f0 a.\\tab}{\\*\\pn\\pnlvlbody"), -1);
  EXPECT_NE(saved.indexOf("\\ls1\\ilvl1 Two A\\par"), -1);
  EXPECT_NE(saved.indexOf("{\\pntext\\f0 3.\\tab}"), -1);
}

// A list paragraph that stands at the margin stays there, though its level
// has an indent of its own.
TEST(RtfLists, AnItemAtTheMarginStaysThere) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, WithTable("\\pard\\ls1\\li709\\fi-283 One\\par\\pard\\ls1\\li0\\fi0 Two\\par")));
  EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().leftMargin(), 0.0);
  const QByteArray saved = rtf::WriteDocument(doc);
  QTextDocument back;
  ASSERT_TRUE(rtf::LoadDocument(&back, saved));
  EXPECT_EQ(back.findBlockByNumber(1).blockFormat().leftMargin(), 0.0);
  EXPECT_EQ(rtf::WriteDocument(back).toStdString(), saved.toStdString());
}

// A damaged level text (a length past its end, control characters) still
// saves to a fixed point.
TEST(RtfLists, DamagedLevelTextsSaveToAFixedPoint) {
  for (const char* levelText : {"\\'17ext\\'00.;;", "\\'16\\'0bext\\'00.\\'01.;", "\\'05;\\'00;"}) {
    SCOPED_TRACE(levelText);
    const QByteArray rtf = QByteArray("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext ") + levelText +
                           "}}\\listid1}}{\\listoverridetable{\\listoverride\\listid1\\ls1}}\\pard\\ls1 x\\par}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, rtf));
    const QByteArray saved = rtf::WriteDocument(doc);
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadDocument(&back, saved));
    EXPECT_EQ(rtf::WriteDocument(back).toStdString(), saved.toStdString());
  }
}

// Nested numbered lists as other programs write them, some with the level
// alone and no indent (AbiWord): every number has room before its text, a
// deeper level stands further in, and saving keeps the levels.
TEST(RtfLists, NestedItemsOfOtherProgramsStandInAndShowTheirWholeNumbers) {
  for (const char* name : {"nested_numbers", "three_levels"})
    for (const char* writer : {"libreoffice", "abiword", "pandoc"}) {
      const QString file = QStringLiteral("%1.%2.rtf").arg(QLatin1String(name), QLatin1String(writer));
      SCOPED_TRACE(file.toStdString());
      QFile in(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/writers/") + file);
      ASSERT_TRUE(in.open(QIODevice::ReadOnly));
      QTextDocument doc;
      ASSERT_TRUE(rtf::LoadDocument(&doc, in.readAll()));
      const QStringList labels = Labels(doc);
      int item = 0;
      std::vector<std::pair<int, double>> levels;  // level and left edge of each item
      for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList* list = b.textList();
        if (!list) continue;
        SCOPED_TRACE(b.text().toStdString());
        // The number is drawn right before the text, a blank apart.
        const QFontMetricsF metrics(b.charFormat().font());
        const double number = metrics.horizontalAdvance(labels.value(item++)) + metrics.horizontalAdvance(' ');
        const double left = b.blockFormat().leftMargin();
        EXPECT_GE(left, number);
        const int level = list->format().intProperty(kListLevel);
        for (auto it = levels.rbegin(); it != levels.rend(); ++it)
          if (it->first < level) {
            EXPECT_GT(left, it->second);
            break;
          }
        levels.emplace_back(level, left);
      }
      if (QLatin1String(writer) != QLatin1String("pandoc")) {  // pandoc writes the numbers as text
        EXPECT_GE(item, 5);
      }
      // Saved and read again: the same levels and numbers.
      QTextDocument back;
      ASSERT_TRUE(rtf::LoadDocument(&back, rtf::WriteDocument(doc)));
      auto levelsOf = [](const QTextDocument& d) {
        std::vector<int> out;
        for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
          if (b.textList()) out.push_back(b.textList()->format().intProperty(kListLevel));
        return out;
      };
      EXPECT_EQ(levelsOf(back), levelsOf(doc));
      EXPECT_EQ(Labels(back), labels);
    }
}

// "text" of each paragraph, "*text" for a list item.
std::string Items(const QTextDocument& doc) {
  std::string out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    out += std::string(out.empty() ? "" : "|") + (b.textList() ? "*" : "") + b.text().toStdString();
  return out;
}

// A section break right after a paragraph mark opens no paragraph, but the
// section it starts holds one: at the end, that paragraph is an empty item
// of the list before the break (LibreOffice writes such a last section).
TEST(RtfLists, AnEmptyItemAfterASectionBreakIsKept) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, RtfCorpusFixture("empty_list_item_after_section_break.rtf")));
  EXPECT_EQ(Items(doc), "Skills|*|*Item|*|*");
  QTextDocument stored;
  ASSERT_TRUE(rtf::LoadDocument(&stored, rtf::WriteDocument(doc)));
  EXPECT_EQ(Items(stored), Items(doc));
  const struct {
    const char* body;
    std::string items;
  } cases[] = {
      {"\\pard one\\par\\sect", "one"},                   // the break starts nothing
      {"\\pard one\\par\\sect\\sectd\\sbknone", "one|"},  // a section starts
      {"\\pard one\\par\\sect\\sectd\\pard two\\par", "one|two"},
      {"\\pard one\\par\\page\\sectd", "one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    QTextDocument d;
    ASSERT_TRUE(rtf::LoadDocument(&d, QByteArray("{\\rtf1\\ansi ") + c.body + "}"));
    EXPECT_EQ(Items(d), c.items);
  }
}

}  // namespace
