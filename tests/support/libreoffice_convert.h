#pragma once
// LibreOffice converting files for the peer tests, in one run of soffice.
// A run that does not give back a file for every input fails with what a
// reader of the log needs: the exit code or the way soffice ended, its
// output and error output, how long it ran and which files are missing.

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

struct TLibreOfficeRun {
  bool finished = false;  // ended by itself within the time given
  bool crashed = false;
  int exitCode = -1;
  qint64 ms = 0;
  QStringList missing;  // the files it should have written and did not
  std::string report;   // what a failed run says, for the log

  bool Whole() const { return finished && !crashed && exitCode == 0 && missing.isEmpty(); }
};

inline TLibreOfficeRun RunLibreOffice(const QString& soffice, const QString& profile, const QStringList& files,
                                      const QString& outDir, const QString& filter, const QString& extension) {
  QProcess p;
  const QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                         QStringLiteral("--headless"),
                         QStringLiteral("--convert-to"),
                         filter,
                         QStringLiteral("--outdir"),
                         outDir};
  QElapsedTimer clock;
  clock.start();
  p.start(soffice, args + files);
  TLibreOfficeRun run;
  run.finished = p.waitForFinished(300000);
  if (!run.finished) {
    p.kill();
    p.waitForFinished(10000);
  }
  run.ms = clock.elapsed();
  run.crashed = p.exitStatus() == QProcess::CrashExit;
  run.exitCode = p.exitCode();
  for (const QString& f : files) {
    const QString out = outDir + QLatin1Char('/') + QFileInfo(f).completeBaseName() + extension;
    if (!QFile::exists(out)) run.missing << out;
  }
  if (run.Whole()) return run;
  std::ostringstream report;
  report << soffice.toStdString() << ' ' << args.join(QLatin1Char(' ')).toStdString() << " (" << files.size()
         << " files)\n";
  if (!run.finished)
    report << "did not finish: " << p.errorString().toStdString();
  else if (run.crashed)
    report << "crashed: " << p.errorString().toStdString();
  else
    report << "exit code " << run.exitCode;
  report << " after " << run.ms << " ms\n";
  if (!run.missing.isEmpty()) report << "no file " << run.missing.join(QStringLiteral(", ")).toStdString() << '\n';
  report << "stdout:\n"
         << p.readAllStandardOutput().toStdString() << "\nstderr:\n"
         << p.readAllStandardError().toStdString() << '\n';
  run.report = report.str();
  return run;
}

// One conversion. A first start of LibreOffice on a new profile can end
// without converting anything, so a run that wrote none of the files is
// made once more on the profile it left; a run that wrote some of them, or
// did not end, is what LibreOffice makes of the files and is not repeated.
inline ::testing::AssertionResult ConvertWithLibreOffice(const QString& soffice, const QString& profile,
                                                         const QStringList& files, const QString& outDir,
                                                         const QString& filter, const QString& extension) {
  TLibreOfficeRun run = RunLibreOffice(soffice, profile, files, outDir, filter, extension);
  std::string earlier;
  if (!run.Whole() && run.finished && run.missing.size() == files.size()) {
    earlier = run.report;
    run = RunLibreOffice(soffice, profile, files, outDir, filter, extension);
  }
  if (run.Whole()) {
    if (!earlier.empty())
      std::cerr << "LibreOffice converted the files when started again; its first run:\n" << earlier;
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  if (!earlier.empty()) failure << "first run:\n" << earlier << "second run:\n";
  return failure << run.report;
}
