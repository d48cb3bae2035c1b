// Branch import, branch export and the mirror copy with real files, the
// refusals that protect the open document, the commands from the menus, and
// Esc during a copy.
#include "tools/branch_transfer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>

#include "foundation/error_dialog.h"
#include "mainform/open_document_check.h"
#include "support/disk_bytes.h"
#include "support/doc_builder.h"
#include "support/file_size_limit.h"
#include "support/documents_fixture.h"
#include "support/own_temp_folder.h"
#include "support/package_dump.h"
#include "support/scratch_dir.h"
#include "support/small_disk.h"
#include "support/widget_shots.h"
#include "platform/escape_poller.h"
#include "forms/panel.h"
#include <QProgressBar>

namespace {

// These two callbacks answer the library's password questions when a test opens a file without the
// form. They ignore their arguments and return literals, so the caller has nothing to free. "fp"
// matches the folder password set in MakeGenerated, "pw" the document password given to
// MakeDocument.
const char* FolderPasswordFp(const char*, const char*, int32_t) { return "fp"; }
const char* DocumentPasswordPw(const char*, const char*, int32_t) { return "pw"; }

class BranchTransferTest : public DocumentsTest {
 protected:
  using Tree = std::map<std::string, TDocEntry>;

  // Paths in the result are relative to the given folder: an item at 0\1 is "0\1\" when read from
  // kDocRoot, but "1\" when read from kDocRoot plus "0\". Tree is a sorted map, so comparing two
  // trees does not depend on the order in which entries are stored.
  Tree TreeOf(TStructStorageDocument* doc, const std::string& folder) {
    return DocTree(Dvk(), doc, folder, folder_ + "tree.out");
  }
  // The tree of a document file, opened with the library alone.
  Tree TreeOfFile(const std::string& file, const std::string& folder, GetPasswdCallback password = nullptr) {
    // The second argument opens the file read-only. A failed open is recorded as a test failure
    // and gives an empty tree, so a later at() on it throws instead of returning a made-up entry.
    TStructStorageDocument* doc = Dvk().dvk_open(file.c_str(), true, password);
    EXPECT_NE(doc, nullptr) << file;
    if (!doc) return {};
    Tree tree = TreeOf(doc, folder);
    Dvk().dvk_close(doc);
    return tree;
  }

  // Three levels below item "0", with formatted notes, attachments in the
  // three pack methods, comments, attributes, shortcuts, removed entries and
  // a protected folder; item "9" beside it.
  std::string MakeGenerated(const std::string& name) {
    const std::string path = folder_ + name;
    TDocBuilder doc(Dvk(), path);
    std::string big;
    // The text comes to 18,890 bytes: 10 lines of 7 characters, 90 of 8, 900 of 9 and 1000 of 10,
    // counting the line ends. That gives the two compressing methods repetitive data to work on.
    for (int i = 0; i < 2000; ++i) big += "line " + std::to_string(i) + "\n";
    doc.Item("0")
        .Title("Top")
        .AppAttr(0x20)
        .Notes(FormattedNote("top"))
        .Attach("zlib.txt", big, DVK_PACK_ZLIB, "zlib comment")
        .Attach("lz.bin", big + "lz", DVK_PACK_LZ, "", 0x100)
        .Attach("plain.txt", "plain bytes", DVK_PACK_STORED, "", 0, 0x40)
        .Shortcut("target.url", "/tmp/target file.txt")
        .RemovedFile("old.txt", "old bytes");
    doc.Item("0\\1").Title("Child").Attr(0x200).Notes(FormattedNote("child")).Attach("c.txt", big, DVK_PACK_LZ);
    doc.Item("0\\1\\2").Title("Grandchild").Notes(FormattedNote("grand")).Attach("g.txt", "g", DVK_PACK_ZLIB);
    // Removal changes the stored name as well as the attributes: the export test finds this folder
    // as "0\4.~.1\" with bit 4 set, no longer as "0\4\".
    doc.Item("0\\4").Title("Binned").Attach("b.txt", "binned").Removed();
    doc.Item("9").Title("Beside");
    doc.FolderPassword("0\\1\\2", "fp").Save();
    return path;
  }

