#pragma once

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include "common/my_tools.h"

// Gives a test a private temporary folder of its own, so files that other
// programs make in the shared one cannot disturb what the test counts there.
class OwnTempFolder {
 public:
  OwnTempFolder() : saved_(qgetenv("XDG_RUNTIME_DIR")) { qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8()); }
  ~OwnTempFolder() {
    if (saved_.isNull())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", saved_);
  }
  OwnTempFolder(const OwnTempFolder&) = delete;
  OwnTempFolder& operator=(const OwnTempFolder&) = delete;

 private:
  QTemporaryDir dir_;
  QByteArray saved_;
};

// The names in the program's temporary folder, hidden ones included.
inline QStringList TempFolderListing() {
  TMyString folder;
  if (!MyTools::GetTempFolder(folder)) return {};
  return QDir(folder.c_str()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}
