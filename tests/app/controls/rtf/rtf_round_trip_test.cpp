// The RTF reader and writer against the fixture corpus and small made-up
// streams: everything loads, writing is a fixed point, and what the document
// cannot show is written back unchanged.
#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <gtest/gtest.h>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"
#include "support/rtf_corpus.h"

using namespace richtext;

namespace {


// A file that can't be opened is a non-fatal failure, because the ASSERT macros need a function
// that returns void. The test then runs on with empty bytes, which LoadDocument refuses, so the
// file name in this message is the one to look at first.
QByteArray ReadFixture(const QString& name) {
  QFile f(RtfCorpusDir() + QLatin1Char('/') + name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
  return f.readAll();
}

// The raw text keeps Qt's own separators: U+2029 between paragraphs, U+2028 for a line break
// within one and U+FFFC for an embedded object. Expected strings below spell these out, where
// toPlainText would turn both kinds of break into a newline.
QString Text(const QTextDocument& doc) { return doc.toRawText(); }

// Reads into a fresh document, so no format or text carries over from an earlier case. A refused
// stream is reported here and the text comes back empty, which lets the caller's comparison still
// run.
QString Load(const QByteArray& rtf) {
  QTextDocument doc;
  EXPECT_TRUE(rtf::LoadDocument(&doc, rtf));
  return Text(doc);
}

// One load and one write with the default options. Tests compare Save(Save(x)) with Save(x) rather
// than with x: the first pass may rewrite a stream in the writer's own form, but a second pass
// must not change it again.
QByteArray Save(const QByteArray& rtf) {
  QTextDocument doc;
  EXPECT_TRUE(rtf::LoadDocument(&doc, rtf));
  return rtf::WriteDocument(doc);
}

TEST(RtfCorpus, EveryFixtureLoadsAndSavingIsAFixedPoint) {
  const QStringList files = QDir(RtfCorpusDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
  // A wrong corpus directory would give an empty list and a loop that passes without checking
  // anything, so a minimum count is required first.
  ASSERT_GE(files.size(), 20);
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    const QByteArray original = ReadFixture(name);
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, original));
    // Fails for a fixture that loads as blank text, since that would mean its content was lost.
    // The one file made of empty paragraphs is exempt.
    EXPECT_FALSE(Text(doc).trimmed().isEmpty() && name != QLatin1String("empty_paragraphs.rtf"));
    const QByteArray first = rtf::WriteDocument(doc);
    QTextDocument again;
    ASSERT_TRUE(rtf::LoadDocument(&again, first));
    EXPECT_EQ(Text(again), Text(doc));
    const QByteArray second = rtf::WriteDocument(again);
    // The second output is held against the first, not against the fixture, whose spelling the
    // writer need not keep. Converting to std::string makes gtest print the streams when they
    // differ.
    EXPECT_EQ(second.toStdString(), first.toStdString());
  }
}

// The page comes from the font's \fcharset, or else from \ansicpg or \mac. In a double-byte page
// the escapes must be gathered before decoding: \'82\'a0 under 932 is the single character U+3042.
// The same byte means different things by page, so \'8e is é under \mac. A symbol font's byte goes
// to the private use area: 0xB7 becomes 0xF000 + 0xB7 = U+F0B7. An unknown page number must not
// stop the load.
TEST(RtfReader, DecodesTextInTheFontsCodePage) {
  struct Case {
    const char* rtf;
    QString text;
  } cases[] = {
      {"{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0}", QString(QChar(0x3042))},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS;}}\\f0 \\'82\\'a0\\'82\\'a2}", QStringLiteral("\u3042\u3044")},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 A;}}\\f0 \\'cf\\'f0}", QStringLiteral("\u041f\u0440")},
      {"{\\rtf1\\ansi caf\\'e9 \\'80}", QStringLiteral("caf\u00e9 \u20ac")},
      {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 \\'b7}", QString(QChar(0xF0B7))},
      {"{\\rtf1\\mac \\'8e}", QStringLiteral("\u00e9")},
      {"{\\rtf1\\ansi\\ansicpg12345 caf\\'e9}", QStringLiteral("caf\u00e9")},  // unknown code page
      {"{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0}", QStringLiteral("\u4e2d")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(Load(c.rtf), c.text);
  }
}