  // The item is looked up anew on each call, so it belongs to the document open at that moment. Do
  // not keep the pointer across an OpenDocument.
  TTreeNode* Top(int i) { return form_->MyTreeView1->topLevelItem(i); }
};

TEST_F(BranchTransferTest, ExportedBranchPassesTheCheckerAndImportsBackTheSame) {
  const std::string generated = MakeGenerated("generated.ozt");
  // Both options must be on, because the expected tree below includes the removed attachment and
  // the removed folder.
  ConfigOptions.CopyMove.RemovedFiles = true;
  ConfigOptions.CopyMove.RemovedFolders = true;
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(generated, true, false, false));  // a read-only document exports too
  const std::string exported = folder_ + "branch.ozt";
  // Answers are queued before the call that will ask. Exactly one is needed here, for the
  // protected grandchild folder, and Pending() being 0 afterwards shows that the export did ask
  // for it.
  prompts_.AnswerPassword("fp");
  ASSERT_TRUE(ExportBranchToFile(form, Top(0), exported));
  EXPECT_EQ(prompts_.Pending(), 0);
  EXPECT_TRUE(prompts_.failures.empty());

  std::string report;
  EXPECT_EQ(DumpPackageFile(exported, &report), 0) << report;

  // One top-level item, the exported one, and everything below it.
  const Tree source = TreeOfFile(generated, kDocRoot, &FolderPasswordFp);
  // No password callback is given: the exported file must be readable without one, while the
  // source above needs "fp".
  const Tree written = TreeOfFile(exported, kDocRoot);
  Tree expected;
  // rfind with position 0 matches only at the start, so this is a prefix test. It keeps "0\" and
  // all paths below it and leaves out item 9.
  for (const auto& [path, entry] : source)
    if (path.rfind("0\\", 0) == 0) expected[path] = entry;
  expected["0\\"].appAttr = 0;  // folder application attributes are not carried
  EXPECT_EQ(written, expected);
  // The folder's own attribute is carried, in contrast to the application attribute cleared above.
  // The shortcut keeps its application attribute of 1 because it is a file entry, and bit 4 still
  // marks the removed folder.
  EXPECT_EQ(written.at("0\\1\\").attr, 0x200);
  EXPECT_EQ(written.at("0\\target.url").appAttr, 1);
  EXPECT_EQ(written.at("0\\4.~.1\\").attr & 4, 4);
  {
    // No folder password came along.
    TStructStorageDocument* doc = Dvk().dvk_open(exported.c_str(), true, nullptr);
    ASSERT_NE(doc, nullptr);
    // The last argument false only looks the folder up. With true, as in the mirror tests, the
    // call would create it and the check would prove nothing.
    EXPECT_NE(Dvk().dvk_get_folder(doc, (kDocRoot + "0\\1\\2\\").c_str(), false), nullptr);
    Dvk().dvk_close(doc);
  }

  // Imported into an empty document: the same tree, item by item.
  const std::string empty = MakeDocument("empty.ozt", {});
  ASSERT_TRUE(form.OpenDocument(empty, false, false, false));
  // A null target item puts the branch at the top level.
  ASSERT_TRUE(ImportBranchFromFile(form, nullptr, exported));
  EXPECT_EQ(TreeOf(form.Document(), kDocRoot), written);
  // The outline leaves out "Binned", although the comparison above has just shown that the removed
  // folder was imported into the document.
  EXPECT_EQ(Outline(form.MyTreeView1), "Top\n  Child\n    Grandchild\n");
  EXPECT_TRUE(form.IsDocModified());
  EXPECT_FALSE(form.IsDocViewOnly()) << "the busy state ends with the import";
  ASSERT_TRUE(form.SaveDocument(false));
  ASSERT_TRUE(form.CloseDocument());
  // Reading the file after the save and the close checks what reached the disk, not what the form
  // still held in memory.
  EXPECT_EQ(TreeOfFile(empty, kDocRoot), written);
}

