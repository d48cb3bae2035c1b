/*
 * Keeps 8192 units of a long text, or 8191 if the last is a high surrogate.
 */
#include "controls/row_text_delegate.h"

QString TRowTextDelegate::RowText(const QString& text) {
  if (text.size() <= kMaxRowChars) return text;
  qsizetype cut = kMaxRowChars;
  if (text.at(cut - 1).isHighSurrogate()) --cut;
  return text.left(cut) + QChar(0x2026);
}
