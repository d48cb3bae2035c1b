#include "foundation/user_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

#include "common/my_tools.h"

bool IsInstalledProgramFolder(const std::string& programFolder) {
  return MyTools::PathExists(MyTools::CombinePath(programFolder, kInstalledMarkerName).c_str());
}

bool ProgramFolderTakesWrites(const std::string& programFolder) {
  return !IsInstalledProgramFolder(programFolder) && ::access(programFolder.c_str(), W_OK | X_OK) == 0;
}

namespace {

// $VARIABLE, or $HOME/fallback; relative entries are ignored, as the base
// directory rules say.
std::string UserBaseFolder(const char* variable, const char* fallback) {
  if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') return xdg;
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return MyTools::CombinePath(home, fallback);
  return {};
}

}  // namespace

std::string UserDataFolder() {
  const std::string base = UserBaseFolder("XDG_DATA_HOME", ".local/share");
  return base.empty() ? base : MyTools::CombinePath(base, "orlune");
}

std::string GetConfigFilePath(const std::string& programFolder, bool forWriting) {
  const std::string local = MyTools::CombinePath(programFolder, "ventrel.ini");
  const bool localExists = MyTools::PathExists(local.c_str());
  if (ProgramFolderTakesWrites(programFolder) && (!localExists || ::access(local.c_str(), W_OK) == 0)) return local;

  const std::string base = UserBaseFolder("XDG_CONFIG_HOME", ".config");
  if (base.empty()) return local;
  const std::string folder = MyTools::CombinePath(base, "orlune");
  const std::string user = MyTools::CombinePath(folder, "ventrel.ini");
  if (forWriting) {
    ::mkdir(base.c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    return user;
  }
  if (!MyTools::PathExists(user.c_str()) && localExists) return local;
  return user;
}

std::string UserExampleDocument(const std::string& programFolder, std::string* error) {
  const std::string shipped = MyTools::CombinePath(programFolder, "example.ozt");
  if (ProgramFolderTakesWrites(programFolder) || !MyTools::PathExists(shipped.c_str())) return shipped;
  const std::string folder = UserDataFolder();
  if (folder.empty()) return shipped;
  const std::string copy = MyTools::CombinePath(folder, "example.ozt");
  // The user's copy, once made, is the user's: it is never copied over.
  if (MyTools::PathExists(copy.c_str())) return copy;
  const QString target = QString::fromStdString(copy);
  if (!QDir().mkpath(QString::fromStdString(folder))) {
    *error = "Cannot make the folder " + folder + " for a copy of the example document.";
    return {};
  }
  QFile source(QString::fromStdString(shipped));
  // QFile::copy writes a temporary file and renames it: a failed copy
  // leaves no half document behind.
  if (!source.copy(target)) {
    *error = "Cannot copy the example document to " + copy + ": " + source.errorString().toStdString();
    QFile::remove(target);
    return {};
  }
  // A package's file is read-only for the user; the copy is the user's to change.
  QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return copy;
}