TEST_F(BranchTransferTest, ImportBelowAnItemWithClashingNamesKeepsTitles) {
  const std::string other = MakeDocument("other.ozt", {{"0\\", "Imported A", "note A"}, {"1\\", "Imported B", ""}});
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Target", ""}, {"0\\0\\", "Existing", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  // The target can only be expanded because it already has a child. It is opened before the import
  // so that a tree rebuilt by the import would show up as a collapsed item.
  Top(0)->setExpanded(true);
  ASSERT_TRUE(ImportBranchFromFile(form, Top(0), other));
  EXPECT_EQ(Outline(form.MyTreeView1), "Target\n  Existing\n  Imported A\n  Imported B\n");
  EXPECT_TRUE(Top(0)->isExpanded()) << "an expanded target stays expanded";
  const Tree tree = TreeOf(form.Document(), kDocRoot + "0\\");
  // The file's item 0 meets the existing 0\0, so it is stored as 1, and the second item ends up as
  // 2. The titles live in the hint and do not change with the folder name, and the notes move
  // along with their folder.
  EXPECT_EQ(tree.at("1\\").hint, "Imported A");
  EXPECT_EQ(tree.at("1\\_~_~_notes.rtf").content, "note A");
  EXPECT_EQ(tree.at("2\\").hint, "Imported B") << "the second name is free and kept";
}

TEST_F(BranchTransferTest, ImportAsksTheDocumentPasswordOnceAndCancelIsQuiet) {
  const std::string other = MakeDocument("locked.ozt", {{"0\\", "Secret", ""}}, "pw");
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Mine", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  // The second argument false stands for a cancelled password dialog. One recorded prompt means
  // that no error message followed the cancel and that the password was not asked again.
  prompts_.AnswerPassword("", false);
  EXPECT_FALSE(ImportBranchFromFile(form, nullptr, other));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::Password);
  EXPECT_EQ(Outline(form.MyTreeView1), "Mine\n");

  // Clearing the record makes the count below cover only the second import, which must also ask
  // just once.
  prompts_.asked.clear();
  prompts_.AnswerPassword("pw");
  EXPECT_TRUE(ImportBranchFromFile(form, nullptr, other));
  EXPECT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(Outline(form.MyTreeView1), "Mine\nSecret\n");
}

