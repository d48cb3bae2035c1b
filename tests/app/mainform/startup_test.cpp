// Start-up: the library binding, the command line, the first launch and the
// reopen path, and the configuration written at exit.
#include <QDir>
#include <QFileInfo>

#include "support/main_form_fixture.h"
#include "mainform/application.h"
#include "platform/message_box.h"

namespace {

// Both functions replace the library's version query through a function pointer and mark the two
// sides of the limit: one below kRequiredDvkVersion must stop the start, exactly
// kRequiredDvkVersion must pass.
int32_t VersionTooOld() { return kRequiredDvkVersion - 1; }
int32_t VersionJustRight() { return kRequiredDvkVersion; }

struct CommandLineCase {
  const char* label;
  QStringList arguments;  // "A", "B" name existing documents; "missing" names none
  const char* opened;     // document expected open; null for none
  // Compared only when a document opens, so in rows whose opened is null the value has no effect.
  bool readOnly;
  bool saysWhy = false;  // nothing opened from a path given: a message says why
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandLineCase; failures then show the label instead of the raw bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.label; }

class CommandLineTest : public MainFormTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, OpensTheFirstExistingFileWithTheExactReadOnlySwitch) {
  const CommandLineCase& c = GetParam();
  const std::string a = MakeDocument("A.ozt");
  const std::string b = MakeDocument("B.ozt");
  QStringList args;
  // The documents get their paths at run time, so the table holds placeholders that are swapped
  // here. Anything else, such as "/ro", "/RO" or "--", reaches the program unchanged.
  for (const QString& arg : c.arguments) {
    if (arg == "A")
      args << QString::fromStdString(a);
    else if (arg == "B")
      args << QString::fromStdString(b);
    else if (arg == "missing")
      args << QString::fromStdString(folder_ + "missing.ozt");
    else
      args << arg;
  }
  // A reopen entry that must not be used: arguments were given.
  ConfigOptions.AddReopenFile(b.c_str(), "", false, true);
  // A count above zero makes this a later launch; at a first launch the example question would
  // appear and break the check that nothing was asked.
  ConfigOptions.startup.LaunchCount = 5;
  ConfigOptions.SaveConfigFile(ConfigFile().c_str());
  FreshProcess();

  // The answer is queued before Start because the message comes up during it.
  if (c.saysWhy) prompts_.AnswerMessageBox(IDOK);
  auto form = Start(args);
  if (!c.opened) {
    EXPECT_EQ(form->Document(), nullptr) << c.label;
  } else {
    ASSERT_NE(form->Document(), nullptr) << c.label;
    // Only the file name is compared here, as the table cannot know the folder; the window title
    // is checked against the full path.
    EXPECT_EQ(QFileInfo(QString::fromStdString(form->DocFileName())).fileName(), QString(c.opened)) << c.label;
    EXPECT_EQ(form->Dvk()->dvk_isreadonly(form->Document()), c.readOnly) << c.label;
    EXPECT_EQ(form->windowTitle(), QString::fromStdString(form->DocFileName())) << c.label;
  }
  if (c.saysWhy) {
    ASSERT_EQ(prompts_.asked.size(), 1u) << c.label;
    // The expected text names missing.ozt, so a new row with saysWhy set must use the "missing"
    // placeholder. A missing file followed by an existing one is passed over without a message.
    EXPECT_EQ(prompts_.asked[0].text.toStdString(), "The file does not exist ' " + folder_ + "missing.ozt '");
  } else {
    EXPECT_TRUE(prompts_.asked.empty()) << c.label << ": no first-use question";
  }
}

// Two rows show where "/ro" stops being a switch: "/RO" differs in case and "/ro" after "--" is
// taken as a path. Neither names an existing document, so A.ozt opens, and it opens writable.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineTest,
                         ::testing::Values(CommandLineCase{"switch first", {"/ro", "A"}, "A.ozt", true},
                                           CommandLineCase{"switch last", {"A", "/ro"}, "A.ozt", true},
                                           CommandLineCase{"no switch", {"A"}, "A.ozt", false},
                                           CommandLineCase{"capitals name a file", {"/RO", "A"}, "A.ozt", false},
                                           CommandLineCase{"switch alone", {"/ro"}, nullptr, false},
                                           CommandLineCase{"missing file skipped", {"missing", "B"}, "B.ozt", false},
                                           CommandLineCase{"only missing files", {"missing"}, nullptr, false, true},
                                           CommandLineCase{"first of several", {"A", "B"}, "A.ozt", false},
                                           CommandLineCase{"long switch", {"--read-only", "A"}, "A.ozt", true},
                                           CommandLineCase{"after -- a switch is a file", {"--", "/ro", "A"}, "A.ozt",
                                                           false}),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores here, and
                           // names must be unique. "after -- a switch is a file" becomes
                           // "after____a_switch_is_a_file", so labels that differ only in
                           // punctuation would collide.
                           std::string name = info.param.label;
                           for (char& ch : name)
                             if (!isalnum((unsigned char)ch)) ch = '_';
                           return name;
                         });

