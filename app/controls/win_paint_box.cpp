/*
 * Lends a stack painter to the owner's callback for one paint event; with no callback set, only
 * the auto-filled background shows.
 */
#include "controls/win_paint_box.h"

#include <QPainter>

#include "platform/handler_guard.h"

TWinPaintBox::TWinPaintBox(QWidget* parent) : QWidget(parent) { setAutoFillBackground(true); }

void TWinPaintBox::paintEvent(QPaintEvent*) {
  if (!OnUserPaint) return;
  QPainter painter(this);
  canvas_ = &painter;
  GuardedCall([&] { OnUserPaint(this); });
  // The painter is destroyed when this function returns, so the pointer must be cleared first.
  canvas_ = nullptr;
}
