#pragma once
// The main window's normal bounds at start-up, from the stored ones and the
// screen's available area.

#include <QRect>

// The smallest stored size the window opens at: below it the note editor
// and the status bar no longer have room.
constexpr int kWindowMinWidth = 640;
constexpr int kWindowMinHeight = 480;

// A size never stored (width or height below 0) gives two thirds of the
// available area, centred on it. A stored size below the minimum is raised
// to it; no size exceeds the available area, and the window is kept on it.
QRect NormalWindowBounds(const QRect& available, int left, int top, int width, int height);
