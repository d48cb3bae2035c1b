/*
 * Turns plain values into the strings the editor commands need, keeping no state and touching no
 * editor: the callers read the selection and put the result back.
 */
#include "content/editor_texts.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

QString TimeStampText(const QDateTime& when) {
  const QLocale locale = QLocale::system();
  const QString date = locale.toString(when.date(), QLocale::ShortFormat);
  // True only at 00:00:00.000; one second later the time is written too.
  if (when.time() == QTime(0, 0)) return date;
  // The long time format names the time zone on this platform; a time stamp
  // in a note shows the wall clock only.
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  // A format such as "HH:mm:ss t" becomes "HH:mm:ss"; the trim below covers a zone that stood in
  // front.
  timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
  timeFormat = timeFormat.trimmed();
  return date + QLatin1Char(' ') + locale.toString(when.time(), timeFormat);
}

QString TitleFromSelection(const QString& selected) {
  qsizetype from = 0, to = selected.size();
  auto isCut = [](QChar c) { return c.unicode() <= 32 || c == QChar::ParagraphSeparator || c == QChar::LineSeparator; };
  while (from < to && isCut(selected.at(from))) ++from;
  while (to > from && isCut(selected.at(to - 1))) --to;
  return selected.mid(from, to - from);
}

QString UnixToDosText(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c == QLatin1Char('\n')) out += QLatin1Char('\r');
    out += c;
  }
  return out;
}

QString FileLinkPath(const QString& link) {
  QString path = link.mid(5);  // after "file:"
  if (path.startsWith(QStringLiteral("//"))) path.remove(0, 2);
  return path;
}
