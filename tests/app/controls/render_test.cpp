// Renders a formatted note offscreen to a PNG for a person to look at:
// styles, colours, a bulleted and a numbered list and a picture.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QTextDocument>

#include "controls/find_replace_dialogs.h"
#include "controls/my_rich_edit.h"
#include "support/rich_edit_fixture.h"
#include "support/widget_shots.h"

namespace {

QImage SamplePicture() {
  QImage image(96, 64, QImage::Format_ARGB32);
  image.fill(QColor(250, 240, 200));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(60, 130, 200));
  p.setPen(QPen(QColor(20, 60, 120), 2));
  p.drawEllipse(QPoint(48, 32), 26, 20);
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  // An outline one pixel wide reaches one pixel past the rectangle's width and height. Taking 1
  // off each keeps the right and bottom edges inside the 96 by 64 image.
  p.drawRect(image.rect().adjusted(0, 0, -1, -1));
  return image;
}

// Appends a paragraph and returns the position where its text starts.
int AddParagraph(TMyRichEdit& e, const QString& text) {
  // The length before the insertion is where the new text begins. The "\r" added below closes the
  // paragraph, so the next call starts a new one: after the 13 characters of the title, the body
  // starts at 14.
  const int start = e.GetTextLen();
  e.SetSelection(start, start, false);
  e.WideSetSelText(text + "\r");
  return start;
}

// Builds the note paragraph by paragraph, using the start positions from AddParagraph to select
// the parts to be formatted, then saves a picture of it. The note is next sent through rich text
// into a second editor. The test compares text and line count; the looks are left to whoever opens
// the two pictures.
TEST(Render, FormattedNoteToPng) {
  EditorFixture f;
  TMyRichEdit& e = *f;
  e.resize(520, 460);
  e.DefAttributes().SetName("DejaVu Sans");
  e.DefAttributes().SetSize(10);
  e.Clear();

  const int title = AddParagraph(e, "Meeting notes");
  e.SetSelection(title, title + 13, false);
  e.SelAttributes().SetSize(16);
  e.SelAttributes().SetStyle(fsBold);
  e.SelAttributes().SetColor(clNavy);

  const int body =
      AddParagraph(e, "Plain text, bold, italic, underlined and red words, then a link: https://example.org/notes.");
  // Offsets count from the start of the body: "Plain text, " is 12 characters, so "bold" is 12 to
  // 16, "italic" 18 to 24, "underlined" 26 to 36 and "red" 41 to 44. Changing the sentence means
  // changing these too.
  e.SetSelection(body + 12, body + 16, false);
  e.SelAttributes().SetStyle(fsBold);
  e.SetSelection(body + 18, body + 24, false);
  e.SelAttributes().SetStyle(fsItalic);
  e.SetSelection(body + 26, body + 36, false);
  e.SelAttributes().SetStyle(fsUnderline);
  e.SetSelection(body + 41, body + 44, false);
  e.SelAttributes().SetColor(clRed);
  e.SelAttributes().SetBackColor(clYellow);

  const int b1 = AddParagraph(e, "First bullet");
  AddParagraph(e, "Second bullet, long enough to wrap onto a second line inside the editor window");
  const int b3 = AddParagraph(e, "Third bullet");
  // Numbering belongs to whole paragraphs, so it is enough for the selection to reach 3 characters
  // into the last one.
  e.SetSelection(b1, b3 + 3, false);
  e.Paragraph().SetNumbering(nsBullet);

  const int n1 = AddParagraph(e, "Step one");
  AddParagraph(e, "Step two");
  const int n3 = AddParagraph(e, "Step three");
  e.SetSelection(n1, n3 + 3, false);
  e.Paragraph().SetNumbering(nsArabicNumbers);

  const int centred = AddParagraph(e, "A centred paragraph in a monospaced font:");
  e.SetSelection(centred, centred + 3, false);
  e.Paragraph().SetAlignment(paCenter);
  // A font belongs to characters, unlike the alignment above, so all 41 characters of the line
  // have to be selected.
  e.SetSelection(centred, centred + 41, false);
  e.SelAttributes().SetName("DejaVu Sans Mono");

  const int pic = e.GetTextLen();
  e.SetSelection(pic, pic, false);
  // The picture is registered under its name first, because insertImage stores only the name and
  // the document looks the image up when drawing.
  e.document()->addResource(QTextDocument::ImageResource, QUrl("picture:sample"), SamplePicture());
  QTextCursor c = e.textCursor();
  c.insertImage("picture:sample");
  // textCursor() hands out a copy. Setting it back puts the editor's caret behind the picture,
  // where the next text belongs.
  e.setTextCursor(c);
  e.WideSetSelText(" picture in the text.");
  // An empty selection at the top keeps a highlight out of the picture.
  e.SetSelection(0, 0, false);
  e.SetModified(false);
  QApplication::processEvents();

  EXPECT_EQ(e.Lines().GetCount(), 10);
  EXPECT_EQ(e.Lines().Get(2), "First bullet");

  const QString dir = QString(ORLUNE_PROGRAM_DIR) + "/test-output";
  QDir().mkpath(dir);
  const QImage shot = e.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(dir + "/richedit_note.png"));

  // The same note saved as rich text and loaded into another editor looks
  // the same.
  e.SetStreamFormat(sfRichText);
  QBuffer rtf;
  rtf.open(QIODevice::WriteOnly);
  e.Lines().SaveToStream(rtf);
  rtf.close();
  EditorFixture g;
  // Size and default font match the first editor's, so that the two pictures differ only where the
  // rich text lost something.
  g->resize(520, 460);
  g->DefAttributes().SetName("DejaVu Sans");
  g->DefAttributes().SetSize(10);
  g->SetStreamFormat(sfRichText);
  // The buffer was closed after writing; opening it again starts reading at its beginning.
  rtf.open(QIODevice::ReadOnly);
  g->Lines().LoadFromStream(rtf);
  QApplication::processEvents();
  EXPECT_EQ(g->WideGetText(), e.WideGetText());
  EXPECT_TRUE(g->grab().toImage().save(dir + "/richedit_note_reloaded.png"));
}

}  // namespace

