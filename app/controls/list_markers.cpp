#include "controls/list_markers.h"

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
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QTextCharFormat f = it.fragment().charFormat();
    if (!f.isImageFormat()) return look.textColor(f);
  }
  return look.textColor(block.charFormat());
}

// Where Qt draws the marker of the item: left of its first line (right of
// it from right to left), a third of a line high, a blank away from the text.
QRectF MarkerRect(const QTextBlock& block, const QFontMetrics& metrics) {
  const QTextLayout* layout = block.layout();
  const QTextLine line = layout->lineAt(0);
  QPointF pos = layout->position().toPoint();
  const QRectF text = line.naturalTextRect();
  pos += text.topLeft().toPoint();
  const bool rtl = block.textDirection() == Qt::RightToLeft;
  if (rtl) pos.rx() += text.width();
  const qreal side = metrics.lineSpacing() / 3;
  QRectF r(pos, QSizeF(side, side));
  qreal x = metrics.horizontalAdvance(u' ');
  if (!rtl) x = -x - side;
  r.translate(x, (metrics.height() / 2) - (side / 2));
  return r;
}

}  // namespace

void Repaint(QPainter& painter, const QTextDocument& document, const QRectF& area, const TLook& look) {
  QAbstractTextDocumentLayout* layout = document.documentLayout();
  const int first = layout->hitTest(area.topLeft(), Qt::FuzzyHit);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (QTextBlock b = document.findBlock(std::max(0, first)); b.isValid(); b = b.next()) {
    const QRectF box = layout->blockBoundingRect(b);
    if (box.top() > area.bottom()) break;
    const QTextList* list = b.textList();
    if (!list || !b.layout() || b.layout()->lineCount() == 0) continue;
    const QTextListFormat::Style style = list->format().style();
    if (style != QTextListFormat::ListDisc && style != QTextListFormat::ListSquare) continue;
    if (b.position() >= look.selectionStart && b.position() < look.selectionEnd) continue;
    const QColor color = ItemColor(b, look);
    if (color == look.paletteText) continue;
    const QFontMetrics metrics(b.charFormat().font());
    const QRectF r = MarkerRect(b, metrics);
    if (!r.intersects(area)) continue;
    // Qt's marker goes first, its soft edge with it.
    const QBrush background = b.blockFormat().background();
    painter.fillRect(r.adjusted(-1, -1, 1, 1), background.style() != Qt::NoBrush ? background.color() : look.base);
    if (style == QTextListFormat::ListSquare) {
      painter.fillRect(r, color);
    } else {
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(r);
    }
  }
  painter.restore();
}

}  // namespace list_markers
