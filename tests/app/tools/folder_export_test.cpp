// A branch exported to a disk folder tree and imported back; hostile
// titles and a planted link stay inside the chosen folder; the open
// document is never written over; prompts and their Cancel.
#include "tools/folder_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "platform/message_box.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/fixture_package.h"
#include "support/file_size_limit.h"
#include "support/scratch_dir.h"
#include "support/small_disk.h"
#include "tools/folder_import.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Every path below root, relative, folders ending in '/', links marked.
std::set<std::string> DiskTree(const std::string& root) {
  std::set<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    if (it->is_symlink())
      rel += " -> link";
    else if (it->is_directory())
      rel += "/";
    out.insert(rel);
  }
  return out;
}

bool IsDirectory(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

// Nine bytes and a slash a level.
std::string Title(int level) {
  std::string digits = std::to_string(level);
  return "level" + std::string(4 - std::min<size_t>(4, digits.size()), '0') + digits;
}

class FolderExportTest : public DocumentsTest {
 protected:
  std::string MakeBranchDocument(const std::string& path) {
    TDocBuilder doc(Dvk(), path);
    std::string big;
    for (int i = 0; i < 500; ++i) big += "line " + std::to_string(i) + "\n";
    doc.Item("0")
        .Title("Top")
        .Notes(FormattedNote("top"))
        .Attach("Plan", "a file named like a child")
        .Attach("big.txt", big, DVK_PACK_ZLIB)
        .Attach("plain.bin", std::string("\0\1\2", 3), DVK_PACK_STORED)
        .Shortcut("link.url", "/tmp/elsewhere.txt")
        .RemovedFile("old.txt", "old bytes");
    doc.Item("0\\1").Title("Plan").Notes(FormattedNote("first plan")).Attach("p.txt", "p1");
    doc.Item("0\\2").Title("Plan").Attach("p.txt", "p2");
    doc.Item("0\\2\\5").Title("Deep").Attach("d.txt", "deep");
    doc.Item("0\\3").Title("Binned").Attach("b.txt", "binned").Removed();
    doc.Save();
    return path;
  }

  TMainForm& OpenAndSelect(const std::string& path) {
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    return form;
  }

  // Runs the command from its menu item; answers go to the prompts after
  // the folder dialog, in order.
  void ExportTo(TMainForm& form, const std::string& folder, std::initializer_list<int> answers = {}) {
    prompts_.AnswerFolder(QString::fromStdString(folder));
    for (int answer : answers) prompts_.AnswerMessageBox(answer);
    ASSERT_TRUE(form.TriggerCommand(form.Menu_ExportToWinFolder));
  }

  TScratchDir scratch_;
};

TEST_F(FolderExportTest, ExportedTreeImportsBackWithTitlesNotesBytesAndTimes) {
  TMainForm& form = OpenAndSelect(MakeBranchDocument(folder_ + "doc.ozt"));
  const std::string dest = scratch_ / "dest";
  fs::create_directories(dest);
  ExportTo(form, dest);
  EXPECT_TRUE(prompts_.asked.size() == 1 && prompts_.failures.empty());
  EXPECT_EQ(std::string(ConfigOptions.PathHistory.MapDir.c_str()), dest);

  const std::set<std::string> expected = {"Top/",
                                          "Top/_~_~_notes.rtf",
                                          "Top/Plan",
                                          "Top/big.txt",
                                          "Top/plain.bin",
                                          "Top/link.url",
                                          "Top/old.txt.~.1",
                                          "Top/Plan1/",
                                          "Top/Plan1/p.txt",
                                          "Top/Plan1/_~_~_notes.rtf",
                                          "Top/Plan2/",
                                          "Top/Plan2/p.txt",
                                          "Top/Plan2/Deep/",
                                          "Top/Plan2/Deep/d.txt",
                                          "Top/Binned/",
                                          "Top/Binned/b.txt"};
  EXPECT_EQ(DiskTree(dest), expected);
  EXPECT_EQ(ReadFile(dest + "/Top/link.url"), ShortcutText("/tmp/elsewhere.txt"));
  EXPECT_EQ(ReadFile(dest + "/Top/old.txt.~.1"), "old bytes");

  // Back in, in mode 0, below a new item: the same titles, notes and bytes.
  const std::string top = form.GetNodePath(form.MyTreeView1->topLevelItem(0));
  const auto original = DocTree(Dvk(), form.Document(), top, folder_ + "t.out");
  ASSERT_NE(Dvk().dvk_get_folder(form.Document(), (top + "9\\").c_str(), true), nullptr);
  ASSERT_TRUE(ImportFolderTree(form, dest + "/Top", top + "9\\", "*.*", "*.*", nullptr));
  const auto back = DocTree(Dvk(), form.Document(), top + "9\\", folder_ + "t.out");
  std::map<std::string, std::string> titles, originalFiles, backFiles;
  for (const auto& [path, entry] : back) {
    if (entry.folder)
      titles[entry.hint] += "x";
    else
      backFiles[path.substr(path.find_last_of('\\') + 1) + "@" + entry.hint] = entry.content;
  }
  EXPECT_EQ(titles,
            (std::map<std::string, std::string>{{"Plan1", "x"}, {"Plan2", "x"}, {"Deep", "x"}, {"Binned", "x"}}));
  EXPECT_EQ(back.at("_~_~_notes.rtf").content, original.at("_~_~_notes.rtf").content);
  EXPECT_EQ(back.at("big.txt").content, original.at("big.txt").content);
  EXPECT_EQ(back.at("plain.bin").content, std::string("\0\1\2", 3));
  EXPECT_EQ(back.at("Plan1\\_~_~_notes.rtf").content, original.at("1\\_~_~_notes.rtf").content);
  EXPECT_EQ(back.at("Plan2\\Deep\\d.txt").content, "deep");

  // The disk files carry the entries' modify times, and so do the
  // attachments imported back, to the two-second step.
  for (const char* name : {"big.txt", "Plan"}) {
    const std::string out = folder_ + "again.out";
    ASSERT_GE(Dvk().dvk_export_file(form.Document(), (top + "9\\" + name).c_str(), out.c_str()), 0);
    struct stat exported {
    }, again{};
    ASSERT_EQ(::stat((dest + "/Top/" + name).c_str(), &exported), 0);
    ASSERT_EQ(::stat(out.c_str(), &again), 0);
    EXPECT_LE(std::llabs(int64_t(exported.st_mtime) - int64_t(again.st_mtime)), 2) << name;
  }
}

TEST_F(FolderExportTest, HostileTitlesAndAPlantedLinkStayInsideTheChosenFolder) {
  const std::string path = folder_ + "hostile.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Top").Attach("a.txt", "new bytes");
    doc.Item("0\\1").Title("..").Attach("up.txt", "up");
    doc.Item("0\\2").Title(".").Attach("dot.txt", "dot");
    doc.Item("0\\3").Title("\x01\x02\x1f").Attach("ctl.txt", "ctl");
    doc.Item("0\\4").Title("a/b:c").Attach("slash.txt", "slash");
    doc.Item("0\\5").Title(std::string(300, 'x')).Attach("long.txt", "long");
    doc.Item("0\\6").Title(std::string(140, 'x') + std::string(60, 'y') + "\xc3\xa9\xc3\xa9").Attach("u.txt", "u");
    doc.Save();
  }
  TMainForm& form = OpenAndSelect(path);
  const std::string dest = scratch_ / "dest";
  const std::string outside = scratch_ / "outside";
  fs::create_directories(dest + "/Top");
  fs::create_directories(outside);
  scratch_.Write("outside/victim.txt", "untouched");
  fs::create_symlink(outside + "/victim.txt", dest + "/Top/a.txt");

  ExportTo(form, dest, {IDYES, IDYES});  // the folder, then the linked file
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  EXPECT_EQ(ReadFile(outside + "/victim.txt"), "untouched");
  EXPECT_EQ(ReadFile(dest + "/Top/a.txt"), "new bytes");
  EXPECT_FALSE(fs::is_symlink(dest + "/Top/a.txt"));
  EXPECT_EQ(DiskTree(outside), std::set<std::string>{"victim.txt"});
  EXPECT_EQ(DiskTree(scratch_.Path()).count("up.txt"), 0u);
  EXPECT_EQ(DiskTree(dest).count("dot.txt"), 0u);

  std::set<std::string> files;
  for (const std::string& p : DiskTree(dest + "/Top"))
    if (p.find('/') != std::string::npos && p.back() != '/') files.insert(p);
  for (const std::string& p : files) {
    const std::string folder = p.substr(0, p.find('/'));
    EXPECT_LE(folder.size(), 255u) << p;
    EXPECT_TRUE(folder != "." && folder != ".." && !folder.empty()) << p;
    EXPECT_EQ(folder.find_first_of("\x01\x02\x1f:"), std::string::npos) << p;
  }
  EXPECT_EQ(files.size(), 6u);
  EXPECT_TRUE(files.count("a_b_c/slash.txt"));
  EXPECT_TRUE(files.count(std::string(255, 'x') + "/long.txt"));
}

