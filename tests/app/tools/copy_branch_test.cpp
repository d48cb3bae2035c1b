// The copy engine against the real library: what is copied, how it is
// stored, names that clash, Esc, and failures.
#include "tools/copy_branch.h"

#include <QProgressBar>
#include <set>

#include "content/password_callback.h"
#include "foundation/dvk_error_record.h"
#include "mainform/main_form_state.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/escape_poller_double.h"
#include "support/own_temp_folder.h"
#include "tools/user_cancel.h"

namespace {

// Runs the copy between two documents made by TDocBuilder and reads the destination back through
// the library. The results are checked as stored entries, not as what the window shows.
class CopyBranchTest : public DocumentsTest {
 protected:
  // Copies source's folder into dest's folder through the window's binding.
  bool Copy(TStructStorageDocument* source, const std::string& from, TStructStorageDocument* dest,
            const std::string& to, int flags, TDvkErrorRecord* error = nullptr, TAutoHintLine* hint = nullptr) {
    // Takes the error before the hint, while the engine expects the hint first; both may be left
    // null.
    return CopyBranchToDocument(*form_, source, dest, from, to, flags, hint, error);
  }
  // The keys are paths relative to the folder, and those of folders end in a backslash, such as
  // "x\\" and "x\\inner.txt". The folder itself is not among them.
  std::map<std::string, TDocEntry> Tree(TStructStorageDocument* doc, const std::string& folder) {
    return DocTree(Dvk(), doc, folder, folder_ + "tree.out");
  }
  std::set<std::string> Names(TStructStorageDocument* doc, const std::string& folder) {
    std::set<std::string> out;
    for (const auto& [path, entry] : Tree(doc, folder)) out.insert(path);
    return out;
  }
};

// The contents of the source folder are copied, not the folder itself, so an empty one adds
// nothing to the destination. It still counts as one step of the progress bar.
TEST_F(CopyBranchTest, EmptyFolderCopiesAndStepsTheProgressOnce) {
  Start();
  TDocBuilder source(Dvk(), folder_ + "s.ozt");
  source.Item("empty");
  TDocBuilder dest(Dvk(), folder_ + "d.ozt");
  dest.Item("into");
  TAutoHintLine hint("Copying", false, false);
  hint.ShowProgress(10, "Copying (Esc:Abort)");
  EXPECT_TRUE(Copy(source.Document(), kDocRoot + "empty\\", dest.Document(), kDocRoot + "into\\", 0, nullptr, &hint));
  EXPECT_EQ(form_->ProgressBar1->value(), 1);
  EXPECT_TRUE(Names(dest.Document(), kDocRoot + "into\\").empty());
}

TEST_F(CopyBranchTest, SmallFilesAndShortcutsAreStoredPlainAndTheDefaultComesBack) {
  Start();
  // The limit is inclusive: a file of 128 bytes is stored plain, and one of 129 gets the
  // destination's default method.
  ConfigOptions.application.MinZipSize = 128;
  TDocBuilder source(Dvk(), folder_ + "s.ozt");
  // The shortcut is 3000 bytes, far above the limit, so its plain storage below comes from being a
  // shortcut and not from its size.
  source.Item("a")
      .Attach("at_limit.bin", std::string(128, 'x'))
      .Attach("above.bin", std::string(129, 'x'))
      .Attach("empty.bin", "")
      .Shortcut("link.url", std::string(3000, 'p'));
  TDocBuilder dest(Dvk(), folder_ + "d.ozt");
  dest.Item("b");
  // The method for larger files comes from this default of the destination. The copy has to change
  // it for the plain ones, and the last line checks that it is back.
  ASSERT_TRUE(Dvk().dvk_set_defpackmethod(dest.Document(), DVK_PACK_LZ));
  ASSERT_TRUE(Copy(source.Document(), kDocRoot + "a\\", dest.Document(), kDocRoot + "b\\", 0));
  const auto tree = Tree(dest.Document(), kDocRoot + "b\\");
  struct Case {
    const char* name;
    int32_t pack;
  } cases[] = {{"at_limit.bin", DVK_PACK_STORED},
               {"above.bin", DVK_PACK_LZ},
               {"empty.bin", DVK_PACK_STORED},
               {"link.url", DVK_PACK_STORED}};
  for (const Case& c : cases) {
    // Stops with the missing name here, because at() would throw an exception that does not say
    // which entry was absent.
    ASSERT_TRUE(tree.count(c.name)) << c.name;
    EXPECT_EQ(tree.at(c.name).packMethod, c.pack) << c.name;
  }
  EXPECT_EQ(tree.at("link.url").appAttr, 1);
  EXPECT_EQ(Dvk().dvk_get_defpackmethod(dest.Document()), DVK_PACK_LZ);
}

// Replaces dvk_import_file: records the destination's default pack method at
// each call, and throws at the call numbered throwAt.
struct TImportSpy {
  // The library's entry is a plain function pointer that carries no state, so the replacement
  // keeps its state in static members. They outlive a window, and Startup() sets them afresh.
  static inline decltype(&::dvk_import_file) real = nullptr;
  static inline decltype(&::dvk_get_defpackmethod) packOf = nullptr;
  static inline std::vector<int32_t> methods;
  static inline int throwAt = -1;
  // The call is recorded before the throw, so a failing import is in the list as well. Calls count
  // from 1, and a throwAt of -1 never matches.
  static int32_t Import(TStructStorageDocument* doc, const char* path, const char* disk) {
    methods.push_back(packOf(doc));
    if (int(methods.size()) == throwAt) throw std::runtime_error("import failed");
    return real(doc, path, disk);
  }
  // Returns startup settings whose callback swaps the import function once the library is bound.
  // The real pointer must be read before Import is put in its place; the other way round, Import
  // would call itself without end.
  static TMainFormStartup Startup(int throwAtCall) {
    methods.clear();
    throwAt = throwAtCall;
    TMainFormStartup startup;
    startup.libraryBound = [](TDVK_DllWrapper& dvk) {
      real = dvk.dvk_import_file;
      packOf = dvk.dvk_get_defpackmethod;
      dvk.dvk_import_file = &Import;
    };
    return startup;
  }
};

TEST_F(CopyBranchTest, DefaultPackMethodIsRestoredAfterEveryFileAndAfterAnException) {
  // The first round runs through without an exception, the second throws at the first import.
  for (const int throwAt : {-1, 1}) {
    Start(TImportSpy::Startup(throwAt));
    TDocBuilder source(Dvk(), folder_ + "s.ozt");
    // Listed in name order: small, big, small.
    source.Item("a").Attach("1.bin", "small").Attach("2.bin", std::string(4000, 'b')).Attach("3.bin", "small");
    TDocBuilder dest(Dvk(), folder_ + "d.ozt");
    dest.Item("b");
    ASSERT_TRUE(Dvk().dvk_set_defpackmethod(dest.Document(), DVK_PACK_LZ));
    if (throwAt < 0) {
      EXPECT_TRUE(Copy(source.Document(), kDocRoot + "a\\", dest.Document(), kDocRoot + "b\\", 0));
      // The middle entry is the telling one. Were the default not put back after 1.bin, the
      // 4000-byte file would be recorded as DVK_PACK_STORED too.
      EXPECT_EQ(TImportSpy::methods, (std::vector<int32_t>{DVK_PACK_STORED, DVK_PACK_LZ, DVK_PACK_STORED}));
    } else {
      // The exception leaves the copy while the default is switched to plain storage for 1.bin, so
      // the check after the branches shows that unwinding restores it.
      EXPECT_THROW(Copy(source.Document(), kDocRoot + "a\\", dest.Document(), kDocRoot + "b\\", 0), std::runtime_error);
      EXPECT_EQ(TImportSpy::methods, (std::vector<int32_t>{DVK_PACK_STORED}));
    }
    EXPECT_EQ(Dvk().dvk_get_defpackmethod(dest.Document()), DVK_PACK_LZ) << throwAt;
    // Both documents are closed and the window is dropped before the next round, which starts
    // another window with its own spy and uses the same file names.
    source.Close();
    dest.Close();
    form_.reset();
  }
}

TEST_F(CopyBranchTest, RemovedEntriesFollowTheFlags) {
  Start();
  TDocBuilder source(Dvk(), folder_ + "s.ozt");
  // The source has a live and a removed file at the top, a removed folder holding one of each, and
  // a live folder without content. That is enough to tell the two flags apart.
  source.Item("a").Attach("live.txt", "live").RemovedFile("old.txt", "old");
  source.Item("a\\gone").Title("Gone").Attach("in.txt", "in").RemovedFile("in_old.txt", "in old").Removed();
  source.Item("a\\kept").Title("Kept");
  // The flags work independently. With kCopyRemovedFolders alone, "gone" arrives with its live
  // file in.txt, but in_old.txt inside it stays behind; that one needs both flags.
  struct Case {
    int flags;
    std::set<std::string> names;
  } cases[] = {
      {0, {"live.txt", "kept\\"}},
      {kCopyRemovedFiles, {"live.txt", "old.txt.~.1", "kept\\"}},
      {kCopyRemovedFolders, {"live.txt", "kept\\", "gone.~.1\\", "gone.~.1\\in.txt"}},
      {kCopyRemovedFiles | kCopyRemovedFolders,
       {"live.txt", "old.txt.~.1", "kept\\", "gone.~.1\\", "gone.~.1\\in.txt", "gone.~.1\\in_old.txt.~.1"}},
  };
  for (const Case& c : cases) {
    TDocBuilder dest(Dvk(), folder_ + "d.ozt");
    dest.Item("b");
    ASSERT_TRUE(Copy(source.Document(), kDocRoot + "a\\", dest.Document(), kDocRoot + "b\\", c.flags)) << c.flags;
    EXPECT_EQ(Names(dest.Document(), kDocRoot + "b\\"), c.names) << c.flags;
    // A removed entry stays removed in the copy.
    for (const auto& [path, entry] : Tree(dest.Document(), kDocRoot + "b\\")) {
      // Cuts the trailing backslash of a folder so that the last path part can be taken next:
      // "gone.~.1\\" becomes "gone.~.1". For a path without a backslash, find_last_of returns
      // npos, and npos + 1 is 0, which keeps the whole name.
      const std::string name = path.substr(0, path.find_last_not_of('\\') + 1);
      // Only the last part of the path is compared with the attribute. In "gone.~.1\\in.txt" the
      // folder is removed, but the file in it has no mark of its own and must not carry the bit.
      EXPECT_EQ((entry.attr & 4) != 0, name.substr(name.find_last_of('\\') + 1).find(".~.") != std::string::npos)
          << path;
    }
  }
}

TEST_F(CopyBranchTest, SameBranchTwiceGetsHexadecimalNamesAndKeepsTitles) {
  Start();
  TDocBuilder source(Dvk(), folder_ + "s.ozt");
  source.Item("a").Attach("note.txt", "n1", DVK_PACK_ZLIB, "a comment").Attach("README", "r");
  source.Item("a\\x").Title("Item X").Attach("inner.txt", "i");
  source.Item("a\\y").Title("Item Y");
  TDocBuilder dest(Dvk(), folder_ + "d.ozt");
  dest.Item("b");
  // The first round finds an empty folder and keeps the names; in the second all four names at the
  // top are taken.
  for (int round = 0; round < 2; ++round)
    ASSERT_TRUE(Copy(source.Document(), kDocRoot + "a\\", dest.Document(), kDocRoot + "b\\", 0)) << round;
  const auto tree = Tree(dest.Document(), kDocRoot + "b\\");
  std::map<std::string, std::string> hints;
  for (const auto& [path, entry] : tree) hints[path] = entry.hint;
  // The second round hands out one sequence over files and then folders: note.txt becomes 0,
  // README 1, x 2 and y 3. inner.txt keeps its name, since the new folder "2\\" has nothing to
  // clash with. The hint is then what still tells an item's title.
  const std::map<std::string, std::string> expected = {
      {"note.txt", "a comment"}, {"README", ""}, {"x\\", "Item X"}, {"x\\inner.txt", ""}, {"y\\", "Item Y"},
      {"0", "a comment"},        {"1", ""},      {"2\\", "Item X"}, {"2\\inner.txt", ""}, {"3\\", "Item Y"},
  };
  EXPECT_EQ(hints, expected);
  // The contents show which file received which number, which the hints alone tell less directly.
  EXPECT_EQ(tree.at("0").content, "n1");
  EXPECT_EQ(tree.at("1").content, "r");
}

TEST_F(CopyBranchTest, ClashingNamesSkipEveryTakenNumberIgnoringCase) {
  Start();
  TDocBuilder source(Dvk(), folder_ + "s.ozt");
  source.Item("a\\A").Title("new A");
  source.Item("a\\c").Title("new c");
  TDocBuilder dest(Dvk(), folder_ + "d.ozt");
  // The letters clash with the source names in the other case: "A" meets "a", and "c" meets "C". 0
  // and 1 are taken, so "A" becomes 2; for "c" that 2 is now used and 3 was taken before, which
  // leaves 4.
  for (const char* taken : {"b\\0", "b\\1", "b\\3", "b\\a", "b\\C"}) dest.Item(taken);
  ASSERT_TRUE(Copy(source.Document(), kDocRoot + "a\\", dest.Document(), kDocRoot + "b\\", 0));
  const auto tree = Tree(dest.Document(), kDocRoot + "b\\");
  EXPECT_EQ(tree.at("2\\").hint, "new A");
  EXPECT_EQ(tree.at("4\\").hint, "new c");
  // Five folders from before plus two new ones, so nothing was merged or replaced.
  EXPECT_EQ(tree.size(), 7u);
}

TEST_F(CopyBranchTest, CancelledPasswordPromptStopsQuietly) {
  Start();
  {
    // The block ends the builder's hold on the file before it is opened again below, this time
    // with the callback that asks for passwords.
    TDocBuilder build(Dvk(), folder_ + "s.ozt");
    build.Item("a\\open").Attach("f.txt", "f");
    build.Item("a\\secret").Attach("s.txt", "s");
    build.FolderPassword("a\\secret", "pw").Save();
  }
  // This pointer belongs to no builder, so the test closes it by hand at the end.
  TStructStorageDocument* source = Dvk().dvk_open((folder_ + "s.ozt").c_str(), true, &AskPasswordCallback);
  ASSERT_NE(source, nullptr);
  TDocBuilder dest(Dvk(), folder_ + "d.ozt");
  dest.Item("b");
  prompts_.AnswerPassword("", false);
  TDvkErrorRecord error;
  // Filled in beforehand to show that the copy clears the record. A cancelled prompt returns false
  // with an empty record, and a caller can tell it from a real failure by that.
  error.message = "not touched";
  EXPECT_FALSE(Copy(source, kDocRoot + "a\\", dest.Document(), kDocRoot + "b\\", 0, &error));
  EXPECT_TRUE(error.Empty());
  // One question and no more: after the refusal the copy does not ask again for the same folder.
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::Password);
  EXPECT_TRUE(prompts_.failures.empty());
  // What came before the protected folder stays.
  EXPECT_EQ(Names(dest.Document(), kDocRoot + "b\\"), (std::set<std::string>{"open\\", "open\\f.txt", "secret\\"}));
  Dvk().dvk_close(source);
}

