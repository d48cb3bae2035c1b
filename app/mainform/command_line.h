#pragma once
// The program's command line: the read-only switch and the documents to
// open, and the options a Linux program answers without opening a window
// (--help, --version). Qt's own options (-platform NAME, -style NAME, ...)
// pass: the application object takes them.

#include <QString>
#include <QStringList>

struct TCommandLine {
  enum class TAction { Run, Help, Version, UnknownOption };
  TAction action = TAction::Run;
  // "/ro" (exact, the first one) or "--read-only".
  bool readOnly = false;
  // The remaining arguments in order; after "--" every argument is one.
  QStringList files;
  // The option that was not understood, for UnknownOption.
  QString unknown;
};

// Reads the arguments without the program path.
TCommandLine ParseCommandLine(const QStringList& arguments);

// What --help prints, ending in a line end.
QString CommandLineUsage();
// What --version prints: the program's name and version, no line end.
QString VersionLine();
