#pragma once
// Where the widget tests leave their screenshots for a person to look at.

#include <QDir>
#include <QString>

inline QString ScreenshotPath(const QString& name) {
  const QString dir = QStringLiteral(ORLUNE_PROGRAM_DIR "/tests/screenshots");
  QDir().mkpath(dir);
  return dir + "/" + name;
}