TEST_F(CopyBranchTest, FailingLibraryCallKeepsItsErrorRecord) {
  Start();
  TDocBuilder source(Dvk(), folder_ + "s.ozt");
  source.Item("a").Attach("f.txt", "f");
  TDocBuilder dest(Dvk(), folder_ + "d.ozt");
  dest.Item("b");
  // A read-only destination refuses the import; the record survives the
  // pack-method guard that ends after it.
  ASSERT_TRUE(dest.Save().Document());
  // The path is read while the builder is still open, as the file is opened again from it after
  // the close.
  const std::string destFile = dest.FilePath();
  dest.Close();
  TStructStorageDocument* readOnly = Dvk().dvk_open(destFile.c_str(), true, nullptr);
  ASSERT_NE(readOnly, nullptr);
  TDvkErrorRecord error;
  // Returns false just as a cancelled prompt does, but here the record is filled.
  EXPECT_FALSE(Copy(source.Document(), kDocRoot + "a\\", readOnly, kDocRoot + "b\\", 0, &error));
  EXPECT_EQ(error.id, "_TEntryBase.ReadOnlyDVKFile") << "the failure is reported, not lost";
  Dvk().dvk_close(readOnly);
}

TEST_F(CopyBranchTest, EscapeStopsTheCopyAndLeavesNoTemporaryFile) {
  // Gives the test a temporary folder of its own, so that files of other programs cannot change
  // the listings compared below.
  OwnTempFolder temp;
  Start();
  TDocBuilder source(Dvk(), folder_ + "s.ozt");
  source.Item("a").Attach("1.txt", "one").Attach("2.txt", "two").Attach("3.txt", "three");
  source.Item("a\\sub").Attach("4.txt", "four");
  // Taken after the window and the source exist, so their own temporary files, if there are some,
  // are part of the reference.
  const QStringList before = TempFolderListing();
  for (const int at : {1, 3, 5}) {
    TDocBuilder dest(Dvk(), folder_ + "d.ozt");
    dest.Item("b");
    // Stands in for the keyboard and reports Esc at the poll with this number. It is declared
    // before the object that installs it, so it is destroyed after it.
    TEscapeAfterPolls poller(at);
    TScopedEscapePoller scoped(poller);
    // Esc leaves the copy as an exception and not as a false result. Getting past the call is
    // therefore recorded as a failure.
    try {
      Copy(source.Document(), kDocRoot + "a\\", dest.Document(), kDocRoot + "b\\", 0);
      ADD_FAILURE() << "no cancel at poll " << at;
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Cancelled by user");
    }
    // The polls come before the three files, the sub-folder and its file.
    const std::set<std::string> copied[] = {{}, {}, {"1.txt", "2.txt"}, {}, {"1.txt", "2.txt", "3.txt", "sub\\"}};
    // The table is indexed by poll number minus one; the entries for polls 2 and 4 are empty
    // fillers that are not read. At poll 3 two files are already across, and at poll 5 the folder
    // "sub\\" exists but its file does not.
    EXPECT_EQ(Names(dest.Document(), kDocRoot + "b\\"), copied[at - 1]) << at;
    EXPECT_EQ(TempFolderListing(), before) << at;
  }
}

TEST_F(CopyBranchTest, DeepChainIsCopiedWithoutRecursion) {
  Start();
  TDocBuilder source(Dvk(), folder_ + "s.ozt");
  std::string path = "a";
  // Builds 300 nested folders below "a", a path of over 600 characters, so the copy has to cope
  // with long paths as well as depth.
  for (int i = 0; i < 300; ++i) path += "\\d";
  source.Item(path).Attach("leaf.txt", "leaf");
  TDocBuilder dest(Dvk(), folder_ + "d.ozt");
  dest.Item("b");
  // Polls count from 1, so with 0 Esc is not reported. The double also keeps a real key press out
  // of this long copy.
  TEscapeAfterPolls never(0);
  TScopedEscapePoller scoped(never);
  ASSERT_TRUE(Copy(source.Document(), kDocRoot + "a\\", dest.Document(), kDocRoot + "b\\", 0));
  std::string leaf = kDocRoot + "b\\";
  // The copy starts inside "a", so that name is missing from the destination path, and the 300
  // levels hang directly below "b".
  for (int i = 0; i < 300; ++i) leaf += "d\\";
  EXPECT_TRUE(Dvk().dvk_path_exists(dest.Document(), (leaf + "leaf.txt").c_str()));
}

}  // namespace
