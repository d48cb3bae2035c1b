#pragma once
// A font as the program's settings describe it: face, size in points, colour
// and style bits. Widgets get a QFont from it; the colour travels beside it.

#include <QFont>
#include <string>

#include "platform/color.h"

using TFontStyles = unsigned;
constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

constexpr int DEFAULT_CHARSET = 1;

struct TFont {
  std::string name = "Verdana";  // UTF-8
  int size = 8;                  // points
  TColor color = clWindowText;
  TFontStyles style = 0;
  int charset = DEFAULT_CHARSET;

  bool operator==(const TFont&) const = default;
};

QFont ToQFont(const TFont& font);
// Colour and charset are not part of a QFont: they come from `base`.
TFont FromQFont(const QFont& font, const TFont& base = TFont());

// The family the system draws for a family name: the name itself when that
// family is installed, else the one the font configuration substitutes
// ("Verdana" is "DejaVu Sans" on many systems). Letter case as installed.
QString InstalledFamily(const QString& family);
// The same for a font as text is drawn in it: a family that is not
// installed is drawn in one of the kind its style hint asks for (a serif, a
// monospace), and that family is the answer.
QString InstalledFamily(const QFont& font);