TEST_F(BranchTransferTest, ExportOverAnExistingFileHoldsOnlyTheBranch) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "First", "one"}, {"1\\", "Second", "two"}});
  const std::string target = MakeDocument("target.ozt", {{"5\\", "Old", "old"}, {"6\\", "Older", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  ASSERT_TRUE(ExportBranchToFile(form, Top(1), target));
  const Tree written = TreeOfFile(target, kDocRoot);
  // The two entries are the folder "1\" and its notes file. Items 5 and 6 of the old target are
  // gone, and the exported item keeps its own number 1 instead of starting again at 0.
  EXPECT_EQ(written.size(), 2u);
  EXPECT_EQ(written.at("1\\").hint, "Second");
  EXPECT_EQ(written.at("1\\_~_~_notes.rtf").content, "two");
}

// A file chosen as the target of an export, a rebuilt copy or a new document
// keeps its bytes until the new package is whole: a document another window
// holds open is refused by name, and on a full disk the file stays as it was
// with nothing left beside it.
TEST_F(BranchTransferTest, AnExistingTargetKeepsItsBytesUntilTheNewPackageIsWhole) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Item", "note"}, {"0\\1\\", "Sub", "sub note"}});
  TSmallDisk disk(folder_ + "disk", "256k");
  const std::string target = disk.folder() + "/target.ozt";
  const std::string held = disk.folder() + "/held.ozt";
  // The target is deliberately not a document. Its bytes must survive each failed attempt
  // unchanged, whatever they are.
  WriteWholeFile(target, "the user's own bytes");
  MakeDocument("disk/held.ozt", {{"0\\", "Theirs", "their note"}});
  const std::string heldBytes = ReadWholeFile(held);
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  // chosenInADialog tells how the target reaches the command: through a save dialog answered in
  // advance, or as an argument to run. It also decides how many prompts are expected on the full
  // disk and of which kind.
  struct Case {
    const char* name;
    bool chosenInADialog;
    std::function<void(const std::string&)> run;
  } cases[] = {
      {"export", false, [&](const std::string& f) { EXPECT_FALSE(ExportBranchToFile(form, Top(0), f)); }},
      {"rebuilt mirror", false,
       [&](const std::string& f) {
         ConfigOptions.DataSafe.FastMirror = false;
         EXPECT_FALSE(SaveMirrorCopy(form, f));
       }},
      {"new document", true,  // makes its file before it closes the open document
       [&](const std::string&) { form.Menu_NewDocClick(nullptr); }},
  };
  // Comparing the set of names before and after a command reveals a working file left beside the
  // target, which comparing the target's bytes would miss.
  const auto Listing = [&] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(disk.folder()))
      names.insert(entry.path().filename().string());
    return names;
  };
  const std::set<std::string> files = Listing();

  // The other window: its document open for writing, under its lock.
  TStructStorageDocument* other = Dvk().dvk_open(held.c_str(), false, nullptr);
  ASSERT_NE(other, nullptr);
  struct stat before {};
  ASSERT_EQ(::stat(held.c_str(), &before), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts_.asked.clear();
    // The queue must follow the order of the questions: first the save dialog for the new
    // document, then the message that refuses the file.
    if (c.chosenInADialog) prompts_.AnswerSaveFile(QString::fromStdString(held));
    prompts_.AnswerMessageBox(IDOK);
    c.run(held);
    ASSERT_FALSE(prompts_.asked.empty());
    // The refusal is the last prompt in each case. For the new document the save dialog stands
    // before it in the record.
    EXPECT_TRUE(prompts_.asked.back().text.startsWith("The file ' " + QString::fromStdString(held) +
                                                      " ' is a document open in a window of the program"))
        << prompts_.asked.back().text.toStdString();
    struct stat after {};
    ASSERT_EQ(::stat(held.c_str(), &after), 0);
    // Equal bytes alone would not notice a file replaced by an identical one. An unchanged inode
    // number shows that it is still the very file the other window holds.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadWholeFile(held), heldBytes);
    EXPECT_EQ(form.DocFileName(), open);
    EXPECT_EQ(Listing(), files);
  }
  EXPECT_TRUE(Dvk().dvk_close(other));

  disk.Fill();
  // The names are listed again after Fill, so that anything the filling itself puts in the folder
  // is not taken for a leftover of the commands.
  const std::set<std::string> full = Listing();
  // Without a disk of its own the package's writes fail as on a full one.
  std::unique_ptr<TFileSizeLimit> limit;
  // The limit sits in a pointer so that it can be lifted before the end of the test, when the new
  // document must be written successfully.
  if (!disk.mounted()) limit = std::make_unique<TFileSizeLimit>(128);  // the empty header fits
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts_.asked.clear();
    // One message naming the chosen file: the new document's own, or the
    // library's record of the failed copy (no save follows it).
    QString shown;  // the error dialog's headline and details
    if (c.chosenInADialog)
      prompts_.AnswerSaveFile(QString::fromStdString(target)).AnswerMessageBox(IDOK);
    else
      prompts_.AnswerDialog(QDialog::Accepted, [&shown](QDialog& dialog) {
        // The texts are copied while the dialog exists, since the widgets cannot be relied on once
        // run has returned. The captured string lives in the loop body and so outlasts the call
        // that fills it.
        for (QLabel* label : dialog.findChildren<QLabel*>()) shown += label->text() + "\n";
        for (QPlainTextEdit* details : dialog.findChildren<QPlainTextEdit*>()) shown += details->toPlainText();
      });
    c.run(target);
    // The new document accounts for two prompts, its save dialog and the message. The export and
    // the mirror get their path directly and show only the error dialog.
    ASSERT_EQ(prompts_.asked.size(), c.chosenInADialog ? 2u : 1u);
    if (!c.chosenInADialog) {
      // The details too name the chosen file, never the working file beside
      // it that the library wrote.
      EXPECT_TRUE(shown.contains(QString::fromStdString(target))) << shown.toStdString();
      EXPECT_FALSE(shown.contains("/.~or")) << shown.toStdString();
    }
    if (c.chosenInADialog) {
      EXPECT_TRUE(prompts_.asked[1].text.startsWith(QString::fromStdString("' " + target + " ' cannot be written: ")))
          << prompts_.asked[1].text.toStdString();
      EXPECT_EQ(form.DocFileName(), open) << "the open document stays open";
    }
    EXPECT_EQ(ReadWholeFile(target), "the user's own bytes");
    EXPECT_EQ(Listing(), full);
  }
  // Both ways of making writes fail are undone before the last attempt, whichever of them was in
  // force.
  limit.reset();
  disk.Free();
  EXPECT_TRUE(prompts_.failures.empty());

  // With room again the new document takes the file's name, and is open.
  prompts_.AnswerSaveFile(QString::fromStdString(target));
  form.Menu_NewDocClick(nullptr);
  EXPECT_EQ(form.DocFileName(), target);
  EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 1);
  // The new document now counts as open in a window, the state for which the held file was refused
  // above.
  EXPECT_TRUE(IsDocumentOfAWindow(target.c_str()));
  // The folder holds the same names as at the start: the target was replaced under its own name,
  // and neither filler nor working file remains.
  EXPECT_EQ(Listing(), files);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(BranchTransferTest, FastMirrorCopiesTheSavedFileByteForByte) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Saved", "saved note"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  // The folder is created through the library straight in the open document and is not saved. It
  // exists in memory only, which sets the two kinds of mirror apart.
  TFolderEntry* added = Dvk().dvk_get_folder(form.Document(), (kDocRoot + "7\\").c_str(), true);
  ASSERT_NE(added, nullptr);
  ConfigOptions.DataSafe.FastMirror = true;
  const std::string mirror = folder_ + "mirror.ozt";
  ASSERT_TRUE(SaveMirrorCopy(form, mirror));
  // Equality with the file on disk, not with the open document, is the rule for the fast mirror.
  EXPECT_EQ(ReadWholeFile(mirror), ReadWholeFile(open));
  EXPECT_EQ(TreeOfFile(mirror, kDocRoot).count("7\\"), 0u) << "unsaved edits are not in a byte copy";
}

