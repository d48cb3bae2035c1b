/*
 * Finds a file's MIME type from the cheapest evidence that settles it: the kind of object on disk,
 * then the name, then the first bytes. FileTypeOf falls back on FileTypeOfName when the path
 * cannot be examined or its head cannot be read, so a missing file still gets a type.
 */
#include "platform/file_type.h"

#include <sys/stat.h>

#include <QFile>
#include <QMimeDatabase>

#include "platform/local_file_read.h"

namespace {

// Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
QString NamePart(const QString& path) { return path.mid(path.lastIndexOf('/') + 1); }

// What is no regular file has a type of its own, whatever its name.
const char* NonRegularType(mode_t mode) {
  if (S_ISDIR(mode)) return "inode/directory";
  if (S_ISCHR(mode)) return "inode/chardevice";
  if (S_ISBLK(mode)) return "inode/blockdevice";
  if (S_ISFIFO(mode)) return "inode/fifo";
  if (S_ISSOCK(mode)) return "inode/socket";
  return nullptr;
}

}  // namespace

QMimeType FileTypeOfName(const QString& fileName) {
  QMimeDatabase db;
  const QList<QMimeType> byName = db.mimeTypesForFileName(NamePart(fileName));
  return byName.isEmpty() ? db.mimeTypeForName(QStringLiteral("application/octet-stream")) : byName.first();
}

QMimeType FileTypeOf(const QString& path) {
  QMimeDatabase db;
  struct stat st {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return FileTypeOfName(path);
  if (const char* own = NonRegularType(st.st_mode)) return db.mimeTypeForName(QLatin1String(own));
  const QString name = NamePart(path);
  // Exactly one match settles the type; none or several need the file's head.
  if (db.mimeTypesForFileName(name).size() == 1) return FileTypeOfName(name);
  const TLocalFileRead head = ReadLocalFileHead(path, kFileTypeHeadBytes);
  if (head.result != TLocalFileRead::kRead) return FileTypeOfName(name);
  return db.mimeTypeForFileNameAndData(name, head.bytes);
}
