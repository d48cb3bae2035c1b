// Fields, footnotes and the other groups that other programs write around
// note text: what they show is read, and what they are is written back.
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"

using namespace richtext;

namespace {

QTextCharFormat FormatAt(const QTextDocument& doc, int position) {
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  c.setPosition(position + 1);
  return c.charFormat();
}

QByteArray Resave(const QByteArray& rtf) {
  QTextDocument doc;
  EXPECT_TRUE(rtf::LoadDocument(&doc, rtf));
  return rtf::WriteDocument(doc);
}

TEST(RtfFields, ResultTextIsReadInBothForms) {
  for (const char* rtf : {
           "{\\rtf1\\ansi Visit {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\*\\fldrslt the example "
           "site}} for details.\\par}",
           "{\\rtf1\\ansi Visit {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt the example "
           "site}} for details.\\par}",
       }) {
    SCOPED_TRACE(rtf);
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, rtf));
    EXPECT_EQ(doc.toRawText().toStdString(), QStringLiteral("Visit the example site for details.").toStdString());
  }
  QTextDocument doc;
  ASSERT_TRUE(
      rtf::LoadDocument(&doc,
                        "{\\rtf1\\ansi {\\field{\\*\\fldinst{HYPERLINK \"https://x.example/\"}}{\\*\\fldrslt{\\ul "
                        "a {\\b bold} and {\\i italic} word}}}\\par}"));
  EXPECT_EQ(doc.toRawText().toStdString(), QStringLiteral("a bold and italic word").toStdString());
  EXPECT_EQ(FormatAt(doc, 2).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatAt(doc, 11).fontItalic());
  EXPECT_FALSE(FormatAt(doc, 0).fontItalic());
  EXPECT_EQ(FormatAt(doc, 0).fontWeight(), QFont::Normal);
}

}  // namespace
