#pragma once
// Reading a local file to show it, without ever waiting on it. Only a
// regular file is read, and only up to a size limit: opening a named pipe
// waits for a writer, a device such as /dev/zero never ends, and a huge
// file would be read whole into memory.

#include <QByteArray>
#include <QString>

enum class TLocalFileKind {
  kMissing,
  kFolder,
  kRegular,
  kNotRegular,  // a named pipe, device or socket
};

// What the path names, its symbolic links followed.
TLocalFileKind LocalFileKindOf(const QString& path);

struct TLocalFileRead {
  enum TResult { kRead, kMissing, kNotRegular, kTooLarge, kFailed };
  TResult result = kFailed;
  QByteArray bytes;  // the content, when read
  qint64 size = 0;   // the file's size, when it is a regular file
};

// The whole content of the regular file at path when it holds at most limit
// bytes. The file is opened so that the open cannot wait, and the kind it
// turned out to be is checked on the open file itself.
TLocalFileRead ReadLocalFile(const QString& path, qint64 limit);
