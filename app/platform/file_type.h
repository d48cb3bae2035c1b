#pragma once
// The desktop's type of a file on disk. The name decides where it can; where
// it cannot (no extension, or one that several types share), the first bytes
// decide, read through the one reader of user files: so a kernel file, a
// named pipe or a file whose read fails is never read here, and its type is
// the one its name gives.

#include <QMimeType>
#include <QString>

// The most that is read of a file to tell its type, as much as the type
// database looks at.
constexpr qint64 kFileTypeHeadBytes = 16 * 1024;

// The type of the file at path: a folder's, a device's or a pipe's own type
// where path names one (followed through links), else by name and head.
QMimeType FileTypeOf(const QString& path);
// The type a file name gives, without looking at the disk.
QMimeType FileTypeOfName(const QString& fileName);
