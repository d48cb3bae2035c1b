#pragma once
// Qt 6.4 draws the disc or square of a bulleted list item in the palette's
// text colour, whatever the colour of the item (its numbers it draws in the
// item's own). The editor's default text colour is its palette's, so the
// bullets of an item in another colour (pasted black text in a note whose
// default is green) stood out in the default colour. The editor draws such
// markers again, over Qt's, in the colour of the item's text.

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

// Draws the markers of the bulleted items laid out in `area`; the painter
// and area are in document coordinates.
void Repaint(QPainter& painter, const QTextDocument& document, const QRectF& area, const TLook& look);

}  // namespace list_markers
