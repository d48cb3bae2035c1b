// Entry point of orlune.
#include <cstdio>
#include <memory>

#include "mainform/application.h"
#include "mainform/command_line.h"

// Turns the arguments into one action: the informational ones print and return at once, and only
// Run goes on to open the application, whose RunOrlune result becomes the exit code.
int main(int argc, char** argv) {
  // --help, --version and a mistyped option are answered before any display
  // is needed.
  QStringList arguments;
  // Starts at 1 to skip the program name: "orlune --help" gives the parser just "--help".
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const TCommandLine line = ParseCommandLine(arguments);
  switch (line.action) {
    case TCommandLine::TAction::Help:
      std::fputs(CommandLineUsage().toLocal8Bit().constData(), stdout);
      return 0;
    case TCommandLine::TAction::Version:
      std::printf("%s\n", VersionLine().toLocal8Bit().constData());
      return 0;
    case TCommandLine::TAction::UnknownOption:
      std::fprintf(stderr, "orlune: unknown option '%s'\nTry 'orlune --help' for more information.\n",
                   line.unknown.toLocal8Bit().constData());
      return 2;
    case TCommandLine::TAction::Run:
      break;
  }
  // Owned here, so the application is destroyed only after RunOrlune has returned.
  std::unique_ptr<TApplication> app = OpenApplication(argc, argv);
  return RunOrlune(*app);
}
