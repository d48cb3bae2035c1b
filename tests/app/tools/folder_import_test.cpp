// Disk folder trees imported in the three modes: the project's own source
// folder and odd files (empty, 127 and 128 bytes, names the document
// forbids, a link loop, a dangling link, a FIFO, a sparse file over 2 GiB),
// wildcards, Esc, a disk error, files and folders that cannot be read, the
// closing message, the volume caption and the two commands.
#include "tools/folder_import.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QPushButton>
#include <QTest>
#include <QLocale>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>
#include <set>

#include "common/disk_listing.h"
#include "foundation/picked_file.h"
#include "platform/message_box.h"
#include "platform/volume_info.h"
#include "tools/import_dir_wizard.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/escape_poller_double.h"
#include "support/hang_watchdog.h"
#include "support/own_temp_folder.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Each test builds a folder tree in scratch_, opens a document with one item, imports below that
// item and reads the new branch back out of the document file. Answers are queued in prompts_
// before the step that asks, since the prompts come up while the import is still running.
class FolderImportTest : public DocumentsTest {
 protected:
  // A document with one item "Base", opened and selected.
  TMainForm& OpenWithBase() {
    const std::string path = folder_ + "doc.ozt";
    {
      // The inner block destroys the builder before the window opens the same file.
      TDocBuilder doc(Dvk(), path);
      doc.Item("0").Title("Base");
      doc.Save();
    }
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    return form;
  }

  // The source tree: a copy of the project's common/ folder and the odd
  // files.
  std::string MakeSourceTree() {
    const std::string root = scratch_ / "src";
    fs::create_directories(root + "/odd/deeper");
    // The copied sources give a real tree whose files change over time, so the tests work out what
    // to expect from the disk instead of listing it.
    fs::copy(ORLUNE_SOURCE_DIR "/common", root + "/common", fs::copy_options::recursive);
    scratch_.Write("src/odd/empty.txt", "");
    // The two sizes sit on either side of the packing limit: the file bodies test expects 127
    // bytes to be stored as they are and 128 bytes to be packed.
    scratch_.Write("src/odd/b127.bin", std::string(127, 'x'));
    scratch_.Write("src/odd/b128.bin", std::string(128, 'x'));
    scratch_.Write("src/odd/README", "no dot");
    // The next three names are legal on a Linux disk but hold characters that a document name may
    // not, so a:b, c\d and e*f must arrive as a_b, c_d and e_f.
    scratch_.Write("src/odd/a:b", "colon");
    scratch_.Write("src/odd/c\\d", "backslash");
    scratch_.Write("src/odd/e*f", "star");
    scratch_.Write("src/odd/with blank.txt", "blank");
    scratch_.Write("src/odd/deeper/inner.txt", "inner");
    // The link sits in odd and points to its parent, the root of the tree, so a walk that followed
    // it would come back to odd again and again.
    EXPECT_EQ(::symlink("..", (root + "/odd/loop").c_str()), 0);
    EXPECT_EQ(::symlink("/nonexistent/target", (root + "/odd/dangling").c_str()), 0);
    // Opening a FIFO for reading blocks until something writes to it, so an import that tried to
    // read this one would hang.
    EXPECT_EQ(::mkfifo((root + "/odd/fifo").c_str(), 0600), 0);
    return root;
  }

  // A folder holding a sparse file of 2 GiB and one byte.
  std::string MakeHugeFolder(const std::string& name) {
    const std::string folder = scratch_ / name;
    fs::create_directories(folder);
    const std::string huge = folder + "/huge.bin";
    // The temporary stream creates an empty file and closes it at once; truncate then stretches it
    // to 2147483649 bytes without writing any. The cast comes before the shift because 1 << 31
    // does not fit a 32-bit int.
    std::ofstream(huge, std::ios::binary);
    EXPECT_EQ(::truncate(huge.c_str(), (int64_t(1) << 31) + 1), 0);
    return folder;
  }

  // An import below the base item, selected first.
  void Import(TMainForm& form, int mode, const std::string& folder, const std::string& title, const char* files,
              const char* folders) {
    // An import leaves its new branch selected, so without this a second import would land inside
    // the first one and BranchPath would still find the older branch.
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    RunFolderImport(form, mode, folder, title, files, folders, false);
  }

  // The new branch: the last child of the base item.
  std::string BranchPath(TMainForm& form) {
    // This holds only while the newest branch is the last child and the base has at least one:
    // with none, the index is -1 and child() gives null.
    QTreeWidgetItem* base = form.MyTreeView1->topLevelItem(0);
    return form.GetNodePath(base->child(base->childCount() - 1));
  }

