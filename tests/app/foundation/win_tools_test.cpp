/*
 * Checks desktop helpers: file icons, font lists, number parsing, starting programs, folder
 * prompts, list selection and file type names. Where a helper would start a program or open a
 * dialog, a scripted launcher or prompt service is installed for the scope of the test; it records
 * the requests and supplies the outcome, so the tests can check both. The scripted object is
 * declared before its scope object and so outlives it.
 */
#include "foundation/win_tools.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

#include "platform/exception.h"
#include "platform/scripted_launcher.h"
#include "platform/scripted_prompts.h"

// Only the last extension of the file name counts, in any case: "x.exe.txt" is false, and so is
// "/d.exe/readme", where the dot belongs to a folder.
TEST(WinToolsTest, OwnIconsBelongToProgramsIconsAndShortcuts) {
  struct Case {
    const char* name;
    bool own;
  } cases[] = {{"X.LNK", true},      {"setup.exe", true}, {"a.Ico", true},          {"/d/pointer.cur", true},
               {"x.exe.txt", false}, {"exe", false},      {"/d.exe/readme", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(HasOwnFileIcon(c.name), c.own) << c.name;
}

TEST(WinToolsTest, FontListsForTheFormattingBar) {
  TStringList sizes;
  // A leftover entry shows that filling replaces the list; with it kept, the count would be 21.
  sizes.Add("stale");
  FillFontSizes(&sizes);
  ASSERT_EQ(sizes.Count(), 20);
  EXPECT_EQ(sizes[0], "8");
  // The object slot carries the size as a number, next to its text.
  EXPECT_EQ(sizes.Objects(0), 8);
  EXPECT_EQ(sizes[11], "21");
  EXPECT_EQ(sizes[19], "72");
  EXPECT_EQ(sizes.Objects(19), 72);
  FillFontSizes(nullptr);

  TStringList names;
  FillFontNames(&names);
  // Searching backwards from position 0 tests the first character only, so a result of 0 means
  // that the name starts with '@'.
  for (int i = 0; i < names.Count(); ++i) EXPECT_NE(names[i].rfind('@', 0), 0u) << names[i];
}

// Blanks around the number are accepted, but the rest must be used up: "2,5" and "12abc" fail
// where a prefix parse would give 2 and 12. Without a default, failure throws EConvertError; with
// one, the default is returned.
TEST(WinToolsTest, TextToFloatRaisesOrGivesTheDefault) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"15", true, 15},    {" 2.5 ", true, 2.5}, {"-0.25", true, -0.25}, {"+3", true, 3},
               {"1e3", true, 1000}, {"", false, 0},       {"2,5", false, 0},      {"12abc", false, 0}};
  for (const Case& c : cases) {
    if (c.ok) {
      EXPECT_DOUBLE_EQ(TextToFloat(c.text), c.value) << c.text;
    } else {
      EXPECT_THROW(TextToFloat(c.text), EConvertError) << c.text;
      EXPECT_DOUBLE_EQ(TextToFloat(c.text, 7.5), 7.5) << c.text;
    }
  }
}

TEST(WinToolsTest, RunAndWaitWaitsForTheProgramOrTheCancelFlag) {
  // These two calls come before the fake is installed, so they go to the real launcher and do not
  // count among the requests checked below.
  EXPECT_TRUE(RunAndWait("/bin/true", "", "open", nullptr, nullptr));
  EXPECT_FALSE(RunAndWait("/no/such/program", "x", "open", nullptr, nullptr));

  TScriptedLauncher fake;
  TScopedLauncher installed(fake);
  // What the program does, it does once the waiting has begun: the events
  // posted at its start are taken by the wait's own loop.
  std::function<void(TScriptedProcess&)> whileWaiting;
  fake.onStart = [&](const TScriptedLauncher::Request&, TScriptedProcess& process) {
    // A timer of zero fires only when an event loop runs, so the action happens inside the wait.
    // The action is copied because whileWaiting is assigned anew later; the process is held by
    // reference and must live until the timer fires.
    QTimer::singleShot(0, [&process, act = whileWaiting] { act(process); });
  };
  whileWaiting = [](TScriptedProcess& process) { process.Finish(); };
  // With no program given, the document itself is the target and the request is of kind Document.
  EXPECT_TRUE(RunAndWait("", "/docs/a b.txt", "open", nullptr, nullptr));
  bool cancel = false;
  // The process is never finished here, so the flag alone can end the wait, and the result is
  // false.
  whileWaiting = [&](TScriptedProcess&) { cancel = true; };
  EXPECT_FALSE(RunAndWait("editor", "/docs/-n.txt", "open", &cancel, nullptr));
  EXPECT_TRUE(cancel) << "the wait ended before it was cancelled";
  ASSERT_EQ(fake.requests.size(), 2u);
  EXPECT_EQ(fake.requests[0].kind, TScriptedLauncher::Request::Document);
  EXPECT_EQ(fake.requests[0].target, "/docs/a b.txt");
  EXPECT_EQ(fake.requests[1].target, "editor");
  EXPECT_EQ(fake.requests[1].arguments, QStringList{"/docs/-n.txt"});  // one argument, never split
}

