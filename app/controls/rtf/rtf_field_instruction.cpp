#include "controls/rtf/rtf_field_instruction.h"

#include <QStringList>

#include "controls/rtf/rtf_code_pages.h"
#include "controls/rtf/rtf_tokenizer.h"

namespace rtf {

// The text of an instruction group as written: keywords and groups
// dropped, escapes decoded.
QString InstructionText(const QByteArray& group, int codePage) {
  QByteArray text;
  for (qsizetype i = 0; i < group.size(); ++i) {
    const char c = group[i];
    if (c == '{' || c == '}' || c == '\r' || c == '\n') continue;
    if (c != '\\') {
      text += c;
      continue;
    }
    if (i + 1 >= group.size()) break;
    const char d = group[i + 1];
    if (d == '\'' && i + 3 < group.size() && HexValue(group[i + 2]) >= 0 && HexValue(group[i + 3]) >= 0) {
      text += char(HexValue(group[i + 2]) * 16 + HexValue(group[i + 3]));
      i += 3;
    } else if (IsAsciiLetter(d)) {
      qsizetype j = i + 1;
      while (j < group.size() && (IsAsciiLetter(group[j]) || IsAsciiDigit(group[j]) || group[j] == '-')) ++j;
      if (j < group.size() && group[j] == ' ') ++j;
      i = j - 1;
    } else {
      if (d != '*') text += d;  // \\, \{, \} stand for themselves; \* marks the group
      ++i;
    }
  }
  QString decoded;
  SharedCodePages().Decode(codePage == kSymbolCodePage ? 1252 : codePage, text, decoded);
  return decoded.trimmed();
}

// What a field without a result shows: a MACROBUTTON's display text (the
// words after the macro's name), else the field's name in braces.
std::pair<QString, bool> ShownTextOfField(const QByteArray& instruction, int codePage) {
  const QString s = InstructionText(instruction, codePage).simplified();
  const QStringList words = s.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (words.size() >= 3 && words[0].compare(QLatin1String("MACROBUTTON"), Qt::CaseInsensitive) == 0)
    return {words.mid(2).join(QLatin1Char(' ')).left(256), true};
  return {QLatin1Char('{') + (words.isEmpty() ? QStringLiteral("FIELD") : words[0].left(32)) + QLatin1Char('}'), false};
}

// The words of a HYPERLINK instruction are HYPERLINK, switches (\l "name"
// for a place in the document) and the quoted or bare address.
QString HyperlinkAddress(const QByteArray& group, int codePage) {
  const QString s = InstructionText(group, codePage);
  if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive)) return {};
  QString address, place;
  qsizetype i = 9;
  bool placeNext = false, skipNext = false;
  while (i < s.size()) {
    while (i < s.size() && s[i].isSpace()) ++i;
    if (i >= s.size()) break;
    QString word;
    if (s[i] == QLatin1Char('"')) {
      const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
      word = s.mid(i + 1, end < 0 ? -1 : end - i - 1);
      i = end < 0 ? s.size() : end + 1;
    } else {
      const qsizetype start = i;
      while (i < s.size() && !s[i].isSpace()) ++i;
      word = s.mid(start, i - start);
      if (word.startsWith(QLatin1Char('\\'))) {
        // A switch: \l names a place in the document; \o (tip) and \t
        // (target frame) take a value that is not the address.
        placeNext = word == QLatin1String("\\l");
        skipNext = word == QLatin1String("\\o") || word == QLatin1String("\\t");
        continue;
      }
    }
    if (skipNext) {
      skipNext = false;
    } else if (placeNext) {
      place = word;
      placeNext = false;
    } else if (address.isEmpty()) {
      address = word;
    }
  }
  if (!place.isEmpty()) address += QLatin1Char('#') + place;
  return address.left(2048);
}

}  // namespace rtf