  using Tree = std::map<std::string, TDocEntry>;
  // The keys are relative to the branch, with backslashes between the levels and one at the end of
  // each folder, as in odd\deeper\inner.txt and odd\deeper\.
  Tree BranchTree(TMainForm& form) { return DocTree(Dvk(), form.Document(), BranchPath(form), folder_ + "t.out"); }

  // What mode 0 must give for a disk folder: folders by name, regular files
  // by entry name with their bytes.
  static void ExpectedTree(const std::string& disk, const std::string& rel, std::map<std::string, std::string>* out) {
    // The listing and the name conversion are the program's own, so this map checks structure and
    // bytes; the tests list the odd names by hand as well. A failed ASSERT leaves only the current
    // level of the recursion.
    MyTools::TDiskListing listing;
    ASSERT_TRUE(MyTools::ListDiskFolder(disk, &listing, nullptr));
    for (const std::string& name : listing.files) {
      // The listing must hold regular files only, as opening a FIFO here would block the test
      // itself.
      std::ifstream f(disk + "/" + name, std::ios::binary);
      (*out)[rel + MyTools::DiskNameToEntryName(name)] =
          std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    for (const std::string& name : listing.folders) {
      (*out)[rel + name + "\\"] = "<folder " + name + ">";
      ExpectedTree(disk + "/" + name, rel + name + "\\", out);
    }
  }

  // Gives the date and time as the index notes spell them, in the long format of the system's
  // locale. The time zone part is cut from the pattern together with the blanks before it, so
  // "HH:mm:ss t" becomes "HH:mm:ss".
  static std::string LongDateTime(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
    return (locale.toString(when.date(), QLocale::LongFormat) + " " +
            locale.toString(when.time(), timeFormat.trimmed()))
        .toStdString();
  }

  // The import asked one thing only: its closing message, which names the
  // FIFO, the link loop and the dangling link of the odd files as left out
  // and, where the files' names are the entries' names, the three stored
  // under another name.
  void ExpectTheOddOnesNamed(const std::string& folder, const std::string& source, bool renames) {
    // The heading names the folder that was imported, while the lines below it give full paths
    // under source; the two differ when only odd is imported. The whole text is compared, so the
    // order of the lines counts too.
    ASSERT_EQ(prompts_.asked.size(), 1u);
    const std::string odd = source + "/odd/";
    std::string expected = "Everything in ' " + folder + " ' was imported as it is on the disk, except:\n" +
                           NotReadableFileText(odd + "fifo") + "\n' " + odd +
                           "loop ' is a link to a folder: links to folders are not followed.\n' " + odd +
                           "dangling ' is a link that leads nowhere.";
    const std::pair<const char*, const char*> renamed[] = {{"a:b", "a_b"}, {"c\\d", "c_d"}, {"e*f", "e_f"}};
    if (renames)
      for (const auto& [disk, entry] : renamed)
        expected += "\n' " + odd + disk + " ' is stored as ' " + entry +
                    " ': a name in a document holds no control character and none of \\ / : * ? \" < > |.";
    EXPECT_EQ(prompts_.asked[0].text.toStdString(), expected);
    // Emptying the record lets the next import in the same test be counted from zero.
    prompts_.asked.clear();
  }

  // Looks at everything recorded since asked was last cleared. A dialog of any sort counts as an
  // error, so this does not suit a test that opens the wizard.
  bool ErrorShown() const {
    for (const TPromptRecord& r : prompts_.asked)
      if (r.kind == TPromptKind::Dialog || (r.kind == TPromptKind::MessageBox && (r.flags & MB_ICONSTOP))) return true;
    return false;
  }

  // Source trees live here, while documents and exported copies go to folder_, so a test's own
  // output does not turn up in the tree it imports.
  TScratchDir scratch_;
};

TEST_F(FolderImportTest, FileBodiesArriveByteIdenticalWithTimesAndPackMethods) {
  const std::string source = MakeSourceTree();
  TMainForm& form = OpenWithBase();
  // The odd files guarantee a closing message, so its answer has to be waiting before the import
  // starts.
  prompts_.AnswerMessageBox(IDOK);
  Import(form, kImportFileBodies, source, "Top", "*.*", "*.*");
  ExpectTheOddOnesNamed(source, source, true);

  // The new branch is selected and expanded one level.
  QTreeWidgetItem* base = form.MyTreeView1->topLevelItem(0);
  ASSERT_EQ(base->childCount(), 1);
  EXPECT_EQ(form.SelectedNode(), base->child(0));
  EXPECT_EQ(base->child(0)->text(0), "Top");
  EXPECT_TRUE(base->child(0)->isExpanded());

  std::map<std::string, std::string> expected;
  ExpectedTree(source, "", &expected);
  const Tree tree = BranchTree(form);
  std::map<std::string, std::string> got;
  // Folders are turned into the same markers that ExpectedTree writes, so one comparison covers
  // missing entries, extra entries, titles and bytes.
  for (const auto& [path, entry] : tree) got[path] = entry.folder ? "<folder " + entry.hint + ">" : entry.content;
  EXPECT_EQ(got, expected);
  // The odd names arrive with "_"; the FIFO, the dangling link and the loop
  // are not there.
  for (const char* name : {"odd\\a_b", "odd\\c_d", "odd\\e_f", "odd\\README", "odd\\empty.txt"})
    EXPECT_TRUE(tree.count(name)) << name;
  for (const char* name : {"odd\\fifo", "odd\\dangling", "odd\\loop\\"}) EXPECT_FALSE(tree.count(name)) << name;
  EXPECT_EQ(tree.at("odd\\b127.bin").packMethod, DVK_PACK_STORED);
  EXPECT_NE(tree.at("odd\\b128.bin").packMethod, DVK_PACK_STORED);

  // Modification times come along, to the two-second step.
  for (const char* rel : {"odd/b128.bin", "odd/README", "common/my_tools.cpp"}) {
    // The branch path already ends in a backslash, so the relative path is added directly and only
    // its slashes need turning, as in odd/README to odd\README.
    std::string entry = BranchPath(form) + rel;
    std::replace(entry.begin(), entry.end(), '/', '\\');
    const std::string out = folder_ + "time.out";
    // The document's time is read by way of an export: the exported file carries the entry's
    // modify time, which stat can then compare with the source.
    ASSERT_GE(Dvk().dvk_export_file(form.Document(), entry.c_str(), out.c_str()), 0) << rel;
    struct stat disk {
    }, exported{};
    ASSERT_EQ(::stat((source + "/" + rel).c_str(), &disk), 0);
    ASSERT_EQ(::stat(out.c_str(), &exported), 0);
    EXPECT_LE(std::llabs(int64_t(disk.st_mtime) - int64_t(exported.st_mtime)), 2) << rel;
  }

  // A second run gives the same order.
  prompts_.AnswerMessageBox(IDOK);
  Import(form, kImportFileBodies, source, "Top", "*.*", "*.*");
  ExpectTheOddOnesNamed(source, source, true);
  ASSERT_EQ(base->childCount(), 2);
  // Lists the titles in the order the tree shows them, parents before children. The inner walk is
  // a std::function because a lambda held in an auto variable cannot call itself by name.
  auto subtree = [](QTreeWidgetItem* item) {
    std::string text;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* i) {
      text += i->text(0).toStdString() + "\n";
      for (int c = 0; c < i->childCount(); ++c) walk(i->child(c));
    };
    walk(item);
    return text;
  };
  // The walk sees only nodes that the widget holds, so the children are loaded afresh and both
  // branches expanded alike before their texts are compared.
  form.ReloadChildren(base);
  base->child(0)->setExpanded(true);
  base->child(1)->setExpanded(true);
  EXPECT_EQ(subtree(base->child(0)), subtree(base->child(1)));
  // Two branches without children would also compare equal, so this makes sure that the walk got
  // below the top item.
  EXPECT_NE(subtree(base->child(0)).find("common\n"), std::string::npos);
}

