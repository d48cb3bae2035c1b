// Another program reads what our writer saved: LibreOffice converts the
// original file and our saved copy of it to plain text, and both show the
// same text and list labels. Skipped where LibreOffice is not installed
// (scripts/setup.sh test installs it), failed there in CI. Each run has
// its own LibreOffice profile, so parallel runs do not share one.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"
#include "support/outside_tool.h"

namespace {

QString WritersDir() { return QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/writers"); }

// Converts the files to plain text in one run; true when every file came out.
bool ConvertToText(const QString& soffice, const QString& profile, const QStringList& files, const QString& outDir) {
  QProcess p;
  QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                   QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"),
                   QStringLiteral("txt:Text (encoded):UTF8"),
                   QStringLiteral("--outdir"),
                   outDir};
  args += files;
  p.start(soffice, args);
  if (!p.waitForFinished(300000)) return false;
  for (const QString& f : files)
    if (!QFile::exists(outDir + QLatin1Char('/') + QFileInfo(f).completeBaseName() + QStringLiteral(".txt")))
      return false;
  return true;
}

QString ReadText(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  text.remove(QChar(0xFEFF));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text.trimmed();
}

TEST(RtfPeer, LibreOfficeReadsOurFilesAsTheOriginals) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (soffice.isEmpty()) SKIP_WITHOUT_OUTSIDE_TOOL("LibreOffice (soffice)");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString originals = dir.filePath(QStringLiteral("originals"));
  const QString ours = dir.filePath(QStringLiteral("ours"));
  QDir().mkpath(originals);
  QDir().mkpath(ours);
  const QStringList names = QDir(WritersDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
  ASSERT_FALSE(names.isEmpty());
  QStringList originalFiles, ourFiles;
  for (const QString& name : names) {
    QFile in(WritersDir() + QLatin1Char('/') + name);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QTextDocument doc;
    ASSERT_TRUE(rtf::LoadDocument(&doc, in.readAll()));
    QFile out(ours + QLatin1Char('/') + name);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(rtf::WriteDocument(doc));
    originalFiles << WritersDir() + QLatin1Char('/') + name;
    ourFiles << out.fileName();
  }
  const QString profile = dir.filePath(QStringLiteral("profile"));
  ASSERT_TRUE(ConvertToText(soffice, profile, originalFiles, originals));
  ASSERT_TRUE(ConvertToText(soffice, profile, ourFiles, ours));
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QString txt = QFileInfo(name).completeBaseName() + QStringLiteral(".txt");
    EXPECT_EQ(ReadText(ours + QLatin1Char('/') + txt).toStdString(),
              ReadText(originals + QLatin1Char('/') + txt).toStdString());
  }
}

}  // namespace
