// The editor's drawing: what Qt draws, and the list markers it draws in
// another colour than the item's (see list_markers.h).
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "controls/list_markers.h"
#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "controls/url_highlighter.h"

void TMyCustomRichEdit::paintEvent(QPaintEvent* e) {
  QTextEdit::paintEvent(e);
  if (plainText_) return;
  list_markers::TLook look;
  look.paletteText = palette().color(QPalette::Text);
  look.base = palette().color(QPalette::Base);
  const QColor automatic = highlighter_ ? highlighter_->AutoColor() : QColor();
  look.textColor = [&](const QTextCharFormat& f) {
    if (f.foreground().style() != Qt::NoBrush) return f.foreground().color();
    if (automatic.isValid() && f.boolProperty(richtext::kAutoColor)) return automatic;
    return look.paletteText;
  };
  const QTextCursor c = textCursor();
  look.selectionStart = c.selectionStart();
  look.selectionEnd = c.selectionEnd();
  // Where QTextEdit draws the document.
  const QScrollBar* h = horizontalScrollBar();
  const QPointF offset(isRightToLeft() ? h->maximum() - h->value() : h->value(), verticalScrollBar()->value());
  QPainter p(viewport());
  p.translate(-offset);
  const QRectF area = QRectF(e->rect()).translated(offset);
  p.setClipRect(area);
  list_markers::Repaint(p, *document(), area, look);
}
