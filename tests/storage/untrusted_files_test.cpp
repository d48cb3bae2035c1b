// Files the library is handed that none of its writers made: files of the
// kernel, which say they are empty and yet read as text or fail every read,
// and a package made by hand whose names differ only in letter case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "storage/dvk_api.h"
#include "support/dvk_library.h"
#include "support/fixture_package.h"
#include "support/scratch_dir.h"

namespace {

std::string ReadWhole(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

class UntrustedFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(Lib().handle, nullptr) << dlerror(); }
  static TDvkLibrary& Lib() { return DvkLibrary(); }
  TScratchDir scratch_;
};

// Files of the kernel say they are empty and yet read as text, or fail
// every read: none opens as a new package, none is written, and the error
// names the file and its file system.
TEST_F(UntrustedFiles, FilesOfTheKernelAreRefusedByName) {
  TDvkLibrary& d = Lib();
  const struct {
    const char* path;
    bool readOnly;
    const char* fileSystem;
  } cases[] = {
      {"/proc/self/status", true, "proc"},  {"/proc/self/clear_refs", false, "proc"},
      {"/proc/self/mem", true, "proc"},     {"/proc/self/mem", false, "proc"},
      {"/proc/self/pagemap", true, "proc"}, {"/sys/kernel/uevent_seqnum", true, "sysfs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + (c.readOnly ? " read-only" : ""));
    if (::access(c.path, F_OK) != 0) continue;
    TStructStorageDocument* doc = d.dvk_open(c.path, c.readOnly, nullptr);
    EXPECT_EQ(doc, nullptr);
    if (doc) d.dvk_close(doc);
    EXPECT_EQ(d.Id(), "TMyFileStream.KernelFileErr");
    const std::string params = d._error_getparameters();
    EXPECT_NE(params.find(std::string("FileName = ") + c.path), std::string::npos) << params;
    EXPECT_NE(params.find(std::string("FileSystem = ") + c.fileSystem), std::string::npos) << params;
  }

  // Nor is a mirror written into one.
  const std::string empty = scratch_.Write("new.ozt", "");
  TStructStorageDocument* doc = d.dvk_open(empty.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr) << d._error_getmsg();
  EXPECT_EQ(d.dvk_make_mirror(doc, "/proc/self/clear_refs"), -1);
  EXPECT_EQ(d.Id(), "TMyFileStream.KernelFileErr");
  d.dvk_close(doc);

  // A file that holds nothing still is a new package.
  doc = d.dvk_open(empty.c_str(), true, nullptr);
  EXPECT_NE(doc, nullptr) << d._error_getmsg();
  if (doc) d.dvk_close(doc);
}

TEST_F(UntrustedFiles, NamesThatDifferOnlyInCaseEachReachTheirOwnEntry) {
  TDvkLibrary& d = Lib();
  const std::string path = scratch_ / "cases.ozt";
  ASSERT_TRUE(MakeFixture("case-names", path));
  TStructStorageDocument* doc = d.dvk_open(path.c_str(), true, nullptr);
  ASSERT_NE(doc, nullptr) << d._error_getmsg();
  const struct {
    const char* entry;
    const char* content;
  } cases[] = {
      {"\\Ventrel\\data\\0\\Report.txt", "upper report"},
      {"\\Ventrel\\data\\0\\report.txt", "lower report"},
      {"\\Ventrel\\data\\0\\REPORT.TXT", "upper report"},  // no exact match: the first
      {"\\Ventrel\\data\\0\\A\\note.txt", "in upper child"},
      {"\\Ventrel\\data\\0\\a\\note.txt", "in lower child"},
  };
  for (const auto& c : cases) {
    const std::string out = scratch_ / "out";
    EXPECT_GE(d.dvk_export_file(doc, c.entry, out.c_str()), 0) << c.entry << ": " << d._error_getmsg();
    EXPECT_EQ(ReadWhole(out), c.content) << c.entry;
    ::unlink(out.c_str());
  }
  d.dvk_close(doc);
}

// A new version stored over one of two names that differ only in case
// takes that name; its twin keeps its content, and the earlier version is
// in the recycle bin. The same holds for storing by time and for importing.
TEST_F(UntrustedFiles, StoringOverANameWithACaseTwinReplacesExactlyThatEntry) {
  TDvkLibrary& d = Lib();
  const std::string fresh = scratch_.Write("fresh.txt", "new lower report");
  for (const bool byTime : {true, false}) {
    SCOPED_TRACE(byTime ? "update by time" : "import");
    const std::string path = scratch_ / "cases.ozt";
    ::unlink(path.c_str());
    ASSERT_TRUE(MakeFixture("case-names", path));
    TStructStorageDocument* doc = d.dvk_open(path.c_str(), false, nullptr);
    ASSERT_NE(doc, nullptr) << d._error_getmsg();
    const char* lower = "\\Ventrel\\data\\0\\report.txt";
    const int32_t stored =
        byTime ? d.dvk_updatefile_bytime(doc, lower, fresh.c_str()) : d.dvk_import_file(doc, lower, fresh.c_str());
    EXPECT_GE(stored, 0) << d._error_getmsg();
    ASSERT_TRUE(d.dvk_save(doc));
    d.dvk_close(doc);

    doc = d.dvk_open(path.c_str(), true, nullptr);
    ASSERT_NE(doc, nullptr) << d._error_getmsg();
    const struct {
      const char* entry;
      const char* content;
      int32_t attr;
    } expected[] = {
        {"Report.txt", "upper report", 0},
        {"report.txt", "new lower report", 0},
        {"report.txt.~.1", "lower report", 4},
    };
    for (const auto& e : expected) {
      const std::string entry = std::string("\\Ventrel\\data\\0\\") + e.entry;
      auto* file = reinterpret_cast<_TEntryBase*>(d.dvk_get_file(doc, entry.c_str(), false));
      ASSERT_NE(file, nullptr) << e.entry;
      EXPECT_STREQ(d.dvk_entry_getname(file), e.entry);
      EXPECT_EQ(d.dvk_entry_getattr(file) & 4, e.attr) << e.entry;
      const std::string out = scratch_ / "out";
      EXPECT_GE(d.dvk_export_file(doc, entry.c_str(), out.c_str()), 0) << e.entry;
      EXPECT_EQ(ReadWhole(out), e.content) << e.entry;
      ::unlink(out.c_str());
    }
    EXPECT_EQ(d.dvk_get_filecount(doc, "\\Ventrel\\data\\0", -1), 3);
    d.dvk_close(doc);
  }
}

}  // namespace
