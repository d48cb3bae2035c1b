/*
 * Turns the pointer's position during a drag into a scroll direction per axis and the timer's next
 * interval, touching no window itself.
 */
#include "tools/drag_scroll.h"

#include <algorithm>

int ClampDragInterval(int ms) { return std::clamp(ms, 10, 600000); }

TDragScrollStep DragScrollStep(QPoint p, int w, int h, const TDragScrollSettings& s, int currentInterval) {
  TDragScrollStep step;
  step.interval = currentInterval;
  if (s.scrollX) {
    if (p.x() < s.margin)
      step.horizontal = -1;
    else if (p.x() > w - s.margin)
      step.horizontal = 1;
  }
  if (s.scrollY) {
    if (p.y() < s.margin) {
      step.vertical = -1;
      // p.y() is negative here: 20 pixels above the outline, a base of 150 gives 150 - 80 = 70 ms.
      if (p.y() < 0) step.interval = ClampDragInterval(s.interval + 4 * p.y());
    } else if (p.y() > h - s.margin) {
      step.vertical = 1;
      if (p.y() > h) step.interval = ClampDragInterval(s.interval - 4 * (p.y() - h));
    }
  }
  if (s.margin <= p.y() && p.y() <= h - s.margin) step.interval = ClampDragInterval(s.interval);
  return step;
}
