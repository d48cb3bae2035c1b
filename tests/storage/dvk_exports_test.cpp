// The real libdvk.so, loaded with dlopen from the program folder as the
// program loads it: every export binds by name, answers a null handle with
// its null value, and one scenario runs end to end through the exports.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "storage/dvk_api.h"
#include "support/dvk_library.h"
#include "tests/storage/package_test_support.h"
#include "support/file_size_limit.h"
#include "support/scratch_dir.h"
#include "support/small_disk.h"

namespace {

// The loaded library, with the two error helpers these tests share.
struct Dvk : TDvkLibrary {
  std::string Msg() const { return _error_getmsg(); }
  // Fills the record with a real failure.
  void Fail() const { dvk_open("/nonexistent/orlune/none.ozt", true, nullptr); }
};

// The library is loaded on the first call and then shared by the tests of this process, so the
// error record one test leaves behind is still there when the next one starts.
Dvk& Lib() {
  static Dvk lib;
  return lib;
}

class DvkExports : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so no test calls through an export that
  // did not bind. The process id and the test name in the folder name keep parallel runs and
  // neighbouring tests out of each other's files.
  void SetUp() override {
    ASSERT_NE(Lib().handle, nullptr) << dlerror();
    ASSERT_EQ(Lib().missing, 0);
    dir_ = ::testing::TempDir() + "dvk_exports_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::mkdir(dir_.c_str(), 0700);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  std::string dir_;
};

// Each case first fills the record with a real failure, then calls one export with a null handle
// and expects both its null value and an empty record. The last part covers the calls that leave
// the record as it was.
TEST_F(DvkExports, NullHandlesGiveNullValuesAndClearTheRecord) {
  const Dvk& d = Lib();
  // The nulls are typed variables because the exports take different handle types, and the lambdas
  // below capture them by reference.
  TStructStorageDocument* doc = nullptr;
  _TEntryBase* e = nullptr;
  TFolderEntry* f = nullptr;
  TFileEntry* file = nullptr;
  // The null value differs by export and is part of the contract: closing, saving, purging or
  // flushing nothing counts as success and gives true, most counts and sizes give -1, and an
  // unknown pack method is -2. The last rows have no handle to pass and use null or nonexistent
  // paths instead.
  const struct {
    const char* name;
    std::function<bool()> isNullValue;
  } cases[] = {
      {"dvk_close", [&] { return d.dvk_close(doc) == true; }},
      {"dvk_save", [&] { return d.dvk_save(doc) == true; }},
      {"dvk_mark_removed", [&] { return d.dvk_mark_removed(doc, "x") == 0; }},
      {"dvk_purge", [&] { return d.dvk_purge(doc, true) == true; }},
      {"dvk_flush", [&] { return d.dvk_flush(doc) == true; }},
      {"dvk_make_mirror", [&] { return d.dvk_make_mirror(doc, "x") == -1; }},
      {"dvk_optimizeforsize", [&] { return d.dvk_optimizeforsize(doc, nullptr, 0) == -1; }},
      {"dvk_copy", [&] { return d.dvk_copy(doc, "a", "b", -1, 0) == nullptr; }},
      {"dvk_move", [&] { return d.dvk_move(doc, "a", "b", -1, 0) == nullptr; }},
      {"dvk_rename", [&] { return d.dvk_rename(doc, "a", "b") == 0; }},
      {"dvk_export_file", [&] { return d.dvk_export_file(doc, "a", "b") == -1; }},
      {"dvk_import_file", [&] { return d.dvk_import_file(doc, "a", "b") == -1; }},
      {"dvk_updatefile_bytime", [&] { return d.dvk_updatefile_bytime(doc, "a", "b") == -1; }},
      {"dvk_copy_docpwd", [&] { return d.dvk_copy_docpwd(doc, nullptr) == 0; }},
      {"dvk_get_folder", [&] { return d.dvk_get_folder(doc, "", true) == nullptr; }},
      {"dvk_get_file", [&] { return d.dvk_get_file(doc, "a", true) == nullptr; }},
      {"dvk_get_filecount", [&] { return d.dvk_get_filecount(doc, "", -1) == 0; }},
      {"dvk_get_foldercount", [&] { return d.dvk_get_foldercount(doc, "", -1) == 0; }},
      {"dvk_get_attr", [&] { return d.dvk_get_attr(doc, "a") == 0; }},
      {"dvk_enum_entries", [&] { return d.dvk_enum_entries(doc, "", nullptr, true, 0) == false; }},
      {"dvk_path_exists", [&] { return d.dvk_path_exists(doc, "a") == false; }},
      {"dvk_ismodified", [&] { return d.dvk_ismodified(doc) == false; }},
      {"dvk_isreadonly", [&] { return d.dvk_isreadonly(doc) == false; }},
      {"dvk_isbuffered", [&] { return d.dvk_isbuffered(doc) == false; }},
      {"dvk_get_defpackmethod", [&] { return d.dvk_get_defpackmethod(doc) == -2; }},
      {"dvk_get_defpacklevel", [&] { return d.dvk_get_defpacklevel(doc) == -1; }},
      {"dvk_get_pwdhash", [&] { return d.dvk_get_pwdhash(doc) == 0; }},
      {"dvk_doc_passwdok", [&] { return d.dvk_doc_passwdok(doc, "") == false; }},
      {"dvk_lock_passwdok", [&] { return d.dvk_lock_passwdok(doc, "") == false; }},
      {"dvk_set_buffered", [&] { return d.dvk_set_buffered(doc, true) == false; }},
      {"dvk_set_defpackmethod", [&] { return d.dvk_set_defpackmethod(doc, 0) == false; }},
      {"dvk_set_defpacklevel", [&] { return d.dvk_set_defpacklevel(doc, 1) == false; }},
      {"dvk_set_passwd", [&] { return d.dvk_set_passwd(doc, "") == false; }},
      {"dvk_set_folderpasswd", [&] { return d.dvk_set_folderpasswd(doc, "", "") == false; }},
      {"dvk_set_integritycheck", [&] { return d.dvk_set_integritycheck(doc, true) == false; }},
      {"dvk_lock", [&] { return d.dvk_lock(doc, "x") == false; }},
      {"dvk_unlock", [&] { return d.dvk_unlock(doc, "x") == false; }},
      {"dvk_islocked", [&] { return d.dvk_islocked(doc) == false; }},
      {"dvk_get_blockcount", [&] { return d.dvk_get_blockcount(doc) == -1; }},
      {"dvk_get_totalsize", [&] { return d.dvk_get_totalsize(doc) == -1; }},
      {"dvk_get_fragmentsize", [&] { return d.dvk_get_fragmentsize(doc) == -1; }},
      {"dvk_get_streamsize", [&] { return d.dvk_get_streamsize(doc) == -1; }},
      {"dvk_entry_gettime",
       [&] {
         // The time comes back by value, so there is no pointer to test; a null handle gives a
         // record with all eight fields zero.
         const TEntryTime t = d.dvk_entry_gettime(e, 0);
         return t.year == 0 && t.month == 0 && t.day == 0 && t.dayOfWeek == 0 && t.hour == 0 && t.minute == 0 &&
                t.second == 0 && t.milliseconds == 0;
       }},
      {"dvk_entry_getname", [&] { return std::string(d.dvk_entry_getname(e)).empty(); }},
      {"dvk_entry_gethint", [&] { return std::string(d.dvk_entry_gethint(e)).empty(); }},
      {"dvk_entry_getattr", [&] { return d.dvk_entry_getattr(e) == 0; }},
      {"dvk_entry_getappattr", [&] { return d.dvk_entry_getappattr(e) == 0; }},
      {"dvk_entry_getowner", [&] { return d.dvk_entry_getowner(e) == nullptr; }},
      {"dvk_entry_getindex", [&] { return d.dvk_entry_getindex(e) == -1; }},
      {"dvk_entry_setname", [&] { return d.dvk_entry_setname(e, "x") == 0; }},
      {"dvk_entry_sethint", [&] { return d.dvk_entry_sethint(e, "x") == false; }},
      {"dvk_entry_setattr", [&] { return d.dvk_entry_setattr(e, 1) == false; }},
      {"dvk_entry_setappattr", [&] { return d.dvk_entry_setappattr(e, 1) == false; }},
      {"dvk_entry_moveto", [&] { return d.dvk_entry_moveto(e, 0) == -1; }},
      {"dvk_entry_unremove", [&] { return d.dvk_entry_unremove(e) == false; }},
      {"dvk_entry_insextra", [&] { return d.dvk_entry_insextra(e, 0, 1) == false; }},
      {"dvk_entry_setextra", [&] { return d.dvk_entry_setextra(e, 0, 1) == 0; }},
      {"dvk_entry_addextra", [&] { return d.dvk_entry_addextra(e, 1) == false; }},
      {"dvk_entry_delextra", [&] { return d.dvk_entry_delextra(e, 1) == 0; }},
      {"dvk_entry_delextra_pos", [&] { return d.dvk_entry_delextra_pos(e, 0) == 0; }},
      {"dvk_entry_getextra", [&] { return d.dvk_entry_getextra(e, 0, 7) == 0; }},
      {"dvk_folder_getfile", [&] { return d.dvk_folder_getfile(f, "x", true) == nullptr; }},
      {"dvk_folder_getpwdhash", [&] { return d.dvk_folder_getpwdhash(f) == 0; }},
      {"dvk_folder_entryexist", [&] { return d.dvk_folder_entryexist(f, "x") == false; }},
      {"dvk_folder_setpasswd", [&] { return d.dvk_folder_setpasswd(f, "x") == false; }},
      {"dvk_folder_sortbyhint", [&] { return d.dvk_folder_sortbyhint(f, true, true, true) == -1; }},
      {"dvk_folder_sortbycreatetime", [&] { return d.dvk_folder_sortbycreatetime(f, true, true) == -1; }},
      {"dvk_folder_sortbymodifytime", [&] { return d.dvk_folder_sortbymodifytime(f, true, true) == -1; }},
      {"dvk_folder_subfoldercount", [&] { return d.dvk_folder_subfoldercount(f, true) == -1; }},
      {"dvk_folder_filescount", [&] { return d.dvk_folder_filescount(f, true) == -1; }},
      {"dvk_folder_passwdok", [&] { return d.dvk_folder_passwdok(f, "") == false; }},
      {"dvk_file_exportto", [&] { return d.dvk_file_exportto(file, "x") == -1; }},
      {"dvk_file_getsize", [&] { return d.dvk_file_getsize(file, true) == 0; }},
      {"dvk_file_getpackmethod", [&] { return d.dvk_file_getpackmethod(file) == -2; }},
      {"dvk_file_getpacklevel", [&] { return d.dvk_file_getpacklevel(file) == -1; }},
      {"_dvk_comparetime", [&] { return d._dvk_comparetime(nullptr, nullptr) == 0; }},
      {"_dvk_checkfile", [&] { return d._dvk_checkfile(nullptr) == 0; }},
      {"_pack_file", [&] { return d._pack_file("/nonexistent/a", "/nonexistent/b", 0, 6) == false; }},
      {"_unpack_file", [&] { return d._unpack_file("/nonexistent/a", "/nonexistent/b", 0) == false; }},
  };
  for (const auto& c : cases) {
    // The record is filled again for each case because the one before has just cleared it. Without
    // this the two checks for an empty record would pass even for an export that never touches it.
    d.Fail();
    ASSERT_EQ(d.Id(), "TMyFileStream.OpenFileErr");
    EXPECT_TRUE(c.isNullValue()) << c.name;
    EXPECT_EQ(d.Id(), "") << c.name;
    EXPECT_EQ(d.Msg(), "") << c.name;
  }
  // dvk_get_hint tests its handle before clearing the record; the getters
  // never touch it.
  d.Fail();
  EXPECT_STREQ(d.dvk_get_hint(doc, "a"), "");
  EXPECT_EQ(d.Id(), "TMyFileStream.OpenFileErr");
  EXPECT_EQ(d._get_version(), 0x20004);
  EXPECT_STREQ(d._get_packname(-2), "-ERROR-");
  EXPECT_STRNE(d._get_copyright(), "");
  EXPECT_STRNE(d._get_contactmsg(), "");
  EXPECT_STRNE(d._error_getwhere(), "");
  EXPECT_STRNE(d._error_getparameters(), "");
  EXPECT_STRNE(d._error_getcomments(), "");
  // The failure recorded before dvk_get_hint is still there after the getters, which shows that
  // reading the record does not consume it.
  EXPECT_EQ(d.Id(), "TMyFileStream.OpenFileErr");
}

// Handles are plain pointers to the caller, so a wrong cast compiles. The test passes a file as a
// folder, a folder as a file, a purged entry and a closed document, and expects the export's
// failure value together with .InvalidHandle.
TEST_F(DvkExports, WrongKindAndClosedHandlesAreRefused) {
  const Dvk& d = Lib();
  const std::string pkg = Path("kinds.ozt");
  WriteWholeFile(pkg, "");
  TStructStorageDocument* doc = d.dvk_open(pkg.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr) << d.Msg();
  // The last argument asks for the entry to be made. The folder \A comes into being with the file,
  // which is why the lookup of \A below can pass false.
  TFileEntry* file = d.dvk_get_file(doc, "\\A\\n.txt", true);
  ASSERT_NE(file, nullptr);
  // A file handle given to a folder export.
  EXPECT_EQ(d.dvk_folder_getfile(reinterpret_cast<TFolderEntry*>(file), "x", true), nullptr);
  EXPECT_EQ(d.Id(), ".InvalidHandle");
  TFolderEntry* folder = d.dvk_get_folder(doc, "\\A", false);
  EXPECT_EQ(d.dvk_file_getpackmethod(reinterpret_cast<TFileEntry*>(folder)), -2);
  EXPECT_EQ(d.Id(), ".InvalidHandle");
  // A purged entry's handle is dead.
  EXPECT_EQ(d.dvk_mark_removed(doc, "\\A\\n.txt"), 1);
  // Marking alone keeps the entry in the package; the purge is what ends it, and with it the
  // handle still held in file.
  EXPECT_TRUE(d.dvk_purge(doc, true));
  EXPECT_STREQ(d.dvk_entry_getname(reinterpret_cast<_TEntryBase*>(file)), "");
  EXPECT_EQ(d.Id(), ".InvalidHandle");
  EXPECT_TRUE(d.dvk_close(doc));
  // A closed handle is not treated like a null one: dvk_save gives true for null but false here,
  // and records an error.
  EXPECT_FALSE(d.dvk_save(doc));
  EXPECT_EQ(d.Id(), ".InvalidHandle");
}

// Compares the names the library file really defines with the list the header declares. Because
// the two sets must be equal, a symbol that leaks out fails the test just as a dropped export
// does.
TEST_F(DvkExports, LibraryExportsExactlyTheNinetyNames) {
  // The option -D reads the dynamic symbol table, the one dlsym searches. The quotes keep a
  // program folder with spaces in one argument.
  const std::string cmd = "nm -D --defined-only '" + std::string(ORLUNE_PROGRAM_DIR) + "/libdvk.so'";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> defined;
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    std::string address, type, name;
    // A defined symbol is printed as address, type and name. A line with fewer than three fields
    // is skipped.
    if (in >> address >> type >> name) defined.insert(name);
  }
  // The exit status is checked before the sets are compared, so a missing or failing nm is
  // reported as such and not as a library without exports.
  ASSERT_EQ(pclose(pipe), 0);
  // A set drops duplicates, so comparing its size with DVK_EXPORT_COUNT also catches a name listed
  // twice.
  std::set<std::string> expected;
// DVK_EXPORT_LIST applies the macro to each name in it, and #n turns that name into a string, so
// the expected set follows the header without a second list to maintain.
#define DVK_NAME(n) expected.insert(#n);
  DVK_EXPORT_LIST(DVK_NAME)
#undef DVK_NAME
  EXPECT_EQ(expected.size(), size_t(DVK_EXPORT_COUNT));
  EXPECT_EQ(defined, expected);
}

