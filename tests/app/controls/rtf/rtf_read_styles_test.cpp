// Formatting that only the style sheet gives: a paragraph (\s) or a run
// (\cs) that names a style takes the style's formatting, through the styles
// it is based on, for what it does not name itself, and the note stores it
// as its own.
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"
#include "support/rtf_corpus.h"

using namespace richtext;

namespace {

// "size family b i u" of the word's first character.
std::string Look(const QTextDocument& doc, const char* word) {
  const QTextCursor found = doc.find(QLatin1String(word));
  if (found.isNull()) return "missing";
  QTextCursor c(found);
  c.setPosition(found.selectionStart() + 1);
  const QTextCharFormat f = c.charFormat();
  const QStringList families = f.fontFamilies().toStringList();
  return QString::number(f.fontPointSize()).toStdString() + " " +
         (families.isEmpty() ? std::string("-") : families.first().toStdString()) +
         (f.fontWeight() == QFont::Bold ? " b" : "") + (f.fontItalic() ? " i" : "") + (f.fontUnderline() ? " u" : "");
}

TEST(RtfStyles, ParagraphsAndRunsTakeWhatTheirStylesGive) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, RtfCorpusFixture("styles_in_style_sheet.rtf")));
  QTextDocument stored;
  ASSERT_TRUE(rtf::LoadDocument(&stored, rtf::WriteDocument(doc)));
  const struct {
    const char* word;
    std::string look;
  } cases[] = {
      {"heading", "14 DejaVu Sans b"},   // \s16 on \s0
      {"Eleven", "11 DejaVu Serif"},     // \s21: only the size differs from its base
      {"Ten", "10 DejaVu Sans"},         // \s22 on \s21 on \s0
      {"stressed", "10 DejaVu Sans i"},  // \cs15 in a \s22 paragraph
      {"bold", "10 DejaVu Sans b"},     {"Subject", "11 DejaVu Serif b u"},
      {"Click", "11 DejaVu Serif b u"},  // a field's placeholder in a \s23 paragraph
      {"Own", "14 DejaVu Serif"},        // the run's own size wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Look(doc, c.word), c.look);
    EXPECT_EQ(Look(stored, c.word), c.look);
  }
  // Stored as formatting of its own, without the style sheet.
  const QByteArray rtf = rtf::WriteDocument(doc);
  EXPECT_EQ(rtf.indexOf("\\stylesheet"), -1);
  EXPECT_EQ(rtf.indexOf("\\s21"), -1);
}

TEST(RtfStyles, StyleSheetsThatSayLittleOrTooMuch) {
  const struct {
    const char* rtf;
    std::string look;
  } cases[] = {
      // No style sheet: a style number changes nothing.
      {"{\\rtf1{\\fonttbl{\\f0 A;}}\\s3 word\\par}", "12 A"},
      // An unknown style, a style based on itself, a loop of two.
      {"{\\rtf1{\\fonttbl{\\f0 A;}}{\\stylesheet{\\s1\\fs30 One;}}\\s9 word\\par}", "12 A"},
      {"{\\rtf1{\\fonttbl{\\f0 A;}}{\\stylesheet{\\s1\\sbasedon1\\fs30 One;}}\\s1 word\\par}", "15 A"},
      {"{\\rtf1{\\fonttbl{\\f0 A;}}{\\stylesheet{\\s1\\sbasedon2\\b One;}{\\s2\\sbasedon1\\i Two;}}\\s2 word\\par}",
       "12 A b i"},
      // A character style's paragraph words do nothing; its own words do.
      {"{\\rtf1{\\fonttbl{\\f0 A;}}{\\stylesheet{\\*\\cs5\\qc\\b Strong;}}{\\cs5 word}\\par}", "12 A b"},
      // Table styles are not paragraph styles.
      {"{\\rtf1{\\fonttbl{\\f0 A;}}{\\stylesheet{\\s0\\fs20 N;}{\\*\\ts1\\fs40 T;}}\\s0 word\\par}", "10 A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf);
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, c.rtf));
    EXPECT_EQ(Look(doc, "word"), c.look);
  }
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, "{\\rtf1{\\stylesheet{\\*\\cs5\\qc\\b Strong;}}{\\cs5 word}\\par}"));
  EXPECT_NE(doc.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// "align before after spacing" of a paragraph, in points and percent.
std::string ParagraphLook(const QTextBlock& block) {
  const QTextBlockFormat f = block.blockFormat();
  const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
  const char* align = a == Qt::AlignHCenter   ? "centre"
                      : a == Qt::AlignJustify ? "justify"
                      : a & Qt::AlignRight    ? "right"
                                              : "left";
  const QString spacing = f.lineHeightType() == QTextBlockFormat::ProportionalHeight
                              ? QString::number(f.lineHeight()) + QLatin1Char('%')
                              : QStringLiteral("single");
  return std::string(align) + " " + QString::number(TwipsToPoints(PxToTwips(f.topMargin()))).toStdString() + " " +
         QString::number(TwipsToPoints(PxToTwips(f.bottomMargin()))).toStdString() + " " + spacing.toStdString();
}

// AbiWord names a paragraph's style after its own settings, and again in
// each run: the paragraph's settings stand, the style gives the rest.
TEST(RtfStyles, AStyleGivesOnlyWhatTheParagraphDoesNotNameItself) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, RtfCorpusFixture("style_after_paragraph_settings.rtf")));
  QTextDocument stored;
  ASSERT_TRUE(rtf::LoadDocument(&stored, rtf::WriteDocument(doc)));
  for (const QTextDocument* d : {&doc, &stored}) {
    ASSERT_EQ(d->blockCount(), 2);
    EXPECT_EQ(ParagraphLook(d->begin()), "left 24 24 200%");
    EXPECT_EQ(ParagraphLook(d->begin().next()), "left 24 24 200%");
  }
}

TEST(RtfStyles, WhatTheStreamNamesWinsBeforeOrAfterTheStyle) {
  const char* const sheet =
      "{\\rtf1{\\fonttbl{\\f0 A;}}{\\stylesheet{\\s1\\qc\\sb100\\sa139\\sl276\\slmult1\\fs30 One;}"
      "{\\*\\cs5\\b\\i Strong;}}";
  const struct {
    const char* body;
    std::string paragraph, run;
  } cases[] = {
      // The style again in a run of the paragraph takes nothing back.
      {"\\pard\\plain\\ltrpar\\ql\\sb480\\sa239\\s1\\sl360\\slmult1{\\s1\\f0\\fs24 word}\\par", "left 24 11.95 150%",
       "12 A"},
      // \pard and \plain forget what was named before them.
      {"\\pard\\qr\\sa20\\pard\\s1 word\\par", "centre 5 6.95 115%", "15 A"},
      {"\\pard\\plain\\fs20\\plain\\s1 word\\par", "centre 5 6.95 115%", "15 A"},
      // A group's own words end with it.
      {"\\pard{\\ql\\fs20}\\s1 word\\par", "centre 5 6.95 115%", "15 A"},
      // A character style gives a run what it does not name itself.
      {"\\pard{\\b0\\cs5 word}\\par", "left 0 0 single", "12 A i"},
      {"\\pard{\\cs5\\b0 word}\\par", "left 0 0 single", "12 A i"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, QByteArray(sheet) + c.body + "}"));
    EXPECT_EQ(ParagraphLook(doc.begin()), c.paragraph);
    EXPECT_EQ(Look(doc, "word"), c.run);
  }
}

}  // namespace