// A file address is turned into a plain path, and a colon later in a path does not make it an
// address. The javascript address still produces one request of kind Url, but the call returns
// null.
TEST(WinToolsTest, ShellExecuteFileOpensAddressesAndDocuments) {
  TScriptedLauncher fake;
  TScopedLauncher installed(fake);
  struct Case {
    const char* document;
    TScriptedLauncher::Request::Kind kind;
    const char* target;
    bool started;
  } cases[] = {
      {"https://example.org/a b", TScriptedLauncher::Request::Url, "https://example.org/a b", true},
      {"mailto:me@example.org", TScriptedLauncher::Request::Url, "mailto:me@example.org", true},
      {"file:///home/u/notes.txt", TScriptedLauncher::Request::Document, "/home/u/notes.txt", true},
      {"/home/u/a:b.txt", TScriptedLauncher::Request::Document, "/home/u/a:b.txt", true},
      {"javascript:alert(1)", TScriptedLauncher::Request::Url, "javascript:alert(1)", false},
  };
  for (const Case& c : cases) {
    fake.requests.clear();
    EXPECT_EQ(MyTools::ShellExecuteFile("", c.document, "open") != nullptr, c.started) << c.document;
    ASSERT_EQ(fake.requests.size(), 1u) << c.document;
    EXPECT_EQ(fake.requests[0].kind, c.kind) << c.document;
    EXPECT_EQ(fake.requests[0].target, c.target) << c.document;
  }
}

TEST(WinToolsTest, BrowseForFolderStartsAtTheNormalisedFolder) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"/", "/"}, {"/home/a/", "/home/a"}, {"/home/a", "/home/a"}, {"", ""}};
  // A trailing slash is dropped except for the root, which would otherwise become empty.
  for (const Case& c : cases) EXPECT_EQ(NormalizeBrowseFolder(c.in), c.out) << c.in;

  TScriptedPrompts script;
  TScopedPromptService installed(script);
  // The answers are used in order: the first call gets the chosen folder, the second an empty
  // text, which is returned as it is.
  script.AnswerFolder("/chosen").AnswerFolder("");
  EXPECT_EQ(BrowseForFolder(nullptr, "/start/", "Pick"), "/chosen");
  EXPECT_EQ(script.asked[0].text, "/start");
  EXPECT_EQ(script.asked[0].caption, "Pick");
  EXPECT_EQ(BrowseForFolder(nullptr, "/", "Pick"), "");
}

TEST(WinToolsTest, CurrentListItemIsTheSelectedCurrentRowElseTheFirstSelected) {
  QTreeWidget view;
  EXPECT_EQ(GetCurrentListItem(&view), nullptr);
  for (const char* name : {"a", "b", "c"}) view.addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
  view.setSelectionMode(QAbstractItemView::ExtendedSelection);
  view.clearSelection();
  // NoUpdate moves the current row without selecting it. A row that is current but not selected
  // must not be returned.
  view.setCurrentItem(view.topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
  EXPECT_EQ(GetCurrentListItem(&view), nullptr);
  view.topLevelItem(2)->setSelected(true);
  view.topLevelItem(1)->setSelected(true);
  EXPECT_EQ(GetCurrentListItem(&view), view.topLevelItem(1));  // list order, not selection order
  view.setCurrentItem(view.topLevelItem(2), 0, QItemSelectionModel::NoUpdate);
  EXPECT_EQ(GetCurrentListItem(&view), view.topLevelItem(2));
  // The cast picks the overload for general item views, which returns a model index instead of an
  // item.
  EXPECT_EQ(GetCurrentListItem(static_cast<QAbstractItemView*>(&view)).row(), 2);
}

TEST(WinToolsTest, TypeNamesAndIconsComeFromTheMimeDatabase) {
  std::string type;
  // The file does not exist, so the type has to come from its name. An empty name has no type.
  EXPECT_TRUE(MyTools::GetFileTypeName("/nowhere/a.txt", type));
  EXPECT_FALSE(type.empty());
  EXPECT_FALSE(MyTools::GetFileTypeName("", type));
  EXPECT_FALSE(MyTools::GetFileIconHandle("/nowhere/x.pdf", false).isNull());
  TMyString folder;
  EXPECT_FALSE(MyTools::GetSpecialFolder(folder, MyTools::CSIDL_FAVORITES));
  EXPECT_TRUE(MyTools::GetSpecialFolder(folder, MyTools::CSIDL_PROFILE));
  EXPECT_EQ(std::string(folder.c_str()), QDir::homePath().toStdString());
  EXPECT_EQ(MyTools::FindCdromDrive(0), "");
}
