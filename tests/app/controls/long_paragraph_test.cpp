// A note that is one very long paragraph is shown in pieces; what is stored
// stays what a whole paragraph stores, unedited and after each kind of edit.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBuffer>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "controls/long_paragraphs.h"
#include "controls/my_para_attributes.h"
#include "controls/my_rich_edit.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"
#include "support/hang_watchdog.h"
#include "support/rich_edit_fixture.h"

namespace {

// Words with blanks, as a pasted title has them.
QByteArray Words(int length, int seed = 0) {
  static const char* const kWords[] = {"orchard", "river", "lantern", "quiet", "meadow,", "harbour", "stone"};
  QByteArray text;
  for (int i = seed; text.size() < length; ++i) {
    text += kWords[(i * 5 + i / 3) % 7];
    text += ' ';
  }
  text.truncate(length);
  return text;
}

// The notes, as rich text: plain; with bold runs and a link whose text has
// blanks; a long list item with a short paragraph after it.
struct TNoteCase {
  const char* name;
  QByteArray rtf;
};
std::vector<TNoteCase> Notes() {
  const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}\\f0\\fs20 ";
  QByteArray formatted = head;
  for (int i = 0; i < 40; ++i) {
    formatted += Words(700, i) + "{\\b " + Words(300, i + 1) + "}{\\f1 " + Words(200, i + 2) + "}";
    if (i == 20)
      formatted += "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/a\"}{\\fldrslt " + Words(3000, 3) + "}}";
  }
  return {
      {"plain", head + Words(60000) + "\\par }"},
      {"formatted", formatted + "\\par }"},
      {"list", head + "{\\*\\pn\\pnlvlblt\\pnf0{\\pntxtb *}}\\fi-360\\li720 " + Words(30000) + "\\par\\pard short\\par }"},
  };
}

// What the program stores for a note without showing it: the writer's
// output for the whole paragraphs the reader makes.
QByteArray Canonical(const QByteArray& rtf, const std::function<void(QTextDocument&)>& edit = {}) {
  QTextDocument doc;
  EXPECT_TRUE(rtf::LoadDocument(&doc, rtf));
  if (edit) edit(doc);
  return rtf::WriteDocument(doc);
}

void Load(TMyRichEdit& edit, const QByteArray& rtf) {
  QByteArray bytes = rtf;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  edit.SetStreamFormat(sfRichText);
  edit.Lines().LoadFromStream(in);
}

// Where two stored notes first differ, as text.
std::string FirstDifference(const QByteArray& a, const QByteArray& b) {
  qsizetype i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "";
  const qsizetype from = std::max<qsizetype>(0, i - 40);
  return "at " + std::to_string(i) + ":\n  " + a.mid(from, 80).toStdString() + "\n  " + b.mid(from, 80).toStdString();
}

QByteArray Stored(TMyRichEdit& edit) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  edit.SetStreamFormat(sfRichText);
  edit.Lines().SaveToStream(out);
  return out.data();
}

TEST(LongParagraph, ShownInPiecesAndStoredAsLoaded) {
  for (const TNoteCase& note : Notes()) {
    SCOPED_TRACE(note.name);
    const QByteArray canonical = Canonical(note.rtf);
    QTextDocument whole;
    rtf::LoadDocument(&whole, canonical);
    EditorFixture edit;
    {
      THangWatchdog watchdog(std::chrono::seconds(60), std::string("showing the note ") + note.name);
      Load(*edit, canonical);
      edit->viewport()->repaint();
    }
    EXPECT_GT(edit->document()->blockCount(), whole.blockCount() + 5);
    EXPECT_FALSE(edit->Modified());
    EXPECT_FALSE(edit->GetCanUndo());
    EXPECT_EQ(edit->GetTextLen(), whole.characterCount() - 1);
    QString text = whole.toRawText();
    EXPECT_EQ(edit->RawDocumentText(), text);
    EXPECT_EQ(edit->WideGetText(), text.replace(QChar::ParagraphSeparator, QChar('\r')));
    EXPECT_EQ(edit->GetTextRange(100, 9000), whole.toRawText().mid(100, 8900).replace(QChar::ParagraphSeparator, "\r"));
    EXPECT_EQ(FirstDifference(Stored(*edit), canonical), "");
  }
}