TEST_F(BranchTransferTest, RebuiltMirrorHoldsTheEditsTheRootAndThePassword) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Saved", "saved note"}, {"0\\1\\", "Sub", ""}}, "pw");
  TMainForm& form = Start();
  prompts_.AnswerPassword("pw");
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  // Unsaved edits: an item inside the outline, a folder outside its root.
  auto* added = reinterpret_cast<_TEntryBase*>(Dvk().dvk_get_folder(form.Document(), (kDocRoot + "7\\").c_str(), true));
  ASSERT_NE(added, nullptr);
  Dvk().dvk_entry_sethint(added, "Unsaved");
  // This folder lies outside kDocRoot. The rebuilt copy takes only what is below that root, so the
  // path must be absent from it further down.
  ASSERT_NE(Dvk().dvk_get_folder(form.Document(), "\\Elsewhere\\x\\", true), nullptr);
  ConfigOptions.DataSafe.FastMirror = false;
  const std::string mirror = folder_ + "mirror.ozt";
  ASSERT_TRUE(SaveMirrorCopy(form, mirror));

  std::string report;
  EXPECT_EQ(DumpPackageFile(mirror, &report), 0) << report;
  // The copy is compared with the open document because the edits are not in the source file yet.
  EXPECT_EQ(TreeOfFile(mirror, kDocRoot, &DocumentPasswordPw), TreeOf(form.Document(), kDocRoot));
  EXPECT_EQ(TreeOfFile(mirror, kDocRoot, &DocumentPasswordPw).at("7\\").hint, "Unsaved");
  TStructStorageDocument* copy = Dvk().dvk_open(mirror.c_str(), true, &DocumentPasswordPw);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(Dvk().dvk_doc_passwdok(copy, "pw"));
  EXPECT_FALSE(Dvk().dvk_path_exists(copy, "\\Elsewhere\\"));
  Dvk().dvk_close(copy);
  // Opening without a callback must fail. A rebuilt mirror keeps the document password, unlike an
  // exported branch, which drops the folder password.
  EXPECT_EQ(Dvk().dvk_open(mirror.c_str(), true, nullptr), nullptr) << "the copy asks for the password";
}

