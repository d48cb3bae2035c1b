// Character and paragraph formats read and written on the selection and on
// the default text.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextLayout>
#include <functional>

#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "support/rich_edit_fixture.h"

namespace {

// Writes character and paragraph formats through the editor's attribute objects and reads them
// back. The table pairs an action with a check; each pair runs on a fresh editor holding the same
// two paragraphs, and the check selects its own range because the action may leave another one
// selected. The separate tests after the table cover the default format, the format of text typed
// at an empty selection, and the word around the caret.
struct FormatCase {
  const char* name;
  std::function<void(TMyRichEdit&)> act;
  std::function<void(TMyRichEdit&)> check;
};

// The end of -1 stands for the end of the text, so both paragraphs are covered.
void SelectAllText(TMyRichEdit& e) { e.SetSelection(0, -1, false); }

// The names become test names once cleaned of other signs, so they must still differ after that.
const FormatCase kCases[] = {
    {"half point size reads as whole points",
     [](TMyRichEdit& e) {
       SelectAllText(e);
       TCharFormat2 cf;
       cf.dwMask = CFM_SIZE;
       // The height is in twips, 20 to a point, so 210 is 10.5 points. The mask names only the
       // size, which keeps the other fields of cf out of the write.
       cf.yHeight = 210;
       e.SelAttributes().SetAttributes(cf);
     },
     [](TMyRichEdit& e) {
       SelectAllText(e);
       // 210 / 20 = 10.5, and the whole-point reading drops the half.
       EXPECT_EQ(e.SelAttributes().Size(), 10);
       TCharFormat2 cf;
       e.SelAttributes().GetAttributes(cf);
       EXPECT_EQ(cf.yHeight, 210);  // the exact twips survive
     }},
    {"default colour reads back as window text",
     [](TMyRichEdit& e) {
       SelectAllText(e);
       // Red goes in first so that the default colour has something to replace.
       e.SelAttributes().SetColor(clRed);
       e.SelAttributes().SetColor(clDefault);
     },
     [](TMyRichEdit& e) {
       SelectAllText(e);
       EXPECT_EQ(e.SelAttributes().Color(), clWindowText);
     }},
    {"explicit colour reads back",
     [](TMyRichEdit& e) {
       SelectAllText(e);
       e.SelAttributes().SetColor(clGreen);
     },
     [](TMyRichEdit& e) {
       SelectAllText(e);
       EXPECT_EQ(e.SelAttributes().Color(), clGreen);
     }},
    {"a 40-character face name is cut to 31",
     [](TMyRichEdit& e) {
       SelectAllText(e);
       // Windows font records hold 32 characters for a face name, the closing null included, which
       // leaves 31.
       e.SelAttributes().SetName(std::string(40, 'F'));
     },
     [](TMyRichEdit& e) {
       SelectAllText(e);
       EXPECT_EQ(e.SelAttributes().Name(), std::string(31, 'F'));
     }},
    {"a font with automatic colour and bold keeps bold",
     [](TMyRichEdit& e) {
       SelectAllText(e);
       TFont f;
       f.name = "Verdana";
       f.size = 11;
       // The window-text colour plays the part of the automatic colour here; the check makes sure
       // that it does not cost the font its bold style or its size.
       f.color = clWindowText;
       f.style = fsBold;
       e.SelAttributes().AssignFont(f);
     },
     [](TMyRichEdit& e) {
       SelectAllText(e);
       EXPECT_EQ(e.SelAttributes().Style(), TFontStyles(fsBold));
       EXPECT_EQ(e.SelAttributes().Color(), clWindowText);
       EXPECT_EQ(e.SelAttributes().Size(), 11);
     }},
    {"bullets raise a small left indent to 10 points, none sets 0",
     [](TMyRichEdit& e) {
       // Paragraph formats apply to the whole paragraph that holds the caret, so an empty
       // selection is enough.
       e.SetSelection(0, 0, false);
       // 4 is below the 10 points that a bullet needs, so setting the numbering has to raise it.
       e.Paragraph().SetLeftIndent(4);
       e.Paragraph().SetNumbering(nsBullet);
     },
     [](TMyRichEdit& e) {
       e.SetSelection(0, 0, false);
       EXPECT_EQ(e.Paragraph().Numbering(), nsBullet);
       EXPECT_DOUBLE_EQ(e.Paragraph().LeftIndent(), 10);
       // The indent is moved to 25 first, so the 0 read below can only come from switching the
       // numbering off.
       e.Paragraph().SetLeftIndent(25);
       e.Paragraph().SetNumbering(nsNone);
       EXPECT_EQ(e.Paragraph().Numbering(), nsNone);
       EXPECT_DOUBLE_EQ(e.Paragraph().LeftIndent(), 0);
     }},
    {"table styles read back as written", [](TMyRichEdit& e) {},
     [](TMyRichEdit& e) {
       // Writing and reading share one loop, so the action is empty. Each style replaces the one
       // before it, and tsNone comes last to show that a style can be removed.
       for (TParaTableStyle s : {tsTableRow, tsTableCellEnd, tsTableCell, tsNone}) {
         e.Paragraph().SetTableStyle(s);
         EXPECT_EQ(e.Paragraph().TableStyle(), s);
       }
     }},
    {"a mixed 10/12 point selection is not consistent in size",
     [](TMyRichEdit& e) {
       // Positions 0 to 5 are "Hello" and 5 to 11 are " world", so the range 0 to 11 read below
       // holds both sizes.
       e.SetSelection(0, 5, false);
       e.SelAttributes().SetSize(10);
       e.SetSelection(5, 11, false);
       e.SelAttributes().SetSize(12);
     },
     [](TMyRichEdit& e) {
       e.SetSelection(0, 11, false);
       // An attribute is in the set when the whole selection agrees on it. Bold is in it although
       // nothing is bold, because being plain throughout is agreement too.
       const TMyConsistentAttributes ca = e.SelAttributes().GetConsistentAttributes();
       EXPECT_FALSE(ca.Contains(caSize));
       EXPECT_TRUE(ca.Contains(caBold));
       EXPECT_EQ(e.SelAttributes().Size(), 10);  // the first character
     }},
    {"one write changes only its own attribute",
     [](TMyRichEdit& e) {
       // Four writes follow one another on the same text; if one of them reset the others, an
       // earlier value would be gone by the time of the check.
       SelectAllText(e);
       e.SelAttributes().SetSize(14);
       e.SelAttributes().SetColor(clBlue);
       e.SelAttributes().SetStyle(fsItalic);
       e.SelAttributes().SetName("Courier New");
     },
     [](TMyRichEdit& e) {
       SelectAllText(e);
       EXPECT_EQ(e.SelAttributes().Size(), 14);
       EXPECT_EQ(e.SelAttributes().Color(), clBlue);
       EXPECT_EQ(e.SelAttributes().Style(), TFontStyles(fsItalic));
       EXPECT_EQ(e.SelAttributes().Name(), "Courier New");
     }},
    {"round-trip-only flags and underline kinds are kept",
     [](TMyRichEdit& e) {
       SelectAllText(e);
       e.SelAttributes().SetHidden(true);
       e.SelAttributes().SetOutline(true);
       e.SelAttributes().SetUnderlineType(utDouble);
       e.SelAttributes().SetSubscriptStyle(ssSuperscript);
       e.SelAttributes().SetSpacing(1.5);
     },
     [](TMyRichEdit& e) {
       SelectAllText(e);
       EXPECT_TRUE(e.SelAttributes().Hidden());
       EXPECT_TRUE(e.SelAttributes().Outline());
       // Never set, so it must not come on together with its neighbours.
       EXPECT_FALSE(e.SelAttributes().Shadow());
       EXPECT_EQ(e.SelAttributes().UnderlineType(), utDouble);
       EXPECT_EQ(e.SelAttributes().SubscriptStyle(), ssSuperscript);
       EXPECT_DOUBLE_EQ(e.SelAttributes().Spacing(), 1.5);
     }},
    {"paragraph indents, spacing and alignment",
     [](TMyRichEdit& e) {
       e.SetSelection(0, 0, false);
       e.Paragraph().SetFirstIndent(12);
       // A negative indent is legal and must come back as -6, not cut to 0.
       e.Paragraph().SetLeftIndent(-6);
       e.Paragraph().SetRightIndent(3);
       e.Paragraph().SetSpaceBefore(4.5);
       e.Paragraph().SetSpaceAfter(2);
       e.Paragraph().SetAlignment(paCenter);
       e.Paragraph().SetLineSpacing(lsSpecifiedOrMore, 18);
       // Tabs count from 0, so writing number 2 with none before it gives a count of 3.
       e.Paragraph().SetTab(2, 72);
     },
     [](TMyRichEdit& e) {
       e.SetSelection(0, 0, false);
       EXPECT_DOUBLE_EQ(e.Paragraph().FirstIndent(), 12);
       EXPECT_DOUBLE_EQ(e.Paragraph().LeftIndent(), -6);
       EXPECT_DOUBLE_EQ(e.Paragraph().RightIndent(), 3);
       EXPECT_DOUBLE_EQ(e.Paragraph().SpaceBefore(), 4.5);
       EXPECT_DOUBLE_EQ(e.Paragraph().SpaceAfter(), 2);
       EXPECT_EQ(e.Paragraph().Alignment(), paCenter);
       EXPECT_EQ(e.Paragraph().LineSpacingRule(), lsSpecifiedOrMore);
       EXPECT_DOUBLE_EQ(e.Paragraph().LineSpacing(), 18);
       EXPECT_EQ(e.Paragraph().TabCount(), 3);  // the tab written counts
       EXPECT_EQ(e.Paragraph().Tab(2), 72);
     }},
};

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

// The first paragraph, "Hello world", has 11 characters; the ranges in the table rely on that.
TEST_P(FormatTable, WritesAndReadsBack) {
  EditorFixture f;
  f->WideSetText(U("Hello world\rSecond line"));
  GetParam().act(*f);
  GetParam().check(*f);
}

// GoogleTest does not accept spaces or punctuation in these names, so each such character becomes
// an underscore: "10/12 point" turns into "10_12_point".
INSTANTIATE_TEST_SUITE_P(Attributes, FormatTable, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  // The cast matters because isalnum is undefined for negative values, which a plain char can
  // hold.
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

TEST(DefaultText, FormatAppliesToNewTextAndReadsBack) {
  EditorFixture f;
  f->DefAttributes().SetName("DejaVu Sans");
  f->DefAttributes().SetSize(14);
  f->DefAttributes().SetColor(clGreen);
  EXPECT_EQ(f->DefAttributes().Size(), 14);
  EXPECT_EQ(f->DefAttributes().Color(), clGreen);
  EXPECT_EQ(f->DefAttributes().Name(), "DejaVu Sans");
  // The default text has no selection to compare, so its set of consistent attributes is empty.
  EXPECT_TRUE(f->DefAttributes().GetConsistentAttributes().Empty());

  f->WideSetText(U("typed"));
  f->SetSelection(0, 5, false);
  // Text with no format of its own answers with the default.
  EXPECT_EQ(f->SelAttributes().Size(), 14);
  EXPECT_EQ(f->SelAttributes().Color(), clGreen);
  // The document's own font follows the default format, so text without a size is also laid out at
  // 14 points.
  EXPECT_EQ(f->document()->defaultFont().pointSize(), 14);

  // Text of the automatic colour is drawn in the window-text colour, not in
  // the default green, and that look changes nothing in the note.
  f->SetSelection(0, 2, false);
  // Only "ty" gets the automatic colour as a format of its own; "ped" stays without one and keeps
  // following the default.
  f->SelAttributes().SetColor(clDefault);
  // Cleared here, so that the check below sees only what the change of the default colour does.
  f->SetModified(false);
  f->DefAttributes().SetColor(clGreen);
  EXPECT_FALSE(f->Modified());
  // These formats belong to the layout and not to the document's text, so they change the drawing
  // without becoming part of the content.
  const QList<QTextLayout::FormatRange> looks = f->document()->firstBlock().layout()->formats();
  // Asserted, because the lines below index the first entry.
  ASSERT_EQ(looks.size(), 1);
  EXPECT_EQ(looks[0].start, 0);
  EXPECT_EQ(looks[0].length, 2);
  EXPECT_EQ(looks[0].format.foreground().color(), ToQColor(clWindowText));
  EXPECT_EQ(f->palette().color(QPalette::Text), ToQColor(clGreen));
}

TEST(Selection, EmptySelectionSetsTheFormatOfTypedText) {
  EditorFixture f;
  f->WideSetText(U("ab"));
  f->SetSelection(1, 1, false);
  f->SelAttributes().SetStyle(fsBold);
  // A real key event is sent, so the character takes the path of typed text and the result is
  // "aXb".
  QTest::keyClicks(f.edit.get(), "X");
  f->SetSelection(1, 2, false);
  EXPECT_EQ(f->WideGetSelText(), U("X"));
  EXPECT_EQ(f->SelAttributes().Style(), TFontStyles(fsBold));
  // The style set at the caret belongs to what is typed there; the "a" before it stays plain.
  f->SetSelection(0, 1, false);
  EXPECT_EQ(f->SelAttributes().Style(), TFontStyles(0));
}

TEST(Selection, WordAttributesFormatTheWordAtTheCaret) {
  EditorFixture f;
  f->WideSetText(U("one two three"));
  // The caret stands inside "two", which covers positions 4 to 7, and nothing is selected.
  f->SetSelection(5, 5, false);
  f->WordAttributes().SetStyle(fsItalic);
  f->SetSelection(4, 7, false);
  EXPECT_EQ(f->SelAttributes().Style(), TFontStyles(fsItalic));
  // The word before it must be left alone.
  f->SetSelection(0, 3, false);
  EXPECT_EQ(f->SelAttributes().Style(), TFontStyles(0));
}

}  // namespace
