#include "controls/rtf/rtf_footnote_text.h"

#include <QStringList>
#include <QTextDocument>

#include <cctype>

#include "controls/rtf/rtf_reader.h"

namespace rtf {

QString FootnoteText(QByteArrayView group) {
  // The footnote's body read as a note of its own: the group with its
  // destination word taken out, so its text is document text.
  constexpr QByteArrayView kWord("\\footnote");
  qsizetype at = -1;
  for (qsizetype from = 0; (at = group.indexOf(kWord, from)) >= 0; from = at + 1) {
    const qsizetype after = at + kWord.size();
    if (after >= group.size() || !std::isalpha(static_cast<unsigned char>(group[after]))) break;
  }
  if (at < 0) return {};
  const QByteArray body = "{\\rtf1\\ansi{" + group.sliced(at + kWord.size()).toByteArray() + "}";
  QTextDocument doc;
  if (!LoadDocument(&doc, body)) return {};
  QStringList lines;
  for (QString line : doc.toPlainText().split(QLatin1Char('\n'))) {
    line.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    line.remove(QChar::ObjectReplacementCharacter);
    line = line.trimmed();
    if (!line.isEmpty()) lines << line;
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace rtf