TEST_F(FolderImportTest, IndexNotesHoldTheLinesAndTrueSizesAndShortcutsResolve) {
  OwnTempFolder temp;
  const std::string source = MakeSourceTree();
  // The name is a path below scratch_, which puts the big file inside the source tree, two levels
  // under odd, where both imports of this test meet it.
  MakeHugeFolder("src/odd/deeper/huge");
  TMainForm& form = OpenWithBase();

  prompts_.AnswerMessageBox(IDOK);
  Import(form, kImportFileIndex, source + "/odd", "Index", "*.*", "*.*");
  ExpectTheOddOnesNamed(source + "/odd", source, false);
  Tree tree = BranchTree(form);
  std::string expected;
  // The list is in the order the notes must have, which ignores letter case: README follows
  // empty.txt, where plain byte order would put it first. The numbers start at 1, and the
  // subfolder and the unreadable ones take none.
  int n = 1;
  for (const char* name : {"a:b", "b127.bin", "b128.bin", "c\\d", "e*f", "empty.txt", "README", "with blank.txt"}) {
    const std::string full = source + "/odd/" + name;
    struct stat info {};
    ASSERT_EQ(::stat(full.c_str(), &info), 0);
    // Clearing the lowest bit rounds the time down to an even second, so 1001 becomes 1000,
    // matching the two-second step of the times in the notes.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(info.st_mtime & ~time_t(1)).toLocalTime();
    std::string link = "file://" + full;
    // Each blank in the link becomes %20, as in with%20blank.txt, and the loop ends because the
    // replacement holds no blank. The colon, the backslash and the star stay as they are.
    for (size_t at; (at = link.find(' ')) != std::string::npos;) link.replace(at, 1, "%20");
    expected += "\r\n[ " + std::to_string(n++) + " ]\r\n" + link + "\r\nModify Time : " + LongDateTime(time) +
                "\tFile Size : " + std::to_string(info.st_size) + "\r\n";
  }
  EXPECT_EQ(tree.at("_~_~_notes.rtf").content, expected);
  // The size is over the signed 32-bit limit of 2147483647; kept in such a number it would come
  // out as -2147483647.
  EXPECT_NE(tree.at("deeper\\huge\\_~_~_notes.rtf").content.find("\tFile Size : 2147483649\r\n"), std::string::npos);
  EXPECT_FALSE(tree.count("a_b"));  // nothing of the content is stored

  prompts_.AnswerMessageBox(IDOK);
  Import(form, kImportFileShortcuts, source + "/odd", "Links", "*.*", "*.*");
  ExpectTheOddOnesNamed(source + "/odd", source, true);
  tree = BranchTree(form);
  // The entry takes the permitted name but its target must keep the disk name: a_b has to lead to
  // a:b, or the shortcut would point to a file that does not exist.
  for (const auto& [entryName, diskName] :
       std::map<std::string, std::string>{{"a_b", "a:b"}, {"c_d", "c\\d"}, {"with blank.txt", "with blank.txt"}}) {
    const TDocEntry& entry = tree.at(entryName);
    EXPECT_EQ(entry.appAttr & 1, 1) << entryName;
    TFileEntry* file = Dvk().dvk_get_file(form.Document(), (BranchPath(form) + entryName).c_str(), false);
    const std::string target = form.GetShortcutTarget(file);
    EXPECT_EQ(target, source + "/odd/" + diskName);
    EXPECT_TRUE(fs::is_regular_file(target)) << target;
  }
  // A shortcut stores no bytes of its target, so the file that is too big to be imported as a body
  // still gets an entry here.
  EXPECT_TRUE(tree.count("deeper\\huge\\huge.bin"));
  EXPECT_TRUE(TempFolderListing().isEmpty()) << "the notes and shortcuts passed through the private folder are gone";
}

