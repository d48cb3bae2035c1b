#pragma once
// Numbers of list items that Qt 6.4 cannot draw: its lists count from 1
// whatever their start. An item of a list that starts elsewhere has Qt's
// marker switched off in its paragraph format and gets its number drawn
// here, counted from the list's start, where and as Qt draws a number. The
// list format keeps the start for writing.

#include <QString>
#include <QTextListFormat>
#include <Qt>

class QColor;
class QFont;
class QFontMetrics;
class QPainter;
class QPointF;
class QPalette;
class QRectF;
class QSizeF;
class QTextBlock;
class QTextCursor;
class QTextDocument;
class QTextList;

namespace list_numbers {

// Switches Qt's marker off for the cursor's paragraph when its list is
// numbered from another start than 1, and on again otherwise (a list made
// bullets, a paragraph taken out of its list).
void KeepNumberOf(QTextCursor& cursor);
// The same for every item of the list.
void KeepNumbersOf(QTextList* list);

// Whether a list of the style shows numbers (or letters), not bullets.
bool Numbered(QTextListFormat::Style style);

// A number as lower-case letters (a .. z, aa ..) and as lower-case roman
// digits, for n from 1.
QString Letters(int n);
QString Roman(int n);

// The number text of an item whose number is drawn here; empty for any
// other paragraph.
QString NumberOf(const QTextBlock& block);

// Where Qt draws a marker of `size` for the item: left of its first line
// (right of it from right to left), a blank away from the text. `top` is
// the first line's top, where a number's text starts. The note's paragraphs
// lie in its root frame, so the layout's position is the document's.
QRectF MarkerRect(const QTextBlock& block, const QFontMetrics& metrics, const QSizeF& size, qreal* top);
// Lays out and draws a list item's number text as Qt does, its line's top
// left at `at`, in the painter's pen.
void DrawLabel(QPainter& painter, const QString& text, const QFont& font, Qt::LayoutDirection direction,
               const QPointF& at);

// Draws the numbers of such items whose paragraphs meet the clip, in
// document coordinates, in the font and colour the item's first character
// is drawn in: its own colour, else `automatic` (where valid) for text of
// the automatic colour, else the palette's text colour. An item whose first
// character is in the selection [selectionStart, selectionEnd) gets the
// palette's selection colours.
void Draw(QPainter* painter, const QTextDocument* document, const QRectF& clip, const QPalette& palette,
          int selectionStart = -1, int selectionEnd = -1, const QColor& automatic = QColor());

}  // namespace list_numbers
