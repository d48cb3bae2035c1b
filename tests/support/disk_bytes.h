// Reading and writing a whole disk file in tests, byte for byte.
#pragma once

#include <QFile>
#include <gtest/gtest.h>

#include <string>

// The file's bytes, or "<missing>" where it cannot be read.
inline std::string Bytes(const std::string& path) {
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
}

inline void Write(const std::string& path, const std::string& bytes) {
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes.data(), qint64(bytes.size()));
}
