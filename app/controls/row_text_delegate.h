#pragma once
// Draws a view's rows with their texts cut to what a row can show. A row
// is one line: its text is laid out whole to be measured and drawn, and an
// item title of millions of characters kept the window from appearing for
// seconds. The item keeps its whole text; only the drawing is cut.

#include <QStyledItemDelegate>

#include "controls/view_looks.h"

class TRowTextDelegate : public TViewLookDelegate {
 public:
  using TViewLookDelegate::TViewLookDelegate;

  // No screen shows more characters than this in one row: a character is at
  // least a pixel wide, and the widest screens are 7,680 pixels.
  static constexpr qsizetype kMaxRowChars = 8192;
  // The text as a row shows it: cut after kMaxRowChars characters (never
  // inside a surrogate pair), an ellipsis marking the cut. Every view-look
  // delegate cuts its rows so before it measures them; panel captions and
  // tips are cut the same way.
  static QString RowText(const QString& text);
};