TEST(RtfReader, UnicodeEscapesSkipTheirFallback) {
  struct Case {
    const char* rtf;
    QString text;
  } cases[] = {
      {"{\\rtf1 \\u945?b}", QStringLiteral("\u03b1b")},
      {"{\\rtf1 \\uc2\\u26085\\'93\\'fa!}", QStringLiteral("\u65e5!")},
      {"{\\rtf1 \\uc0\\u8364 x}", QStringLiteral("\u20acx")},
      {"{\\rtf1 \\u-3913?}", QString(QChar(0xF0B7))},
      {"{\\rtf1 \\u-10179?\\u-8704?}", QString::fromUtf16(u"\U0001F600")},
      {"{\\rtf1 {\\uc3\\u8364 a}bc}", QStringLiteral("\u20acbc")},  // the group's end stops the skip
      {"{\\rtf1 \\u8364\\'80z}", QStringLiteral("\u20acz")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    EXPECT_EQ(Load(c.rtf), c.text);
  }
}

TEST(RtfWriter, WritesCodePageBytesAndUnicodeOtherwise) {
  QTextDocument doc;
  // One character for each way out: plain ASCII, two that code page 1252 holds, one that it lacks,
  // one that needs a surrogate pair, and the three characters that are RTF syntax.
  QTextCursor(&doc).insertText(QStringLiteral("a\u00e9\u20ac\u3042\U0001F600{\\}"));
  const QByteArray rtf = rtf::WriteDocument(doc);
  // The text names no font, so the stream names none.
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\r\n\\viewkind4\\uc1"))
      << rtf.toStdString();
  EXPECT_NE(rtf.indexOf("a\\'e9\\'80\\u12354?\\u-10179?\\u-8704?\\{\\\\\\}\\par\r\n}"), -1) << rtf.toStdString();
  EXPECT_EQ(Load(rtf), doc.toRawText());

  rtf::WriteOptions japanese;
  japanese.codePage = 932;
  const QByteArray sjis = rtf::WriteDocument(doc, japanese);
  EXPECT_NE(sjis.indexOf("\\ansicpg932"), -1);
  EXPECT_NE(sjis.indexOf("\\'82\\'a0"), -1) << sjis.toStdString();
  EXPECT_EQ(Load(sjis), doc.toRawText());
}

TEST(RtfReader, NumberingTextIsNotDuplicated) {
  const QByteArray original = ReadFixture(QStringLiteral("richedit30_bullets.rtf"));
  QByteArray rtf = original;
  // Item numbers are stored as text in \pntext for readers without list support. If the reader
  // took that text as content, another copy would appear with each round, so three rounds make the
  // growth plain.
  for (int round = 0; round < 3; ++round) rtf = Save(rtf);
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, rtf));
  EXPECT_EQ(Text(doc), QStringLiteral("Shopping:\u2029milk\u2029bread\u2029eggs\u2029after the list"));
  // The visible bullet is written for each of the three items, but the \pn group that describes
  // the list is written once, at its first item.
  EXPECT_EQ(rtf.count("{\\pntext"), 3);
  EXPECT_EQ(rtf.count("{\\*\\pn"), 1);
  const QTextBlock milk = doc.findBlockByNumber(1);
  ASSERT_NE(milk.textList(), nullptr);
  EXPECT_EQ(milk.textList()->count(), 3);
  EXPECT_EQ(milk.textList()->format().style(), QTextListFormat::ListDisc);
  // The paragraph after the items must leave the list; numbering that leaked on would show here.
  EXPECT_EQ(doc.findBlockByNumber(4).textList(), nullptr);
}

// Covers number style, first number and the text around it. Each row names a block where a list is
// looked up; blocks 0 and 1 are later checked to share one list, so a second item doesn't start a
// new one.
TEST(RtfReader, NumberingKindsStartsAndAffixes) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, ReadFixture(QStringLiteral("richedit30_numbering.rtf"))));
  struct Case {
    int block;
    QTextListFormat::Style style;
    int start;
    QString prefix, suffix;
  } cases[] = {
      {0, QTextListFormat::ListDecimal, 1, {}, QStringLiteral(".")},
      {2, QTextListFormat::ListLowerAlpha, 3, {}, QStringLiteral(")")},
      {4, QTextListFormat::ListUpperRoman, 1, QStringLiteral("("), QStringLiteral(")")},
      {5, QTextListFormat::ListLowerRoman, 4, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    const QTextList* list = doc.findBlockByNumber(c.block).textList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->format().style(), c.style);
    EXPECT_EQ(list->format().intProperty(kNumberingStart), c.start);
    EXPECT_EQ(list->format().numberPrefix(), c.prefix);
    EXPECT_EQ(list->format().numberSuffix(), c.suffix);
  }
  // Compares the pointers: two lists that merely look alike would both start at 1.
  EXPECT_EQ(doc.findBlockByNumber(0).textList(), doc.findBlockByNumber(1).textList());
  const QByteArray rtf = rtf::WriteDocument(doc);
  // The list in lowercase letters starts at 3, which is c, so its next item has to be written as
  // d). The number is worked out from the start value and the item's place in the list.
  EXPECT_NE(rtf.indexOf(" d)\\tab}"), -1) << rtf.toStdString();
  // The font has a single entry in the font table, and the numbering refers to it by index, as in
  // \f1 and \pnf1 below.
  EXPECT_EQ(rtf.count("Arial;}"), 1);
  EXPECT_NE(rtf.indexOf("\\pnstart3\\pnlcltr{\\pntxta)}"), -1);
  // The whole prelude of a first item, in order: the number as shown text for simple readers, then
  // the \pn group with its font, indent, start, kind and the full stop that follows the number.
  EXPECT_NE(rtf.indexOf("{\\pntext\\f1 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf1\\pnindent0\\pnstart1\\pndec{\\pntxta.}}"), -1);
}