// The position where the second piece starts: the blank in front of it.
int SecondPiece(TMyRichEdit& edit) {
  const QTextBlock b = edit.document()->firstBlock().next();
  EXPECT_TRUE(long_paragraphs::FollowsSoftBreak(b));
  return b.position();
}

TEST(LongParagraph, EditsStoreOnlyWhatWasTyped) {
  const QByteArray canonical = Canonical(Notes()[1].rtf);
  struct TEdit {
    const char* name;
    int offset;  // from the start of the second piece
    std::function<void(TMyRichEdit&)> keys;
    // The same edit on whole paragraphs, the cursor at the same place;
    // pieceEnd: where the piece there ends.
    std::function<void(QTextCursor&, int pieceEnd)> same;
  };
  const std::vector<TEdit> edits = {
      {"a letter at a piece's start", 0, [](TMyRichEdit& e) { QTest::keyClicks(&e, "Z"); },
       [](QTextCursor& c, int) { c.insertText("Z"); }},
      {"a letter in a piece", 7, [](TMyRichEdit& e) { QTest::keyClicks(&e, "q"); },
       [](QTextCursor& c, int) { c.insertText("q"); }},
      {"backspace over the blank", 0, [](TMyRichEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace); },
       [](QTextCursor& c, int) { c.deletePreviousChar(); }},
      {"enter in a piece", 7, [](TMyRichEdit& e) { QTest::keyClick(&e, Qt::Key_Return); },
       [](QTextCursor& c, int) { c.insertBlock(); }},
      {"enter at a piece's start", 0, [](TMyRichEdit& e) { QTest::keyClick(&e, Qt::Key_Return); },
       [](QTextCursor& c, int) { c.insertBlock(); }},
      {"centring the paragraph from a piece", 7,
       [](TMyRichEdit& e) { e.Paragraph().SetAlignment(paCenter); },
       [](QTextCursor& c, int) {
         TParaFormat2 centre;
         centre.dwMask = PFM_ALIGNMENT;
         centre.wAlignment = uint16_t(paCenter + 1);
         ApplyParaFormat(c, centre);
       }},
      {"a piece replaced by lines", 0,
       [](TMyRichEdit& e) {
         QTextCursor c = e.textCursor();
         c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
         e.setTextCursor(c);
         QTest::keyClick(&e, Qt::Key_Delete);
         QTest::keyClicks(&e, "a");
         QTest::keyClick(&e, Qt::Key_Return);
         QTest::keyClicks(&e, "b");
       },
       [](QTextCursor& c, int pieceEnd) {
         c.setPosition(pieceEnd, QTextCursor::KeepAnchor);
         c.removeSelectedText();
         c.insertText("a");
         c.insertBlock();
         c.insertText("b");
       }},
  };
  for (const TEdit& e : edits) {
    SCOPED_TRACE(e.name);
    EditorFixture edit;
    Load(*edit, canonical);
    const int at = SecondPiece(*edit) + e.offset;
    const int pieceEnd = edit->document()->findBlock(at).position() + edit->document()->findBlock(at).length() - 1;
    QTextCursor caret = edit->textCursor();
    caret.setPosition(at);
    edit->setTextCursor(caret);
    e.keys(*edit);
    EXPECT_TRUE(edit->Modified());
    const QByteArray expected = Canonical(canonical, [&](QTextDocument& doc) {
      QTextCursor c(&doc);
      c.setPosition(at);
      e.same(c, pieceEnd);
    });
    EXPECT_EQ(FirstDifference(Stored(*edit), expected), "");
  }
}