namespace {

TEST(Render, FindAndReplaceDialogsToPng) {
  EditorFixture f;
  f->WideSetText("text");
  TFindDialog* find = f->FindDialog("needle");
  TReplaceDialog* replace = f->ReplaceDialog("needle", "thread");
  // Lets both dialogs handle their pending show and layout events before they are grabbed.
  QApplication::processEvents();
  const QString dir = QString(ORLUNE_PROGRAM_DIR) + "/test-output";
  QDir().mkpath(dir);
  EXPECT_TRUE(find->grab().toImage().save(dir + "/richedit_find_dialog.png"));
  EXPECT_TRUE(replace->grab().toImage().save(dir + "/richedit_replace_dialog.png"));
  find->CloseDialog();
  replace->CloseDialog();
  EXPECT_FALSE(find->isVisible());
}

}  // namespace

namespace {

// A note made of another program's files, as the editor shows it, for a
// person to look at: links, footnote marks (with one footnote's tooltip
// taken apart) and nested lists. The numbers of the lists are drawn inside
// the editor, left of their text.
TEST(Render, NotesFromOtherProgramsToPng) {
  for (const char* writer : {"libreoffice", "abiword", "pandoc"}) {
    SCOPED_TRACE(writer);
    EditorFixture f;
    f->resize(620, 760);
    for (const char* name : {"links", "footnotes", "nested_numbers", "three_levels"}) {
      QFile file(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/writers/%1.%2.rtf").arg(name, writer));
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      // The caret goes to the end before each file, so the four notes follow one another in a
      // single editor.
      f->SetSelection(f->GetTextLen(), f->GetTextLen(), false);
      f->SetRTFSelText(file.readAll().toStdString());
    }
    QApplication::processEvents();
    const QString base = QStringLiteral("notes_from_%1").arg(writer);
    ASSERT_TRUE(f->grab().save(ScreenshotPath(base + ".png")));

    // The first object character in the joined text is taken as the footnote mark. indexOf gives
    // -1 when there is none, which the assertion below catches before the position is used.
    const int mark = int(f->WideGetText().indexOf(QChar::ObjectReplacementCharacter));
    ASSERT_GE(mark, 0);
    QTextCursor c(f->document());
    c.setPosition(mark);
    // cursorRect describes the caret in front of the mark, so the point is moved 3 pixels right to
    // fall on the mark itself.
    const QPoint at = f->cursorRect(c).center() + QPoint(3, 0);
    QHelpEvent help(QEvent::ToolTip, at, f->viewport()->mapToGlobal(at));
    // sendEvent returns only after the event was handled, so the tooltip can be looked for at
    // once.
    QApplication::sendEvent(f->viewport(), &help);
    QWidget* tip = nullptr;
    // Qt shows tooltips in a private top-level widget, which can be recognised only by its class
    // name. The visibility test passes over one that is hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->inherits("QTipLabel") && w->isVisible()) tip = w;
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->grab().save(ScreenshotPath(base + "_footnote_tip.png")));
  }
}

}  // namespace
