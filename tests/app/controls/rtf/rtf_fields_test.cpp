// Fields, footnotes and the other groups that other programs write around
// note text: what they show is read, and what they are is written back.
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"

using namespace richtext;

namespace {

// Takes a zero-based document position, where each paragraph separator and object character counts
// as one. QTextCursor::charFormat() reports the character before the cursor, so the cursor is set
// one past the wanted character: position 0 is read with the cursor at 1. The const_cast is needed
// because QTextCursor only accepts a mutable document; nothing is changed through it.
QTextCharFormat FormatAt(const QTextDocument& doc, int position) {
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  c.setPosition(position + 1);
  return c.charFormat();
}

// One read and write pass. Tests compare Resave(saved) with saved to show that the writer's own
// output is a fixed point. A failed load is reported with EXPECT because ASSERT returns without a
// value and cannot be used in a function that returns one, so the caller still gets whatever the
// document then holds.
QByteArray Resave(const QByteArray& rtf) {
  QTextDocument doc;
  EXPECT_TRUE(rtf::LoadDocument(&doc, rtf));
  return rtf::WriteDocument(doc);
}

TEST(RtfFields, ResultTextIsReadInBothForms) {
  // The two streams differ only in whether the result group is starred. \* marks a destination
  // that a reader may skip if it does not know it, so a starred \fldrslt must still be recognised
  // for its text to appear.
  for (const char* rtf : {
           "{\\rtf1\\ansi Visit {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\*\\fldrslt the example "
           "site}} for details.\\par}",
           "{\\rtf1\\ansi Visit {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt the example "
           "site}} for details.\\par}",
       }) {
    SCOPED_TRACE(rtf);
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, rtf));
    // The raw text has no trailing U+2029, so the closing \par ends the paragraph without opening
    // an empty one after it.
    EXPECT_EQ(doc.toRawText().toStdString(), QStringLiteral("Visit the example site for details.").toStdString());
  }
  QTextDocument doc;
  // Both the instruction and the result have groups of their own inside, so the result's text has
  // to be gathered across nested levels, each with its own formatting.
  ASSERT_TRUE(
      rtf::LoadDocument(&doc,
                        "{\\rtf1\\ansi {\\field{\\*\\fldinst{HYPERLINK \"https://x.example/\"}}{\\*\\fldrslt{\\ul "
                        "a {\\b bold} and {\\i italic} word}}}\\par}"));
  EXPECT_EQ(doc.toRawText().toStdString(), QStringLiteral("a bold and italic word").toStdString());
  // In "a bold and italic word", position 2 is the "b" of "bold" and 11 the first "i" of "italic".
  // Position 0 stands outside both inner groups and must have neither format.
  EXPECT_EQ(FormatAt(doc, 2).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatAt(doc, 11).fontItalic());
  EXPECT_FALSE(FormatAt(doc, 0).fontItalic());
  EXPECT_EQ(FormatAt(doc, 0).fontWeight(), QFont::Normal);
}

TEST(RtfFields, HyperlinksBecomeLinksAndAreWrittenBackAsFields) {
  // Four backslashes in the literal are two in the stream, which RTF reads as one, so the second
  // instruction is HYPERLINK \l "intro". That switch names a place inside the document, and the
  // target comes out as "#intro".
  const QByteArray rtf =
      "{\\rtf1\\ansi Visit {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\" }{\\fldrslt {\\ul the example "
      "site}}} or {\\field{\\*\\fldinst {HYPERLINK \\\\l \"intro\"}}{\\fldrslt intro}} at "
      "https://plain.example.net.\\par}";
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, rtf));
  EXPECT_EQ(doc.toRawText().toStdString(), "Visit the example site or intro at https://plain.example.net.");
  // The first link covers positions 6 to 21 and the second 26 to 30. Position 27 is therefore
  // inside "intro", while 40 falls in the plain address, which starts at 35.
  const QTextCharFormat link = FormatAt(doc, 6);
  EXPECT_TRUE(link.isAnchor());
  EXPECT_EQ(link.anchorHref().toStdString(), "https://example.org/");
  EXPECT_TRUE(link.boolProperty(kLink));
  EXPECT_EQ(FormatAt(doc, 27).anchorHref().toStdString(), "#intro");
  EXPECT_FALSE(FormatAt(doc, 40).isAnchor());  // text that only looks like an address
  EXPECT_FALSE(FormatAt(doc, 2).isAnchor());

  const QByteArray saved = rtf::WriteDocument(doc);
  EXPECT_NE(saved.indexOf("Visit {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\" }{\\fldrslt\\ul the example "
                          "site}} or {\\field{\\*\\fldinst {HYPERLINK \\\\l \"intro\"}}{\\fldrslt intro}} at "),
            -1)
      << saved.toStdString();
  // \fldinst and \fldrslt do not contain "\field", so this counts field groups only: one for each
  // link and none for the plain address.
  EXPECT_EQ(saved.count("\\field"), 2);
  EXPECT_EQ(Resave(saved).toStdString(), saved.toStdString());
}

