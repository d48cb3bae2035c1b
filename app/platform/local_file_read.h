#pragma once
// Reading a local file to show it, without ever waiting on it. Only a
// regular file is read, and only up to a size limit: opening a named pipe
// waits for a writer, a device such as /dev/zero never ends, and a huge
// file would be read whole into memory.

#include <QByteArray>
#include <QString>
#include <string>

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
  QByteArray bytes;    // the content, when read
  qint64 size = 0;     // the file's size, when it is a regular file
  int err = 0;         // the errno of the failed call, for kFailed
  std::string reason;  // why it was not read, in a few plain words
};

// The whole content of the regular file at path when it holds at most limit
// bytes, through the one reader of user files (common/user_file_reader.h):
// opened so that the open cannot wait, checked on the open file itself, and
// nothing from a kernel file system (kNotRegular).
TLocalFileRead ReadLocalFile(const QString& path, qint64 limit);

// The first bytes (at most size) of the regular file at path, read the
// same way: enough to tell a picture's kind.
TLocalFileRead ReadLocalFileHead(const QString& path, qint64 size);

// The picture format the bytes hold ("png", "jpeg", ...); empty for none.
QByteArray PictureFormatOf(const QByteArray& bytes);
