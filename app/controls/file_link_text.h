#pragma once
// The text of a link to a file or folder in a note.

#include <QString>

// "file://" and the path, blanks written "%20"; nothing else is encoded.
inline QString MakeFileLinkText(const QString& path) {
  QString link = path;
  link.replace(QLatin1Char(' '), QStringLiteral("%20"));
  return QStringLiteral("file://") + link;
}
