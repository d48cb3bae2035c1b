// The paragraph at a height of the note, found by halving, is the one a walk
// over every paragraph finds: above the first, in the space paragraphs leave
// between them, in a table's cells side by side and below the last. A link
// is found under the pointer there, and nowhere in the space around it.
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

#include "controls/blocks_in_area.h"
#include "support/rich_edit_fixture.h"

namespace {

// Paragraphs with space before and after, a table whose first cell holds
// three paragraphs beside a cell of one and a table inside it, and more
// paragraphs after it.
void FillWithSpacesAndTables(QTextDocument& document) {
  QTextCursor c(&document);
  QTextBlockFormat spaced;
  spaced.setTopMargin(6);
  spaced.setBottomMargin(14);
  c.setBlockFormat(spaced);
  for (int i = 0; i < 12; ++i) {
    c.insertText(QStringLiteral("before %1 https://a.example/%1").arg(i));
    c.insertBlock(spaced);
  }
  QTextTable* table = c.insertTable(2, 2);
  QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
  cell.insertText(QStringLiteral("one"));
  cell.insertBlock(spaced);
  cell.insertText(QStringLiteral("two https://cell.example/"));
  cell.insertBlock(spaced);
  cell.insertText(QStringLiteral("three"));
  table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("beside"));
  QTextCursor inner = table->cellAt(1, 1).firstCursorPosition();
  inner.insertTable(2, 1)->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("inner"));
  c.movePosition(QTextCursor::End);
  for (int i = 0; i < 12; ++i) {
    c.insertBlock(spaced);
    c.insertText(QStringLiteral("after %1").arg(i));
  }
}

// The last paragraph, in the document's order, that starts at or above y,
// or the first; for one in a table, the outermost table's first paragraph.
QTextBlock WalkedTo(const QTextDocument& document, qreal y) {
  QTextBlock found = document.begin();
  for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
    if (document.documentLayout()->blockBoundingRect(b).top() <= y) found = b;
  QTextFrame* frame = document.frameAt(found.position());
  while (frame && frame->parentFrame() && frame->parentFrame() != document.rootFrame()) frame = frame->parentFrame();
  return frame && frame != document.rootFrame() ? document.findBlock(frame->firstPosition()) : found;
}

TEST(BlocksInArea, TheParagraphAtEveryHeightIsTheOneAWalkFinds) {
  EditorFixture f;
  QTextDocument& document = *f->document();
  FillWithSpacesAndTables(document);
  const qreal height = document.documentLayout()->documentSize().height();
  ASSERT_GT(height, 600);
  for (qreal y = -10; y < height + 20; y += 0.5) {
    const QTextBlock expected = WalkedTo(document, y);
    ASSERT_EQ(blocks_in_area::StartingAtOrAbove(document, y).blockNumber(), expected.blockNumber())
        << "at y " << y << " (" << expected.text().toStdString() << ")";
  }
  EXPECT_EQ(blocks_in_area::FrameAround(document.begin()), nullptr);
  EXPECT_NE(blocks_in_area::FrameAround(document.findBlock(document.toPlainText().indexOf("inner"))), nullptr);
}

TEST(BlocksInArea, ALinkIsFoundUnderThePointerAndNotInTheSpaceAroundIt) {
  EditorFixture f;
  FillWithSpacesAndTables(*f->document());
  const QTextDocument& document = *f->document();
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  const QString text = document.toPlainText();
  // Points in the viewport, from the document's.
  auto shown = [&](qreal x, qreal y) { return QPoint(int(x), int(y) - f->verticalScrollBar()->value()); };
  auto charPoint = [&](int at) {
    const QTextBlock b = document.findBlock(at);
    const QTextLine line = b.layout()->lineForTextPosition(at - b.position());
    const QRectF box = layout->blockBoundingRect(b);
    return shown(box.left() + line.cursorToX(at - b.position()) + 2, box.top() + line.y() + line.height() / 2);
  };
  const int firstLink = text.indexOf("https://a.example/3");
  const int cellLink = text.indexOf("https://cell.example/");
  const QTextBlock linked = document.findBlock(firstLink);
  QTextFrame* table = blocks_in_area::FrameAround(document.findBlock(cellLink));
  ASSERT_NE(table, nullptr);
  const int x = charPoint(firstLink + 3).x();

  EXPECT_EQ(f->LinkAt(charPoint(firstLink + 3)).cpMin, firstLink);
  // The space above the first paragraph and the space after the one with
  // the link hold no link.
  EXPECT_EQ(f->LinkAt(shown(x, 1)).cpMin, -1);
  EXPECT_EQ(f->LinkAt(shown(x, layout->blockBoundingRect(linked).bottom() + 7)).cpMin, -1);

  // Nor does the space below the table; its cell's link is found.
  f->verticalScrollBar()->setValue(int(layout->frameBoundingRect(table).top()) - 10);
  ASSERT_GT(f->verticalScrollBar()->value(), 0);
  EXPECT_EQ(f->LinkAt(charPoint(cellLink + 3)).cpMin, cellLink);
  EXPECT_EQ(f->LinkAt(shown(charPoint(cellLink + 3).x(), layout->frameBoundingRect(table).bottom() + 2)).cpMin, -1);
}

}  // namespace
