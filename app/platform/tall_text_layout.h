#pragma once
// Qt's text layout places no line below 8,388,607 pixels on a page without
// a height, which a text view's page is: it asks for the next page, which
// does nothing, for ever, and a text that tall froze the window. A page as
// tall as the layout can count keeps every line placed; the few page breaks
// it brings lie millions of pixels apart.

#include <QtGlobal>
#include <climits>

class QTextEdit;

// The layout counts in 64ths of a pixel in an int: a page of a quarter of
// that range keeps its page arithmetic in range down to the last line it
// can place.
inline constexpr qreal kLayoutPageHeight = INT_MAX / 256 - 1;

// The view gives its page no height at every relayout; from now on the
// page gets this height each time, before anything is laid out.
void KeepLayoutPageHeight(QTextEdit* view);
