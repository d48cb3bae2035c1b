#pragma once
// The project's RTF corpus: small files of other programs and of our own that
// the reader and the writer are held to.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

inline QString RtfCorpusDir() { return QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/corpus"); }

// A corpus file's bytes; the test fails where it cannot be read.
inline QByteArray RtfCorpusFixture(const char* name) {
  QFile f(RtfCorpusDir() + QLatin1Char('/') + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}
