/*
 * Finds the paragraph at a given height by a binary search over paragraph numbers, using the
 * positions the layout already holds. A hit inside a table is then moved to the table's first
 * paragraph with the help of FrameAround.
 */
#include "controls/blocks_in_area.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

namespace blocks_in_area {
namespace {

// A paragraph without lines has no usable position yet.
bool LaidOut(const QTextBlock& block) { return block.layout() && block.layout()->lineCount() > 0; }

}  // namespace

QTextFrame* FrameAround(const QTextBlock& block) {
  if (!block.isValid()) return nullptr;
  QTextFrame* root = block.document()->rootFrame();
  // frameAt gives the innermost frame, so the loop climbs until the parent is the root; for a
  // table within a table this yields the outer one.
  QTextFrame* frame = block.document()->frameAt(block.position());
  while (frame && frame != root && frame->parentFrame() != root) frame = frame->parentFrame();
  return frame == root ? nullptr : frame;
}

QTextBlock StartingAtOrAbove(const QTextDocument& document, qreal y) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  auto startsAtOrAbove = [&](int number) {
    const QTextBlock block = document.findBlockByNumber(number);
    return LaidOut(block) && layout->blockBoundingRect(block).top() <= y;
  };
  int low = 0, high = document.blockCount() - 1;
  while (low < high) {
    // The middle is rounded up. With low 0 and high 1 it is 1, so either outcome narrows the
    // range; rounded down it would be 0, and low = middle would loop forever.
    const int middle = low + (high - low + 1) / 2;
    if (startsAtOrAbove(middle))
      low = middle;
    else
      high = middle - 1;
  }
  // Paragraph 0 is never tested, which makes it the answer when no later one starts at or above y.
  QTextBlock block = document.findBlockByNumber(low);
  if (!block.isValid()) return block;
  if (QTextFrame* frame = FrameAround(block)) block = document.findBlock(frame->firstPosition());
  return block;
}

}  // namespace blocks_in_area