// Here the kind of a list comes from Word's list tables rather than from \pn groups. The number
// text Word stores beside an item must be dropped, or the first item would begin with its bullet.
TEST(RtfReader, WordListTablesGiveTheListKind) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, ReadFixture(QStringLiteral("word_document.rtf"))));
  // Loading fills the document through edits, yet a note just opened must not count as changed.
  EXPECT_FALSE(doc.isModified());
  EXPECT_EQ(Text(doc).split(QChar(0x2029)).value(1), QStringLiteral("first bullet"));  // \listtext skipped
  const QTextList* bullets = doc.findBlockByNumber(1).textList();
  const QTextList* numbers = doc.findBlockByNumber(3).textList();
  ASSERT_NE(bullets, nullptr);
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(bullets, doc.findBlockByNumber(2).textList());
  EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
  EXPECT_EQ(numbers->format().style(), QTextListFormat::ListDecimal);
  EXPECT_EQ(doc.findBlockByNumber(4).textList(), nullptr);
}

// Content the editor can't draw is kept as the source bytes of its whole group. The group is cut
// out of the fixture by its opening words and by the text that follows it, then searched for in
// the output.
TEST(RtfReader, OpaqueObjectsAndPicturesAreWrittenBackByteForByte) {
  struct Case {
    const char* file;
    const char* groupStart;
    const char* groupEnd;
  } cases[] = {
      {"object_embedded.rtf", "{\\object", "}}} after"},
      {"object_linked_preview.rtf", "{\\object", "}}}\\par"},
      {"picture_wmf_opaque.rtf", "{\\pict\\wmetafile8", "} and"},
      {"picture_wmf_opaque.rtf", "{\\pict\\dibitmap0", "} kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groupStart);
    const QByteArray original = ReadFixture(QString::fromLatin1(c.file));
    const qsizetype from = original.indexOf(c.groupStart);
    const qsizetype to = original.indexOf(c.groupEnd, from);
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    // The end marker holds the closing braces plus some text after them. strspn counts the leading
    // braces, 3 for "}}} after" and 1 for "} and", so the slice closes its group but leaves the
    // following text out.
    const QByteArray group = original.mid(from, to - from + qsizetype(std::strspn(c.groupEnd, "}")));
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, original));
    const QByteArray saved = rtf::WriteDocument(doc);
    EXPECT_NE(saved.indexOf(group), -1) << saved.toStdString();
    // A second load and save must find the group again, which shows that the stored form is read
    // the same way as the fixture's.
    EXPECT_NE(Save(saved).indexOf(group), -1);
    rtf::WriteOptions noObjects;
    noObjects.objects = false;
    // With objects switched off the same document is written without the group, so the option acts
    // on writing and not on what was loaded.
    EXPECT_EQ(rtf::WriteDocument(doc, noObjects).indexOf(group), -1);
  }
}

// A picture's shown size, its pixel data and the numbers stored in the stream are three separate
// things, and each is checked.
TEST(RtfReader, PicturesAreDecodedAndSized) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, ReadFixture(QStringLiteral("picture_jpeg_scaled.rtf"))));
  QTextBlock block = doc.begin();
  QTextImageFormat image;
  for (auto it = block.begin(); !it.atEnd(); ++it)
    if (it.fragment().charFormat().isImageFormat()) image = it.fragment().charFormat().toImageFormat();
  ASSERT_TRUE(image.isValid());
  // At 96 pixels to the inch a pixel is 15 twips. The width is 720 / 15 = 48 pixels, doubled to
  // 96; the height is 480 / 15 = 32, times 1.5 gives 48.
  EXPECT_DOUBLE_EQ(image.width(), 96.0);   // 720 twips at 200 %
  EXPECT_DOUBLE_EQ(image.height(), 48.0);  // 480 twips at 150 %
  EXPECT_EQ(image.intProperty(kPictureFormat), int(kPictureJpeg));
  // The decoded image is held as a document resource under the name in its format. It keeps its
  // natural 48 by 32 pixels, since scaling belongs to the format alone.
  const QImage decoded = doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
  EXPECT_EQ(decoded.size(), QSize(48, 32));
  // Goal size and scale go out as separate words. Writing the scaled size as the goal as well
  // would enlarge the picture again at the next load.
  EXPECT_NE(
      rtf::WriteDocument(doc).indexOf("{\\pict\\jpegblip\\picw48\\pich32\\picwgoal720\\pichgoal480\\picscalex200"), -1);

  // The choice between a shape picture and its metafile stand-in takes the first.
  ASSERT_TRUE(rtf::LoadDocument(&doc, ReadFixture(QStringLiteral("shppict_choice.rtf"))));
  // A single object character shows two things: the second load replaced the earlier content, and
  // just one of the two alternatives was taken.
  EXPECT_EQ(Text(doc), QString(QChar::ObjectReplacementCharacter));
  EXPECT_TRUE(doc.begin().begin().fragment().charFormat().isImageFormat());
}