// Answers password prompts from fields the test sets between calls, and counts the prompts. The
// callback has no argument for user data, so the static function finds its object through self.
struct Prompt {
  int calls = 0;
  // Kind 1 asks for the document password; other kinds get the folder answer. A null answer means
  // that the user cancelled.
  static const char* Answer(const char*, const char*, int32_t kind) {
    ++self->calls;
    if (kind == 1) return self->docAnswer;
    return self->folderAnswer;
  }
  const char* docAnswer = nullptr;
  const char* folderAnswer = nullptr;
  // Must point to a live Prompt before a document is opened with Answer, since the callback
  // dereferences it without a check.
  static Prompt* self;
};
Prompt* Prompt::self = nullptr;

// The integer value carries the address of the caller's string through the C interface. Entries
// are appended in the order they arrive, as F:name; or D:name;, so one string comparison checks
// kind, name and order. With 1 returned for each entry the listing runs to its end.
int32_t CollectNames(int32_t isFolder, const char* name, const char*, int32_t, intptr_t value) {
  auto* out = reinterpret_cast<std::string*>(value);
  *out += (isFolder ? "D:" : "F:") + std::string(name) + ";";
  return 1;
}

// The stages build on each other: the package written first is reopened read-only to check what
// reached the disk, then reopened writable to remove, purge, compact and mirror. The passwords set
// in the first stage are needed by the later ones, so the answers in prompt must keep step with
// them.
TEST_F(DvkExports, EndToEndScenario) {
  const Dvk& d = Lib();
  Prompt prompt;
  Prompt::self = &prompt;
  const std::string pkg = Path("scenario.ozt");
  // The file has to exist already; opened while empty, it becomes a new package.
  WriteWholeFile(pkg, "");

  // A fixed seed gives the same input on each run. The three contents stress packing differently:
  // repetitive text that compresses well, random bytes that do not, and an empty file.
  std::mt19937 rng(7);
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(rng() % 1000) + " of the scenario\n";
  std::string noise(50000, '\0');
  for (char& c : noise) c = char(rng());
  const std::array<std::string, 3> contents = {text, noise, ""};
  for (size_t i = 0; i < contents.size(); ++i) WriteWholeFile(Path(("in" + std::to_string(i)).c_str()), contents[i]);

  // A new package from an empty file; files in all three methods.
  TStructStorageDocument* doc = d.dvk_open(pkg.c_str(), false, &Prompt::Answer);
  ASSERT_NE(doc, nullptr) << d.Msg();
  EXPECT_TRUE(d.dvk_isbuffered(doc));
  // Nothing is imported yet, so the stream is just the 128-byte header.
  EXPECT_EQ(d.dvk_get_streamsize(doc), 128);
  const int32_t methods[] = {-1, 0, 255};
  const char* names[] = {"\\A\\f0.txt", "\\A\\B\\f1.bin", "\\A\\B\\C\\f2.txt"};
  // Three methods times three contents make nine files. The method picks the folder depth and the
  // content the suffix, so noise packed with method 255 is \A\B\C\f2.txt.1. The import uses the
  // default method in force at that moment, which is why it is set before the inner loop; the last
  // one, 255, stays and is checked after a later reopening.
  for (int m = 0; m < 3; ++m) {
    d.dvk_set_defpackmethod(doc, methods[m]);
    for (size_t i = 0; i < contents.size(); ++i) {
      const std::string p = std::string(names[m]) + "." + std::to_string(i);
      // Zero must pass as success, because one of the inputs is empty; a failure is negative.
      EXPECT_GE(d.dvk_import_file(doc, p.c_str(), Path(("in" + std::to_string(i)).c_str()).c_str()), 0)
          << p << " " << d.Msg();
    }
  }
  TFolderEntry* a = d.dvk_get_folder(doc, "A", false);
  ASSERT_NE(a, nullptr);
  auto* ea = reinterpret_cast<_TEntryBase*>(a);
  EXPECT_TRUE(d.dvk_entry_sethint(ea, "Folder A"));
  EXPECT_TRUE(d.dvk_entry_setattr(ea, 0x100));
  EXPECT_TRUE(d.dvk_entry_setappattr(ea, 42));
  // Adding 5 and then inserting 3 at position 0 gives 3, 5, which is the order read back after the
  // reopening.
  EXPECT_TRUE(d.dvk_entry_addextra(ea, 5));
  EXPECT_TRUE(d.dvk_entry_insextra(ea, 0, 3));
  EXPECT_TRUE(d.dvk_set_folderpasswd(doc, "\\A\\B", "folder pw"));
  EXPECT_TRUE(d.dvk_set_passwd(doc, "doc pw"));
  // Lock saves at once; a locked document refuses changes.
  EXPECT_TRUE(d.dvk_lock(doc, "lock pw"));
  EXPECT_TRUE(d.dvk_islocked(doc));
  // A locked package is refused at two levels with different ids: a change through an entry handle
  // names _TEntryBase, a change through the document names TStructStorage.
  EXPECT_FALSE(d.dvk_entry_sethint(ea, "x"));
  EXPECT_EQ(d.Id(), "_TEntryBase.LockedDVKFile");
  EXPECT_FALSE(d.dvk_set_passwd(doc, "x"));
  EXPECT_EQ(d.Id(), "TStructStorage.LockedDVKFile");
  EXPECT_FALSE(d.dvk_unlock(doc, "wrong"));
  EXPECT_EQ(d.Id(), "TStructStorage.IncorrectUnlockPasswd");
  // The comparison is exact, so the record holds the package path and nothing of the password that
  // was tried.
  EXPECT_EQ(std::string(d._error_getparameters()), "DvkFile = " + pkg);
  EXPECT_TRUE(d.dvk_unlock(doc, "lock pw"));
  EXPECT_TRUE(d.dvk_save(doc));
  EXPECT_FALSE(d.dvk_ismodified(doc));
  EXPECT_TRUE(d.dvk_close(doc));

  // Passwords: cancelled (empty record), wrong, right.
  prompt.docAnswer = nullptr;
  // A cancelled open gives null with an empty record. The empty id is how a caller tells a user
  // who backed out from a real failure such as the wrong password below.
  EXPECT_EQ(d.dvk_open(pkg.c_str(), true, &Prompt::Answer), nullptr);
  EXPECT_EQ(d.Id(), "");
  EXPECT_EQ(d.Msg(), "");
  prompt.docAnswer = "wrong";
  EXPECT_EQ(d.dvk_open(pkg.c_str(), true, &Prompt::Answer), nullptr);
  EXPECT_EQ(d.Id(), "TDvkDocHeader.IncorrectDocPasswd");
  prompt.docAnswer = "doc pw";
  // The counter is reset so that it covers this one open: the right password must be asked for
  // once, not once per step of loading.
  prompt.calls = 0;
  doc = d.dvk_open(pkg.c_str(), true, &Prompt::Answer);
  ASSERT_NE(doc, nullptr) << d.Msg();
  EXPECT_EQ(prompt.calls, 1);
  EXPECT_TRUE(d.dvk_isreadonly(doc));
  // The protected folder: cancelled, then right once, then no more prompts.
  prompt.folderAnswer = nullptr;
  EXPECT_EQ(d.dvk_get_folder(doc, "\\A\\B", false), nullptr);
  EXPECT_EQ(d.Id(), "");
  EXPECT_EQ(d.dvk_rename(doc, "\\A\\B\\C", "D"), 0);  // a cancel is recorded here
  EXPECT_EQ(d.Id(), ".Process.Cancelled");
  prompt.folderAnswer = "folder pw";
  // Counts the prompts for two lookups. The second folder lies below the protected one, yet the
  // total stays at one, so the password accepted for \A\B holds for what is beneath it while the
  // document stays open.
  prompt.calls = 0;
  EXPECT_NE(d.dvk_get_folder(doc, "\\A\\B", false), nullptr);
  EXPECT_NE(d.dvk_get_folder(doc, "\\A\\B\\C", false), nullptr);
  EXPECT_EQ(prompt.calls, 1);
  // The document was closed and opened again, so method, size and bytes are those stored in the
  // package. Nine exports go to the same path; an empty file written after a long one must
  // therefore also shorten the target.
  for (int m = 0; m < 3; ++m) {
    for (size_t i = 0; i < contents.size(); ++i) {
      const std::string p = std::string(names[m]) + "." + std::to_string(i);
      TFileEntry* f = d.dvk_get_file(doc, p.c_str(), false);
      ASSERT_NE(f, nullptr) << p;
      EXPECT_EQ(d.dvk_file_getpackmethod(f), methods[m]) << p;
      EXPECT_EQ(d.dvk_file_getsize(f, false), int(contents[i].size())) << p;
      const std::string out = Path("out");
      EXPECT_EQ(d.dvk_file_exportto(f, out.c_str()), int(contents[i].size())) << p << d.Msg();
      EXPECT_EQ(ReadWholeFile(out), contents[i]) << p;
    }
  }
  EXPECT_STREQ(d.dvk_get_hint(doc, "\\A\\"), "Folder A");
  // The folder is looked up again because the handle from the first stage ended with the document
  // that gave it.
  a = d.dvk_get_folder(doc, "A", false);
  ea = reinterpret_cast<_TEntryBase*>(a);
  EXPECT_EQ(d.dvk_entry_getattr(ea), 0x100);
  EXPECT_EQ(d.dvk_entry_getappattr(ea), 42);
  EXPECT_EQ(d.dvk_entry_getextra(ea, 0, -1), 3);
  EXPECT_EQ(d.dvk_entry_getextra(ea, 1, -1), 5);
  EXPECT_GT(d.dvk_entry_gettime(ea, 0).year, 2000);
  std::string listed;
  EXPECT_TRUE(d.dvk_enum_entries(doc, "\\A", &CollectNames, false, reinterpret_cast<intptr_t>(&listed)));
  // The files come before the subfolder, and B is named without its contents, since the call asks
  // for this folder alone.
  EXPECT_EQ(listed, "F:f0.txt.0;F:f0.txt.1;F:f0.txt.2;D:B;");
  EXPECT_TRUE(d.dvk_close(doc));

  // Writable again: recycle bin, purge, optimise with a stop, mirror.
  doc = d.dvk_open(pkg.c_str(), false, &Prompt::Answer);
  ASSERT_NE(doc, nullptr);
  // No default was set since the reopening, so 255 here is the value left by the import loop and
  // saved with the package.
  EXPECT_EQ(d.dvk_get_defpackmethod(doc), 255);
  // A removed entry stays in its folder under a changed name, f0.txt.0.~.1 for f0.txt.0, and can
  // be found by it. Taking the removal back restores the first name, after which the file is
  // removed again for the purge.
  EXPECT_EQ(d.dvk_mark_removed(doc, "\\A\\f0.txt.0"), 1);
  EXPECT_TRUE(d.dvk_path_exists(doc, "\\A\\f0.txt.0.~.1"));
  TFileEntry* removed = d.dvk_get_file(doc, "\\A\\f0.txt.0.~.1", false);
  EXPECT_TRUE(d.dvk_entry_unremove(reinterpret_cast<_TEntryBase*>(removed)));
  EXPECT_TRUE(d.dvk_path_exists(doc, "\\A\\f0.txt.0"));
  EXPECT_EQ(d.dvk_mark_removed(doc, "\\A\\f0.txt.0"), 1);
  // This file lies under the protected folder; the removal can succeed because folderAnswer still
  // holds the right password.
  EXPECT_EQ(d.dvk_mark_removed(doc, "\\A\\B\\f1.bin.0"), 1);
  EXPECT_TRUE(d.dvk_purge(doc, true));
  EXPECT_FALSE(d.dvk_path_exists(doc, "\\A\\f0.txt.0.~.1"));
  EXPECT_TRUE(d.dvk_save(doc));
  // The purged files have left unused space behind. Without it the two optimising calls below
  // would have nothing to do and would prove nothing.
  ASSERT_GT(d.dvk_get_fragmentsize(doc), 0);
  // A lambda without captures converts to the plain function pointer the export takes. It asks to
  // stop at its first call.
  auto stopAtOnce = [](int32_t, int32_t, int32_t, intptr_t, bool* stop) { *stop = true; };
  EXPECT_EQ(d.dvk_optimizeforsize(doc, stopAtOnce, 0), 1);
  EXPECT_GT(d.dvk_optimizeforsize(doc, nullptr, 0), 0);
  // A stopped run also returns a positive number, 1, so the result above cannot show that the run
  // finished; a fragment size of zero does.
  EXPECT_EQ(d.dvk_get_fragmentsize(doc), 0);
  EXPECT_EQ(d.dvk_make_mirror(doc, pkg.c_str()), -1);  // never onto itself
  EXPECT_EQ(d.Id(), "TStructStorage.OpenDocumentTarget");
  const std::string mirror = Path("mirror.ozt");
  EXPECT_EQ(d.dvk_make_mirror(doc, mirror.c_str()), d.dvk_get_streamsize(doc));
  // The mirror is compared with the package file byte for byte, which works because the document
  // has no unsaved changes at this point.
  EXPECT_EQ(ReadWholeFile(mirror), ReadWholeFile(pkg));
  EXPECT_TRUE(d.dvk_close(doc));
  // The mirror carries the passwords too, so it is opened with the same prompt, whose two answers
  // are still the right ones.
  doc = d.dvk_open(mirror.c_str(), true, &Prompt::Answer);
  ASSERT_NE(doc, nullptr);
  TFileEntry* f2 = d.dvk_get_file(doc, "\\A\\B\\C\\f2.txt.1", false);
  ASSERT_NE(f2, nullptr);
  EXPECT_EQ(d.dvk_file_exportto(f2, Path("out2").c_str()), int(noise.size()));
  EXPECT_EQ(ReadWholeFile(Path("out2")), noise);
  EXPECT_TRUE(d.dvk_close(doc));

  // Single-file packing in every method.
  for (int32_t method : {0, 255, -1, 7}) {
    for (size_t i = 0; i < contents.size(); ++i) {
      const std::string in = Path(("in" + std::to_string(i)).c_str());
      EXPECT_TRUE(d._pack_file(in.c_str(), Path("packed").c_str(), method, 6)) << method << d.Msg();
      EXPECT_TRUE(d._unpack_file(Path("packed").c_str(), Path("unpacked").c_str(), method)) << method << d.Msg();
      EXPECT_EQ(ReadWholeFile(Path("unpacked")), contents[i]) << method;
    }
  }
  // The prompt object ends with this function, so the static pointer is cleared and not left
  // dangling.
  Prompt::self = nullptr;
}

}  // namespace