// Links in the chosen folder: one whose target lies inside comes in as
// that target, one whose target lies outside stays out and is counted in
// the closing message, a link to a folder is not followed.
TEST_F(FolderImportTest, LinksComeInOnlyWhenTheirTargetsLieInsideTheChosenFolder) {
  fs::create_directories(scratch_ / "outside");
  fs::create_directories(scratch_ / "chosen/sub");
  scratch_.Write("outside/secret.txt", "secret");
  scratch_.Write("chosen/own.txt", "own");
  const std::string chosen = scratch_ / "chosen";
  // The last file link needs its path resolved before it is judged: from chosen/sub it climbs to
  // the scratch folder, enters chosen, leaves it again and ends in outside, so finding the chosen
  // folder's name in the path proves nothing.
  const struct {
    const char* link;
    std::string target;
  } links[] = {
      {"chosen/sub/up.txt", "../own.txt"},                    // inside, through ".."
      {"chosen/same.txt", chosen + "/own.txt"},               // inside, absolute
      {"chosen/sub/secret.txt", "../../outside/secret.txt"},  // outside, relative
      {"chosen/abs.txt", scratch_ / "outside/secret.txt"},    // outside, absolute
      {"chosen/sub/around.txt", "../../chosen/../outside/secret.txt"},
      {"chosen/outdir", scratch_ / "outside"},  // a folder: never entered
  };
  // symlink stores the target text as given, so a relative target counts from the folder that
  // holds the link, not from the test's working directory.
  for (const auto& l : links) ASSERT_EQ(::symlink(l.target.c_str(), (scratch_ / l.link).c_str()), 0) << l.link;

  TMainForm& form = OpenWithBase();
  for (int answer : {IDYES, IDNO}) {  // file bodies, then shortcuts
    // The first round leaves its branch selected; going back to the base makes the second branch
    // its sibling, which is where BranchTree looks.
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    prompts_.asked.clear();
    prompts_.AnswerFolder(QString::fromStdString(chosen)).AnswerMessageBox(answer).AnswerMessageBox(IDOK);
    form.Menu_ImportFromWinFolderClick(nullptr);
    const Tree tree = BranchTree(form);
    std::set<std::string> names;
    for (const auto& [path, entry] : tree) names.insert(path);
    EXPECT_EQ(names, (std::set<std::string>{"own.txt", "same.txt", "sub\\", "sub\\up.txt"})) << answer;
    if (answer == IDYES) {
      EXPECT_EQ(tree.at("same.txt").content, "own");
      EXPECT_EQ(tree.at("sub\\up.txt").content, "own");
    }
    ASSERT_EQ(prompts_.asked.size(), 3u) << answer;  // folder, question, closing message
    const std::string outside = " ' is a link to a file outside the chosen folder: it is not followed.";
    // The expected lines run folder by folder: the chosen folder's own links come before those in
    // sub, and its link to a folder comes before its link to a file.
    EXPECT_EQ(prompts_.asked[2].text.toStdString(),
              "Everything in ' " + chosen + " ' was imported as it is on the disk, except:\n' " + chosen +
                  "/outdir ' is a link to a folder: links to folders are not followed.\n' " + chosen + "/abs.txt" +
                  outside + "\n' " + chosen + "/sub/around.txt" + outside + "\n' " + chosen + "/sub/secret.txt" +
                  outside);
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(FolderImportTest, NamedPipesInTheFolderAreNeverOpenedAndTheClosingWordNamesThem) {
  fs::create_directories(scratch_ / "chosen/sub");
  scratch_.Write("chosen/own.txt", "own");
  const std::string chosen = scratch_ / "chosen";
  ASSERT_EQ(::mkfifo((chosen + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((chosen + "/sub/deeper pipe").c_str(), 0600), 0);
  // The link leads to a device that yields bytes without end. It must be named as unreadable, like
  // the pipes, and not as a link to a file outside the folder.
  ASSERT_EQ(::symlink("/dev/zero", (chosen + "/zero").c_str()), 0);
  TMainForm& form = OpenWithBase();
  for (int answer : {IDYES, IDNO}) {  // file bodies, then shortcuts
    SCOPED_TRACE(answer);
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    prompts_.asked.clear();
    prompts_.AnswerFolder(QString::fromStdString(chosen)).AnswerMessageBox(answer).AnswerMessageBox(IDOK);
    {
      // A blocked open would never return to the test, so the time limit has to come from outside
      // the call. The block ends the watch before the checks begin.
      THangWatchdog watchdog(std::chrono::seconds(20), "importing a folder that holds named pipes");
      form.Menu_ImportFromWinFolderClick(nullptr);
    }
    std::set<std::string> names;
    for (const auto& [path, entry] : BranchTree(form)) names.insert(path);
    EXPECT_EQ(names, (std::set<std::string>{"own.txt", "sub\\"}));
    ASSERT_EQ(prompts_.asked.size(), 3u);  // folder, question, closing word
    EXPECT_EQ(prompts_.asked[2].text.toStdString(),
              "Everything in ' " + chosen + " ' was imported as it is on the disk, except:\n" +
                  NotReadableFileText(chosen + "/pipe") + "\n" + NotReadableFileText(chosen + "/zero") + "\n" +
                  NotReadableFileText(chosen + "/sub/deeper pipe"));
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

// A file or folder that cannot be read is passed by: everything readable
// after it still comes in, and one closing message names what was left out
// and why, with the files stored under another name. Run from the wizard, in
// the mode that stores file bodies and in the one that stores shortcuts; the
// refusal is the system's own for mode 000 where the test is not the
// superuser, and injected at the program's reading otherwise.
TEST_F(FolderImportTest, WhatCannotBeReadIsPassedByAndNamedOnceAtTheEnd) {
  const std::string chosen = scratch_ / "chosen";
  // The sealed folder and the locked file have names that sort before the others, so everything
  // readable comes after a refusal and shows that the import went on.
  for (const char* folder : {"a sealed", "m1", "m2", "m3"}) fs::create_directories(chosen + "/" + folder);
  scratch_.Write("chosen/a first.txt", "locked");
  scratch_.Write("chosen/a sealed/x.txt", "locked in");
  // Each file holds its own name as content. Same.txt and same.txt can exist side by side only on
  // a disk that tells letter case apart; the second is then stored as same1.txt.
  for (const char* name :
       {"b.txt", "c.txt", "back\\slash.txt", "Same.txt", "same.txt", "m1/one.txt", "m2/two.txt", "m3/three.txt"})
    scratch_.Write(std::string("chosen/") + name, name);
  const std::string lockedFile = chosen + "/a first.txt", lockedFolder = chosen + "/a sealed";
  const std::string renamed = "' " + chosen +
                              "/back\\slash.txt ' is stored as ' back_slash.txt ': a name in a document holds no "
                              "control character and none of \\ / : * ? \" < > |.\n' " + chosen +
                              "/same.txt ' is stored as ' same1.txt ': another file of its folder is stored under "
                              "its name, letter case aside.";
  const std::string heading = "Everything in ' " + chosen + " ' was imported as it is on the disk, except:\n";
  const std::string folderLine =
      "The folder ' " + lockedFolder + " ' cannot be read (Permission denied): nothing in it was imported.\n";
  // The sealed folder still gets its item, only with nothing in it, because its name is known from
  // the parent's listing.
  const std::set<std::string> readable = {"b.txt",       "c.txt", "back_slash.txt", "Same.txt",
                                          "same1.txt",   "a sealed\\", "m1\\",  "m1\\one.txt",
                                          "m2\\",        "m2\\two.txt", "m3\\",  "m3\\three.txt"};
  // Making a shortcut does not read the file, so the locked one comes in as well and that row's
  // message has no line about it.
  std::set<std::string> withShortcut = readable;
  withShortcut.insert("a first.txt");
  const struct {
    const char* name;
    int mode;
    bool realModes;  // mode 000 on the disk instead of an injected refusal
    std::set<std::string> entries;
    std::string message;
  } rows[] = {
      {"file bodies", kImportFileBodies, false, readable,
       heading + folderLine + "' " + lockedFile + " ' cannot be read (Permission denied).\n" + renamed},
      {"shortcuts", kImportFileShortcuts, false, withShortcut, heading + folderLine + renamed},
      {"file bodies, mode 000", kImportFileBodies, true, readable,
       heading + folderLine + "' " + lockedFile + " ' cannot be read (Permission denied).\n" + renamed},
  };
  TMainForm& form = OpenWithBase();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.realModes && ::geteuid() == 0) continue;  // the superuser reads mode 000
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    prompts_.asked.clear();
    // The wizard is only clicked through, so the folder, the mode and both wildcards have to be in
    // the options before it opens.
    ConfigOptions.TreeImport.DiskDir = chosen.c_str();
    ConfigOptions.TreeImport.ImportMode = int8_t(row.mode);
    ConfigOptions.TreeImport.FileWildcard = "*.*";
    ConfigOptions.TreeImport.FolderWildcard = "*.*";
    prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& dialog) {
      auto& wizard = static_cast<TDlgBox_ImportDirWiz&>(dialog);
      for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(wizard.Btn_Next, Qt::LeftButton);
        QApplication::processEvents();
      }
    });
    prompts_.AnswerMessageBox(IDOK);
    if (row.realModes) {
      // Both modes are put back right after the command, because a folder of mode 000 can be
      // neither listed nor emptied by its owner, and the next steps need the tree usable.
      ASSERT_EQ(::chmod(lockedFile.c_str(), 0), 0);
      ASSERT_EQ(::chmod(lockedFolder.c_str(), 0), 0);
      ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportDiskDir));
      ::chmod(lockedFile.c_str(), 0644);
      ::chmod(lockedFolder.c_str(), 0755);
    } else {
      // Both refusals must be in place before the command runs. The scope is a named object so
      // that it lasts to the end of the block; an unnamed one would be gone at the end of its own
      // statement.
      MyTools::DiskReadFaults::TScope refused(lockedFile, EACCES);
      MyTools::DiskReadFaults::Refuse(lockedFolder, EACCES);
      ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportDiskDir));
    }
    std::set<std::string> names;
    for (const auto& [path, entry] : BranchTree(form)) names.insert(path);
    EXPECT_EQ(names, row.entries);
    ASSERT_EQ(prompts_.asked.size(), 2u);  // the wizard, the closing message
    EXPECT_EQ(prompts_.asked[1].text.toStdString(), row.message);
    EXPECT_EQ(prompts_.asked[1].flags & MB_ICONWARNING, MB_ICONWARNING);
    EXPECT_TRUE(prompts_.failures.empty());
  }
}

