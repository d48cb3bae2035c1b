#pragma once
// A window's caption in a desktop's title bar: window managers cut a caption
// short ("Remo...pecial") when the window is narrower than the caption
// beside the window menu and the title bar's buttons.

class QWidget;

// The width a window needs for its caption to show whole in a title bar.
int CaptionWidth(const QWidget& window);

// Keeps the window at least that wide, also after its caption or its font
// change.
void KeepCaptionWhole(QWidget* window);