TEST_F(BranchTransferTest, TargetsThatAreTheOpenDocumentAreRefusedUntouched) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Keep", "keep me"}});
  // The hard link and the symbolic link lead to the open document under other names, so comparing
  // path strings would not recognise them as the same file.
  ASSERT_EQ(::link(open.c_str(), (folder_ + "hard.ozt").c_str()), 0);
  ASSERT_EQ(::symlink(open.c_str(), (folder_ + "soft.ozt").c_str()), 0);
  const std::string bytes = ReadWholeFile(open);
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  struct Case {
    const char* name;
    std::function<bool(const std::string&)> run;
    const char* message;
  } cases[] = {
      {"export", [&](const std::string& f) { return ExportBranchToFile(form, Top(0), f); }, "is the open document"},
      {"fast mirror",
       [&](const std::string& f) {
         ConfigOptions.DataSafe.FastMirror = true;
         return SaveMirrorCopy(form, f);
       },
       "is the open document"},
      {"rebuilt mirror",
       [&](const std::string& f) {
         ConfigOptions.DataSafe.FastMirror = false;
         return SaveMirrorCopy(form, f);
       },
       "is the open document"},
      {"import", [&](const std::string& f) { return ImportBranchFromFile(form, Top(0), f); },
       "cannot be imported into itself"},
  };
  for (const Case& c : cases) {
    // Four commands times three names make 12 runs. Each must ask exactly one message and leave
    // the bytes as they were, so prompts are cleared and one answer is queued every time.
    for (const std::string& target : {open, folder_ + "hard.ozt", folder_ + "soft.ozt"}) {
      prompts_.asked.clear();
      prompts_.AnswerMessageBox(IDOK);
      EXPECT_FALSE(c.run(target)) << c.name << " " << target;
      ASSERT_EQ(prompts_.asked.size(), 1u) << c.name << " " << target;
      EXPECT_TRUE(prompts_.asked[0].text.contains(c.message)) << prompts_.asked[0].text.toStdString();
      EXPECT_EQ(ReadWholeFile(open), bytes) << c.name << " " << target;
    }
  }
  EXPECT_EQ(Outline(form.MyTreeView1), "Keep\n");
  // The document must also remain usable after the refusals: its notes still load and it can still
  // be saved.
  ASSERT_TRUE(form.SelectNode(Top(0)));
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "keep me");
  EXPECT_TRUE(form.SaveDocument(false));
}

TEST_F(BranchTransferTest, FailingSaveOfTheExportIsReported) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Item", "note"}});
  // Saving fails as a full disk would: false, with the library's record.
  static decltype(&::dvk_rename) rename = nullptr;
  TMainFormStartup startup;
  startup.libraryBound = [](TDVK_DllWrapper& dvk) {
    rename = dvk.dvk_rename;
    // The real rename is called on the root for the error record it leaves in the library. "&&
    // false" then makes the result false whatever the rename returned.
    dvk.dvk_save = [](TStructStorageDocument* doc) { return rename(doc, "\\", "root") != 0 && false; };
  };
  // open.ozt was made before this point, so the replaced save does not affect building it; only
  // the export runs into it.
  TMainForm& form = Start(std::move(startup));
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  prompts_.AnswerDialog(QDialog::Accepted);  // the error dialog
  EXPECT_FALSE(ExportBranchToFile(form, Top(0), folder_ + "out.ozt"));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::Dialog);
}

TEST_F(BranchTransferTest, EscPostedToTheWindowCutsTheCopyAndSwallowsAClick) {
  // The private temp folder must be in place before the listing is taken, so that files of other
  // programs cannot disturb the comparison at the end.
  OwnTempFolder temp;
  const QStringList before = TempFolderListing();
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Item", "note"}, {"0\\1\\", "Sub", "sub note"}});
  TMainForm& form = Start();
  form.show();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  QToolButton* button = form.Btn_MainDelete;
  // A disabled button ignores the mouse, and the test would then pass without any click having
  // been swallowed.
  button->setEnabled(true);
  QSignalSpy clicked(button, &QToolButton::clicked);
  const QPointF at(button->width() / 2.0, button->height() / 2.0);
  // Posted events stay in the queue until the copy looks at it. The press and release stand ahead
  // of Esc, so the copy meets the click first and must not deliver it. The queue takes ownership
  // of the events, hence new without delete.
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, button->mapToGlobal(at),
                                                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, button->mapToGlobal(at),
                                                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  const std::string out = folder_ + "cut.ozt";
  EXPECT_FALSE(ExportBranchToFile(form, Top(0), out));
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_TRUE(prompts_.asked.empty()) << "a cut shows no message";
  // The target was saved with what was copied before the cut: the top item.
  const Tree written = TreeOfFile(out, kDocRoot);
  // The single entry is the folder of the top item: the cut came before its notes and its sub-item
  // were copied. What was copied is still a document that opens.
  EXPECT_EQ(written.size(), 1u);
  EXPECT_EQ(written.at("0\\").hint, "Item");
  EXPECT_EQ(TempFolderListing(), before);
  EXPECT_FALSE(form.IsDocViewOnly());
}

