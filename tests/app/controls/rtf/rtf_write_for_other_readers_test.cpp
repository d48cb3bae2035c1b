// What the writer writes for readers that keep formats otherwise than ours:
// the direction named again where a list item starts, a placeholder's text
// in its field's result where it has a look of its own, and a list table
// whose unused levels are of the kind of the levels the note uses.
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"
#include "support/rich_edit_fixture.h"
#include "support/rtf_corpus.h"

using namespace richtext;

namespace {

// Right-to-left list items that follow each other without \pard: after
// each item's number, the direction is named before bold, italic or size.
TEST(RtfWriteForOtherReaders, EachListItemNamesItsDirectionBeforeItsFormats) {
  EditorFixture edit;
  LoadNote(*edit, RtfCorpusFixture("right_to_left_list_items_as_stored.rtf"));
  const QByteArray stored = StoreNote(*edit);
  static const QRegularExpression kNumber(QStringLiteral("\\{\\\\pntext[^}]*\\}"));
  static const QRegularExpression kDirection(QStringLiteral("\\\\(rtl|ltr)ch"));
  static const QRegularExpression kFormat(QStringLiteral("\\\\(b|ab|i|ai|fs|afs)-?[0-9]*(?![a-z])"));
  const QString text = QString::fromLatin1(stored);
  int items = 0;
  for (auto m = kNumber.globalMatch(text); m.hasNext();) {
    const qsizetype after = m.next().capturedEnd();
    const QString item = text.mid(after, text.indexOf(QLatin1String("\\par"), after) - after);
    SCOPED_TRACE(item.toStdString());
    const qsizetype format = item.indexOf(kFormat);
    ASSERT_NE(format, -1);
    const qsizetype direction = item.indexOf(kDirection);
    EXPECT_NE(direction, -1);
    EXPECT_LT(direction, format);
    ++items;
  }
  EXPECT_EQ(items, 3) << stored.toStdString();
}

const QTextFragment FragmentWith(const QTextDocument& doc, const QString& text) {
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().text().contains(text)) return it.fragment();
  return {};
}

// A placeholder in a look of its own (a style's size, bold) carries its
// text as the field's result; the note stored and read again still holds
// the placeholder in that look, and stores the same again. One in the plain
// look stays the field as read.
TEST(RtfWriteForOtherReaders, PlaceholdersInALookOfTheirOwnCarryTheirTextAsResult) {
  EditorFixture edit;
  LoadNote(*edit, RtfCorpusFixture("placeholders_in_styled_letter.rtf"));
  const QByteArray stored = StoreNote(*edit);
  for (const char* field : {"{\\field{\\*\\fldinst MACROBUTTON NoMacro [Your street]}{\\fldrslt [Your street]}}",
                            "\\b\\ab Subject: {\\field{\\*\\fldinst MACROBUTTON NoMacro [Click and type the subject]}"
                            "{\\fldrslt [Click and type the subject]}}"})
    EXPECT_NE(stored.indexOf(field), -1) << field << "\n" << stored.toStdString();

  EditorFixture again;
  LoadNote(*again, stored);
  const QTextDocument& doc = *again->document();
  const struct {
    const char* text;
    double size;
    bool bold;
  } placeholders[] = {
      {"[Your street]", 10, false}, {"[Click and type the subject]", 11, true}, {"[Closing]", 11, false}};
  for (const auto& p : placeholders) {
    SCOPED_TRACE(p.text);
    const QTextFragment frag = FragmentWith(doc, QLatin1String(p.text));
    ASSERT_TRUE(frag.isValid());
    EXPECT_EQ(frag.text(), QLatin1String(p.text));
    const QTextCharFormat f = frag.charFormat();
    EXPECT_TRUE(f.hasProperty(kFieldPlaceholder));
    EXPECT_FALSE(f.hasProperty(kFieldInstruction));
    EXPECT_EQ(f.fontPointSize(), p.size);
    EXPECT_EQ(f.fontWeight() >= QFont::DemiBold, p.bold);
  }
  EXPECT_EQ(StoreNote(*again).toStdString(), stored.toStdString());

  // A result that is not the placeholder's display text is the field's own.
  QTextDocument other;
  ASSERT_TRUE(rtf::LoadDocument(
      &other, "{\\rtf1\\ansi\\fs22 {\\field{\\*\\fldinst MACROBUTTON NoMacro [Name]}{\\fldrslt Ada}}\\par}"));
  EXPECT_TRUE(FragmentWith(other, QStringLiteral("Ada")).charFormat().hasProperty(kFieldInstruction));
  EXPECT_FALSE(FragmentWith(other, QStringLiteral("Ada")).charFormat().hasProperty(kFieldPlaceholder));
}

// The kind (\levelnfc) and start of each level of each list of the list
// table written.
std::map<int, std::vector<std::pair<int, int>>> ListLevels(const QByteArray& rtf) {
  std::map<int, std::vector<std::pair<int, int>>> lists;
  static const QRegularExpression kList(QStringLiteral("\\{\\\\list\\\\listtemplateid([0-9]+)(.*?)\\\\listid"),
                                        QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression kLevel(QStringLiteral("\\\\levelnfc([0-9]+).*?\\\\levelstartat([0-9]+)"));
  for (auto m = kList.globalMatch(QString::fromLatin1(rtf)); m.hasNext();) {
    const QRegularExpressionMatch list = m.next();
    auto& levels = lists[list.captured(1).toInt()];
    for (auto l = kLevel.globalMatch(list.captured(2)); l.hasNext();) {
      const QRegularExpressionMatch level = l.next();
      levels.emplace_back(level.captured(1).toInt(), level.captured(2).toInt());
    }
  }
  return lists;
}

// A list whose paragraphs all stand deeper than its first level: the levels
// before theirs are of their kind and start, those after of their kind.
TEST(RtfWriteForOtherReaders, UnusedListLevelsAreOfTheKindOfTheLevelUsed) {
  const QByteArray table =
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}}"
      "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u8226 ?;}}\\listid1}"
      "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}}"
      "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'01.;}}"
      "{\\listlevel\\levelnfc4\\levelstartat3{\\leveltext\\'02\\'02);}}\\listid2}}"
      "{\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}";
  const struct {
    const char* name;
    const char* body;
    std::vector<std::pair<int, int>> levels;  // of the list written for the paragraph
  } cases[] = {
      {"bullet at the second level",
       "\\pard\\ls1\\ilvl1 nested bullet\\par",
       {{23, 1}, {23, 1}, {23, 1}, {23, 1}, {23, 1}, {23, 1}, {23, 1}, {23, 1}, {23, 1}}},
      {"letters from c at the third level",
       "\\pard\\ls2\\ilvl2 deep\\par",
       {{4, 3}, {4, 3}, {4, 3}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}, {4, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, "{\\rtf1\\ansi" + table + c.body + "}"));
    const QByteArray saved = rtf::WriteDocument(doc);
    const auto lists = ListLevels(saved);
    ASSERT_EQ(lists.size(), 1u) << saved.toStdString();
    EXPECT_EQ(lists.begin()->second, c.levels) << saved.toStdString();
  }
}

}  // namespace
