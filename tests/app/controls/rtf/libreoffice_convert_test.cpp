// The peer tests' conversion, run against a stand-in for soffice: a run
// that gives nothing back fails with soffice's exit code and output, and a
// first start that converted nothing is made once more.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/libreoffice_convert.h"

namespace {

// A soffice that fails its first `fails` runs with exit code 81 and no
// file, talking on both outputs, and then converts the first `writes`
// files it is given (all with -1). It counts its runs in runs.txt beside it.
QString StandIn(const QTemporaryDir& dir, int fails, int writes) {
  const QString path = dir.filePath(QStringLiteral("soffice"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(QStringLiteral("#!/bin/sh\n"
                         "runs=$(cat '%1' 2>/dev/null || echo 0); echo $((runs + 1)) > '%1'\n"
                         "echo \"stand-in run $((runs + 1))\"; echo 'profile not ready' >&2\n"
                         "[ \"$runs\" -lt %2 ] && exit 81\n"
                         "out=$6; shift 6; n=0\n"
                         "for f in \"$@\"; do\n"
                         "  [ %3 -ge 0 ] && [ $n -ge %3 ] && break\n"
                         "  b=$(basename \"$f\"); : > \"$out/${b%.*}.html\"; n=$((n + 1))\n"
                         "done\n")
              .arg(dir.filePath(QStringLiteral("runs.txt")))
              .arg(fails)
              .arg(writes)
              .toUtf8());
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

TEST(LibreOfficeConvert, AFailedRunSaysWhyAndOnlyANewProfileIsTriedTwice) {
  const struct {
    const char* name;
    int fails, writes;
    bool converted;
    int runs;
    std::vector<std::string> told;  // in the failure's message
  } cases[] = {
      {"converts at once", 0, -1, true, 1, {}},
      {"converts when started again", 1, -1, true, 2, {}},
      {"never converts",
       9,
       -1,
       false,
       2,
       {"first run:", "second run:", "exit code 81", "stand-in run 1", "stand-in run 2", "profile not ready", "no file",
        "b.html"}},
      {"converts some files", 0, 1, false, 1, {"exit code 0", "no file", "b.html"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString soffice = StandIn(dir, c.fails, c.writes);
    ASSERT_FALSE(soffice.isEmpty());
    const QStringList files{dir.filePath(QStringLiteral("a.rtf")), dir.filePath(QStringLiteral("b.rtf"))};
    const ::testing::AssertionResult result =
        ConvertWithLibreOffice(soffice, dir.filePath(QStringLiteral("profile")), files, dir.path(),
                               QStringLiteral("html"), QStringLiteral(".html"));
    EXPECT_EQ(bool(result), c.converted) << result.message();
    QFile runs(dir.filePath(QStringLiteral("runs.txt")));
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    EXPECT_EQ(runs.readAll().trimmed().toInt(), c.runs);
    for (const std::string& told : c.told)
      EXPECT_NE(std::string(result.message()).find(told), std::string::npos) << told << "\n" << result.message();
  }
}

}  // namespace