// Looks at the window in the middle of a copy: at the n-th poll it notes the
// status bar and keeps a screenshot.
class TPeekDuringCopy : public TEscapePoller {
 public:
  // The form is held by reference and must outlive the poller.
  TPeekDuringCopy(TMainForm& form, int n) : form_(form), n_(n) {}
  bool PeekEscapeKey(QWidget*) override {
    // The test for equality takes the readings once, so later polls do not overwrite them. If the
    // copy polls fewer than n times, the false and -1 defaults stay and the checks in the test
    // fail.
    if (++polls_ == n_) {
      progressShown = form_.Panel_Progress->isVisible();
      caption = form_.Panel_Progress->Caption();
      value = form_.ProgressBar1->value();
      maximum = form_.ProgressBar1->maximum();
      busy = form_.IsDocViewOnly();
      form_.grab().save(ScreenshotPath("branch_import_progress.png"));
    }
    // False reports that Esc was not pressed, so the copy runs on to its end.
    return false;
  }
  bool progressShown = false, busy = false;
  QString caption;
  int value = -1, maximum = -1;

 private:
  TMainForm& form_;
  int n_, polls_ = 0;
};

TEST_F(BranchTransferTest, ImportShowsItsProgressAndKeepsTheWindowBusy) {
  std::vector<Folder> items;
  // Six top-level items give the progress bar its maximum of 6.
  for (int i = 0; i < 6; ++i) items.push_back({std::to_string(i) + "\\", "Item " + std::to_string(i), "note"});
  const std::string other = MakeDocument("other.ozt", items);
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Target", "target note"}});
  TMainForm& form = Start();
  form.resize(900, 600);
  // The window must be shown, because isVisible() is false for a panel inside a hidden window.
  form.show();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  // The eighth poll comes after the copy has begun to count, so the value must be at least 1. peek
  // is declared before the scoped poller that refers to it and is therefore destroyed after it.
  TPeekDuringCopy peek(form, 8);
  TScopedEscapePoller scoped(peek);
  ASSERT_TRUE(ImportBranchFromFile(form, Top(0), other));
  EXPECT_TRUE(peek.progressShown);
  EXPECT_TRUE(peek.caption.contains("Importing (Esc:Abort)")) << peek.caption.toStdString();
  EXPECT_EQ(peek.maximum, 6);
  EXPECT_GE(peek.value, 1);
  EXPECT_TRUE(peek.busy) << "auto-save, open, close and quit wait while the copy runs";
  EXPECT_FALSE(form.IsDocViewOnly());
  EXPECT_FALSE(form.Panel_Progress->isVisible()) << "the hint line is back";
}

