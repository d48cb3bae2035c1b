// Notes as other programs write them, through the real editor and its
// store: what the editor shows is what it stores, and storing it again
// changes nothing.
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "support/rich_edit_fixture.h"

using namespace richtext;

namespace {

QByteArray Fixture(const char* name) {
  QFile f(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/corpus/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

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
  LoadNote(*edit, Fixture("linked_picture_field.rtf"));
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
  LoadNote(*edit, Fixture("par_before_section_breaks.rtf"));
  const QString text = QStringLiteral("one\rtwo\rthree\rfour\r\rafter an empty one");
  EXPECT_EQ(edit->WideGetText(), text);
  const QByteArray stored = StoreNote(*edit);
  EXPECT_EQ(stored.count("\\par\r\n"), 6) << stored.toStdString();
  EditorFixture again;
  LoadNote(*again, stored);
  EXPECT_EQ(again->WideGetText(), text);
  EXPECT_EQ(StoreNote(*again).toStdString(), stored.toStdString());
}

}  // namespace