TEST(RtfFields, OtherFieldsKeepTheirInstruction) {
  // The two NUMPAGES fields touch and have the same instruction, result and look. QTextDocument
  // joins neighbouring characters of equal format into one fragment, so the formats must differ in
  // some way for the writer to find the border. In the text they simply read as "99".
  const QByteArray rtf =
      "{\\rtf1\\ansi Page {\\field{\\*\\fldinst { PAGE \\\\* MERGEFORMAT }}{\\fldrslt {\\b 3}}} of "
      "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}.\\par}";
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, rtf));
  EXPECT_EQ(doc.toRawText().toStdString(), "Page 3 of 99.");
  EXPECT_FALSE(FormatAt(doc, 5).isAnchor());
  const QByteArray saved = rtf::WriteDocument(doc);
  EXPECT_NE(saved.indexOf("{\\field{\\*\\fldinst { PAGE \\\\* MERGEFORMAT }}{\\fldrslt\\b\\ab 3}} of "), -1)
      << saved.toStdString();
  // Two fields side by side with the same instruction stay two.
  EXPECT_NE(
      saved.indexOf("{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 9}}."), -1);
  EXPECT_EQ(Resave(saved).toStdString(), saved.toStdString());
}

// A field the stream gives no result is kept whole and shows what it
// stands for: a placeholder its display text, as text of the note, another
// field its name.
TEST(RtfFields, FieldsWithoutAResultAreShownAndWrittenBackAsRead) {
  QFile file(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/corpus/fields_without_result.rtf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray rtf = file.readAll();
  const QByteArray placeholder = "{\\field{\\*\\fldinst MACROBUTTON NoMacro [Click and type a name]}}";
  const QByteArray time = "{\\field{\\*\\fldinst TIME \\\\@ \"HH:mm\"}}";
  // Makes sure the corpus file really holds both fields in this exact spelling, since the
  // expectations below search for the same bytes.
  ASSERT_NE(rtf.indexOf(placeholder), -1);
  ASSERT_NE(rtf.indexOf(time), -1);
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, rtf));
  // The placeholder's 23 characters are ordinary text at positions 5 to 27. The TIME field is a
  // single object character at 36, after ", it is ".
  EXPECT_EQ(doc.toRawText(), QStringLiteral("Dear [Click and type a name], it is \uFFFC."));
  const QTextCharFormat shown = FormatAt(doc, 5);
  // The whole field group travels as bytes in a property of the text that shows it, which is how
  // it can be written back as read.
  EXPECT_EQ(shown.property(kFieldPlaceholder).toByteArray(), placeholder);
  EXPECT_FALSE(shown.isAnchor());
  EXPECT_EQ(FormatAt(doc, 36).intProperty(kObjectKind), int(kObjectField));
  EXPECT_EQ(FormatAt(doc, 36).stringProperty(kObjectClass), QStringLiteral("{TIME}"));
  // Turning objects off must not drop either field, even though TIME is held as an object
  // character in the document.
  for (const bool objects : {true, false}) {
    rtf::WriteOptions options;
    options.objects = objects;
    const QByteArray saved = rtf::WriteDocument(doc, options);
    EXPECT_NE(saved.indexOf("Dear " + placeholder + ", it is " + time + "."), -1) << saved.toStdString();
  }
  // Compares the second save with the first, not with the file: the first pass may change the
  // file's spelling, but after that nothing may move.
  EXPECT_EQ(Resave(Resave(rtf)).toStdString(), Resave(rtf).toStdString());

  // A placeholder changed in the note is the text it now is.
  QTextCursor c(&doc);
  // Position 6 is just after the "[". Text inserted there takes the format of the character before
  // it, placeholder property included, so the property alone does not prove that the text is still
  // the one the field stood for.
  c.setPosition(6);
  c.insertText(QStringLiteral("X"));
  const QByteArray changed = rtf::WriteDocument(doc);
  EXPECT_EQ(changed.indexOf("MACROBUTTON"), -1) << changed.toStdString();
  EXPECT_NE(changed.indexOf("Dear [XClick and type a name], it is " + time), -1);
}