TEST_F(BranchTransferTest, CommandsFromTheMenus) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Item", "note"}});
  const std::string other = MakeDocument("other.ozt", {{"0\\", "Other", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));

  // Export: the proposed names count up within a run.
  prompts_.AnswerSaveFile(QString::fromStdString(folder_ + "e1.ozt"));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ExportToBranch));
  prompts_.AnswerSaveFile(QString::fromStdString(folder_ + "e2.ozt"));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ExportToBranch));
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[0].caption, "Export branch");
  const QString first = prompts_.asked[0].text;
  ASSERT_TRUE(first.startsWith("branch_"));
  // "branch_" has 7 characters, so mid(7) is the number: after "branch_4" the next proposal must
  // be "branch_5". The starting number is not assumed.
  EXPECT_EQ(prompts_.asked[1].text, "branch_" + QString::number(first.mid(7).toInt() + 1));
  EXPECT_EQ(TreeOfFile(folder_ + "e2.ozt", kDocRoot).at("0\\").hint, "Item");
  // The remembered path is that of the later export, e2, not e1.
  EXPECT_STREQ(ConfigOptions.PathHistory.Branch.c_str(), (folder_ + "e2.ozt").c_str());

  // Import below the first item when none is selected.
  prompts_.asked.clear();
  form.SelectNode(nullptr);
  prompts_.AnswerFiles({QString::fromStdString(other)});
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportFromBranch));
  EXPECT_EQ(prompts_.asked.at(0).caption, "Import branch");
  EXPECT_EQ(Outline(form.MyTreeView1), "Item\n  Other\n");

  // Save a copy, offered as "<title>_N".
  prompts_.asked.clear();
  // The import above has not been saved, so only the rebuilt copy can hold "Other". A fast mirror
  // would copy the file on disk without it.
  ConfigOptions.DataSafe.FastMirror = false;
  prompts_.AnswerSaveFile(QString::fromStdString(folder_ + "copy.ozt"));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_SaveMirror));
  EXPECT_EQ(prompts_.asked.at(0).caption, "Save a copy");
  EXPECT_TRUE(prompts_.asked.at(0).text.startsWith("Orlune_"));
  EXPECT_EQ(TreeOfFile(folder_ + "copy.ozt", kDocRoot).at("0\\0\\").hint, "Other");

  // A cancelled dialog does nothing.
  prompts_.asked.clear();
  // An empty file name stands for a cancelled dialog. The command still counts as triggered, so
  // TriggerCommand returns true, and no further question may follow.
  prompts_.AnswerSaveFile("");
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ExportToBranch));
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(BranchTransferTest, AnImportShowsTheNewSubItemsAndTheDialogKeepsItsFilter) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Item", "note"}});
  const std::string other = MakeDocument("other.ozt", {{"0\\", "Other", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  ASSERT_TRUE(form.SelectNode(Top(0)));
  // The panel's caption is read only after pending events have run, both here and after the
  // import, so that a delayed update is not missed.
  QApplication::processEvents();
  ASSERT_EQ(form.Panel_TreeNodeStat->Caption(), "No Sub");
  // The second argument is the filter the dialog is left on. The next import dialog must open with
  // it, although the first one opened on filter 1.
  prompts_.AnswerFiles({QString::fromStdString(other)}, 2);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportFromBranch));
  QApplication::processEvents();
  EXPECT_EQ(Outline(form.MyTreeView1), "Item\n  Other\n");
  EXPECT_EQ(form.SelectedNode(), Top(0));
  EXPECT_NE(form.Panel_TreeNodeStat->Caption(), "No Sub") << "the selected item has a sub-item now";
  EXPECT_FALSE(form.Panel_TreeNodeStat->Caption().isEmpty());

  prompts_.AnswerFiles({});  // cancelled
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportFromBranch));
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[0].filterIndex, 1);
  EXPECT_EQ(prompts_.asked[1].filterIndex, 2) << "opened on the filter it was left on";
}

}  // namespace

namespace {

// A file that is no document, imported as a branch, is named as File > Open
// names it, not by the library's header error; the outline is unchanged.
TEST_F(BranchTransferTest, ImportOfAFileThatIsNoDocumentSaysSo) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Item", "note"}});
  const std::string letter = folder_ + "letter.ozt";
  // 300 bytes of "x" are no document although the name ends in .ozt, so the refusal has to come
  // from the content.
  Write(letter, std::string(300, 'x'));
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  prompts_.asked.clear();
  QString shown;
  // Two answers are queued in the order of the questions: the file dialog, then the error dialog
  // that is closed by rejecting it.
  prompts_.AnswerFiles({QString::fromStdString(letter)}).AnswerDialog(QDialog::Rejected, [&shown](QDialog& dialog) {
    auto* error = dynamic_cast<TDlgBox_ErrMsgForm*>(&dialog);
    // ASSERT leaves only this lambda, not the test. The text then stays empty and the comparison
    // below fails as well.
    ASSERT_NE(error, nullptr);
    shown = error->Label_Msg->text();
  });
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportFromBranch));
  EXPECT_EQ(prompts_.Pending(), 0);
  EXPECT_EQ(shown.toStdString(), "' " + letter + " ' is not an Orlune document.");
  EXPECT_EQ(Outline(form.MyTreeView1), "Item\n");
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