// Undoing a deleted blank brings the piece back, and the note is unchanged.
TEST(LongParagraph, UndoBringsTheBlankBack) {
  const QByteArray canonical = Canonical(Notes()[0].rtf);
  EditorFixture edit;
  Load(*edit, canonical);
  QTextCursor caret = edit->textCursor();
  caret.setPosition(SecondPiece(*edit));
  edit->setTextCursor(caret);
  QTest::keyClick(edit.edit.get(), Qt::Key_Backspace);
  EXPECT_NE(Stored(*edit), canonical);
  edit->Undo();
  EXPECT_EQ(FirstDifference(Stored(*edit), canonical), "");
}

// A run without blanks cannot be cut: it shows without freezing (Qt's line
// breaking took minutes over it), wrapping anywhere, and the next note wraps
// at words again.
TEST(LongParagraph, RunWithoutBlanksShows) {
  const QByteArray canonical = Canonical("{\\rtf1\\ansi " + QByteArray(600000, 'x') + "\\par }");
  EditorFixture edit;
  {
    THangWatchdog watchdog(std::chrono::seconds(60), "showing a paragraph of 600,000 characters without blanks");
    Load(*edit, canonical);
    edit->viewport()->repaint();
    QApplication::processEvents();
  }
  EXPECT_EQ(edit->GetTextLen(), 600000);
  EXPECT_EQ(FirstDifference(Stored(*edit), canonical), "");
  EXPECT_EQ(edit->wordWrapMode(), QTextOption::WrapAnywhere);
  // Each change of the wrap mode leaves the page as it was, and the note
  // laid out on it: its paragraph wraps within the window's width.
  const QSizeF page = edit->document()->pageSize();
  const auto shownWrapped = [&] {
    edit->viewport()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(edit->document()->pageSize(), page);
    const QTextBlock first = edit->document()->begin();
    const QRectF shown = edit->document()->documentLayout()->blockBoundingRect(first);
    EXPECT_GT(first.layout()->lineCount(), 1);
    EXPECT_LE(shown.width(), page.width());
  };
  shownWrapped();
  Load(*edit, Canonical(Notes()[0].rtf));
  EXPECT_EQ(edit->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  shownWrapped();
}

// A drag carries what a copy does: a selection across pieces is one
// paragraph in each of its formats.
struct TDragSource : TMyRichEdit {
  using TMyCustomRichEdit::createMimeDataFromSelection;
};

TEST(LongParagraph, DraggedAcrossPiecesIsOneParagraph) {
  const QByteArray canonical = Canonical(Notes()[0].rtf);
  TDragSource edit;
  edit.resize(400, 300);
  edit.show();
  Load(edit, canonical);
  ASSERT_GT(edit.document()->blockCount(), 5);
  edit.SetSelection(100, 20104, false);
  const std::unique_ptr<QMimeData> data(edit.createMimeDataFromSelection());
  const QString expected = QString::fromLatin1(Words(60000).mid(100, 20004));
  auto paragraphs = [](const QTextDocument& doc) { return doc.blockCount() - (doc.lastBlock().length() <= 1); };
  QTextDocument html;
  html.setHtml(data->html());
  EXPECT_EQ(paragraphs(html), 1);
  EXPECT_EQ(html.toPlainText(), expected);
  EXPECT_EQ(data->text(), expected);
  QTextDocument rich;
  ASSERT_TRUE(rtf::LoadDocument(&rich, data->data("text/rtf")));
  EXPECT_EQ(paragraphs(rich), 1);
  EXPECT_EQ(rich.toPlainText(), expected);
}

// Short paragraphs are never touched.
TEST(LongParagraph, ShortParagraphsStayWhole) {
  QByteArray rtf = "{\\rtf1\\ansi ";
  for (int i = 0; i < 50; ++i) rtf += Words(long_paragraphs::kSplitFrom - 10, i) + "\\par ";
  rtf += "}";
  EditorFixture edit;
  Load(*edit, rtf);
  EXPECT_EQ(edit->document()->blockCount(), 50);
}

}  // namespace