namespace {

// Names that every setter refuses, read from a package made by hand: a name
// that breaks the characters entry names keep to is damage; "." and "..",
// which keep to them, load as they are.
TEST_F(DvkExports, NamesNoWriterStoresAreDamageWhileDotNamesLoad) {
  const Dvk& d = Lib();
  // The error text shows a character that cannot be printed as a question mark, so a control
  // character inside a name appears as 'a?b'. The quotes make an empty name visible.
  const struct {
    const char* fixture;
    const char* shownName;  // as the error names it
  } damaged[] = {
      {"folder-named-up-path", "'../../x'"},
      {"file-named-absolute", "'/abs'"},
      {"file-named-with-control", "'a?b'"},
      {"file-named-empty", "''"},
      {"file-named-with-nul", "'hello?.txt', which holds a zero byte"},
  };
  for (const auto& c : damaged) {
    const std::string path = Path(c.fixture);
    ASSERT_TRUE(MakeFixture(c.fixture, path)) << c.fixture;
    // The damage must be found while opening, in both modes, and not at the first change.
    for (bool readOnly : {true, false}) {
      EXPECT_EQ(d.dvk_open(path.c_str(), readOnly, nullptr), nullptr) << c.fixture;
      EXPECT_EQ(d.Id(), "MyStructStorage.DamagedPackage") << c.fixture;
      EXPECT_NE(std::string(d._error_getparameters()).find(c.shownName), std::string::npos)
          << c.fixture << ": " << d._error_getparameters();
    }
  }

  const std::string dots = Path("dots");
  ASSERT_TRUE(MakeFixture("folder-named-dot-dot", dots));
  // Opened writable, since the steps below try to rename and import.
  TStructStorageDocument* doc = d.dvk_open(dots.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr) << d.Msg();
  // The path is resolved by names alone: here .. is a folder called that, not a step up to its
  // parent.
  EXPECT_TRUE(d.dvk_path_exists(doc, "\\..\\hello.txt"));
  // The setters still refuse the name they found.
  EXPECT_EQ(d.dvk_rename(doc, "\\..\\hello.txt", ".."), 0);
  EXPECT_EQ(d.Id(), "MyTools.BadFileNameErr");
  // A file goes into the folder that is there, whatever its name; a folder
  // of that name is never made.
  const std::string disk = Path("new.txt");
  {
    std::FILE* f = std::fopen(disk.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
  }
  EXPECT_GE(d.dvk_import_file(doc, "\\..\\new.txt", disk.c_str()), 0) << d.Msg();
  EXPECT_TRUE(d.dvk_path_exists(doc, "\\..\\new.txt"));
  // The first .. exists and is entered, but there is no second one inside it. The import would
  // have to make that folder, and its name is refused. The path below fails in the same way, under
  // \Alpha2.
  EXPECT_LT(d.dvk_import_file(doc, "\\..\\..\\deeper.txt", disk.c_str()), 0);
  EXPECT_EQ(d.Id(), "MyTools.BadFileNameErr");
  EXPECT_LT(d.dvk_import_file(doc, "\\Alpha2\\..\\x.txt", disk.c_str()), 0);
  EXPECT_EQ(d.Id(), "MyTools.BadFileNameErr");
  d.dvk_close(doc);
}

}  // namespace

namespace {

// Returns a copy, so the text stays as it was when later calls change the record.
std::string ParamsOf(const Dvk& d) { return d._error_getparameters(); }

// An export writes only users' files: a kernel file system's file and a
// device are refused by name and left alone, and an export that does not fit
// on the disk leaves the file it was to replace whole and says why with the
// errno of the write (a small tmpfs where the test may mount one, else a
// file size limit).
TEST_F(DvkExports, AnExportWritesOnlyUsersFilesAndAFullDiskKeepsTheOldFile) {
  const Dvk& d = Lib();
  const std::string pkg = Path("export.ozt");
  WriteWholeFile(pkg, "");
  // The noise is 200000 bytes and is imported with method -1, which does not compress, so the
  // export has far more to write than the 65536 bytes available below.
  std::mt19937 rng(11);
  std::string noise(200000, '\0');
  for (char& c : noise) c = char(rng());
  WriteWholeFile(Path("noise.bin"), noise);
  TStructStorageDocument* doc = d.dvk_open(pkg.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr) << d.Msg();
  d.dvk_set_defpackmethod(doc, -1);
  ASSERT_GE(d.dvk_import_file(doc, "\\noise.bin", Path("noise.bin").c_str()), 0) << d.Msg();

  // Read before the refused exports and compared after them: on Linux a write to this file changes
  // the name of the running thread, so a stray write would show.
  const std::string comm = ReadWholeFile("/proc/self/comm");
  const struct {
    const char* target;
    const char* reason;
  } refused[] = {{"/proc/self/comm", "Reason = it lies on the kernel file system 'proc'"},
                 {"/dev/null", "Reason = it is not a regular file"}};
  for (const auto& r : refused) {
    EXPECT_EQ(d.dvk_export_file(doc, "\\noise.bin", r.target), -1) << r.target;
    EXPECT_EQ(d.Id(), "TFileEntry.ExportFileErr") << r.target;
    EXPECT_NE(ParamsOf(d).find(r.reason), std::string::npos) << ParamsOf(d);
  }
  EXPECT_EQ(ReadWholeFile("/proc/self/comm"), comm);

  // The disk is set up before old.bin is written, so that the old file lies on it and the export
  // has to replace it there.
  TSmallDisk disk(Path("disk"), "64k");
  const std::string old = Path("disk/old.bin");
  WriteWholeFile(old, "the old file");
  {
    // The limit applies to the whole process, so it is held for this one export and released at
    // the end of the block, before the checks go on.
    std::unique_ptr<TFileSizeLimit> limit;
    if (!disk.mounted()) limit = std::make_unique<TFileSizeLimit>(65536);
    EXPECT_EQ(d.dvk_export_file(doc, "\\noise.bin", old.c_str()), -1);
  }
  EXPECT_EQ(d.Id(), "TFileEntry.ExportFileErr");
  // The expected errno depends on how the space ran out: a full tmpfs and a file size limit fail
  // the write with different codes.
  const std::string code = disk.mounted() ? "ErrorCode = 28" : "ErrorCode = 27";  // ENOSPC, EFBIG
  EXPECT_NE(ParamsOf(d).find(code), std::string::npos) << ParamsOf(d);
  if (disk.mounted()) {
    EXPECT_NE(ParamsOf(d).find("Reason = the disk is full"), std::string::npos) << ParamsOf(d);
  }
  EXPECT_EQ(ReadWholeFile(old), "the old file");
  // Only old.bin may remain in the folder; a second entry would be a partly written file the
  // export left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("disk")), {}), 1) << "no temporary file is left";
  EXPECT_TRUE(d.dvk_close(doc));
}

// Whichever export refused the file, the record's parameters end with the
// errno and then the cause in words, so that one reading finds both.
TEST_F(DvkExports, AFileNotWrittenEndsTheRecordWithItsCodeThenItsReason) {
  // Points an export, a mirror and a pack at a folder in place of a file, and expects the same
  // last two lines in the record from the three of them.
  const Dvk& d = Lib();
  const std::string pkg = Path("codes.ozt");
  WriteWholeFile(pkg, "");
  WriteWholeFile(Path("a.txt"), "a");
  TStructStorageDocument* doc = d.dvk_open(pkg.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr) << d.Msg();
  ASSERT_GE(d.dvk_import_file(doc, "\\a.txt", Path("a.txt").c_str()), 0) << d.Msg();
  const std::string folder = Path("folder");  // a folder is no file to write
  ::mkdir(folder.c_str(), 0700);
  // The exports report failure differently, the first two with a negative number and the third
  // with false; the lambdas bring them to one form, true for written.
  const struct {
    const char* name;
    std::function<bool()> write;
  } cases[] = {
      {"export", [&] { return d.dvk_export_file(doc, "\\a.txt", folder.c_str()) >= 0; }},
      {"mirror", [&] { return d.dvk_make_mirror(doc, folder.c_str()) >= 0; }},
      {"pack", [&] { return d._pack_file(Path("a.txt").c_str(), folder.c_str(), 0, 6); }},
  };
  // The leading line break makes sure that ErrorCode starts a line of its own and is not the tail
  // of another parameter.
  const std::string ending = "\nErrorCode = " + std::to_string(EISDIR) + "\nReason = it is not a regular file";
  for (const auto& c : cases) {
    EXPECT_FALSE(c.write()) << c.name;
    const std::string params = ParamsOf(d);
    // The size is tested first because the subtraction is unsigned: for a shorter text it would
    // wrap round to a huge position and compare would throw.
    EXPECT_TRUE(params.size() >= ending.size() &&
                params.compare(params.size() - ending.size(), ending.size(), ending) == 0)
        << c.name << ": " << params;
  }
  EXPECT_TRUE(d.dvk_close(doc));
}

}  // namespace
