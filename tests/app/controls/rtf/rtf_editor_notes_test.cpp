// Notes as other programs write them, through the real editor and its
// store: what the editor shows is what it stores, and storing it again
// changes nothing.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "support/rich_edit_fixture.h"
#include "support/widget_shots.h"
#include "support/rtf_corpus.h"

using namespace richtext;

namespace {

QTextCharFormat FormatAt(TMyRichEdit& edit, int position) {
  QTextCursor c(edit.document());
  c.setPosition(position + 1);
  return c.charFormat();
}

// A picture that links somewhere (as word processors and AbiWord write it,
// a shape picture with a metafile stand-in as the field's result) is one
// picture and a link to its address, and each store writes it once.
TEST(RtfEditorNotes, ALinkedPictureShowsOnceAsALinkAndIsStoredOnce) {
  EditorFixture edit;
  LoadNote(*edit, RtfCorpusFixture("linked_picture_field.rtf"));
  EXPECT_EQ(edit->WideGetText(), QStringLiteral("Logo: \uFFFC end."));
  const QTextCharFormat picture = FormatAt(*edit, 6);
  ASSERT_TRUE(picture.isImageFormat());
  EXPECT_TRUE(picture.isAnchor());
  EXPECT_EQ(picture.anchorHref(), QStringLiteral("http://x.example/"));

  // A click on the picture follows the link.
  std::string clicked;
  edit->OnURLClick = [&](TMyCustomRichEdit*, const std::string& url, TMouseButton) { clicked = url; };
  QTextCursor at(edit->document());
  at.setPosition(6);
  const QRect before = edit->cursorRect(at);
  at.setPosition(7);
  const QPoint middle((before.left() + edit->cursorRect(at).left()) / 2, before.center().y());
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, middle);
  EXPECT_EQ(clicked, "http://x.example/");

  QByteArray stored = StoreNote(*edit);
  for (int store = 1; store <= 3; ++store) {
    SCOPED_TRACE(store);
    EXPECT_EQ(stored.count("{\\pict"), 1) << stored.toStdString();
    EXPECT_EQ(stored.count("{\\field"), 1);
    EXPECT_NE(stored.indexOf("{\\field{\\*\\fldinst HYPERLINK \"http://x.example/\"}{\\fldrslt{\\pict\\pngblip"), -1);
    EditorFixture again;
    LoadNote(*again, stored);
    EXPECT_EQ(again->WideGetText(), edit->WideGetText());
    EXPECT_EQ(FormatAt(*again, 6).anchorHref(), QStringLiteral("http://x.example/"));
    const QByteArray next = StoreNote(*again);
    EXPECT_EQ(next.toStdString(), stored.toStdString());
    stored = next;
  }
}

// A section, column or page break right after a paragraph mark (as
// LibreOffice writes them) ends no paragraph of its own; an empty paragraph
// the stream has stays.
TEST(RtfEditorNotes, ABreakAfterAParagraphMarkAddsNoParagraph) {
  EditorFixture edit;
  LoadNote(*edit, RtfCorpusFixture("par_before_section_breaks.rtf"));
  const QString text = QStringLiteral("one\rtwo\rthree\rfour\r\rafter an empty one");
  EXPECT_EQ(edit->WideGetText(), text);
  const QByteArray stored = StoreNote(*edit);
  EXPECT_EQ(stored.count("\\par\r\n"), 6) << stored.toStdString();
  EditorFixture again;
  LoadNote(*again, stored);
  EXPECT_EQ(again->WideGetText(), text);
  EXPECT_EQ(StoreNote(*again).toStdString(), stored.toStdString());
}

// A placeholder (a MACROBUTTON without a result) shows its display text as
// text of the note: it is copied, found and greyed, and the field is stored
// as read; text typed beside it is the user's own.
TEST(RtfEditorNotes, APlaceholdersTextIsTextAndItsFieldIsStoredAsRead) {
  const QByteArray rtf = RtfCorpusFixture("fields_without_result.rtf");
  const QByteArray field = "{\\field{\\*\\fldinst MACROBUTTON NoMacro [Click and type a name]}}";
  EditorFixture edit;
  LoadNote(*edit, rtf);
  const QString name = QStringLiteral("[Click and type a name]");
  EXPECT_EQ(edit->WideGetText(), QStringLiteral("Dear ") + name + QStringLiteral(", it is \uFFFC."));
  EXPECT_EQ(edit->WideFindText(QStringLiteral("type a name"), 0, edit->GetTextLen(), {}), 16);
  edit->SetSelection(0, edit->GetTextLen(), false);
  edit->CopyToClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Dear ") + name + QStringLiteral(", it is ."));
  EXPECT_NE(StoreNote(*edit).indexOf("Dear " + field + ", it is {\\field"), -1) << StoreNote(*edit).toStdString();

  // Drawn in the placeholder colour, lighter than the text's.
  edit->SetSelection(0, 0, false);
  edit->clearFocus();
  QApplication::processEvents();
  const QImage shot = edit->viewport()->grab().toImage();
  shot.save(ScreenshotPath(QStringLiteral("placeholder_text.png")));
  QTextCursor c(edit->document());
  auto inkOf = [&](int from, int to) {
    c.setPosition(from);
    const QRect a = edit->cursorRect(c);
    c.setPosition(to);
    const QRect b = edit->cursorRect(c);
    QColor darkest(Qt::white);
    for (int y = a.top(); y <= a.bottom(); ++y)
      for (int x = a.left() + 1; x < b.left(); ++x)
        if (qGray(shot.pixel(x, y)) < qGray(darkest.rgb())) darkest = shot.pixel(x, y);
    return darkest;
  };
  EXPECT_GT(qGray(inkOf(5, 28).rgb()), qGray(inkOf(0, 4).rgb()) + 60);

  // Typed after the placeholder, text is the note's and the field stays.
  edit->setFocus();
  edit->SetSelection(28, 28, false);
  QTest::keyClicks(edit->viewport(), QStringLiteral("Bob"));
  EXPECT_EQ(edit->GetTextRange(0, 31), QStringLiteral("Dear ") + name + QStringLiteral("Bob"));
  const QByteArray stored = StoreNote(*edit);
  EXPECT_NE(stored.indexOf("Dear " + field + "Bob, it is "), -1) << stored.toStdString();
  EditorFixture again;
  LoadNote(*again, stored);
  EXPECT_EQ(StoreNote(*again).toStdString(), stored.toStdString());
}

