// Line numbers stay right after edits: the counts kept from earlier calls
// are forgotten from the edited paragraph on, and only from there.
#include <QAbstractTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>

#include "controls/my_rich_edit.h"
#include "support/rich_edit_fixture.h"

namespace {

// The visual line of a position, counted from the layout itself.
int LayoutLineOf(TMyRichEdit& edit, int position) {
  QTextDocument* doc = edit.document();
  int lines = 0;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    // Called for its side effect: Qt lays a document out lazily, and asking for the block's
    // rectangle brings the layout up to it before its lines are read.
    doc->documentLayout()->blockBoundingRect(b);
    const QTextLayout* l = b.layout();
    // The length includes the paragraph's end mark, so a position at the very end of a paragraph
    // still belongs to it.
    if (position < b.position() + b.length()) {
      const QTextLine line = l->lineForTextPosition(position - b.position());
      return lines + (line.isValid() ? line.lineNumber() : 0);
    }
    // A paragraph without laid out lines still counts as one.
    lines += std::max(1, l->lineCount());
  }
  return lines;
}

void ExpectLinesRight(TMyRichEdit& edit) {
  const int len = edit.GetTextLen();
  // The samples reach both sides of the middle, where the edits are made, so stale counts after
  // the edit and lost counts before it both show.
  for (int p : {0, len / 3, len / 2, len - 40, len}) {
    SCOPED_TRACE(p);
    const int line = LayoutLineOf(edit, p);
    EXPECT_EQ(edit.LineFromChar(p), line);
    EXPECT_LE(edit.GetLineIndex(line), p);
  }
  EXPECT_EQ(edit.GetLineCount(), LayoutLineOf(edit, len) + 1);
}

TEST(RichEditLines, CountsFollowEdits) {
  QString text;
  // Every seventh paragraph has 168 characters, so paragraph and line numbers drift apart where it
  // wraps.
  for (int i = 0; i < 300; ++i)
    text += (i % 7 == 0 ? QString("a long paragraph that wraps ").repeated(6) : QString("line %1").arg(i)) + "\r";
  struct TEdit {
    const char* name;
    std::function<void(TMyRichEdit&, QTextCursor&)> apply;
  };
  const std::vector<TEdit> edits = {
      {"typing", [](TMyRichEdit& e, QTextCursor&) { QTest::keyClicks(&e, "xyz"); }},
      {"a paragraph end", [](TMyRichEdit& e, QTextCursor&) { QTest::keyClick(&e, Qt::Key_Return); }},
      {"joining paragraphs", [](TMyRichEdit& e, QTextCursor& c) {
         // From the paragraph's start Backspace removes the break before it, not a character.
         c.movePosition(QTextCursor::StartOfBlock);
         e.setTextCursor(c);
         QTest::keyClick(&e, Qt::Key_Backspace);
       }},
      {"a wrapping paragraph", [](TMyRichEdit& e, QTextCursor&) {
         e.WideSetSelText(QString("words that wrap over lines ").repeated(8) + "\r");
       }},
      {"undo", [](TMyRichEdit& e, QTextCursor&) {
         QTest::keyClicks(&e, "q");
         e.Undo();
       }},
  };
  for (const TEdit& edit : edits) {
    SCOPED_TRACE(edit.name);
    EditorFixture e;
    e->WideSetText(text);
    ExpectLinesRight(*e);  // counted once, kept
    QTextCursor c = e->textCursor();
    // Lines before the caret should keep their numbers while those after it may shift.
    c.setPosition(e->GetTextLen() / 2);
    e->setTextCursor(c);
    edit.apply(*e, c);
    ExpectLinesRight(*e);
  }
}

}  // namespace