TEST_F(FolderExportTest, TheOpenDocumentIsNeverWrittenOverAndCancelAtAFileEndsSilently) {
  const std::string dest = scratch_ / "dest";
  fs::create_directories(dest + "/Top");
  const std::string docPath = dest + "/Top/report.ozt";
  {
    TDocBuilder doc(Dvk(), docPath);
    doc.Item("0").Title("Top").Attach("report.ozt", "not a document").Attach("z.txt", "z");
    doc.Save();
  }
  const std::string before = ReadFile(docPath);
  TMainForm& form = OpenAndSelect(docPath);
  ExportTo(form, dest, {IDYES, IDOK});
  EXPECT_TRUE(prompts_.failures.empty());
  ASSERT_EQ(prompts_.asked.size(), 3u);
  EXPECT_NE(prompts_.asked[2].text.indexOf("is the open document"), -1);
  EXPECT_EQ(ReadFile(docPath), before);
  EXPECT_EQ(ReadFile(dest + "/Top/z.txt"), "z");

  // Again: Cancel at the first file prompt ends without a word.
  scratch_.Write("dest/Top/z.txt", "kept");
  prompts_.asked.clear();
  ExportTo(form, dest, {IDYES, IDOK, IDCANCEL});
  EXPECT_TRUE(prompts_.failures.empty());
  EXPECT_EQ(prompts_.asked.size(), 4u);
  EXPECT_EQ(ReadFile(dest + "/Top/z.txt"), "kept");
  // No at the folder prompt writes nothing.
  prompts_.asked.clear();
  ExportTo(form, dest, {IDNO});
  EXPECT_EQ(prompts_.asked.size(), 2u);
}

