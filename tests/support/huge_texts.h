#pragma once
// The large texts that the tests and benchmarks of huge notes fill notes
// with, in the editor's paragraph form (U+2029 between paragraphs).

#include <QString>

// Lines of twelve words, as a large text file pasted into a note; exactly
// `length` characters.
inline QString WordLines(int length) {
  static const char* const kWords[] = {"orchard", "river", "lantern", "quiet", "meadow,", "harbour", "stone"};
  QString text;
  text.reserve(length + 16);
  for (int i = 0; text.size() < length; ++i) {
    text += QLatin1String(kWords[(i * 5 + i / 3) % 7]);
    text += i % 12 == 11 ? QChar::ParagraphSeparator : QChar(' ');
  }
  text.truncate(length);
  return text;
}

// `count` paragraphs "Line 1", "Line 2" ...
inline QString NumberedLines(int count) {
  QString text;
  text.reserve(qsizetype(count) * 14);
  for (int i = 0; i < count; ++i) {
    if (i) text += QChar::ParagraphSeparator;
    text += QLatin1String("Line ") + QString::number(i + 1);
  }
  return text;
}
