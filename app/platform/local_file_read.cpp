/*
 * Sorts paths by file type and reads user files whole or by their first bytes, reporting each
 * outcome as a result kind rather than an exception. Both readers go through a fresh
 * TUserFileReader and look at its Error() only after opening and reading, so one check covers a
 * failure in either step. PictureFormatOf works on bytes already read and touches no file.
 */
#include "platform/local_file_read.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>

#include "common/user_file_reader.h"

// A failed stat of whatever cause counts as kMissing, so a file below a folder that may not be
// searched looks absent too.
TLocalFileKind LocalFileKindOf(const QString& path) {
  struct stat st;
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return TLocalFileKind::kMissing;
  if (S_ISDIR(st.st_mode)) return TLocalFileKind::kFolder;
  return S_ISREG(st.st_mode) ? TLocalFileKind::kRegular : TLocalFileKind::kNotRegular;
}

TLocalFileRead ReadLocalFile(const QString& path, qint64 limit) {
  TLocalFileRead read;
  TUserFileReader reader;
  std::string bytes;
  // A negative limit becomes 0 here; cast straight to size_t, -1 would turn into the largest limit
  // there is.
  if (reader.Open(QFile::encodeName(path).constData(), limit < 0 ? 0 : size_t(limit))) reader.ReadToEnd(&bytes);
  const TUserFileReadError& error = reader.Error();
  read.size = reader.Size();
  read.err = error.err;
  read.reason = UserFileReadReason(error);
  switch (error.kind) {
    case TUserFileReadError::kNone:
      read.result = TLocalFileRead::kRead;
      read.bytes = QByteArray(bytes.data(), qsizetype(bytes.size()));
      break;
    case TUserFileReadError::kMissing: read.result = TLocalFileRead::kMissing; break;
    case TUserFileReadError::kNotRegular:
    case TUserFileReadError::kKernelFileSystem: read.result = TLocalFileRead::kNotRegular; break;
    case TUserFileReadError::kTooLarge:
      read.result = TLocalFileRead::kTooLarge;
      // The size comes from the error here, replacing the reader's own figure set above.
      read.size = error.size;
      break;
    case TUserFileReadError::kFailed: read.result = TLocalFileRead::kFailed; break;
  }
  return read;
}

TLocalFileRead ReadLocalFileHead(const QString& path, qint64 size) {
  TLocalFileRead read;
  TUserFileReader reader;
  QByteArray bytes(qsizetype(std::max<qint64>(size, 0)), '\0');
  size_t got = 0;
  if (reader.Open(QFile::encodeName(path).constData())) reader.Read(bytes.data(), size_t(bytes.size()), &got);
  const TUserFileReadError& error = reader.Error();
  read.size = reader.Size();
  read.err = error.err;
  read.reason = UserFileReadReason(error);
  if (!error.Failed()) {
    read.result = TLocalFileRead::kRead;
    // The buffer was filled with zeros to the requested size, so it is cut to what arrived: 100
    // bytes got out of 65536 asked for leave 100.
    read.bytes = bytes.left(qsizetype(got));
  } else {
    read.result = error.kind == TUserFileReadError::kMissing  ? TLocalFileRead::kMissing
                  : error.kind == TUserFileReadError::kFailed ? TLocalFileRead::kFailed
                                                              : TLocalFileRead::kNotRegular;
  }
  return read;
}

QByteArray PictureFormatOf(const QByteArray& bytes) {
  QByteArray held = bytes;
  QBuffer buffer(&held);
  buffer.open(QIODevice::ReadOnly);
  return QImageReader::imageFormat(&buffer);
}
