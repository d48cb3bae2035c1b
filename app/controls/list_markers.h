#pragma once
// Qt 6.4 draws the disc or square of a bulleted list item in the palette's
// text colour, whatever the colour of the item, and a number in that of the
// paragraph's mark, the palette's where the mark names none. The editor's
// default text colour is its palette's, so the markers of items in another
// colour (pasted black text in a note whose default is green, or text of
// the automatic colour) stood out in the default colour. The editor draws
// such markers again, over Qt's, in the colour of the item's text.

#include <QColor>
#include <QRectF>
#include <functional>

class QPainter;
class QTextCharFormat;
class QTextDocument;

namespace list_markers {

struct TLook {
  QColor paletteText;  // what Qt draws bullets in
  QColor base;         // what is behind a marker without a paragraph background
  // The colour text of a format is drawn in.
  std::function<QColor(const QTextCharFormat&)> textColor;
  // Items whose first character is selected keep Qt's marker (drawn in the
  // selection's colours).
  int selectionStart = 0, selectionEnd = 0;
};

// Draws the markers of the list items laid out in `area` whose colour is
// not that of their text; the painter and area are in document coordinates.
void Repaint(QPainter& painter, const QTextDocument& document, const QRectF& area, const TLook& look);

}  // namespace list_markers
