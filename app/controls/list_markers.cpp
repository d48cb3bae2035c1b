/*
 * Goes down the paragraphs that meet an area and paints over list markers whose colour differs
 * from their text's. For each item it works out the colour Qt used and the colour of the text, and
 * where they differ it takes the marker's box from list_numbers::MarkerRect, fills it with the
 * background and draws the disc, square or number again. It has to run after Qt has drawn the
 * text, or Qt's marker would end up on top.
 */
#include "controls/list_markers.h"

#include "controls/blocks_in_area.h"
#include "controls/list_numbers.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

namespace list_markers {
namespace {

// The colour the item's text is drawn in: its first character's.
QColor ItemColor(const QTextBlock& block, const TLook& look) {
  // Pictures are passed over, as their format says nothing of a text colour; a paragraph without
  // text falls back to its own character format.
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextCharFormat f = it.fragment().charFormat();
    if (!f.isImageFormat()) return look.textColor(f);
  }
  return look.textColor(block.charFormat());
}

// ListCircle is neither here nor in list_numbers::Numbered, so Repaint leaves such items alone.
bool Bulleted(QTextListFormat::Style style) {
  return style == QTextListFormat::ListDisc || style == QTextListFormat::ListSquare;
}

}  // namespace

void Repaint(QPainter& painter, const QTextDocument& document, const QRectF& area, const TLook& look) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (QTextBlock b = blocks_in_area::StartingAtOrAbove(document, area.top()); b.isValid(); b = b.next()) {
    const QRectF box = layout->blockBoundingRect(b);
    if (box.top() > area.bottom()) break;
    QTextList* list = b.textList();
    if (!list || !b.layout() || b.layout()->lineCount() == 0) continue;
    // A paragraph with a list style of its own has no marker of Qt's.
    if (b.blockFormat().hasProperty(QTextFormat::ListStyle)) continue;
    const QTextListFormat::Style style = list->format().style();
    const bool bullet = Bulleted(style);
    if (!bullet && !list_numbers::Numbered(style)) continue;
    if (b.position() >= look.selectionStart && b.position() < look.selectionEnd) continue;
    // Qt draws a number in the colour of the paragraph's mark, a bullet in
    // the palette's.
    const QTextCharFormat mark = b.charFormat();
    const QColor qtColor =
        !bullet && mark.foreground().style() != Qt::NoBrush ? mark.foreground().color() : look.paletteText;
    const QColor color = ItemColor(b, look);
    if (color == qtColor) continue;
    const QFont font = mark.font();
    const QFontMetrics metrics(font);
    const QString number = bullet ? QString() : list->itemText(b);
    // Whole-number division: a line spacing of 16 gives a side of 5.
    const qreal side = metrics.lineSpacing() / 3;
    const QSizeF size = bullet ? QSizeF(side, side) : QSizeF(metrics.horizontalAdvance(number), metrics.height());
    qreal top = 0;
    const QRectF r = list_numbers::MarkerRect(b, metrics, size, &top);
    if (!r.intersects(area)) continue;
    // Qt's marker goes first, its soft edge with it.
    const QBrush background = b.blockFormat().background();
    painter.fillRect(r.adjusted(-1, -1, 1, 1), background.style() != Qt::NoBrush ? background.color() : look.base);
    if (!bullet) {
      painter.setPen(QPen(color, 0));
      list_numbers::DrawLabel(painter, number, font, b.textDirection(), QPointF(r.left(), top));
    } else if (style == QTextListFormat::ListSquare) {
      painter.fillRect(r, color);
    } else {
      // A pen would draw an outline and make the disc larger than r.
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(r);
    }
  }
  painter.restore();
}

}  // namespace list_markers
