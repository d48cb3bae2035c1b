// The editor's drawing: what Qt draws, the list numbers it cannot count
// from the list's start (see list_numbers.h), drawn as on paper, and the
// list markers it draws in another colour than the item's (see
// list_markers.h).
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>

#include "controls/list_markers.h"
#include "controls/list_numbers.h"
#include "controls/my_rich_edit.h"
#include "controls/rich_text_properties.h"
#include "controls/url_highlighter.h"

namespace {

// How the editor draws text: the palette's colour where a format names
// none, and `automatic` (when valid) for text of the automatic colour.
list_markers::TLook MarkerLook(const QPalette& palette, const QColor& automatic, const QTextCursor& c) {
  list_markers::TLook look;
  look.paletteText = palette.color(QPalette::Text);
  look.base = palette.color(QPalette::Base);
  look.textColor = [text = look.paletteText, automatic](const QTextCharFormat& f) {
    if (f.foreground().style() != Qt::NoBrush) return f.foreground().color();
    if (automatic.isValid() && f.boolProperty(richtext::kAutoColor)) return automatic;
    return text;
  };
  look.selectionStart = c.selectionStart();
  look.selectionEnd = c.selectionEnd();
  return look;
}

}  // namespace

void TMyCustomRichEdit::paintEvent(QPaintEvent* e) {
  QTextEdit::paintEvent(e);
  if (plainText_) return;
  // Where QTextEdit draws the document.
  const QScrollBar* h = horizontalScrollBar();
  const QPointF offset(isRightToLeft() ? h->maximum() - h->value() : h->value(), verticalScrollBar()->value());
  QPainter p(viewport());
  p.translate(-offset);
  const QRectF area = QRectF(e->rect()).translated(offset);
  p.setClipRect(area);
  const QTextCursor c = textCursor();
  const QColor automatic = highlighter_ ? highlighter_->AutoColor() : QColor();
  list_numbers::Draw(&p, document(), area, palette(), c.selectionStart(), c.selectionEnd(), automatic);
  list_markers::Repaint(p, *document(), area, MarkerLook(palette(), automatic, c));
}
