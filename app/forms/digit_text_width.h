#pragma once
// The width of a text of numbers (a date, a time, a size) with each digit
// counted as the font's widest: at least the text's own width, and the same
// for every text of one shape, so it is measured once per font and shape.

#include <QFont>
#include <QString>

int WidestDigitTextWidth(const QFont& font, QString text);
