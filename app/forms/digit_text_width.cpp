#include "forms/digit_text_width.h"

#include <QFontMetrics>
#include <QHash>

int WidestDigitTextWidth(const QFont& font, QString text) {
  static QFont measured;
  static QChar widest;
  static QHash<QString, int> widths;
  if (widest.isNull() || font != measured) {
    measured = font;
    widths.clear();
    const QFontMetrics metrics(font);
    widest = '0';
    for (char digit = '1'; digit <= '9'; ++digit)
      if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) widest = QChar(digit);
  }
  for (QChar& c : text)
    if (c.isDigit()) c = widest;
  // The shapes in use are few; a font that keeps changing starts over.
  if (widths.size() > 256) widths.clear();
  auto known = widths.constFind(text);
  if (known == widths.constEnd()) known = widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
  return *known;
}