// A row is one paragraph with tabs between its cells, and a break inside a cell is U+2028 so that
// the row stays whole. The third row has an empty first and last cell, and their tabs must still
// be there or the cell count would be lost.
TEST(RtfReader, TablesBecomeTabSeparatedRows) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, ReadFixture(QStringLiteral("table_rows.rtf"))));
  EXPECT_EQ(
      Text(doc),
      QStringLiteral("Name\tQty\tPrice\u2029Apple\t3\t1.20\u2029\tempty\u2028second line\t\u2029After the table"));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.findBlockByNumber(i).blockFormat().intProperty(kTableStyle), int(kTableRow));
    // The right edges of the cells, in twips, travel with the paragraph as a string, so the row
    // can be written back as a table.
    EXPECT_EQ(doc.findBlockByNumber(i).blockFormat().stringProperty(kTableCells), QStringLiteral("1596 3192 4788"));
  }
  EXPECT_EQ(doc.findBlockByNumber(3).blockFormat().intProperty(kTableStyle), int(kTableNone));
  const QList<QTextOption::Tab> tabs = doc.findBlockByNumber(0).blockFormat().tabPositions();
  // Three cells need two stops: the first starts at the margin, the second at 1596 and the third
  // at 3192. The last edge, 4788, is where the row ends and gets no stop.
  ASSERT_EQ(tabs.size(), 2);  // cells line up at their left edges
  EXPECT_EQ(PxToTwips(tabs[0].position), 1596);
  EXPECT_EQ(PxToTwips(tabs[1].position), 3192);
}

// The field's result is shown as ordinary text and its instruction stays out of it.
TEST(RtfReader, FieldsShowTheirResult) {
  EXPECT_EQ(Load(ReadFixture(QStringLiteral("fields.rtf"))), QStringLiteral("See example.org and page 3."));
}

// A note has no pages, columns or sections: each of their breaks ends a
// paragraph, read and stored.
TEST(RtfReader, PageColumnAndSectionBreaksEndTheParagraph) {
  const QString text = QStringLiteral("one\u2029two\u2029three\u2029four");
  EXPECT_EQ(Load(ReadFixture(QStringLiteral("page_column_section_breaks.rtf"))), text);
  const QByteArray saved = Save(ReadFixture(QStringLiteral("page_column_section_breaks.rtf")));
  // Four paragraphs give four \par, the last one included, so the breaks are stored as plain
  // paragraph ends and not as their original words.
  EXPECT_EQ(saved.count("\\par\r\n"), 4) << saved.toStdString();
  EXPECT_EQ(Load(saved), text);
  // Inside a cell a page break becomes a line break instead, because ending the paragraph there
  // would split the row in two.
  EXPECT_EQ(Load("{\\rtf1\\trowd\\cellx100\\intbl a\\page b\\cell\\row}"), QStringLiteral("a\u2028b"));
}

// Reading goes on with what can still be made out. Unclosed groups end with the input, and text
// after the outermost group is dropped. A bad hex escape loses its \' but keeps its letters, so
// x\'zzy gives xzzy. A \bin count larger than what is left skips nothing, and even the closing
// brace is then text. A null byte ends the text, hence the explicit length of 13 in that case. The
// run of 100000 braces checks that deep nesting doesn't exhaust the reader.
TEST(RtfReader, DamagedInputStillLoads) {
  struct Case {
    QByteArray rtf;
    QString text;
  } cases[] = {
      {"{\\rtf1 a\\par {\\b b {\\i c", QStringLiteral("a\u2029b c")},
      {"{\\rtf1 a}}}} ignored", QStringLiteral("a")},
      {"{\\rtf1 \\f99\\cf42\\highlight9 x\\'zzy}", QStringLiteral("xzzy")},
      {"{\\rtf1 \\bin99999 ab}", QStringLiteral("ab}")},
      {"{\\rtf1 {\\pict\\pngblip 89504e47} z}", QString(QChar::ObjectReplacementCharacter) + QStringLiteral(" z")},
      {QByteArray("{\\rtf1 ab\0cd}", 13), QStringLiteral("ab")},
      {QByteArray(100000, '{').prepend("{\\rtf1 ") + "deep", QString()},
      {"{\\rtf1 a{{\\*\\x}\\pict\\wmetafile8 00}b}", QStringLiteral("a\uFFFCb")},
      {"{\\rtf1 a{\\b x\\pict\\wmetafile8 00}b}", QStringLiteral("axb")},  // a picture opens its group
      {"{\\rtf1 a{\\object\\objemb{\\*\\objdata 00}\\x\\fonttbl{\\f0\\fcharset2 S;}}b}", QStringLiteral("a\uFFFCb")},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset0 A\\u946?B;}}\\f0 x}", QStringLiteral("x")},
      {"{\\rtf1\\trowd\\cellx100\\cellx200\\intbl a\\cell\\b\\cell\\row}", QStringLiteral("a\t")},
      {"{\\rtf1 a\\'7fb\\'01c}", QStringLiteral("a b c")},
  };
  for (const Case& c : cases) {
    // Shortened because one case is over 100000 bytes long.
    SCOPED_TRACE(c.rtf.left(40).toStdString());
    EXPECT_EQ(Load(c.rtf), c.text);
    const QByteArray saved = Save(c.rtf);
    // Damage must be settled by the first save: whatever was made of the input, the stream written
    // from it reads and writes back the same.
    EXPECT_EQ(Save(saved).toStdString(), saved.toStdString());
  }
}

