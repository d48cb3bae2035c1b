/*
 * Turns the argument list into a TCommandLine in one pass from left to right, and supplies the
 * texts for the help and version options. Parsing prints nothing and does not stop at an error: it
 * records the action and leaves acting on it to the caller. Options that belong to Qt are
 * recognised only so that they, and their values, are not mistaken for unknown options or files.
 */
#include "mainform/command_line.h"

#include "mainform/version_text.h"

namespace {

// Qt's own options, which the application object reads and removes; true
// for those that take a value as the next argument.
struct TQtOption {
  // Without its leading dashes, as QtOption compares it.
  const char* name;
  bool takesValue;
};
constexpr TQtOption kQtOptions[] = {
    {"platform", true},       {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true},         {"qwindowgeometry", true},    {"qwindowicon", true},
    {"qwindowtitle", true},   {"style", true},              {"stylesheet", true},
    {"session", true},        {"display", true},            {"reverse", false},
    {"widgetcount", false},
};

// The Qt option that arg names ("-style" or "--style"), or null.
const TQtOption* QtOption(const QString& arg) {
  // Relies on the caller having checked for a leading dash: without one, the first letter of the
  // name would be cut off.
  QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
  for (const TQtOption& o : kQtOptions)
    if (name == QLatin1String(o.name)) return &o;
  return nullptr;
}

}  // namespace

TCommandLine ParseCommandLine(const QStringList& arguments) {
  TCommandLine line;
  bool optionsEnded = false;
  bool slashRoSeen = false;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (optionsEnded) {
      line.files << arg;
    } else if (arg == QLatin1String("--")) {
      optionsEnded = true;
    } else if (arg == QLatin1String("/ro") && !slashRoSeen) {  // exact, case-sensitive
      // Only the first "/ro" is the switch. A second one falls through to the files, since it is
      // also a valid absolute path.
      slashRoSeen = true;
      line.readOnly = true;
    } else if (arg == QLatin1String("--read-only")) {
      line.readOnly = true;
    } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      // The first of --help, --version and an unknown option decides, as
      // where a program acts on each option in turn.
      if (line.action == TCommandLine::TAction::Run) line.action = TCommandLine::TAction::Help;
    } else if (arg == QLatin1String("--version")) {
      if (line.action == TCommandLine::TAction::Run) line.action = TCommandLine::TAction::Version;
    } else if (arg.size() > 1 && arg.startsWith('-')) {
      // A lone "-" does not get here; the length test sends it to the files.
      if (const TQtOption* qt = QtOption(arg)) {
        // Steps over the value, so "-style fusion a.ozt" leaves just a.ozt as a file. If the value
        // is missing at the end, the index passes the size and the loop ends.
        if (qt->takesValue) ++i;
      } else if (line.action == TCommandLine::TAction::Run) {
        // Later arguments are still read, so the files and the read-only switch are filled in even
        // then.
        line.action = TCommandLine::TAction::UnknownOption;
        line.unknown = arg;
      }
    } else {
      line.files << arg;
    }
  }
  return line;
}

QString CommandLineUsage() {
  return QStringLiteral(
      "Usage: orlune [/ro | --read-only] [FILE]\n"
      "Opens FILE, an Orlune document (.ozt), in the Orlune window; of several\n"
      "files, the first that exists. Without a file, the last document is reopened\n"
      "when the configuration asks for it.\n"
      "\n"
      "  /ro, --read-only  open the document read-only\n"
      "  -h, --help        print this help and exit\n"
      "      --version     print the version and exit\n"
      "  --                every later argument is a file\n"
      "\n"
      "Qt's own options (-platform NAME, -style NAME, ...) are accepted too.\n");
}

QString VersionLine() { return QStringLiteral("Orlune ") + QString::fromStdString(VersionText()); }
