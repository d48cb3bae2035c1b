/*
 * Replaces control characters, DEL and U+0080 to U+009F included, before Qt escapes the markup.
 */
#include "platform/html_text.h"

QString HtmlEscaped(const QString& text) {
  QString clean = text;
  for (QChar& c : clean) {
    const char16_t u = c.unicode();
    if (u == '\t' || u == '\n' || u == '\r') continue;
    if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) c = QChar(0xFFFD);
  }
  return clean.toHtmlEscaped();
}
