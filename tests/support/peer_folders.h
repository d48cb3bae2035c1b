#pragma once
// A scratch folder for a peer test: the originals and our stored files go
// into two folders side by side, where another program converts them, with
// a profile of its own beside them.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

struct TPeerFolders {
  QTemporaryDir dir;
  const QString originals = dir.filePath(QStringLiteral("originals"));
  const QString ours = dir.filePath(QStringLiteral("ours"));
  const QString profile = dir.filePath(QStringLiteral("profile"));

  TPeerFolders() {
    QDir().mkpath(originals);
    QDir().mkpath(ours);
  }
  bool Made() const { return dir.isValid() && QDir(originals).exists() && QDir(ours).exists(); }
};
