#include "platform/font.h"

QFont ToQFont(const TFont& font) {
  QFont f(QString::fromStdString(font.name));
  if (font.size > 0) f.setPointSize(font.size);
  f.setBold(font.style & fsBold);
  f.setItalic(font.style & fsItalic);
  f.setUnderline(font.style & fsUnderline);
  f.setStrikeOut(font.style & fsStrikeOut);
  return f;
}

TFont FromQFont(const QFont& font, const TFont& base) {
  TFont out = base;
  out.name = font.family().toStdString();
  if (font.pointSize() > 0) out.size = font.pointSize();
  out.style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) |
              (font.strikeOut() ? fsStrikeOut : 0);
  return out;
}