// An instruction word in the middle of a group is no instruction group:
// nothing of it is kept, and saving again changes nothing.
TEST(RtfFields, AnInstructionWordInsideAGroupIsNotKept) {
  // The inner group opens with \pard and a style, and \*\fldinst comes only after them, so the
  // group is not an instruction destination from its start.
  const QByteArray rtf =
      "{\\rtf1\\ansi See {\\field{\\pard\\s x\\*\\fldinst{HYPERLINK \"https://e.example/\"}}{\\fldrslt\\b "
      "text}}.\\par}";
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, rtf));
  const QByteArray saved = rtf::WriteDocument(doc);
  EXPECT_EQ(saved.indexOf("fldinst"), -1) << saved.toStdString();
  EXPECT_EQ(Resave(saved).toStdString(), saved.toStdString());
}

TEST(RtfFields, LinksMadeInTheEditorAreWrittenAsHyperlinkFields) {
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QStringLiteral("see "));
  QTextCharFormat link;
  link.setAnchor(true);
  // The address is a b\"c after the last slash. A bare quote would end the quoted argument of
  // HYPERLINK, so it is written as %22, and the backslash is doubled as RTF requires. The blank
  // can stay because the argument is quoted.
  link.setAnchorHref(QStringLiteral("https://example.org/a b\\\"c"));
  c.insertText(QStringLiteral("here"), link);
  const QByteArray saved = rtf::WriteDocument(doc);
  EXPECT_NE(saved.indexOf("{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a b\\\\%22c\"}{\\fldrslt here}}"), -1)
      << saved.toStdString();
  QTextDocument back;
  ASSERT_TRUE(rtf::LoadDocument(&back, saved));
  // The address does not return to its first form: the quote stays %22 after reading, while the
  // doubled backslash is one again.
  EXPECT_EQ(FormatAt(back, 5).anchorHref().toStdString(), "https://example.org/a b\\%22c");
}

}  // namespace

namespace {

TEST(RtfBackgrounds, ShadingColoursAreBackgrounds) {
  // Colour indexes count from the empty entry before the first semicolon, so
  // \red255\green255\blue0 is colour 1. In the second case \chshdng10000 is full shading, counted
  // in hundredths of a percent: the pattern's foreground, colour 2, covers the background, colour
  // 1, and green is what shows.
  struct Case {
    const char* rtf;
    int position;
    QColor background;
  } cases[] = {
      {"{\\rtf1\\ansi{\\colortbl;\\red255\\green255\\blue0;}Plain {\\chcbpat1 yellow background} plain.\\par}", 8,
       QColor(255, 255, 0)},
      {"{\\rtf1\\ansi{\\colortbl;\\red255\\green255\\blue0;\\red0\\green255\\blue0;}a "
       "{\\chshdng10000\\chcfpat2\\chcbpat1 "
       "green} b\\par}",
       3, QColor(0, 255, 0)},
      {"{\\rtf1\\ansi{\\colortbl;\\red0\\green255\\blue255;}a {\\highlight1 cyan} b\\par}", 3, QColor(0, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rtf);
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, c.rtf));
    EXPECT_EQ(FormatAt(doc, c.position).background().color(), c.background);
    // Position 0 lies before the coloured group in each case, so a colour found here would have
    // leaked out of its group.
    EXPECT_EQ(FormatAt(doc, 0).background().style(), Qt::NoBrush);
    QTextDocument back;
    ASSERT_TRUE(rtf::LoadDocument(&back, rtf::WriteDocument(doc)));
    EXPECT_EQ(FormatAt(back, c.position).background().color(), c.background);
  }
  QTextDocument doc;
  // \cbpat colours the whole paragraph, so it is looked for in the block format and not in the
  // characters. The \pard that opens the second paragraph resets it.
  ASSERT_TRUE(rtf::LoadDocument(&doc,
                                "{\\rtf1\\ansi{\\colortbl;\\red200\\green220\\blue255;}\\pard\\cbpat1 shaded\\par"
                                "\\pard plain\\par}"));
  EXPECT_EQ(doc.begin().blockFormat().background().color(), QColor(200, 220, 255));
  EXPECT_EQ(doc.begin().next().blockFormat().background().style(), Qt::NoBrush);
  QTextDocument back;
  ASSERT_TRUE(rtf::LoadDocument(&back, rtf::WriteDocument(doc)));
  EXPECT_EQ(back.begin().blockFormat().background().color(), QColor(200, 220, 255));
}

}  // namespace