// A document may hold names that no setter takes and that meet once made
// disk names: each gets a file of its own, and a second export asks about
// each one it would write over.
TEST_F(FolderExportTest, AttachmentsWhoseDiskNamesMeetGetFilesOfTheirOwn) {
  const std::string path = folder_ + "odd.ozt";
  ASSERT_TRUE(MakeFixture("odd-names", path));
  TMainForm& form = OpenAndSelect(path);
  const std::string dest = scratch_ / "dest";
  fs::create_directories(dest);
  ExportTo(form, dest);
  EXPECT_TRUE(prompts_.failures.empty());
  EXPECT_EQ(prompts_.asked.size(), 1u) << "no question: nothing was written over";
  const std::map<std::string, std::string> expected = {
      {"_", "one dot"},
      {"_1", "two dots"},
      {std::string(255, 'n'), "long a"},
      {std::string(254, 'n') + "1", "long b"},
      {"plain.txt", "plain"},
  };
  std::map<std::string, std::string> written;
  for (const auto& e : fs::directory_iterator(dest + "/Names"))
    written[e.path().filename().string()] = ReadFile(e.path().string());
  EXPECT_EQ(written, expected);

  prompts_.asked.clear();
  ExportTo(form, dest, {IDYES, IDNO, IDNO, IDNO, IDNO, IDNO});
  EXPECT_TRUE(prompts_.failures.empty());
  EXPECT_EQ(prompts_.asked.size(), 7u) << "the folder, the folder question and one per file";
}

// Names that differ only in letter case are one name to a package, yet a
// document made by hand may hold both: each entry is written with its own
// content, under a disk name that no file system takes for the other's.
TEST_F(FolderExportTest, EntriesWhoseNamesDifferInCaseEachExportTheirOwnContent) {
  const std::string path = folder_ + "cases.ozt";
  ASSERT_TRUE(MakeFixture("case-names", path));
  TMainForm& form = OpenAndSelect(path);
  const std::string dest = scratch_ / "dest";
  fs::create_directories(dest);
  ExportTo(form, dest);
  EXPECT_TRUE(prompts_.failures.empty());
  std::map<std::string, std::string> written;
  for (auto it = fs::recursive_directory_iterator(dest); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file()) written[fs::relative(it->path(), dest).string()] = ReadFile(it->path().string());
  const std::map<std::string, std::string> expected = {
      {"Cases/Report.txt", "upper report"},
      {"Cases/report1.txt", "lower report"},
      {"Cases/Child/note.txt", "in upper child"},
      {"Cases/Child1/note.txt", "in lower child"},
  };
  EXPECT_EQ(written, expected);
}