// A group kept whole as read (a field without a result, an object, a
// footnote, a field's instruction) holds what was read inside it before its
// word: that shows once, in the group, and saving again changes nothing.
TEST(RtfRoundTrip, WhatAGroupKeptWholeHoldsIsWrittenOnce) {
  // The second member is a piece of text to count in the saved stream. It sits in an awkward
  // place, such as xy standing in a group before the \field word that makes the surrounding group
  // one to keep whole.
  struct Case {
    const char* rtf;
    const char* once;  // written exactly once
  } cases[] = {
      {"{\\rtf1 a{\\field{\\*\\fldinst MACROBUTTON M x y}{\\field{\\*\\fldinst HYPERLINK \"http://a/\"}{\\fldrslt "
       "in}}}b}",
       "HYPERLINK"},
      {"{\\rtf1 a{\\field{\\*\\fldinst HYPERLINK \"http://a/\"}{\\fl\\plain cq}}b}", "cq"},
      {"{\\rtf1 a{{\\*\\shppict{\\pict\\wmetafile8 00}}\\pict\\wmetafile8 01}b}", "wmetafile8 00"},
      {"{\\rtf1 a{\\field{\\*{\\*\\shppict{\\pict\\wmetafile8 00}}\\fldinst PAGE}{\\fldrslt 3}}b}", "wmetafile8 00"},
      {"{\\rtf1 a{{xy}\\field{\\*\\fldinst MACROBUTTON M p q}}b}", "xy"},
      {"{\\rtf1 a{\\field{\\*\\fldinst MACROBUTTON M p q}\\par zz}b}", "zz"},
      {"{\\rtf1 One{\\*{xy}\\footnote \\chftn First}b}", "xy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    const QByteArray saved = Save(c.rtf);
    // Zero would mean the content was lost. Two would mean it was written both as document text
    // and inside the kept group, and would go on doubling with later saves.
    EXPECT_EQ(saved.count(c.once), 1) << saved.toStdString();
    EXPECT_EQ(Save(saved).toStdString(), saved.toStdString());
  }
}

// Where a run's direction is named depends on the text alone: a format
// change that writes nothing cuts nothing, so a note saved, read and saved
// again is the same.
TEST(RtfRoundTrip, RightToLeftRunsAreCutByTheTextNotByItsFormats) {
  // The first 8 characters are the dash, two Hebrew letters, a space, 283 and a space, so the
  // second document is cut right before "Second".
  const QString text = QStringLiteral("-\u05d0\u05d1 283 Second");
  QTextDocument whole, cut;
  QTextCursor(&whole).insertText(text);
  QTextCursor c(&cut);
  QTextCharFormat unwritten;
  // A property the writer has no word for still keeps Qt from joining the two fragments. The
  // second document therefore has the same text as the first but a different fragment layout.
  unwritten.setProperty(QTextFormat::UserProperty + 999, true);  // no word of the stream
  c.insertText(text.left(8), unwritten);
  c.insertText(text.mid(8), QTextCharFormat());
  const QByteArray saved = rtf::WriteDocument(whole);
  // The size set for the right-to-left text is given again for the
  // left-to-right text, which readers of directions size apart.
  const qsizetype hebrew = saved.indexOf("-\\u1488?\\u1489? 283 \\ltrch\\fs18\\afs18 Second");
  EXPECT_NE(hebrew, -1) << saved.toStdString();
  EXPECT_LT(saved.indexOf("\\rtlch"), hebrew);
  EXPECT_EQ(rtf::WriteDocument(cut).toStdString(), saved.toStdString());
}

// A row with more cells than edges gets invented edges on saving; they stay
// within what the reader accepts, so saving again changes nothing.
TEST(RtfRoundTrip, WideRowsAreAFixedPoint) {
  QByteArray rtf = "{\\rtf1\\trowd\\cellx100\\intbl ";
  // 90 cells against one named edge, so the writer has to make up the other 89.
  for (int i = 0; i < 90; ++i) rtf += "x\\cell";
  rtf += "\\row}";
  const QByteArray saved = Save(rtf);
  EXPECT_EQ(Save(saved).toStdString(), saved.toStdString());
}

// A row's borders and padding go out as they came in, each border colour
// by its place in the colour table written; a row that named none gets the
// usual gap, and a paragraph's border is no row's.
TEST(RtfRoundTrip, TableRowsKeepTheirBordersAndPadding) {
  // In the first case the colour table holds red and grey, and only grey is used. The table
  // written therefore has one entry and \brdrcf2 becomes \brdrcf1; copying the old index would
  // point past the end. The second row keeps its own gap of 70, while the third names none and
  // gets 108. The third also has a border on the paragraph after the table, which must not turn up
  // on the row.
  struct Case {
    const char* rtf;
    const char* row;  // how the row is written
  } cases[] = {
      {"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red128\\green128\\blue128;}"
       "\\trowd\\trpaddfl3\\trpaddl0\\clbrdrt\\brdrdb\\brdrw10\\brdrcf2\\clpadfl3\\clpadl28\\cellx864"
       "\\clbrdrb\\brdrs\\brdrw10\\cellx1728\\pard\\intbl Qty\\cell 1.20\\cell\\row}",
       "{\\colortbl ;\\red128\\green128\\blue128;}\r\n\\viewkind4\\uc1\\trowd\\trpaddfl3\\trpaddl0\\clbrdrt\\brdrdb"
       "\\brdrw10\\brdrcf1\\clpadfl3\\clpadl28\\cellx864\\clbrdrb\\brdrs\\brdrw10\\cellx1728\\pard\\intbl Qty"},
      {"{\\rtf1\\trowd\\trgaph70\\trleft0\\cellx864\\pard\\intbl x\\cell\\row}",
       "\\trowd\\trgaph70\\trleft0\\cellx864\\pard\\intbl x"},
      {"{\\rtf1\\trowd\\cellx864\\pard\\intbl x\\cell\\row\\pard\\brdrb\\brdrs\\brdrw10 after\\par}",
       "\\trowd\\trgaph108\\trleft-108\\cellx864\\pard\\intbl x\\cell\\row\r\n\\pard after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    const QByteArray saved = Save(c.rtf);
    EXPECT_NE(saved.indexOf(c.row), -1) << saved.toStdString();
    EXPECT_EQ(Save(saved).toStdString(), saved.toStdString());
  }
}

// The opening {\rtf has to stand at the very first byte and in lower case; a leading space,
// capitals or a shortened word are refused. Refusal must come before the document is touched, so
// that the text already in it survives.
TEST(RtfReader, PlainTextIsNotTakenForRichText) {
  QTextDocument doc;
  doc.setPlainText(QStringLiteral("kept"));
  for (const char* data : {"", "hello", " {\\rtf1 x}", "{\\rt", "{\\RTF1 x}"}) {
    EXPECT_FALSE(rtf::LooksLikeRtf(data)) << data;
    EXPECT_FALSE(rtf::LoadDocument(&doc, data));
  }
  EXPECT_EQ(Text(doc), QStringLiteral("kept"));
  EXPECT_TRUE(rtf::LooksLikeRtf("{\\rtf1\\ansi"));
}

// Each attribute the editor can set goes out and comes back.
TEST(RtfRoundTrip, AttributesSurvive) {
  using Apply = std::function<void(QTextCharFormat&)>;
  using Check = std::function<bool(const QTextCharFormat&)>;
  // Each row pairs a setter with a test of the same attribute. The test is used twice, on the
  // marked text where it must hold and on the plain text after it.
  struct Case {
    const char* name;
    Apply apply;
    Check check;
    bool carriesOn = false;  // the stream has no way back to "not set"
  } cases[] = {
      {"bold", [](auto& f) { f.setFontWeight(QFont::Bold); },
       [](const auto& f) { return f.fontWeight() == QFont::Bold; }},
      {"italic", [](auto& f) { f.setFontItalic(true); }, [](const auto& f) { return f.fontItalic(); }},
      {"strike", [](auto& f) { f.setFontStrikeOut(true); }, [](const auto& f) { return f.fontStrikeOut(); }},
      {"size 10.5", [](auto& f) { f.setFontPointSize(10.5); }, [](const auto& f) { return f.fontPointSize() == 10.5; }},
      {"face", [](auto& f) { f.setFontFamilies({QStringLiteral("Courier New")}); },
       [](const auto& f) { return f.fontFamilies().toStringList() == QStringList{QStringLiteral("Courier New")}; }},
      {"colour", [](auto& f) { SetTextColor(f, QColor(10, 20, 30)); },
       [](const auto& f) { return f.foreground().color() == QColor(10, 20, 30); }},
      {"auto colour", [](auto& f) { SetAutoColor(f); },
       [](const auto& f) { return f.boolProperty(kAutoColor) && f.foreground().style() == Qt::NoBrush; }},
      {"back colour", [](auto& f) { f.setBackground(QColor(255, 255, 0)); },
       [](const auto& f) { return f.background().color() == QColor(255, 255, 0); }},
      {"double underline", [](auto& f) { SetUnderlineKind(f, kUnderlineDouble); },
       [](const auto& f) { return GetUnderlineKind(f) == kUnderlineDouble; }},
      {"wave underline", [](auto& f) { SetUnderlineKind(f, kUnderlineWave); },
       [](const auto& f) { return GetUnderlineKind(f) == kUnderlineWave; }},
      {"word underline", [](auto& f) { SetUnderlineKind(f, kUnderlineWord); },
       [](const auto& f) { return GetUnderlineKind(f) == kUnderlineWord; }},
      {"subscript", [](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); },
       [](const auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
      {"offset", [](auto& f) { f.setProperty(kOffsetTwips, -60); },
       [](const auto& f) { return f.intProperty(kOffsetTwips) == -60; }},
      {"protected", [](auto& f) { f.setProperty(kProtected, true); }, [](const auto& f) { return IsProtected(f); }},
      {"hidden", [](auto& f) { f.setProperty(kHidden, true); }, [](const auto& f) { return f.boolProperty(kHidden); }},
      {"outline", [](auto& f) { f.setProperty(kOutline, true); },
       [](const auto& f) { return f.boolProperty(kOutline); }},
      {"shadow", [](auto& f) { f.setProperty(kShadow, true); }, [](const auto& f) { return f.boolProperty(kShadow); }},
      {"emboss", [](auto& f) { f.setProperty(kEmboss, true); }, [](const auto& f) { return f.boolProperty(kEmboss); }},
      {"imprint", [](auto& f) { f.setProperty(kImprint, true); },
       [](const auto& f) { return f.boolProperty(kImprint); }},
      {"disabled", [](auto& f) { f.setProperty(kDisabled, true); },
       [](const auto& f) { return f.boolProperty(kDisabled); }},
      {"small caps", [](auto& f) { f.setFontCapitalization(QFont::SmallCaps); },
       [](const auto& f) { return f.fontCapitalization() == QFont::SmallCaps; }},
      {"all caps", [](auto& f) { f.setFontCapitalization(QFont::AllUppercase); },
       [](const auto& f) { return f.fontCapitalization() == QFont::AllUppercase; }},
      {"spacing",
       [](auto& f) {
         // Qt takes letter spacing as a percentage unless the type is set to absolute, so the type
         // has to go with the value.
         f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
         f.setFontLetterSpacing(TwipsToPx(30));
       },
       [](const auto& f) { return PxToTwips(f.fontLetterSpacing()) == 30; }},
      {"kerning", [](auto& f) { f.setProperty(kKerningTwips, 240); },
       [](const auto& f) { return f.intProperty(kKerningTwips) == 240; }},
      {"charset", [](auto& f) { f.setProperty(kCharset, 204); },
       [](const auto& f) { return f.intProperty(kCharset) == 204; }},
      {"language", [](auto& f) { f.setProperty(kLanguage, 1031); },
       [](const auto& f) { return f.intProperty(kLanguage) == 1031; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("plain "));
    QTextCharFormat f;
    c.apply(f);
    cursor.insertText(QStringLiteral("marked"), f);
    // The empty format is passed on purpose: without it the cursor would go on with the format of
    // the text just inserted, and there would be no plain text after the marked word.
    cursor.insertText(QStringLiteral(" plain"), QTextCharFormat());
    rtf::WriteOptions options;
    // Text without a colour of its own is written in this colour, so it comes back with the colour
    // set, as the last check of the loop expects.
    options.defaultColor = QColor(0, 128, 0);  // plain text takes the editor's default colour
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadDocument(&back, rtf::WriteDocument(doc, options)));
    QTextCursor at(&back);
    // A cursor's charFormat is that of the character before it. "plain " fills 0 to 5 and "marked"
    // 6 to 11, so position 8 looks at character 7 and position 15 at character 14, in the plain
    // text that follows.
    at.setPosition(8);
    EXPECT_TRUE(c.check(at.charFormat()));
    at.setPosition(15);
    // The attribute must be switched off again after the marked text. The exception is the
    // language, which carries on into the plain text.
    EXPECT_EQ(c.check(at.charFormat()), c.carriesOn);
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(0, 128, 0));
  }
}

// The paragraph counterpart of the test above: the marked paragraph stands between two plain ones,
// so an attribute that is lost and one that leaks into the next paragraph both show.
TEST(RtfRoundTrip, ParagraphAttributesSurvive) {
  using Apply = std::function<void(QTextBlockFormat&)>;
  using Check = std::function<bool(const QTextBlockFormat&)>;
  struct Case {
    const char* name;
    Apply apply;
    Check check;
  } cases[] = {
      {"centre", [](auto& f) { f.setAlignment(Qt::AlignHCenter); },
       [](const auto& f) { return f.alignment() == Qt::AlignHCenter; }},
      {"justify", [](auto& f) { f.setAlignment(Qt::AlignJustify); },
       [](const auto& f) { return f.alignment() == Qt::AlignJustify; }},
      {"indents", [](auto& f) { SetIndentsTwips(f, 720, -360, 210, false); },
       [](const auto& f) {
         // The first-line value is relative to the left indent: 720 with -360 is a hanging indent
         // whose first line starts at 360.
         return PxToTwips(f.leftMargin()) == 720 && FirstIndentTwips(f) == -360 && PxToTwips(f.rightMargin()) == 210;
       }},
      {"spacing",
       [](auto& f) {
         f.setTopMargin(TwipsToPx(120));
         f.setBottomMargin(TwipsToPx(200));
       },
       [](const auto& f) { return PxToTwips(f.topMargin()) == 120 && PxToTwips(f.bottomMargin()) == 200; }},
      {"one and a half", [](auto& f) { SetLineSpacing(f, kSpacingOneAndHalf, 0); },
       [](const auto& f) { return LineSpacingRuleOf(f) == kSpacingOneAndHalf; }},
      {"exactly", [](auto& f) { SetLineSpacing(f, kSpacingExactly, 300); },
       [](const auto& f) { return LineSpacingRuleOf(f) == kSpacingExactly && LineSpacingTwipsOf(f) == 300; }},
      {"at least", [](auto& f) { SetLineSpacing(f, kSpacingAtLeast, 280); },
       [](const auto& f) { return LineSpacingRuleOf(f) == kSpacingAtLeast && LineSpacingTwipsOf(f) == 280; }},
      {"multiple", [](auto& f) { SetLineSpacing(f, kSpacingMultiple, 50); },
       [](const auto& f) { return LineSpacingRuleOf(f) == kSpacingMultiple && LineSpacingTwipsOf(f) == 50; }},
      {"tabs",
       [](auto& f) {
         f.setTabPositions({QTextOption::Tab(TwipsToPx(720), QTextOption::LeftTab),
                            QTextOption::Tab(TwipsToPx(2880), QTextOption::RightTab)});
       },
       [](const auto& f) {
         const auto tabs = f.tabPositions();
         return tabs.size() == 2 && PxToTwips(tabs[1].position) == 2880 && tabs[1].type == QTextOption::RightTab;
       }},
      {"heading", [](auto& f) { f.setProperty(kHeadingStyle, -3); },
       [](const auto& f) { return f.intProperty(kHeadingStyle) == -3; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("before"));
    QTextBlockFormat f;
    c.apply(f);
    cursor.insertBlock(f);
    cursor.insertText(QStringLiteral("marked"));
    // A fresh format is needed here, since insertBlock without one would copy the marked
    // paragraph's.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText(QStringLiteral("after"));
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadDocument(&back, rtf::WriteDocument(doc)));
    // Fatal because a missing or extra paragraph would make the numbers below point at the wrong
    // one.
    ASSERT_EQ(back.blockCount(), 3);
    EXPECT_TRUE(c.check(back.findBlockByNumber(1).blockFormat()));
    EXPECT_FALSE(c.check(back.findBlockByNumber(2).blockFormat()));
  }
}

// A list item's indent on the side its lines start from is its own, even
// when it is none: a reader must not take the list level's in its place.
TEST(RtfRoundTrip, AListItemWithoutAnIndentKeepsNoneInEitherDirection) {
  for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
    SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextBlockFormat f;
    f.setLayoutDirection(direction);
    SetIndentsTwips(f, 0, 0, 0, true);
    // The format is set before the list is created, so the paragraph enters the list with its zero
    // indents already in place.
    cursor.setBlockFormat(f);
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDecimal);
    cursor.createList(list);
    cursor.insertText(QStringLiteral("item"));
    const QByteArray stored = rtf::WriteDocument(doc);
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadDocument(&back, stored));
    const QTextBlockFormat read = back.begin().blockFormat();
    ASSERT_TRUE(back.begin().textList());
    // Both sides are checked in both directions, as the side where lines start is the left in one
    // and the right in the other.
    EXPECT_EQ(read.leftMargin(), 0);
    EXPECT_EQ(read.rightMargin(), 0);
    EXPECT_EQ(rtf::WriteDocument(back).toStdString(), stored.toStdString());
  }
}

