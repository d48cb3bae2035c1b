// The command line as the program reads it before any window exists.
#include <gtest/gtest.h>

#include "mainform/command_line.h"
#include "mainform/version_text.h"

namespace {

using TAction = TCommandLine::TAction;

struct ParseCase {
  QStringList arguments;
  TAction action;
  bool readOnly;
  QStringList files;
  const char* unknown = "";
};

TEST(CommandLine, ReadsSwitchesFilesAndOptions) {
  const ParseCase cases[] = {
      {{}, TAction::Run, false, {}},
      {{"notes.ozt"}, TAction::Run, false, {"notes.ozt"}},
      {{"/ro", "a.ozt", "b.ozt"}, TAction::Run, true, {"a.ozt", "b.ozt"}},
      {{"a.ozt", "--read-only"}, TAction::Run, true, {"a.ozt"}},
      // Only the first "/ro" is the switch, and only in that spelling.
      {{"/ro", "/ro"}, TAction::Run, true, {"/ro"}},
      {{"/RO", "a.ozt"}, TAction::Run, false, {"/RO", "a.ozt"}},
      // "--" ends the options; a lone "-" is a file name.
      {{"--", "--help", "/ro", "-"}, TAction::Run, false, {"--help", "/ro", "-"}},
      {{"-"}, TAction::Run, false, {"-"}},
      // Qt's options and their values are the application object's.
      {{"-platform", "offscreen", "--style", "fusion", "-reverse", "a.ozt"}, TAction::Run, false, {"a.ozt"}},
      {{"a.ozt", "--help"}, TAction::Help, false, {"a.ozt"}},
      {{"-h"}, TAction::Help, false, {}},
      {{"--version", "--help"}, TAction::Version, false, {}},
      {{"--readonly", "a.ozt"}, TAction::UnknownOption, false, {"a.ozt"}, "--readonly"},
      {{"-x", "--version"}, TAction::UnknownOption, false, {}, "-x"},
      {{"--help", "-x"}, TAction::Help, false, {}},
  };
  for (const ParseCase& c : cases) {
    const TCommandLine line = ParseCommandLine(c.arguments);
    const std::string label = c.arguments.join(' ').toStdString();
    EXPECT_EQ(line.action, c.action) << label;
    EXPECT_EQ(line.readOnly, c.readOnly) << label;
    EXPECT_EQ(line.files, c.files) << label;
    EXPECT_EQ(line.unknown.toStdString(), c.unknown) << label;
  }
}

TEST(CommandLine, UsageNamesBothReadOnlySpellingsAndVersionLineTheVersion) {
  const QString usage = CommandLineUsage();
  for (const char* word : {"/ro", "--read-only", "FILE", "--help", "--version"})
    EXPECT_TRUE(usage.contains(QLatin1String(word))) << word;
  EXPECT_TRUE(usage.endsWith('\n'));
  EXPECT_EQ(VersionLine().toStdString(), "Orlune " + VersionText());
  EXPECT_EQ(VersionText(), "4.61");
}

}  // namespace
