#pragma once
// Finding the paragraph at a height of the note without Qt's hit test. For
// a point above the first paragraph, or in the space between two, Qt's hit
// test tries every paragraph from there to the note's end: on a note of a
// million paragraphs that is a second for each paint, key or mouse move
// near the top. This halves over the paragraphs instead.

#include <QTextBlock>

class QTextDocument;
class QTextFrame;

namespace blocks_in_area {

// The last paragraph that starts at or above `y` (document coordinates):
// the one under y, or the one above the space y is in; the first paragraph
// for a y above it. For a paragraph of a table, whose cells lie side by
// side, the table's first paragraph. Paragraphs Qt has not laid out yet
// count as below, and are not laid out by this.
QTextBlock StartingAtOrAbove(const QTextDocument& document, qreal y);

// The outermost frame (a table) of the note's flow around the paragraph;
// null for a paragraph of the flow itself.
QTextFrame* FrameAround(const QTextBlock& block);

}  // namespace blocks_in_area