// The picture of the area before a paragraph's first line, where its
// number stands.
QImage NumberArea(TMyRichEdit& edit, int block, bool focused = false) {
  if (focused) {
    edit.activateWindow();
    edit.setFocus();
  } else {
    edit.clearFocus();  // the caret blinks
  }
  QApplication::processEvents();
  const QImage shot = edit.viewport()->grab().toImage();
  QTextCursor c(edit.document()->findBlockByNumber(block));
  const QRect at = edit.cursorRect(c);
  return shot.copy(QRect(0, at.top(), at.left(), at.height()));
}

// A placeholder copied and pasted beside itself is two placeholders: each
// pasted field gets an id of its own, so the two are not taken for one.
TEST(RtfEditorNotes, APlaceholderPastedBesideItselfIsStoredAsTwo) {
  const QByteArray field = "{\\field{\\*\\fldinst MACROBUTTON NoMacro [name]}}";
  EditorFixture edit;
  LoadNote(*edit, "{\\rtf1\\ansi Dear " + field + ", hi.\\par}");
  edit->SetSelection(5, 11, false);
  edit->CopyToClipboard();
  edit->SetSelection(11, 11, false);
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->WideGetText(), QStringLiteral("Dear [name][name], hi."));
  const QByteArray stored = StoreNote(*edit);
  EXPECT_NE(stored.indexOf("Dear " + field + field + ", hi."), -1) << stored.toStdString();
}

// A list that starts at 5 shows 5 and 6, drawn as Qt draws the numbers 5
// and 6 of a list that starts at 1, and is stored starting at 5.
TEST(RtfEditorNotes, AListThatStartsAtFiveShowsFive) {
  EditorFixture edit;
  LoadNote(*edit, RtfCorpusFixture("list_start_five.rtf"));
  ASSERT_NE(edit->document()->begin().textList(), nullptr);
  const QByteArray counted =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\pard{\\*\\pn\\pnlvlbody\\pnf0"
      "\\pnindent360\\pnstart1\\pndec{\\pntxta.}}\\fi-360\\li720\\f0 one\\par two\\par three\\par four\\par five"
      "\\par six\\par\\pard after\\par}";
  EditorFixture fromOne;
  LoadNote(*fromOne, counted);
  for (int item = 0; item < 2; ++item) {
    SCOPED_TRACE(item);
    const QImage shown = NumberArea(*edit, item), expected = NumberArea(*fromOne, 4 + item);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown, expected);
    EXPECT_NE(shown, NumberArea(*fromOne, item));  // not the 1 and 2 of a list from 1
  }
  // Selected, in the selection's colours as Qt draws a selected number.
  edit->SetSelection(0, edit->GetTextLen(), false);
  fromOne->SetSelection(0, fromOne->GetTextLen(), false);
  const QImage selected = NumberArea(*edit, 0, true);
  edit->viewport()->grab().save(ScreenshotPath(QStringLiteral("list_start_five_selected.png")));
  EXPECT_EQ(selected, NumberArea(*fromOne, 4, true));
  EXPECT_NE(selected, NumberArea(*edit, 0));
  edit->SetSelection(0, 0, false);
  edit->viewport()->grab().save(ScreenshotPath(QStringLiteral("list_start_five.png")));
  const QByteArray stored = StoreNote(*edit);
  EXPECT_NE(stored.indexOf("\\pnstart5"), -1) << stored.toStdString();
  EXPECT_NE(stored.indexOf("\\levelstartat5"), -1);
  EXPECT_NE(stored.indexOf("{\\pntext\\f1 6.\\tab}"), -1);
  EditorFixture again;
  LoadNote(*again, stored);
  EXPECT_EQ(NumberArea(*again, 0), NumberArea(*edit, 0));
  EXPECT_EQ(StoreNote(*again).toStdString(), stored.toStdString());

  // Its two items made bullets show Qt's bullets again, as a list from 1 does.
  for (TMyRichEdit* e : {edit.edit.get(), fromOne.edit.get()}) {
    e->SetSelection(0, e->document()->findBlockByNumber(1).position() + 1, false);
    e->Paragraph().SetNumbering(nsBullet);
    e->SetSelection(0, 0, false);
  }
  EXPECT_EQ(NumberArea(*edit, 1), NumberArea(*fromOne, 1));
  EXPECT_NE(NumberArea(*edit, 1), NumberArea(*edit, 2)) << "a bullet, not the empty margin of \"after\"";
}

}  // namespace