namespace {

// The stream with every group taken out: what holds at its outer level.
QByteArray OuterLevel(const QByteArray& rtf) {
  QByteArray out;
  int depth = 0;
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    // Escaped braces and backslashes are taken two characters at a time, so they never change the
    // depth. The backslash pair matters too: in \\{ the second backslash must not be taken as
    // escaping a brace that really opens a group.
    if (c == '\\' && i + 1 < rtf.size() && (rtf[i + 1] == '{' || rtf[i + 1] == '}' || rtf[i + 1] == '\\')) {
      if (depth == 1) out += rtf.mid(i, 2);
      ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (depth == 1) {
      // Depth 1 is inside the outermost braces but in no further group. For {a{b}\}c} the result
      // is a\}c.
      out += c;
    }
  }
  return out;
}

// A mark raised around its footnote (as LibreOffice writes it) is written
// raised inside the footnote's group only, so nothing after it is raised.
TEST(RtfFootnotes, AMarkRaisedAroundItsFootnoteLeavesTheTextAfterItAsItWas) {
  QFile file(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/corpus/footnote_paragraphs.rtf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, file.readAll()));
  // The footnote has two paragraphs of its own, yet it is one object character at position 3 and
  // adds no separator to the note. "Next" starts at 5, after the paragraph mark at 4.
  EXPECT_EQ(doc.toRawText(), QStringLiteral("One\uFFFC\u2029Next"));
  const QByteArray saved = rtf::WriteDocument(doc);
  EXPECT_NE(saved.indexOf("{\\super\\chftn}{\\*\\footnote \\chftn\\pard\\plain First paragraph.\\par\\pard\\plain "
                          "Second paragraph.}"),
            -1)
      << saved.toStdString();
  // A \super at this level would stay in force for the text that follows, whereas one inside the
  // mark's own group ends with it.
  EXPECT_EQ(OuterLevel(saved).indexOf("\\super"), -1) << OuterLevel(saved).toStdString();
  QTextDocument back;
  ASSERT_TRUE(rtf::LoadDocument(&back, saved));
  EXPECT_EQ(FormatAt(back, 5).verticalAlignment(), QTextCharFormat::AlignNormal);
  EXPECT_EQ(Resave(saved).toStdString(), saved.toStdString());
}

TEST(RtfFootnotes, AreKeptAtTheirPlaceAndWrittenBackUnchanged) {
  // The two footnotes differ in star, spacing and control words, so that any tidying of their
  // contents would show in the saved stream.
  const QByteArray footnote = "{\\footnote \\chftn\\pard\\plain\\fs20 The {\\b first} footnote.}";
  const QByteArray starred = "{\\*\\footnote\\chftn\\~\\plain\\pard Second.}";
  const QByteArray rtf =
      "{\\rtf1\\ansi A sentence.{\\super \\chftn}" + footnote + " And another{\\super\\chftn}" + starred + ".\\par}";
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, rtf));
  const QString obj(QChar::ObjectReplacementCharacter);
  EXPECT_EQ(doc.toRawText(), QStringLiteral("A sentence.") + obj + QStringLiteral(" And another") + obj + ".");
  // "A sentence." fills positions 0 to 10, so the first footnote's object is at 11.
  const QTextCharFormat mark = FormatAt(doc, 11);
  EXPECT_TRUE(IsOpaqueObject(mark));
  EXPECT_EQ(mark.intProperty(kObjectKind), int(kObjectFootnote));
  EXPECT_EQ(mark.verticalAlignment(), QTextCharFormat::AlignNormal);  // the \super group ended before it

  const QByteArray saved = rtf::WriteDocument(doc);
  // Only the footnote groups are kept byte for byte. The mark before them is written anew: the
  // blank in {\super \chftn} is gone afterwards.
  EXPECT_NE(saved.indexOf("A sentence.{\\super\\chftn}" + footnote + " And another{\\super\\chftn}" + starred + "."),
            -1)
      << saved.toStdString();
  EXPECT_EQ(Resave(saved).toStdString(), saved.toStdString());
  rtf::WriteOptions noObjects;
  noObjects.objects = false;
  EXPECT_NE(rtf::WriteDocument(doc, noObjects).indexOf(footnote), -1);  // a footnote is text, not an object
}

}  // namespace

