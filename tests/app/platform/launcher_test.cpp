/*
 * Checks how a file or an address becomes a program start, and how the end of that program is
 * told. The first tests split and expand Exec lines as plain lists of strings; the next ones write
 * desktop entries into a TFakeDesktop and look them up through DefaultHandlerCommand. The last
 * ones start real programs such as /bin/true, or put a TScriptedLauncher behind Launcher().
 * Entries and defaults have to be on disk before a lookup, and the hand-off window is shared state
 * that its test puts back.
 */
#include "platform/launcher.h"

#include <unistd.h>

#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "common/my_file_stream.h"
#include "platform/scripted_launcher.h"
#include "support/fake_desktop.h"

namespace {

// A failed ASSERT in a helper leaves only the helper: the failure is recorded, but the calling
// test runs on. The file is closed when f goes out of scope, so the text is written out before the
// next lookup reads it.
void WriteFile(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(text);
}

}  // namespace

TEST(LauncherTest, ExecLinesSplitLikeDesktopEntries) {
  struct Case {
    QString exec;
    // Inside double quotes a backslash before a quote, a backslash or a dollar sign is dropped, so
    // the fourth row gives one argument. A run of blanks yields no argument, but an empty pair of
    // quotes yields an empty one.
    QStringList args;
  } cases[] = {
      {"gedit %U", {"gedit", "%U"}},
      {"  a   b  ", {"a", "b"}},
      {R"("/opt/My App/run" --x "%f")", {"/opt/My App/run", "--x", "%f"}},
      {R"(sh "a \"q\" \\ \$HOME")", {"sh", R"(a "q" \ $HOME)"}},
      {R"(prog "")", {"prog", ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitExecLine(c.exec), c.args) << c.exec.toStdString();
}

TEST(LauncherTest, FieldCodesExpandToTheOneFile) {
  // The name begins with a dash and holds a blank: the path must arrive as one argument, neither
  // split again nor quoted.
  const QString f = "/d/-x y.txt";
  struct Case {
    QStringList exec;
    // "%d" vanishes, "%i" becomes two arguments and "%%" one percent sign. When no code took the
    // file it is added at the end, which is why the third row has it after "100%".
    QStringList args;
  } cases[] = {
      {{"ed", "%F"}, {"ed", f}},
      {{"ed", "--file=%u", "%d"}, {"ed", "--file=" + f}},
      {{"ed", "%i", "%c", "%k", "100%%"}, {"ed", "--icon", "ic", "Editor", "/e.desktop", "100%", f}},
      {{"ed"}, {"ed", f}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandExecLine(c.exec, f, "ic", "Editor", "/e.desktop"), c.args) << c.exec.join(' ').toStdString();
}

TEST(LauncherTest, DefaultHandlerComesFromMimeDefaults) {
  TFakeDesktop desktop;
  WriteFile(desktop.Path("sys/applications/other.desktop"),
            "[Desktop Entry]\nName=Other\nExec=other %f\nMimeType=text/plain;\n");
  WriteFile(desktop.Path("sys/applications/mimeinfo.cache"), "[MIME Cache]\ntext/plain=other.desktop;\n");
  const QString doc = desktop.Path("notes.txt");
  WriteFile(doc, "hello");
  // Only the desktop database knows a handler.
  auto cmd = DefaultHandlerCommand(doc);
  ASSERT_TRUE(cmd);
  EXPECT_EQ(*cmd, (TLaunchCommand{"other", {doc}}));

  // The user's default wins; "\s" in the value is a blank, quotes group.
  WriteFile(desktop.Path("home/applications/my-ed.desktop"),
            "[Desktop Entry]\nName=My Ed\nExec=\"/opt/my ed/bin\" --new\\s%F\n");
  // No entry is written for gone.desktop, so the lookup has to pass over it and take the next in
  // the list. my-ed.desktop has no MimeType line; being named here is enough.
  WriteFile(desktop.Path("config/mimeapps.list"), "[Default Applications]\ntext/plain=gone.desktop;my-ed.desktop;\n");
  cmd = DefaultHandlerCommand(doc);
  ASSERT_TRUE(cmd);
  EXPECT_EQ(*cmd, (TLaunchCommand{"/opt/my ed/bin", {"--new", doc}}));
  // A C source file is text/plain by ancestry.
  const QString src = desktop.Path("main.c");
  WriteFile(src, "int main(){}\n");
  cmd = DefaultHandlerCommand(src);
  ASSERT_TRUE(cmd);
  EXPECT_EQ(cmd->program, "/opt/my ed/bin");
  // A null and an empty QString compare equal, so this accepts either for a type without a
  // handler.
  EXPECT_EQ(DefaultHandlerId("application/x-orlune-nothing"), QString());
}

// A name that leaves the type open is decided by the file's head, read
// through the one reader of user files; a head that cannot be read, or a
// kernel file, leaves the name to decide, and no handler of text is taken.
TEST(LauncherTest, TheHandlerOfAFileWithoutExtensionComesFromItsHeadReadThroughTheReader) {
  TFakeDesktop desktop;
  WriteFile(desktop.Path("sys/applications/other.desktop"),
            "[Desktop Entry]\nName=Other\nExec=other %f\nMimeType=text/plain;\n");
  WriteFile(desktop.Path("sys/applications/mimeinfo.cache"), "[MIME Cache]\ntext/plain=other.desktop;\n");
  const QString doc = desktop.Path("notes");
  WriteFile(doc, "plain words of a note\n");
  const QString kernel = desktop.Path("memory");
  // The link lies in the test's folder under a plain name; only its target is in /proc. Without
  // the link the last row would merely test a missing file.
  ASSERT_EQ(::symlink("/proc/self/mem", QFile::encodeName(kernel).constData()), 0);
  struct Case {
    const char* what;
    QString path;
    int failingRead;  // 0: every read works
    // Whether a read is expected at all, even a failing one: the second row has read true and text
    // false, the kernel file has both false.
    bool read;
    bool text;
  } cases[] = {
      {"a text", doc, 0, true, true},
      {"a text whose read fails", doc, 1, true, false},
      {"a kernel file", kernel, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray path = QFile::encodeName(c.path);
    // Made anew for each row, so the counts below belong to this row's lookup. The encoded path is
    // kept in a variable of its own, so its bytes outlive the scope that was given them.
    FileFaults::TScope fault(c.failingRead, FileFaults::kRead, false, path.constData());
    const auto cmd = DefaultHandlerCommand(c.path);
    EXPECT_EQ(FileFaults::Seen() > 0, c.read);
    EXPECT_EQ(FileFaults::Fired(), c.failingRead > 0);
    // Another handler, or none, is fine where text is false; only "other" must not be picked.
    EXPECT_EQ(cmd && cmd->program == "other", c.text);
  }
}

TEST(LauncherTest, OnlyWebAndMailAddressesAreHandedOn) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {{"http://example.org/a", true},
               {"HTTPS://example.org", true},
               {"ftp://files.example.org/x", true},
               {"mailto:support@example.org", true},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"http:///nohost", false},
               {"smb://server/share", false},
               {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsWebOrMailUrl(QUrl(c.url)), c.ok) << c.url;
}

TEST(LauncherTest, ConsoleHandlersRunInATerminalOrAreSkipped) {
  TFakeDesktop desktop;
  WriteFile(desktop.Path("sys/applications/vi.desktop"), "[Desktop Entry]\nName=vi\nExec=vi %f\nTerminal=true\n");
  WriteFile(desktop.Path("config/mimeapps.list"), "[Default Applications]\ntext/plain=vi.desktop\n");
  const QString doc = desktop.Path("n.txt");
  WriteFile(doc, "x");
  const auto cmd = DefaultHandlerCommand(doc);
  // What is expected depends on the machine. With a terminal on the PATH, the entry's program and
  // arguments follow "-e"; without one, the entry is skipped and another handler may be found.
  const QString terminal = QStandardPaths::findExecutable("x-terminal-emulator");
  if (terminal.isEmpty()) {
    EXPECT_TRUE(!cmd || cmd->program != "vi");  // never started without a terminal
  } else {
    ASSERT_TRUE(cmd);
    EXPECT_EQ(*cmd, (TLaunchCommand{terminal, {"-e", "vi", doc}}));
  }
}

TEST(LauncherTest, WaitingEndsWithTheProgramOrWhenCancelled) {
  TProcessPtr p = Launcher().Start("/bin/true", {});
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->WaitForExit(nullptr));
  EXPECT_FALSE(p->IsRunning());
  EXPECT_FALSE(Launcher().Start("/no/such/program", {}));

  // Three seconds leave ample time for the cancel, so the sleeper is still running when the wait
  // gives up.
  TProcessPtr sleeper = Launcher().Start("/bin/sleep", {"3"});
  ASSERT_TRUE(sleeper);
  bool cancel = false;
  // Cancelled from inside the wait's own loop, as a dialog's button does.
  QTimer::singleShot(0, [&] { cancel = true; });
  EXPECT_FALSE(sleeper->WaitForExit(&cancel));
  EXPECT_TRUE(cancel) << "the wait ended before it was cancelled";
  EXPECT_TRUE(sleeper->IsRunning());  // a cancel leaves the program running
}

TEST(LauncherTest, ScriptedLauncherRecordsAndStartsNothing) {
  TScriptedLauncher fake;
  // The scripted launcher is declared first, so it outlives the scope that installs it.
  TScopedLauncher installed(fake);
  TProcessPtr p = Launcher().OpenDocument("/tmp/x.rtf");
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->IsRunning());
  // Ended from inside the wait's own loop.
  QTimer::singleShot(0, [&] { fake.processes[0]->Finish(); });
  EXPECT_TRUE(p->WaitForExit(nullptr));
  EXPECT_TRUE(Launcher().OpenUrl(QUrl("https://example.org/")));
  EXPECT_FALSE(Launcher().OpenUrl(QUrl("file:///usr/bin/xterm")));
  fake.failStarts = true;
  EXPECT_FALSE(Launcher().Start("editor", {"--a", "b"}));
  // The refused file address and the failed start are recorded too, which makes the editor start
  // number 3.
  ASSERT_EQ(fake.requests.size(), 4u);
  EXPECT_EQ(fake.requests[0].kind, TScriptedLauncher::Request::Document);
  EXPECT_EQ(fake.requests[1].target, "https://example.org/");
  EXPECT_EQ(fake.requests[3].arguments, (QStringList{"--a", "b"}));
}

TEST(LauncherTest, OutcomeTellsAHandOffFromARunAndAFailure) {
  // A program that ends within the hand-off window passed its file on when
  // it succeeded, and opened nothing when it failed; one that ran longer
  // has finished. The end is told from the event loop, also to a callback
  // that comes after it.
  const int savedWindow = HandOffWindowMs();
  // 150 ms lies between the near-instant programs and the 400 ms sleeps. Past the window the exit
  // code no longer counts: the last row exits with 3 and is still Finished.
  SetHandOffWindowMs(150);
  struct Case {
    QString program;
    QStringList arguments;
    TProcessOutcome outcome;
  } cases[] = {
      {"/bin/true", {}, TProcessOutcome::ReturnedAtOnce},
      {"/bin/false", {}, TProcessOutcome::FailedAtOnce},
      {"/bin/sleep", {"0.4"}, TProcessOutcome::Finished},
      {"/bin/sh", {"-c", "sleep 0.4; exit 3"}, TProcessOutcome::Finished},
  };
  for (const Case& c : cases) {
    TProcessPtr p = Launcher().Start(c.program, c.arguments);
    ASSERT_TRUE(p) << c.program.toStdString();
    int calls = 0;
    QEventLoop loop;
    p->OnEnded([&] {
      ++calls;
      loop.quit();
    });
    // A quit() that comes before exec() has no effect, so a callback run directly inside OnEnded
    // would leave this loop waiting for ever. Getting past this line shows that it came from the
    // event loop.
    loop.exec();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->Outcome(), c.outcome) << c.program.toStdString() << " " << c.arguments.join(' ').toStdString();
    p->OnEnded([&] {
      ++calls;
      loop.quit();
    });
    loop.exec();
    EXPECT_EQ(calls, 2);
  }
  SetHandOffWindowMs(savedWindow);
}
