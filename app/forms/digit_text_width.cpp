#include "forms/digit_text_width.h"

#include <QFontMetrics>
#include <QHash>

int WidestDigitTextWidth(const QFont& font, QString text) {
  // Per font: its widest digit, and the widths of the shapes measured.
  struct TFontWidths {
    QChar widest;
    QHash<QString, int> widths;
  };
  static QHash<QString, TFontWidths> fonts;
  // The fonts and shapes in use are few; a cache that keeps growing starts over.
  if (fonts.size() > 16) fonts.clear();
  const QString key = font.key();
  auto known = fonts.find(key);
  if (known == fonts.end()) {
    const QFontMetrics metrics(font);
    QChar widest = '0';
    for (char digit = '1'; digit <= '9'; ++digit)
      if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) widest = QChar(digit);
    known = fonts.insert(key, TFontWidths{widest, {}});
  }
  for (QChar& c : text)
    if (c.isDigit()) c = known->widest;
  QHash<QString, int>& widths = known->widths;
  if (widths.size() > 256) widths.clear();
  auto width = widths.constFind(text);
  if (width == widths.constEnd()) width = widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
  return *width;
}
