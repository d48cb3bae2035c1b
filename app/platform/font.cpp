/*
 * Converts between the settings' TFont and Qt's QFont, and finds the family a font is really drawn
 * in. InstalledFamily keeps its last answer in unlocked statics, so its calls belong on one
 * thread.
 */
#include "platform/font.h"

#include <QFontDatabase>
#include <QFontInfo>

QFont ToQFont(const TFont& font) {
  QFont f(QString::fromStdString(font.name));
  // Qt rejects point sizes of zero or less; the default size then stays.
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
  // pointSize is -1 for a font sized in pixels; the size of base is kept.
  if (font.pointSize() > 0) out.size = font.pointSize();
  out.style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0) |
              (font.strikeOut() ? fsStrikeOut : 0);
  return out;
}

QString InstalledFamily(const QString& family) { return InstalledFamily(QFont(family)); }

QString InstalledFamily(const QFont& font) {
  // Every note shown asks for the same few fonts: the answer is kept for
  // the last one.
  static QString asked, answer;
  static QFont::StyleHint askedHint = QFont::AnyStyle;
  static bool askedFixed = false;
  const QString family = font.family();
  // Hint and pitch are part of the key, since they can change which substitute is chosen.
  if (!asked.isNull() && asked == family && askedHint == font.styleHint() && askedFixed == font.fixedPitch())
    return answer;
  QString found;
  for (const QString& installed : QFontDatabase::families())
    if (installed.compare(family, Qt::CaseInsensitive) == 0) found = installed;
  if (found.isEmpty()) found = QFontInfo(font).family();
  asked = family;
  askedHint = font.styleHint();
  askedFixed = font.fixedPitch();
  answer = found.isEmpty() ? family : found;
  return answer;
}