// Siblings whose titles differ only in case, beside an attachment of that
// name: on a disk that ignores case (exFAT, a USB stick) they would meet, so
// every name in a folder is unique without regard to case, and each item is
// exported with its own content and without a question or an error.
TEST_F(FolderExportTest, TitlesThatDifferOnlyInCaseGetFoldersNoDiskTakesForOne) {
  const std::string path = folder_ + "notes.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Top").Attach("notes", "a file").Attach("NOTES1", "another file");
    doc.Item("0\\1").Title("Notes").Attach("n.txt", "first");
    doc.Item("0\\2").Title("notes").Attach("n.txt", "second");
    doc.Item("0\\3").Title("NOTES").Attach("n.txt", "third");
    doc.Save();
  }
  TMainForm& form = OpenAndSelect(path);
  const std::string dest = scratch_ / "dest";
  fs::create_directories(dest);
  ExportTo(form, dest);
  EXPECT_EQ(prompts_.asked.size(), 1u) << "the folder only";
  EXPECT_TRUE(prompts_.failures.empty());
  const std::set<std::string> expected = {
      "Top/",        "Top/notes",        "Top/NOTES1",  "Top/Notes2/",      "Top/Notes2/n.txt",
      "Top/notes3/", "Top/notes3/n.txt", "Top/NOTES4/", "Top/NOTES4/n.txt",
  };
  EXPECT_EQ(DiskTree(dest), expected);
  std::set<std::string> folded;
  for (const std::string& name : DiskTree(dest)) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_TRUE(folded.insert(lower).second) << name << " meets another name when case is ignored";
  }
  EXPECT_EQ(ReadFile(dest + "/Top/Notes2/n.txt"), "first");
  EXPECT_EQ(ReadFile(dest + "/Top/notes3/n.txt"), "second");
  EXPECT_EQ(ReadFile(dest + "/Top/NOTES4/n.txt"), "third");
}

// An outline deeper than a disk path can reach: the export writes every
// level that fits, then says once which item's path is too long.
TEST_F(FolderExportTest, APathTooLongForTheDiskIsNamedOnceAndWhatFitsStays) {
  const std::string path = folder_ + "deep.ozt";
  constexpr int kLevels = 600;  // ten bytes a level: past 4095 bytes well before the end
  {
    TDocBuilder doc(Dvk(), path);
    std::string item = "0";
    doc.Item(item).Title("Top");
    for (int level = 1; level < kLevels; ++level) {
      item += "\\0";
      auto node = doc.Item(item);
      node.Title(Title(level));
      if (level % 50 == 0) node.Attach("at.txt", Title(level));
    }
    doc.Save();
  }
  TMainForm& form = OpenAndSelect(path);
  const std::string dest = scratch_ / "dest";
  fs::create_directories(dest);
  ExportTo(form, dest, {IDOK});
  EXPECT_TRUE(prompts_.failures.empty());

  // The deepest folder written, and the first level that would not fit.
  std::string deepest = dest + "/Top";
  int levels = 0;
  while (IsDirectory(deepest + "/" + Title(levels + 1))) deepest += "/" + Title(++levels);
  EXPECT_GT(levels, 300);
  EXPECT_LT(levels, kLevels - 1);
  EXPECT_GE(deepest.size() + 1 + Title(levels + 1).size(), size_t(PATH_MAX - 1));
  std::string fiftieth = dest + "/Top/";
  for (int level = 1; level <= 50; ++level) fiftieth += Title(level) + "/";
  EXPECT_EQ(ReadFile(fiftieth + "at.txt"), Title(50));
  ASSERT_EQ(prompts_.asked.size(), 2u);  // the folder, then the one message
  const QString text = prompts_.asked[1].text;
  EXPECT_TRUE(text.contains("too long")) << text.toStdString();
  EXPECT_TRUE(text.contains("' " + QString::fromStdString(Title(levels + 1)) + " '")) << text.toStdString();
}