namespace {

TEST(RtfAssociatedProperties, GovernEastAsianAndRightToLeftText) {
  const QByteArray rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Latin;}{\\f1\\fcharset134 SimSun;}}"
      "{\\dbch\\langfe2052\\dbch \\u26222?}{\\dbch\\langfe2052\\ab\\dbch \\u31895?}"  // bold East Asian
      "{\\dbch\\ai\\af1\\afs32\\dbch \\u26012?}"                                      // italic, font, size
      "{\\rtlch\\ab\\ltrch\\loch L}"                                                  // Latin: \\ab not for it
      "{\\ltrch\\b\\rtlch\\ab0 \\u1488?}"                                             // right-to-left: not bold
      "\\par}";
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, rtf));
  EXPECT_EQ(doc.toRawText(), QStringLiteral("\u666e\u7c97\u659cL\u05d0"));
  EXPECT_EQ(FormatAt(doc, 0).fontWeight(), QFont::Normal);
  EXPECT_EQ(FormatAt(doc, 1).fontWeight(), QFont::Bold);
  const QTextCharFormat italic = FormatAt(doc, 2);
  EXPECT_TRUE(italic.fontItalic());
  EXPECT_EQ(italic.fontFamilies().toStringList(), QStringList{QStringLiteral("SimSun")});
  // \afs counts half points, so 32 gives 16 points.
  EXPECT_EQ(italic.fontPointSize(), 16.0);
  EXPECT_EQ(FormatAt(doc, 3).fontWeight(), QFont::Normal);
  EXPECT_EQ(FormatAt(doc, 4).fontWeight(), QFont::Normal);
  // Written as bold and italic of every kind of text, which other readers
  // need for right-to-left and complex-script text.
  const QByteArray saved = rtf::WriteDocument(doc);
  EXPECT_NE(saved.indexOf("\\b\\ab"), -1) << saved.toStdString();
  EXPECT_NE(saved.indexOf("\\i\\ai"), -1);
  EXPECT_NE(saved.indexOf("\\b0\\ab0"), -1);
  QTextDocument back;
  ASSERT_TRUE(rtf::LoadDocument(&back, saved));
  EXPECT_EQ(FormatAt(back, 1).fontWeight(), QFont::Bold);
  EXPECT_TRUE(FormatAt(back, 2).fontItalic());
}

}  // namespace

namespace {

TEST(RtfFonts, ANoteThatNamesNoFontNamesNoneWhenSaved) {
  QTextDocument doc;
  ASSERT_TRUE(rtf::LoadDocument(&doc, "{\\rtf1\\ansi Plain {\\b bold} text.\\par}"));
  const QByteArray saved = rtf::WriteDocument(doc);
  EXPECT_EQ(saved.indexOf("\\fonttbl"), -1) << saved.toStdString();
  // With no font table there is nothing for \f0 to refer to, so the text must not select it
  // either.
  EXPECT_EQ(saved.indexOf("\\f0"), -1);
  EXPECT_EQ(Resave(saved).toStdString(), saved.toStdString());
  // A note that names a font keeps the default font beside it, as \deff0.
  ASSERT_TRUE(rtf::LoadDocument(&doc, "{\\rtf1\\ansi{\\fonttbl{\\f3 Courier;}}Plain {\\f3 mono} text.\\par}"));
  const QByteArray named = rtf::WriteDocument(doc);
  // Fonts are renumbered on saving: the default takes 0 and Courier, read as \f3, becomes \f1. The
  // search stops before the default font's name, so the test does not depend on which font that
  // is.
  EXPECT_NE(named.indexOf("{\\fonttbl{\\f0\\fnil\\fcharset0 "), -1) << named.toStdString();
  EXPECT_NE(named.indexOf("{\\f1\\fnil\\fcharset0 Courier;}"), -1);
  EXPECT_EQ(Resave(named).toStdString(), named.toStdString());
}

}  // namespace
