#include "forms/digit_text_width.h"

#include <QFontMetrics>
#include <QHash>
#include <algorithm>
#include <utility>
#include <vector>

int WidestDigitTextWidth(const QFont& font, QString text) {
  // Per font: its widest digit, and the widths of the shapes measured.
  struct TFontWidths {
    QFont font;
    QChar widest;
    QHash<QString, int> widths;
  };
  static std::vector<TFontWidths> fonts;
  auto known = std::find_if(fonts.begin(), fonts.end(), [&](const TFontWidths& f) { return f.font == font; });
  if (known == fonts.end()) {
    // The fonts in use are few; a list that keeps growing starts over.
    if (fonts.size() >= 16) fonts.clear();
    const QFontMetrics metrics(font);
    QChar widest = '0';
    for (char digit = '1'; digit <= '9'; ++digit)
      if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest)) widest = QChar(digit);
    fonts.push_back(TFontWidths{font, widest, {}});
    known = fonts.end() - 1;
  }
  for (QChar& c : text)
    if (c.isDigit()) c = known->widest;
  QHash<QString, int>& widths = known->widths;
  if (widths.size() > 256) widths.clear();
  auto width = widths.constFind(text);
  if (width == widths.constEnd()) width = widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
  return *width;
}