// The writer ends the last paragraph with \par as well, and the reader must not open another empty
// one for it. Empty text, a single trailing newline and nothing but newlines are where an
// off-by-one would show.
TEST(RtfRoundTrip, ParagraphBreaksAtTheEnd) {
  for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("a\n"), QStringLiteral("\n\n"),
                              QStringLiteral("a\nb"), QStringLiteral("a\n\nb\n")}) {
    SCOPED_TRACE(text.toStdString());
    QTextDocument doc;
    doc.setPlainText(text);
    EXPECT_EQ(Load(rtf::WriteDocument(doc)), doc.toRawText());
  }
}

// On insertion, text after the selection joins the last inserted paragraph: x\par y in place of zz
// gives ABx, then yCD. Unlike a full load, a closing \par counts here, so x\par leaves CD in a
// paragraph of its own.
TEST(RtfSelection, InsertMergesTheLastParagraph) {
  struct Case {
    const char* rtf;
    QString result;
  } cases[] = {
      {"{\\rtf1 x}", QStringLiteral("ABxCD")},
      {"{\\rtf1 x\\par y}", QStringLiteral("ABx\u2029yCD")},
      {"{\\rtf1 x\\par}", QStringLiteral("ABx\u2029CD")},
      {"{\\rtf1 \\b x\\par y\\par z}", QStringLiteral("ABx\u2029y\u2029zCD")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("ABzzCD"));
    QTextCursor cursor(&doc);
    cursor.setPosition(2);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    ASSERT_TRUE(rtf::InsertAtCursor(cursor, c.rtf));
    EXPECT_EQ(Text(doc), c.result);
    // Removing the selection and inserting several paragraphs must be undone together; a
    // half-undone state would show as different text.
    doc.undo();
    EXPECT_EQ(Text(doc), QStringLiteral("ABzzCD"));  // one undo step
  }
}

TEST(RtfSelection, WritesOnlyTheSelection) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, ReadFixture(QStringLiteral("richedit20_basic.rtf"))));
  QTextCursor cursor(&doc);
  cursor.setPosition(12);  // "bold"
  cursor.setPosition(16, QTextCursor::KeepAnchor);
  const QByteArray rtf = rtf::WriteSelection(cursor);
  EXPECT_NE(rtf.indexOf("\\viewkind4\\uc1\\pard\\b"), -1) << rtf.toStdString();
  // The selection lies inside one paragraph, so no \par is written, and pasting it won't break the
  // target paragraph. The character format still has to be given in full, which the \b above
  // checks.
  EXPECT_TRUE(rtf.endsWith(" bold}\r\n"));
  EXPECT_EQ(Load(rtf), QStringLiteral("bold"));
  // Stretching the selection down a line takes it past the end of its paragraph, and now the break
  // has to be in the stream.
  cursor.movePosition(QTextCursor::Down, QTextCursor::KeepAnchor);
  EXPECT_NE(rtf::WriteSelection(cursor).indexOf("\\par\r\n"), -1);
}

}  // namespace
