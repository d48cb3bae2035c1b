#pragma once
// Qt's text layout places no line below 8,388,607 pixels on a page without
// a height, which a text view's page is: it asks for the next page, which
// does nothing, for ever, and a text that tall froze the window. A page as
// tall as the layout can count keeps every line placed; the few page breaks
// it brings lie millions of pixels apart.
//
// Qt's text view works out its scroll range in an int, as the laid-out
// height times 100 over the share of the text laid out: past 21,474,836
// pixels (a million paragraphs of 22 pixels) that overflows to a range of
// nothing. The bar went, the wider view laid the whole text out again at
// every key, and the text below the range could not be reached. The view's
// vertical bar then takes the range from the layout itself.

#include <QtGlobal>
#include <climits>

class QTextDocument;
class QTextEdit;

// The layout counts in 64ths of a pixel in an int: a page of a quarter of
// that range keeps its page arithmetic in range down to the last line it
// can place.
inline constexpr qreal kLayoutPageHeight = INT_MAX / 256 - 1;

// The tallest laid-out height whose scroll range the view works out right.
inline constexpr int kViewRangeHeight = INT_MAX / 100;

// The view gives its page no height at every relayout; from now on the
// page gets this height each time, before anything is laid out.
void KeepLayoutPageHeight(QTextEdit* view);

// Gives the view a vertical bar that keeps the range of a text taller than
// kViewRangeHeight.
void KeepTallTextScrollRange(QTextEdit* view);

// The layout counts no lower than INT_MAX 64ths of a pixel (some 33.5
// million pixels): a paragraph below that is placed back above the first,
// out of reach, and every edit lays the text after it out again. Whether
// the text goes past that depth. A text that the part laid out so far
// shows to be taller than kViewRangeHeight is laid out to its end first;
// the paragraphs of the root frame are then looked at in 256 places, so
// the look costs the same for any length.
bool PastLayoutDepth(const QTextDocument* doc);
