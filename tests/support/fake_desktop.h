#pragma once
// Points the XDG folders at a temporary tree for the life of the object, so
// that a test chooses the desktop's MIME defaults and handlers:
//   config/mimeapps.list, home/applications/*.desktop, sys/applications/...

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

class TFakeDesktop {
 public:
  TFakeDesktop() {
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
      saved_.push_back({v, qgetenv(v)});
    QDir(dir_.path()).mkpath("config");
    QDir(dir_.path()).mkpath("home/applications");
    QDir(dir_.path()).mkpath("sys/applications");
    qputenv("XDG_CONFIG_HOME", dir_.filePath("config").toUtf8());
    qputenv("XDG_CONFIG_DIRS", dir_.filePath("noconfig").toUtf8());
    qputenv("XDG_DATA_HOME", dir_.filePath("home").toUtf8());
    // The MIME database itself lives in the system data folders.
    qputenv("XDG_DATA_DIRS", (dir_.filePath("sys") + ":/usr/local/share:/usr/share").toUtf8());
  }
  ~TFakeDesktop() {
    for (const auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }
  TFakeDesktop(const TFakeDesktop&) = delete;
  TFakeDesktop& operator=(const TFakeDesktop&) = delete;

  QString Path(const QString& rel) const { return dir_.filePath(rel); }
  // Writes a file of the tree; false when it cannot be written.
  bool Write(const QString& rel, const QByteArray& text, bool executable = false) const {
    QFile f(Path(rel));
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return false;
    if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return true;
  }

 private:
  QTemporaryDir dir_;
  std::vector<std::pair<const char*, QByteArray>> saved_;
};