// A document named relative to the folder the program was started in opens
// by its full path, so the title and the reopen list name the real file.
TEST_F(MainFormTest, RelativePathOnTheCommandLineOpensByItsFullPath) {
  const std::string doc = MakeDocument("relative.ozt");
  ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
  const QString started = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir_.filePath("sub")));
  auto form = Start({"../relative.ozt"});
  // The current folder belongs to the whole process, so it is put back before any assertion can
  // leave the test.
  QDir::setCurrent(started);
  ASSERT_NE(form->Document(), nullptr);
  EXPECT_EQ(form->DocFileName(), doc);
  EXPECT_EQ(form->windowTitle().toStdString(), doc);
  ASSERT_GE(ConfigOptions.GetReopenCount(), 1);
  EXPECT_EQ(std::string(ConfigOptions.GetReopenEntry(0)->path.c_str()), doc);
}

TEST_F(MainFormTest, FirstLaunchAsksOnceThenLaterLaunchesReopenOnlyWithLoadLast) {
  const std::string doc = MakeDocument("notes.ozt");
  {
    prompts_.AnswerMessageBox(IDNO);
    // The form lives only to the closing brace; its destruction is the exit that writes the
    // configuration checked next.
    auto form = Start({});
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(prompts_.asked[0].text,
              "This is the first time you use Orlune. Would you like to view the example document?");
    EXPECT_EQ(form->Document(), nullptr);
    EXPECT_EQ(ConfigOptions.startup.LaunchCount, 1);
  }
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(ConfigFile()))) << "the configuration is written at exit";

  // The second start opens a document from the command line, which puts it
  // on the reopen list.
  FreshProcess();
  // Resetting the returned form closes it at once, so the reopen entry is in the file before the
  // loop starts.
  Start({QString::fromStdString(doc)}).reset();
  EXPECT_EQ(ConfigOptions.startup.LaunchCount, 2);

  for (bool loadLast : {true, false}) {
    FreshProcess();
    // Loading before saving keeps the launch count and the reopen list in the file, so LoadLast is
    // the only difference between the two rounds.
    ConfigOptions.LoadConfigFile(ConfigFile().c_str());
    ConfigOptions.reopen.LoadLast = loadLast;
    ConfigOptions.SaveConfigFile(ConfigFile().c_str());
    FreshProcess();
    // The question from the first launch is still recorded, so the list is emptied to make the
    // check cover this start alone.
    prompts_.asked.clear();
    auto form = Start({});
    EXPECT_TRUE(prompts_.asked.empty()) << "no first-use question after the first launch";
    if (loadLast) {
      ASSERT_NE(form->Document(), nullptr);
      EXPECT_EQ(form->DocFileName(), doc);
    } else {
      EXPECT_EQ(form->Document(), nullptr);
    }
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(MainFormTest, FirstUseYesOffersTheExampleAndSaysWhenItIsMissing) {
  // The answers are used in order: Yes to the first-use question, then OK to the message about the
  // missing example.
  prompts_.AnswerMessageBox(IDYES).AnswerMessageBox(IDOK);
  auto form = Start({});
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[1].text, "The example document was missing.");
  EXPECT_EQ(form->Document(), nullptr);
}

TEST_F(MainFormTest, LibraryVersionIsCheckedRightAfterBinding) {
  TMainFormStartup tooOld;
  // The hook runs once the library's functions are bound and before the version check, so the
  // check sees the replaced query.
  tooOld.libraryBound = [](TDVK_DllWrapper& dvk) { dvk._get_version = &VersionTooOld; };
  try {
    Start({}, tooOld);
    FAIL() << "a too old library must stop the start";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), "A later version of 'libdvk.so' required");
  }
  // A failed start must leave the global form pointer null; the second start below runs in the
  // same process.
  EXPECT_EQ(MainForm, nullptr);

  TMainFormStartup justRight;
  justRight.libraryBound = [](TDVK_DllWrapper& dvk) { dvk._get_version = &VersionJustRight; };
  // Queued only for this start, which gets as far as the first-use question; the refused one ends
  // in an exception before it.
  prompts_.AnswerMessageBox(IDNO);
  EXPECT_NE(Start({}, justRight), nullptr);
}

TEST_F(MainFormTest, FailedStartShowsTheMessageAndExitsNonZero) {
  ASSERT_TRUE(QFile::remove(dir_.filePath("libdvk.so")));
  prompts_.AnswerMessageBox(IDOK);
  // Where Start lets the exception out to the test, RunOrlune reports the failure in a message box
  // and through its return value.
  EXPECT_NE(RunOrlune(*qApp), 0);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  // Only the beginning is compared, which leaves the wording after the path open.
  EXPECT_TRUE(prompts_.asked[0].text.startsWith("Fails to load '" + dir_.filePath("libdvk.so") + "'"))
      << prompts_.asked[0].text.toStdString();
  // The mask drops the button bits, so just the icon is compared.
  EXPECT_EQ(prompts_.asked[0].flags & MB_ICONMASK, MB_ICONERROR);
  EXPECT_EQ(MainForm, nullptr);
}

}  // namespace
