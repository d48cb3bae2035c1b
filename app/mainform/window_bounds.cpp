/*
 * Turns stored bounds into a window rectangle: an invalid available area gets only lower limits,
 * otherwise the size is fitted before the position.
 */
#include "mainform/window_bounds.h"

#include <algorithm>

QRect NormalWindowBounds(const QRect& available, int left, int top, int width, int height) {
  if (!available.isValid())
    return QRect(std::max(left, 0), std::max(top, 0), std::max(width, kWindowMinWidth),
                 std::max(height, kWindowMinHeight));
  const int maxWidth = available.width(), maxHeight = available.height();
  if (width < 0 || height < 0) {
    // An area 900 wide gives max(600, 640) = 640; one 600 wide gives 600, as the minimum itself
    // shrinks to fit.
    const int w = std::min(maxWidth, std::max(available.width() * 2 / 3, std::min(kWindowMinWidth, maxWidth)));
    const int h = std::min(maxHeight, std::max(available.height() * 2 / 3, std::min(kWindowMinHeight, maxHeight)));
    return QRect(available.x() + (maxWidth - w) / 2, available.y() + (maxHeight - h) / 2, w, h);
  }
  const int w = std::min(maxWidth, std::max(width, kWindowMinWidth));
  const int h = std::min(maxHeight, std::max(height, kWindowMinHeight));
  // Kept on the available area.
  const int x = std::clamp(left, available.left(), available.right() + 1 - w);
  // bottom() is y + height - 1, hence the + 1; h never exceeds maxHeight, so clamp's limits stay
  // in order.
  const int y = std::clamp(top, available.top(), available.bottom() + 1 - h);
  return QRect(x, y, w, h);
}
