// Shapes and drawing objects in a note: a text box's paragraphs are shown as
// a one-cell row of their own before the paragraph of the box's anchor, a
// shape's picture as a picture, and what a shape shows to older readers is
// not shown a second time.
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <gtest/gtest.h>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"
#include "support/rtf_corpus.h"

using namespace richtext;

namespace {

// The paragraphs, each with "[row]" before a table row's text and "<pic>"
// for a picture.
std::vector<std::string> Blocks(const QTextDocument& doc) {
  std::vector<std::string> out;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    QString s;
    if (b.blockFormat().intProperty(kTableStyle) == kTableRow) s += QStringLiteral("[row]");
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      s += f.charFormat().isImageFormat() ? QStringLiteral("<pic>") : f.text();
    }
    s.replace(QChar(0x2028), QLatin1Char('|'));
    out.push_back(s.toStdString());
  }
  return out;
}

QTextCharFormat FormatAt(const QTextDocument& doc, const QString& word) {
  const QTextCursor found = doc.find(word);
  EXPECT_FALSE(found.isNull()) << word.toStdString();
  QTextCursor c(found);
  c.setPosition(found.selectionStart() + 1);
  return c.charFormat();
}

TEST(RtfShapes, TextBoxesShowAsRowsBeforeTheirAnchorsAndAreStored) {
  struct Case {
    const char* fixture;
    std::vector<std::string> blocks;
  } cases[] = {
      {"text_boxes_in_shapes.rtf",
       {"[row]Ada Lovelace|Analyst", "", "[row]12 Engine Lane", "", "<pic>", "Printed on recycled card."}},
      // The shape's result for older readers holds the same box again.
      {"text_box_drawing_object.rtf",
       {"Letter head", "[row]Return address|7 Quay Street", "", "[row]Old drawing box", "Body text"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, RtfCorpusFixture(c.fixture)));
    EXPECT_EQ(Blocks(doc), c.blocks);
    // Stored and read again, the boxes' text is all there.
    QTextDocument again;
    ASSERT_TRUE(rtf::LoadDocument(&again, rtf::WriteDocument(doc)));
    EXPECT_EQ(Blocks(again), c.blocks);
  }
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, RtfCorpusFixture("text_boxes_in_shapes.rtf")));
  EXPECT_TRUE(FormatAt(doc, QStringLiteral("Ada")).fontWeight() == QFont::Bold);
  EXPECT_TRUE(FormatAt(doc, QStringLiteral("Analyst")).fontItalic());
  EXPECT_EQ(FormatAt(doc, QStringLiteral("Engine")).fontPointSize(), 9.0);
  EXPECT_EQ(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST(RtfShapes, OnlyWhatAShapeShowsIsRead) {
  const QByteArray png = RtfCorpusFixture("text_boxes_in_shapes.rtf");
  const qsizetype at = png.indexOf("89504e47");
  const QByteArray hex = png.mid(at, png.indexOf('}', at) - at);
  const QByteArray pict = "{\\pict\\pngblip " + hex + "}";
  struct Case {
    QByteArray rtf;
    std::vector<std::string> blocks;
  } cases[] = {
      // A shape without a box or picture of its own shows its result.
      {"{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}}{\\shprslt " + pict + "}}b}", {"a<pic>b"}},
      // A shape's fill picture is not a picture of the note.
      {"{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn fillBlip}{\\sv " + pict + "}}}}b}", {"ab"}},
      {"{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv " + pict + "}}}{\\shprslt " + pict + "}}b}", {"a<pic>b"}},
      // The text a shape draws, in LibreOffice's SHAPE field, which stays.
      {"{\\rtf1 a{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst{\\sp{\\sn gtextUNICODE}{\\sv Shape "
       "words}}{\\sp{\\sn gtextFont}{\\sv Serif}}}}}}b}",
       {"[row]Shape words", "ab"}},
      // An empty box adds nothing; a box in a box goes on in the outer one.
      {"{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt \\par \\par}}}b}", {"ab"}},
      {"{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt x{\\shp{\\*\\shpinst{\\shptxt y\\par}}}z}}}b}", {"[row]xy|z", "ab"}},
      // A box in a group kept whole as it was read shows only as that group.
      {"{\\rtf1 a{\\field{{\\shp{\\*\\shpinst{\\shptxt q\\par}}}\\*\\fldinst PAGE}{\\fldrslt 3}}b}", {"a3b"}},
      {"{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt x{\\shp{\\*\\shpinst{\\sp{\\sn gtextUNICODE}{\\sv y}}}}}}}b}",
       {"[row]xy", "ab"}},
      // Cut off inside a box: what was read stays.
      {"{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt boxed", {"[row]boxed", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf.toStdString());
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, c.rtf));
    EXPECT_EQ(Blocks(doc), c.blocks);
    const QByteArray stored = rtf::WriteDocument(doc);
    QTextDocument again;
    ASSERT_TRUE(rtf::LoadDocument(&again, stored));
    EXPECT_EQ(Blocks(again), c.blocks) << stored.toStdString();
    EXPECT_EQ(rtf::WriteDocument(again).toStdString(), stored.toStdString());
  }
}

}  // namespace