// On a full disk every file fails: one message lists them all, each with its
// cause, and the folders that could be made stay, holding nothing half
// written.
TEST_F(FolderExportTest, AFullDiskGivesOneMessageNamingWhatWasNotWritten) {
  TMainForm& form = OpenAndSelect(MakeBranchDocument(folder_ + "full.ozt"));
  TSmallDisk disk(scratch_ / "small", "64k");
  std::unique_ptr<TFileSizeLimit> limit;  // without a disk of its own, writes fail past no bytes
  disk.Fill();
  if (!disk.mounted()) limit = std::make_unique<TFileSizeLimit>(0);
  prompts_.AnswerFolder(QString::fromStdString(disk.folder())).AnswerMessageBox(IDOK);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ExportToWinFolder));
  limit.reset();
  disk.Free();
  EXPECT_TRUE(prompts_.failures.empty());

  ASSERT_EQ(prompts_.asked.size(), 2u);  // the folder, then the one message
  EXPECT_EQ(prompts_.asked[1].flags & MB_ICONSTOP, MB_ICONSTOP);
  const QStringList lines = prompts_.asked[1].text.split('\n');
  EXPECT_EQ(lines[0], "These were not written; everything else was exported:");
  const std::string top = disk.folder() + "/Top/";
  // Without a disk of its own, the cause is the one the size limit gives.
  const std::string cause = disk.mounted() ? " ' cannot be written: the disk is full." : " ' cannot be written: ";
  const std::vector<std::string> files = {top + "_~_~_notes.rtf",   top + "Plan",        top + "big.txt",
                                          top + "plain.bin",        top + "link.url",    top + "Plan1/p.txt",
                                          top + "Plan2/Deep/d.txt", top + "Binned/b.txt"};
  EXPECT_EQ(lines.size(), 12) << prompts_.asked[1].text.toStdString();  // every file of the branch
  for (const std::string& file : files) {
    const auto said = std::find_if(lines.begin(), lines.end(), [&](const QString& line) {
      return line.startsWith(QString::fromStdString("' " + file + cause));
    });
    EXPECT_NE(said, lines.end()) << file;
  }
  for (const std::string& entry : DiskTree(top)) EXPECT_EQ(entry.back(), '/') << entry;  // folders only
}

// The start folder that cannot be made is named with the cause.
TEST_F(FolderExportTest, AStartFolderThatCannotBeMadeIsNamedWithTheCause) {
  TMainForm& form = OpenAndSelect(MakeBranchDocument(folder_ + "start.ozt"));
  scratch_.Write("a file", "not a folder");
  fs::create_directories(scratch_ / "taken");
  scratch_.Write("taken/Top", "a file in the way");
  const struct {
    std::string chosen;
    std::initializer_list<int> answers;
    std::string said;
  } rows[] = {
      {scratch_ / "a file", {IDOK}, "Not a directory"},
      {scratch_ / "taken", {IDYES, IDOK}, "something that is not a folder has its name"},
      {"/proc", {IDOK}, "it lies on the kernel file system 'proc'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.chosen);
    prompts_.asked.clear();
    ExportTo(form, row.chosen, row.answers);
    ASSERT_EQ(prompts_.asked.size(), row.answers.size() + 1);
    EXPECT_EQ(prompts_.asked.back().text.toStdString(),
              "Can't create directories! The folder ' " + row.chosen + "/Top ' cannot be created: " + row.said + ".");
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST(DiskNameFromTitle, HostileTitlesBecomeSafeNames) {
  EXPECT_EQ(DiskNameFromTitle(".."), "_");
  EXPECT_EQ(DiskNameFromTitle("."), "_");
  EXPECT_EQ(DiskNameFromTitle("\x01\x02"), "_");
  EXPECT_EQ(DiskNameFromTitle("a/b:c"), "a_b_c");
  EXPECT_EQ(DiskNameFromTitle("CON."), "CON.");  // reserved names and trailing dots stay
  EXPECT_EQ(DiskNameFromTitle("").rfind("unknown", 0), 0u);
  const std::string cut = DiskNameFromTitle(std::string(254, 'x') + "\xc3\xa9");
  EXPECT_EQ(cut, std::string(254, 'x'));
}

}  // namespace
