#pragma once
// The built-in glyphs of the window's buttons: a desktop icon where the
// style has a fitting one, else a small drawn symbol. User-defined glyphs
// from the glyph folder replace them (main_form_bars.cpp).

#include <QIcon>
#include <QPixmap>
#include <QString>

QIcon BuiltInGlyph(const QString& buttonName);
// Slices a glyph strip (normal, disabled, pressed side by side) into an icon
// of count images; count is 3 for 48 pixels or wider, 2 from 32, else 1.
// The bottom-left pixel's colour is transparent.
QIcon GlyphStripIcon(const QImage& strip, int* count);
int GlyphCountOfWidth(int width);
// A bitmap of the glyph folder as shown: its bottom-left pixel's colour is
// transparent. Null when the file is missing or cannot be read.
QPixmap LoadGlyphBitmap(const QString& path);
