#pragma once
// Scrolling the outline while something is dragged over it: what one tick of
// the drag timer does at a point, as a pure function of the settings.

#include <QPoint>

struct TDragScrollSettings {
  bool scrollX = false;  // scroll near the left and right edges
  bool scrollY = true;   // scroll near the top and bottom edges
  int margin = 20;       // width of the edge zones, pixels
  int interval = 150;    // the timer's base interval, milliseconds
};

struct TDragScrollStep {
  int horizontal = 0;  // -1 a line left, +1 a line right, 0 none
  int vertical = 0;    // -1 a line up, +1 a line down, 0 none
  int interval = 0;    // the timer's interval after the tick
};

// Every interval the drag timer is given lies in this range.
int ClampDragInterval(int ms);

// One tick at the point p of an outline of width w and height h, the timer
// running at currentInterval: the further the point lies outside the outline,
// the shorter the interval; the edge zones keep it, the middle restores the
// base interval.
TDragScrollStep DragScrollStep(QPoint p, int w, int h, const TDragScrollSettings& settings, int currentInterval);