TEST_F(FolderImportTest, WildcardsChooseFilesAndSubtrees) {
  const std::string source = MakeSourceTree();
  TMainForm& form = OpenWithBase();
  // A link or unreadable file is told of only if the wildcards reach it. With no file pattern, the
  // FIFO and the dangling link go unmentioned while loop, judged as a folder, is named. In the
  // third row, o* lets odd in but neither deeper nor loop, and *.TXT finds empty.txt despite the
  // letter case.
  struct Case {
    const char* files;
    const char* folders;
    std::vector<std::string> present, absent;
    std::string told;  // the closing message's lines after its heading: only what the wildcards took
  } cases[] = {
      {"", "*.*", {"odd\\", "odd\\deeper\\", "common\\"}, {"odd\\README", "common\\my_tools.cpp"},
       "' " + source + "/odd/loop ' is a link to a folder: links to folders are not followed."},
      {"*.*", "", {}, {"odd\\", "common\\"}, ""},
      {"*.TXT", "o*", {"odd\\empty.txt", "odd\\with blank.txt"}, {"common\\", "odd\\README", "odd\\deeper\\"}, ""},
      {"*.*", "d*", {}, {"odd\\", "odd\\deeper\\"}, ""},  // a non-matching folder cuts everything below it
  };
  for (const Case& c : cases) {
    prompts_.asked.clear();
    if (!c.told.empty()) prompts_.AnswerMessageBox(IDOK);
    Import(form, kImportFileBodies, source, "W", c.files, c.folders);
    EXPECT_EQ(prompts_.asked.size(), c.told.empty() ? 0u : 1u) << c.files << " " << c.folders;
    if (!c.told.empty() && !prompts_.asked.empty()) {
      // The text must end with the heading's colon, a line break and the expected line, so an
      // additional line before or after it would fail the check.
      EXPECT_TRUE(prompts_.asked[0].text.endsWith(":\n" + QString::fromStdString(c.told)))
          << prompts_.asked[0].text.toStdString();
    }
    const Tree tree = BranchTree(form);
    for (const std::string& p : c.present) EXPECT_TRUE(tree.count(p)) << c.files << " " << c.folders << " " << p;
    for (const std::string& p : c.absent) EXPECT_FALSE(tree.count(p)) << c.files << " " << c.folders << " " << p;
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(FolderImportTest, AFolderNamedLikeAnExistingEntryGetsAHexNameAndKeepsItsTitle) {
  fs::create_directories(scratch_ / "clash/zz");
  scratch_.Write("clash/zz/in.txt", "in");
  TMainForm& form = OpenWithBase();
  const std::string base = form.GetNodePath(form.MyTreeView1->topLevelItem(0));
  const std::string existing = folder_ + "e.tmp";
  // The temporary stream is closed at the end of the statement, so the byte is on the disk before
  // the next call imports the file.
  std::ofstream(existing) << "e";
  ASSERT_GE(Dvk().dvk_import_file(form.Document(), (base + "zz").c_str(), existing.c_str()), 0);
  // Called directly, the import makes no item for the chosen folder itself: zz lands straight in
  // the base, where a file entry already has that name.
  ASSERT_TRUE(ImportFolderTree(form, scratch_ / "clash", base, "*.*", "*.*", nullptr));
  const Tree tree = DocTree(Dvk(), form.Document(), base, folder_ + "t.out");
  EXPECT_EQ(tree.at("zz").content, "e");
  // The folder cannot be called zz next to the file, so it is stored as 0 and only its title, kept
  // in hint, still says zz.
  EXPECT_EQ(tree.at("0\\").hint, "zz");
  EXPECT_EQ(tree.at("0\\in.txt").content, "in");
}

TEST_F(FolderImportTest, EscKeepsThePartialBranchSelectedAndADiskErrorIsShown) {
  const std::string source = MakeSourceTree();
  TMainForm& form = OpenWithBase();
  {
    // The poller is declared before the scope that installs it, so it outlives its use, and the
    // block takes it out again before the imports further down.
    TEscapeAfterPolls esc(4);
    TScopedEscapePoller scoped(esc);
    Import(form, kImportFileBodies, source, "Cut", "*.*", "*.*");
  }
  EXPECT_TRUE(prompts_.asked.empty());  // Esc ends quietly
  QTreeWidgetItem* base = form.MyTreeView1->topLevelItem(0);
  ASSERT_EQ(base->childCount(), 1);
  EXPECT_EQ(form.SelectedNode(), base->child(0));
  const Tree partial = BranchTree(form);
  EXPECT_FALSE(partial.empty());
  // The folder common is imported before odd, so a branch with entries but without odd shows that
  // the import stopped on the way.
  EXPECT_FALSE(partial.count("odd\\"));

  // A file the document cannot hold stops mode 0 with the error shown; what
  // came before stays.
  const std::string huge = MakeHugeFolder("hugefolder");
  // The names put one small file before huge.bin and one after it: a.txt must be kept and z.txt
  // must not be reached.
  scratch_.Write("hugefolder/a.txt", "before");
  scratch_.Write("hugefolder/z.txt", "after");
  Import(form, kImportFileBodies, huge, "Huge", "*.*", "*.*");
  EXPECT_TRUE(ErrorShown());
  const Tree stopped = BranchTree(form);
  EXPECT_TRUE(stopped.count("a.txt"));
  EXPECT_FALSE(stopped.count("z.txt"));
  EXPECT_EQ(form.SelectedNode()->text(0), "Huge");

  // A folder that cannot be read is shown too, naming it.
  prompts_.asked.clear();
  Import(form, kImportFileIndex, scratch_ / "missing", "Missing", "*.*", "*.*");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_NE(prompts_.asked[0].text.indexOf(QString::fromStdString(scratch_ / "missing")), -1);
}

// Answers only for paths below /media/, which lets the caption be checked without a real disc. An
// empty label must be shown as "No Volume", and a refusal as four stars.
class TFakeVolumes : public TVolumeSource {
 public:
  bool Describe(const std::string& path, TVolumeInfo* out) override {
    if (path.rfind("/media/", 0) != 0) return false;
    out->label = path == "/media/cd/" ? "PHOTOS" : "";
    // The number is above the signed 32-bit range, so a caption that printed it as signed would
    // show -294967296.
    out->serial = 4000000000u;
    out->fileSystem = "iso9660";
    return true;
  }
};

TEST(VolumeCaption, LabelSerialAndFileSystemOrStars) {
  TFakeVolumes fake;
  TVolumeSource* before = SetVolumeSource(&fake);
  EXPECT_EQ(GetVolumeCaption("/media/cd/"), "PHOTOS [s/n:4000000000] [iso9660]");
  EXPECT_EQ(GetVolumeCaption("/media/other/"), "No Volume [s/n:4000000000] [iso9660]");
  EXPECT_EQ(GetVolumeCaption("/elsewhere/"), "****");
  EXPECT_EQ(GetVolumeCaption("relative/"), "****");
  // The fake lives on this test's stack, so the former source has to return before the function
  // ends, and the check of the root below needs the real one. The checks above are EXPECT, not
  // ASSERT, so a failure still gets here.
  SetVolumeSource(before);
  // The system's own answer for the root names a file system.
  EXPECT_NE(GetVolumeCaption("/").find("] ["), std::string::npos);
}

TEST_F(FolderImportTest, WindowsFolderCommandAsksForBodiesAndRemembersTheFolder) {
  const std::string source = MakeSourceTree();
  TMainForm& form = OpenWithBase();
  // Cancel on the question imports nothing but keeps the folder.
  prompts_.AnswerFolder(QString::fromStdString(source + "/odd")).AnswerMessageBox(IDCANCEL);
  form.Menu_ImportFromWinFolderClick(nullptr);
  EXPECT_EQ(std::string(ConfigOptions.PathHistory.MapDir.c_str()), source + "/odd");
  EXPECT_EQ(form.MyTreeView1->topLevelItem(0)->childCount(), 0);
  ASSERT_GE(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[1].flags & MB_DEFBUTTON2, MB_DEFBUTTON2);

  // The cancelled run added nothing and left the base selected, so this import needs no new
  // selection; the ones after it do.
  prompts_.AnswerFolder(QString::fromStdString(source + "/odd")).AnswerMessageBox(IDYES).AnswerMessageBox(IDOK);
  form.Menu_ImportFromWinFolderClick(nullptr);
  Tree tree = BranchTree(form);
  EXPECT_EQ(tree.at("README").content, "no dot");
  EXPECT_EQ(form.SelectedNode()->text(0).toStdString(), source + "/odd");

  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  prompts_.AnswerFolder(QString::fromStdString(source + "/odd")).AnswerMessageBox(IDNO).AnswerMessageBox(IDOK);
  form.Menu_ImportFromWinFolderClick(nullptr);
  tree = BranchTree(form);
  EXPECT_EQ(tree.at("README").appAttr & 1, 1);

  // The CD-ROM command indexes and titles the top item with the volume.
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  // Only the folder and the closing message are answered, as this command has a fixed mode and
  // does not ask for one.
  prompts_.AnswerFolder(QString::fromStdString(source + "/odd")).AnswerMessageBox(IDOK);
  form.Menu_ImportCDROMIndexesClick(nullptr);
  tree = BranchTree(form);
  EXPECT_TRUE(tree.count("_~_~_notes.rtf"));
  // The caption depends on the machine that runs the test, so it is compared with what the
  // function gives for the same folder, not with a fixed text.
  EXPECT_EQ(form.SelectedNode()->text(0).toStdString(), GetVolumeCaption(source + "/odd"));
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace
