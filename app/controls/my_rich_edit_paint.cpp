// The editor's drawing: what Qt draws, and the list numbers it cannot
// count from the list's start (see list_numbers.h), drawn as on paper.
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>

#include "controls/list_numbers.h"
#include "controls/my_rich_edit.h"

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
  list_numbers::Draw(&p, document(), area, palette(), c.selectionStart(), c.selectionEnd());
}
