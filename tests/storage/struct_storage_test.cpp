// The structured storage document: opening rules, the first save's layout,
// path lookup, setters, refusals, and saves that fail at every write,
// truncate and flush without losing the last saved state.
#include "storage/struct_storage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "common/my_exception.h"
#include "common/my_file_stream.h"
#include "common/my_memory_stream.h"
#include "storage/calc_pwd_hash.h"
#include "storage/dvk_api.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "support/scratch_dir.h"
#include "support/entry_test_support.h"
#include "tests/storage/package_test_support.h"

namespace {

int32_t Int32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[at + size_t(i)])) << (8 * i);
  return int32_t(v);
}

// The whole tree with contents, as one text.
std::string Describe(TFolderEntry* folder) {
  std::string out = std::string("D ") + folder->GetName() + " [" + folder->GetHint() + "] " +
                    std::to_string(folder->GetAttr()) + "\n";
  for (int i = 0; i < folder->FileListCount(); ++i) {
    TFileEntry* f = folder->FileAt(i);
    TMyMemoryStream content;
    f->DecompressTo(content);
    out += std::string("F ") + f->GetName() + " [" + f->GetHint() + "] " + std::to_string(f->GetAttr()) + " " +
           std::string(content.GetMemory() ? content.GetMemory() : "", size_t(content.GetSize())) + "\n";
  }
  for (int i = 0; i < folder->FolderListCount(); ++i) out += Describe(folder->FolderAt(i));
  return out + "end\n";
}

std::string DescribeFile(const std::string& path) {
  TStructStorageDocument doc(path.c_str(), true, nullptr);
  return Describe(doc.GetRoot());
}

class StructStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    pwd_hash_testing::SetDelayMs(0);
    dir_ = ::testing::TempDir() + "struct_storage_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ::mkdir(dir_.c_str(), 0700);
  }
  void TearDown() override {
    FileFaults::Disarm();
    pwd_hash_testing::SetDelayMs(-1);
  }

 public:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // A disk file with the given content, for imports.
  std::string Disk(const std::string& name, const std::string& content) {
    const std::string p = Path(name);
    WriteWholeFile(p, content);
    return p;
  }

  // Saves doc with the nth write, cut or flush of pkg failing (and every
  // later one when sticky): the failed save leaves a package that reads as
  // before or after, and the retry completes it. True when the fault fired.
  bool SaveFailingAt(TStructStorageDocument& doc, const std::string& pkg, int nth, bool sticky,
                     const std::string& before, const std::string& after) {
    bool fired = false;
    {
      FileFaults::TScope faults(nth, FileFaults::kAll, sticky, pkg.c_str());
      const std::string id = ErrorId([&] { doc.update(); });
      fired = FileFaults::Fired();
      EXPECT_EQ(id.empty(), !fired) << id;
    }
    if (fired) {
      const std::string copy = Path("copy.ozt");
      WriteWholeFile(copy, ReadWholeFile(pkg));
      std::string onDisk;
      EXPECT_EQ(ErrorId([&] { onDisk = DescribeFile(copy); }), "");
      EXPECT_TRUE(onDisk == before || onDisk == after);
      doc.update();
    }
    return fired;
  }

 protected:
  std::string dir_;
};

TEST_F(StructStorage, NewPackageAndFirstSaveLayout) {
  const std::string pkg = Path("new.ozt");
  WriteWholeFile(pkg, "");
  {
    TStructStorageDocument ro(pkg.c_str(), true, nullptr);
    EXPECT_EQ(ro.GetRoot()->FileListCount() + ro.GetRoot()->FolderListCount(), 0);
  }
  EXPECT_EQ(ReadWholeFile(pkg).size(), 0u);  // a read-only open changes nothing
  {
    TStructStorageDocument doc(pkg.c_str(), false, nullptr);
    EXPECT_EQ(ReadWholeFile(pkg), std::string(128, '\0'));
    doc.update();
  }
  const std::string bytes = ReadWholeFile(pkg);
  ASSERT_EQ(bytes.size(), 206u);
  EXPECT_EQ(Int32At(bytes, 0), 20010101);
  EXPECT_EQ(bytes[4], 1);
  EXPECT_EQ(Int32At(bytes, 5), 128);
  EXPECT_EQ(Int32At(bytes, 9), 128);
  EXPECT_EQ(Int32At(bytes, 13), 206);
  EXPECT_EQ(Int32At(bytes, 17), 0);
  EXPECT_EQ(Int32At(bytes, 21), 6);
  EXPECT_EQ(bytes.substr(62, 66), std::string(66, '\0'));
  EXPECT_EQ(Int32At(bytes, 128), 20010208);
  EXPECT_EQ(bytes.substr(132, 9), std::string("\x01\x64\0\0\0\0\0\0\0", 9));
}

TEST_F(StructStorage, OnlyEmptyOrZeroSmallFilesAreNew) {
  const struct {
    const char* name;
    std::string content;
    const char* error;
  } cases[] = {
      {"empty", "", ""},
      {"zeros", std::string(100, '\0'), ""},
      {"text", "hello, this is somebody's note", "TDvkDocHeader.WrongDocHeader"},
      {"one byte", std::string(127, '\0') + "x", "TDvkDocHeader.WrongDocHeader"},
      {"not a package", std::string(300, 'x'), "TDvkDocHeader.WrongDocHeader"},
  };
  for (const auto& c : cases) {
    const std::string p = Path("small.bin");
    WriteWholeFile(p, c.content);
    EXPECT_EQ(ErrorId([&] { TStructStorageDocument doc(p.c_str(), false, nullptr); }), c.error) << c.name;
    if (*c.error) {
      EXPECT_EQ(ReadWholeFile(p), c.content) << c.name;
    }
  }
}

TEST_F(StructStorage, DamagedPackagesAreRefusedAndLeftAlone) {
  const std::string pkg = Path("good.ozt");
  WriteWholeFile(pkg, "");
  {
    TStructStorageDocument doc(pkg.c_str(), false, nullptr);
    doc.ImportFile("\\A\\x.txt", Disk("x", std::string(1000, 'x')).c_str());
    doc.update();
  }
  const std::string good = ReadWholeFile(pkg);
  const int32_t fatOffset = Int32At(good, 9);
  auto withInt = [&](size_t at, int32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    return b;
  };
  const struct {
    const char* name;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"cut inside the FAT", good.substr(0, good.size() - 10), "TDvkDocHeader.BadFATRegion"},
      {"FAT beyond the file", withInt(13, int32_t(good.size()) + 100), "TDvkDocHeader.BadFATRegion"},
      {"FAT before the data", withInt(9, 20), "TDvkDocHeader.BadFATRegion"},
      {"FAT over the blocks", withInt(9, fatOffset - 100), ""},  // any library error
      {"wrong magic", withInt(0, 12345), "TDvkDocHeader.WrongDocHeader"},
      {"header version 2",
       [&] {
         std::string b = good;
         b[4] = 2;
         return b;
       }(),
       ".MeetLaterVerStream"},
  };
  for (const auto& c : cases) {
    const std::string p = Path("damaged.ozt");
    WriteWholeFile(p, c.bytes);
    for (bool readOnly : {false, true}) {
      const std::string id = ErrorId([&] { TStructStorageDocument doc(p.c_str(), readOnly, nullptr); });
      if (*c.error) {
        EXPECT_EQ(id, c.error) << c.name;
      } else {
        EXPECT_NE(id, "") << c.name;
      }
      EXPECT_EQ(ReadWholeFile(p), c.bytes) << c.name;
    }
  }
}

TEST_F(StructStorage, PathsLookupsAndImports) {
  const std::string pkg = Path("paths.ozt");
  WriteWholeFile(pkg, "");
  TStructStorageDocument doc(pkg.c_str(), false, nullptr);
  doc.SetBuffered(true);
  doc.SetDefPackMethod(-1);
  for (const char* root : {"", "\\", "\\\\"}) EXPECT_EQ(doc.GetFolder(root, false), doc.GetRoot()) << root;
  TFileEntry* n = doc.GetFile("X\\Y\\n.txt", true);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(doc.GetFolder("X\\Y", false), doc.GetFolder("\\X\\Y\\", false));
  EXPECT_EQ(doc.GetFile("\\x\\y\\N.TXT", false), n);
  EXPECT_EQ(doc.GetFile("\\X\\Y\\", false), nullptr);
  EXPECT_EQ(doc.FindFolderNoPrompt("\\X\\Z"), nullptr);

  const std::string d1 = Disk("d1", "first");
  EXPECT_EQ(doc.ImportFile("\\X\\Y\\n.txt", d1.c_str()), 5);
  TFolderEntry* y = doc.GetFolder("\\X\\Y", false);
  ASSERT_NE(y->FindFile("n.txt.~.1"), nullptr);
  EXPECT_TRUE(y->FindFile("n.txt.~.1")->IsRemoved());
  EXPECT_EQ(doc.UpdateFileByTime("\\X\\Y\\n.txt", d1.c_str()), -2);
  EXPECT_EQ(doc.UpdateFileByTime("\\X\\Y\\none.txt", d1.c_str()), -1);
  EXPECT_EQ(ErrorId([&] { doc.EnumEntries("\\Q", nullptr, false, 0); }), "TStructStorage.EnumFolderNotExist");
  EXPECT_EQ(ErrorId([&] { doc.move("\\Q", "\\X", 0, 0); }), "TStructStorage.MoveEntryNotExist");
  EXPECT_EQ(ErrorId([&] { doc.copy("\\", "\\X", 0, 0); }), "TStructStorage.CopyEntryNotExist");
}

TEST_F(StructStorage, AnEditedCopyStoredBackKeepsItsCommentAndCreateTime) {
  const std::string pkg = Path("storeback.ozt");
  WriteWholeFile(pkg, "");
  TStructStorageDocument doc(pkg.c_str(), false, nullptr);
  const std::string first = Disk("first", "first version");
  ASSERT_GE(doc.ImportFile("\\A\\report.txt", first.c_str()), 0);
  TFileEntry* before = doc.GetFile("\\A\\report.txt", false);
  ASSERT_NE(before, nullptr);
  before->SetHint("the comment");
  const FILETIME created = {0x12345678, 0x01D00000};  // long before now
  before->SetCreateTime(created);
  before->SetModifyTime(created);
  const std::string edited = Disk("edited", "second, longer version");
  ASSERT_GE(doc.UpdateFileByTime("\\A\\report.txt", edited.c_str()), 0);
  TFileEntry* after = doc.GetFile("\\A\\report.txt", false);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_STREQ(after->GetHint(), "the comment");
  EXPECT_EQ(after->GetCreateTime().dwLowDateTime, created.dwLowDateTime);
  EXPECT_EQ(after->GetCreateTime().dwHighDateTime, created.dwHighDateTime);
  EXPECT_NE(after->GetModifyTime().dwHighDateTime, created.dwHighDateTime);
}

TEST_F(StructStorage, SettersAndLock) {
  const std::string pkg = Path("setters.ozt");
  WriteWholeFile(pkg, "");
  TStructStorageDocument doc(pkg.c_str(), false, nullptr);
  EXPECT_FALSE(doc.SetDefPackMethod(3));
  EXPECT_FALSE(doc.SetDefPackMethod(0));  // unchanged
  EXPECT_TRUE(doc.SetDefPackMethod(255));
  EXPECT_TRUE(doc.SetDefPackLevel(12));
  EXPECT_EQ(doc.GetDefPackLevel(), 9);
  EXPECT_FALSE(doc.SetDefPackLevel(9));
  EXPECT_EQ(ErrorId([&] { doc.lock(""); }), "TStructStorage.LockPwdEmptyErr");
  EXPECT_EQ(ErrorId([&] { doc.unlock("x"); }), "TStructStorage.NotLockedAtAllErr");
  EXPECT_TRUE(doc.lock("k"));
  EXPECT_FALSE(doc.IsModified());  // lock saves at once
  EXPECT_EQ(ErrorId([&] { doc.lock("k"); }), "TStructStorage.AlreadyLockErr");
  EXPECT_EQ(ErrorId([&] { doc.SetPasswd("p"); }), "TStructStorage.LockedDVKFile");
  EXPECT_TRUE(doc.LockPasswdOk("k"));
  EXPECT_TRUE(doc.unlock("k"));
  EXPECT_TRUE(doc.IsModified());  // unlock only marks
  doc.update();
}

TEST_F(StructStorage, SecondWritableOpenAndCloseWithoutSave) {
  const std::string pkg = Path("twice.ozt");
  WriteWholeFile(pkg, "");
  {
    TStructStorageDocument doc(pkg.c_str(), false, nullptr);
    doc.SetBuffered(true);
    doc.GetFile("\\kept.txt", true);
    doc.update();
    EXPECT_EQ(ErrorId([&] { TStructStorageDocument again(pkg.c_str(), false, nullptr); }), "TMyFileStream.OpenFileErr");
    doc.GetFile("\\lost.txt", true);  // never saved
  }
  TStructStorageDocument doc(pkg.c_str(), true, nullptr);
  EXPECT_NE(doc.GetFile("kept.txt", false), nullptr);
  EXPECT_EQ(doc.GetFile("lost.txt", false), nullptr);
  EXPECT_EQ(doc.GetDefPackLevel(), 6);
}

TEST_F(StructStorage, SaveFailingAtAnyStepKeepsASavedState) {
  struct Scenario {
    const char* name;
    std::function<void(TStructStorage&, StructStorage&)> change;
  };
  const Scenario scenarios[] = {
      // No data appended: the new FAT lands where the old one is.
      {"hint only", [](TStructStorage& s, StructStorage&) { s.GetFolder("\\A", false)->SetHint("changed"); }},
      // Data appended behind the old FAT: the new FAT goes behind that.
      {"new content",
       [](TStructStorage& s, StructStorage& t) { s.ImportFile("\\A\\new.txt", t.Disk("n", "new content").c_str()); }},
      // All content freed: the data end drops far below the old FAT.
      {"content freed",
       [](TStructStorage& s, StructStorage&) {
         s.GetFile("\\A\\big.txt", false)->FreeContent();
         s.GetFile("\\A\\small.txt", false)->FreeContent();
       }},
  };
  for (const Scenario& sc : scenarios) {
    for (bool sticky : {false, true}) {
      for (int nth = 1;; ++nth) {
        const std::string pkg = Path("faults.ozt");
        WriteWholeFile(pkg, "");
        std::string before, after;
        {
          TStructStorageDocument doc(pkg.c_str(), false, nullptr);
          doc.SetBuffered(true);
          doc.SetDefPackMethod(-1);
          doc.ImportFile("\\A\\big.txt", Disk("b", std::string(5000, 'b')).c_str());
          doc.ImportFile("\\A\\small.txt", Disk("s", "small").c_str());
          doc.update();
        }
        before = DescribeFile(pkg);
        bool fired = false;
        SCOPED_TRACE(std::string(sc.name) + " nth " + std::to_string(nth) + (sticky ? " sticky" : ""));
        {
          TStructStorageDocument doc(pkg.c_str(), false, nullptr);
          doc.SetBuffered(true);
          sc.change(doc, *this);
          after = Describe(doc.GetRoot());
          {
            FileFaults::TScope faults(nth, FileFaults::kAll, sticky, pkg.c_str());
            const std::string id = ErrorId([&] { doc.update(); });
            fired = FileFaults::Fired();
            EXPECT_EQ(id.empty(), !fired) << sc.name << " nth " << nth << " " << id;
          }
          if (fired) {
            // What is on disk now is one complete saved state.
            const std::string copy = Path("copy.ozt");
            WriteWholeFile(copy, ReadWholeFile(pkg));
            std::string onDisk;
            EXPECT_EQ(ErrorId([&] { onDisk = DescribeFile(copy); }), "");
            EXPECT_TRUE(onDisk == before || onDisk == after) << sc.name << " nth " << nth << " sticky " << sticky;
            // And the document goes on: the next save succeeds.
            doc.update();
          }
        }
        if (!fired) break;
        std::string final;
        EXPECT_EQ(ErrorId([&] { final = DescribeFile(pkg); }), "");
        EXPECT_EQ(final, after);
        // The file has exactly the prescribed layout again.
        const std::string bytes = ReadWholeFile(pkg);
        EXPECT_EQ(size_t(Int32At(bytes, 13)), bytes.size()) << sc.name << " nth " << nth;
        ASSERT_LT(nth, 100);
      }
    }
  }
}

TEST_F(StructStorage, NothingOverwritesAnOpenPackage) {
  const std::string pkg = Path("open.ozt");
  WriteWholeFile(pkg, "");
  TStructStorageDocument doc(pkg.c_str(), false, nullptr);
  doc.ImportFile("\\f.txt", Disk("f", "content").c_str());
  doc.update();
  const std::string bytes = ReadWholeFile(pkg);
  TMyMemoryStream mirror;
  EXPECT_EQ(ErrorId([&] { TStructStorageDocument::CheckNotOpenDocumentFile(pkg.c_str(), "test"); }),
            "TStructStorage.OpenDocumentTarget");
  EXPECT_FALSE(_pack_file(Disk("p", "packed").c_str(), pkg.c_str(), 0, 6));
  EXPECT_STREQ(_error_getid(), "TStructStorage.OpenDocumentTarget");
  EXPECT_EQ(dvk_export_file(&doc, "\\f.txt", pkg.c_str()), -1);
  EXPECT_STREQ(_error_getid(), "TStructStorage.OpenDocumentTarget");
  EXPECT_EQ(ReadWholeFile(pkg), bytes);
}

// A copy that was written whole but could not be made durable under the
// name (its sync failed) is a failed write of that file, never a file that
// could not be opened; the earlier file keeps its bytes.
TEST_F(StructStorage, ACopyWhoseSyncFailsIsAWriteFailureOfTheFile) {
  const std::string pkg = Path("synced.ozt");
  WriteWholeFile(pkg, "");
  TStructStorageDocument doc(pkg.c_str(), false, nullptr);
  doc.ImportFile("\\f.txt", Disk("f", "content").c_str());
  doc.update();
  const std::string plain = Disk("plain", "some plain bytes");
  const struct {
    const char* name;
    std::function<bool(const char* dest)> copy;
  } cases[] = {
      {"mirror", [&](const char* dest) { return dvk_make_mirror(&doc, dest) >= 0; }},
      {"pack", [&](const char* dest) { return _pack_file(plain.c_str(), dest, 0, 6); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dest = Path((std::string(c.name) + ".out").c_str());
    WriteWholeFile(dest, "earlier bytes");
    {
      FileFaults::TScope fail(1, FileFaults::kFlush, true, dest.c_str());
      EXPECT_FALSE(c.copy(dest.c_str()));
      EXPECT_TRUE(FileFaults::Fired());
    }
    EXPECT_STREQ(_error_getid(), "TMyFileStream.FlushErr");
    const std::string params = _error_getparameters();
    EXPECT_EQ(params,
              "StreamName = " + dest + "\nErrorCode = " + std::to_string(EIO) + "\nReason = Input/output error");
    EXPECT_EQ(ReadWholeFile(dest), "earlier bytes");
  }
}

TEST_F(StructStorage, OptimiseThatFailsMidwaySavesWhatMemoryHolds) {
  const std::string pkg = Path("optimise.ozt");
  WriteWholeFile(pkg, "");
  std::string expected;
  {
    TStructStorageDocument doc(pkg.c_str(), false, nullptr);
    doc.SetBuffered(true);
    doc.SetDefPackMethod(-1);
    for (int i = 0; i < 6; ++i)
      doc.ImportFile(("\\f" + std::to_string(i)).c_str(), Disk("d", std::string(1000 + i, char('a' + i))).c_str());
    doc.update();
    doc.GetFile("\\f0", false)->FreeContent();
    doc.GetFile("\\f2", false)->FreeContent();
    doc.update();
    expected = Describe(doc.GetRoot());
    auto throwAtSecond = [](int32_t, int32_t moved, int32_t, intptr_t, bool*) {
      if (moved == 2) throw 1;
    };
    EXPECT_EQ(ErrorId([&] { doc.OptimizeForSize(throwAtSecond, 0); }), "TStructStorage.OptimizeForSizeErr");
    EXPECT_EQ(Describe(doc.GetRoot()), expected);
  }
  EXPECT_EQ(DescribeFile(pkg), expected);
  {
    // Every write fails, as on a dead disk: neither the moves nor the
    // rescue save get through, and the file still opens as saved.
    TStructStorageDocument doc(pkg.c_str(), false, nullptr);
    FileFaults::TScope faults(1, FileFaults::kWrite, true, pkg.c_str());
    EXPECT_EQ(ErrorId([&] { doc.OptimizeForSize(nullptr, 0); }), "TStructStorage.OptimizeForSizeErr");
  }
  EXPECT_EQ(DescribeFile(pkg), expected);
  {
    TStructStorageDocument doc(pkg.c_str(), false, nullptr);
    EXPECT_GT(doc.OptimizeForSize(nullptr, 0), 0);
    EXPECT_EQ(doc.GetLinearStorage().GetFragmentSize(), 0);
  }
  EXPECT_EQ(DescribeFile(pkg), expected);
}

int32_t ThrowingCallback(int32_t, const char*, const char*, int32_t, intptr_t) { throw 1; }

TEST_F(StructStorage, GuardRecordsAllFiveTextsAndForeignFailures) {
  const std::string pkg = Path("guard.ozt");
  WriteWholeFile(pkg, "");
  TStructStorageDocument* doc = dvk_open(pkg.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(dvk_get_file(doc, "\\f.txt", true), nullptr);
  EXPECT_FALSE(dvk_unlock(doc, "x"));
  EXPECT_STREQ(_error_getid(), "TStructStorage.NotLockedAtAllErr");
  EXPECT_STREQ(_error_getmsg(), "The file has not ever been locked.");
  EXPECT_STREQ(_error_getwhere(), "TStructStorage::unlock()");
  EXPECT_STREQ(_error_getparameters(), "");
  EXPECT_STREQ(_error_getcomments(), "");
  EXPECT_FALSE(dvk_set_defpackmethod(doc, 3));
  EXPECT_STREQ(_error_getid(), "");  // a refusal that is no error leaves it empty
  // A failure that is not a library exception, here thrown by a callback.
  EXPECT_FALSE(dvk_enum_entries(doc, "", &ThrowingCallback, true, 0));
  EXPECT_STREQ(_error_getid(), ".UnknownException");
  EXPECT_STREQ(_error_getmsg(), "Fatal error: an unexpected exception was caught in libdvk.so.");
  EXPECT_STREQ(_error_getwhere(), "");
  EXPECT_STREQ(_error_getparameters(), "");
  EXPECT_STREQ(_error_getcomments(), "");
  EXPECT_TRUE(dvk_close(doc));
  EXPECT_EQ(dvk_open(nullptr, true, nullptr), nullptr);
  EXPECT_STRNE(_error_getid(), "");
}

// A read that the disk fails, after a good open, reaches the record with
// the file read and the system's errno and reason: the program then tells a
// failing disk from a damaged document.
TEST_F(StructStorage, AFailedReadKeepsTheSystemsCauseInTheRecord) {
  const std::string pkg = Path("read.ozt");
  const std::string source = Path("source.txt");
  const std::string mirror = Path("mirror.ozt");
  WriteWholeFile(pkg, "");
  WriteWholeFile(source, std::string(5000, 's'));
  {
    TStructStorageDocument* doc = dvk_open(pkg.c_str(), false, nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(dvk_import_file(doc, "\\a\\f.txt", source.c_str()), 0);
    ASSERT_TRUE(dvk_save(doc));
    ASSERT_TRUE(dvk_close(doc));
  }
  const struct {
    const char* what;
    std::string failing;                               // the file whose reads fail
    std::function<bool(TStructStorageDocument*)> run;  // false when it failed
  } cases[] = {
      {"open", pkg,
       [&](TStructStorageDocument*) {
         TStructStorageDocument* other = dvk_open(pkg.c_str(), true, nullptr);
         if (other) dvk_close(other);
         return other != nullptr;
       }},
      {"import", source,
       [&](TStructStorageDocument* doc) { return dvk_import_file(doc, "\\a\\g.txt", source.c_str()) >= 0; }},
      {"mirror", pkg,
       [&](TStructStorageDocument* doc) {
         WriteWholeFile(mirror, "");
         return dvk_make_mirror(doc, mirror.c_str()) >= 0;
       }},
      {"optimize", pkg,
       [&](TStructStorageDocument* doc) {
         // Blocks behind a freed one, so that the compaction reads them to
         // move them; the saves before it read nothing of the package.
         for (const char* name : {"\\a\\g1.txt", "\\a\\g2.txt", "\\a\\g3.txt"})
           if (dvk_import_file(doc, name, source.c_str()) < 0) return true;
         if (dvk_mark_removed(doc, "\\a\\g1.txt") < 0 || !dvk_purge(doc, true) || !dvk_save(doc)) return true;
         return dvk_optimizeforsize(doc, nullptr, 0) >= 0;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool opens = std::string(c.what) == "open";
    TStructStorageDocument* doc = opens ? nullptr : dvk_open(pkg.c_str(), false, nullptr);
    bool ok;
    {
      FileFaults::TScope fault(1, FileFaults::kRead, true, c.failing.c_str());
      ok = c.run(doc);
      EXPECT_TRUE(FileFaults::Fired());
    }
    EXPECT_FALSE(ok);
    EXPECT_STREQ(_error_getid(), "TMyStream.ReadErr");
    const std::string parameters = _error_getparameters();
    EXPECT_NE(parameters.find(c.failing), std::string::npos) << parameters;
    EXPECT_NE(parameters.find("\nErrorCode = 5\nReason = Input/output error"), std::string::npos) << parameters;
    if (doc) dvk_close(doc);
  }
  EXPECT_EQ(ReadWholeFile(source), std::string(5000, 's'));
}

TEST_F(StructStorage, SingleFilePacking) {
  const std::string src = Disk("src", "some text to pack, some text to pack, some text to pack");
  // Method 255 on an empty file: the LZ header and an end token only.
  const std::string empty = Disk("empty", "");
  EXPECT_TRUE(_pack_file(empty.c_str(), Path("e.lz").c_str(), 255, 6));
  EXPECT_EQ(ReadWholeFile(Path("e.lz")), std::string("KPZ\x01\x04\0\0\0\0", 9));
  EXPECT_TRUE(_unpack_file(Path("e.lz").c_str(), Path("e.out").c_str(), 255));
  EXPECT_EQ(ReadWholeFile(Path("e.out")), "");
  // Method 7 is a plain copy.
  EXPECT_TRUE(_pack_file(src.c_str(), Path("copy").c_str(), 7, 6));
  EXPECT_EQ(ReadWholeFile(Path("copy")), ReadWholeFile(src));
  // A missing source: false with an empty record.
  EXPECT_FALSE(_pack_file(Path("missing").c_str(), Path("x").c_str(), 0, 6));
  EXPECT_STREQ(_error_getid(), "");
  EXPECT_STREQ(_error_getmsg(), "");
  // The same file: refused, the source intact.
  EXPECT_FALSE(_pack_file(src.c_str(), src.c_str(), 0, 6));
  EXPECT_STREQ(_error_getid(), "MyPackFile.SameFileErr");
  EXPECT_EQ(ReadWholeFile(src), "some text to pack, some text to pack, some text to pack");
  // Damaged compressed data fails and leaves no partial destination.
  WriteWholeFile(Path("bad.z"), std::string("\x78\x9c\x01\x02\x03", 5));
  EXPECT_FALSE(_unpack_file(Path("bad.z").c_str(), Path("bad.out").c_str(), 0));
  EXPECT_STRNE(_error_getid(), "");
  EXPECT_NE(::access(Path("bad.out").c_str(), F_OK), 0);
  WriteWholeFile(Path("bad.lz"), "KPZ\x01garbage");
  EXPECT_FALSE(_unpack_file(Path("bad.lz").c_str(), Path("bad.out").c_str(), 255));
  EXPECT_STREQ(_error_getid(), ".UnknownException");
  EXPECT_NE(::access(Path("bad.out").c_str(), F_OK), 0);
}

}  // namespace

// A save makes only the fsyncs its protocol needs: two when the new FAT can
// go straight to its place, four when it must first be copied behind the
// old one; and the header's statistics, counted while the FAT is written,
// are those of the tree and the table.
TEST_F(StructStorage, SaveMakesOnlyTheFsyncsItsProtocolNeeds) {
  const std::string pkg = Path("fsyncs.ozt");
  WriteWholeFile(pkg, "");
  TStructStorageDocument doc(pkg.c_str(), false, nullptr);
  doc.SetBuffered(true);
  doc.SetDefPackMethod(-1);
  doc.ImportFile("\\A\\hole.txt", Disk("h", std::string(5000, 'h')).c_str());
  doc.ImportFile("\\A\\small.txt", Disk("s", "small").c_str());
  doc.ImportFile("\\A\\B\\tail.txt", Disk("t", "tail").c_str());
  doc.update();
  // Content stored into a new package made it the empty package first; the
  // compaction takes the empty table's place back, so the blocks follow the
  // header without a gap (small and tail first, the larger hole after them:
  // it did not fit the gap and moved behind them) and the FAT follows them.
  doc.OptimizeForSize(nullptr, 0);
  struct Step {
    const char* name;
    std::function<void()> change;
    int flushes;
  };
  const Step steps[] = {
      // The new FAT lands on the old one: copy first.
      {"hint only", [&] { doc.GetFolder("\\A", false)->SetHint("changed"); }, 4},
      // Data appended behind the old FAT: the new one goes behind that.
      {"new content", [&] { doc.ImportFile("\\A\\new.txt", Disk("n", "new content").c_str()); }, 2},
      // Frees the hole; the saved table now holds it as free space.
      {"hole freed", [&] { doc.GetFile("\\A\\hole.txt", false)->FreeContent(); }, 4},
      // Everything behind the hole freed: the data end falls into the hole,
      // which the table on disk does not hold, so the FAT goes there at once.
      {"tail freed",
       [&] {
         doc.GetFile("\\A\\new.txt", false)->FreeContent();
         doc.GetFolder("\\A\\B", false)->MarkRemoved();
       },
       2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    {
      FileFaults::TScope count(0, FileFaults::kFlush, false, pkg.c_str());
      doc.update();
      EXPECT_EQ(FileFaults::Seen(), step.flushes);
    }
    const std::string bytes = ReadWholeFile(pkg);
    EXPECT_EQ(size_t(Int32At(bytes, 13)), bytes.size());  // the file ends at the FAT's end
    const TFolderEntry::TEntryCounts counts = doc.GetRoot()->CountEntries(true);
    EXPECT_EQ(Int32At(bytes, 34), doc.GetLinearStorage().GetBlockCount() - 1);  // without the FAT's block
    EXPECT_EQ(Int32At(bytes, 38), doc.GetLinearStorage().GetTotalSize() - (Int32At(bytes, 13) - Int32At(bytes, 9)));
    EXPECT_EQ(Int32At(bytes, 42), doc.GetLinearStorage().GetFragmentSize());
    EXPECT_EQ(Int32At(bytes, 46), counts.folders);
    EXPECT_EQ(Int32At(bytes, 50), counts.files);
    EXPECT_EQ(Int32At(bytes, 54), counts.removedFolders);
    EXPECT_EQ(Int32At(bytes, 58), counts.removedFiles);
    std::string report;
    EXPECT_EQ(DumpPackage(pkg, &report), 0) << report;
  }
  EXPECT_EQ(doc.GetRoot()->CountEntries(true).removedFolders, 1);
}

// The FAT written once into space the table on disk holds as free: a failure
// at any write, truncate or flush of that save still leaves a saved state.
TEST_F(StructStorage, SaveIntoAFreedHoleFailingAtAnyStepKeepsASavedState) {
  for (bool sticky : {false, true}) {
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE("nth " + std::to_string(nth) + (sticky ? " sticky" : ""));
      const std::string pkg = Path("hole.ozt");
      WriteWholeFile(pkg, "");
      {
        TStructStorageDocument doc(pkg.c_str(), false, nullptr);
        doc.SetBuffered(true);
        doc.SetDefPackMethod(-1);
        doc.ImportFile("\\A\\hole.txt", Disk("h", std::string(5000, 'h')).c_str());
        doc.ImportFile("\\A\\tail.txt", Disk("t", "tail").c_str());
        doc.update();
        doc.GetFile("\\A\\hole.txt", false)->FreeContent();
        doc.update();
      }
      const std::string before = DescribeFile(pkg);
      std::string after;
      bool fired = false;
      {
        TStructStorageDocument doc(pkg.c_str(), false, nullptr);
        doc.SetBuffered(true);
        doc.GetFile("\\A\\tail.txt", false)->FreeContent();
        doc.GetFolder("\\A", false)->SetHint("after");
        after = Describe(doc.GetRoot());
        fired = SaveFailingAt(doc, pkg, nth, sticky, before, after);
      }
      EXPECT_EQ(DescribeFile(pkg), after);
      const std::string bytes = ReadWholeFile(pkg);
      EXPECT_EQ(size_t(Int32At(bytes, 13)), bytes.size());
      EXPECT_LT(Int32At(bytes, 9), 128 + 5000);  // the FAT went into the hole
      if (!fired) break;
      ASSERT_LT(nth, 100);
    }
  }
}

// A table of several megabytes goes to the file in stretches while it is
// serialised (behind the old table when the new one will land on it, at the
// data end otherwise): a failure at any write, truncate or flush of such a
// save still leaves a saved state, also when the table grew past the room
// left for it behind the old one, and a good save has the format's layout.
TEST_F(StructStorage, LargeTableSaveFailingAtAnyStepKeepsASavedState) {
  const std::string base = Path("large_base.ozt");
  WriteWholeFile(base, "");
  {
    TStructStorageDocument doc(base.c_str(), false, nullptr);
    doc.SetBuffered(true);
    doc.SetDefPackMethod(-1);
    doc.ImportFile("\\A\\first.txt", Disk("f", "first").c_str());
    // Long hints make a table of megabytes out of a few thousand entries.
    for (int f = 0; f < 2200; ++f)
      doc.GetRoot()->NewFolder(("item" + std::to_string(f)).c_str())->SetHint(std::string(2000, 'h').c_str());
    doc.update();
  }
  const std::string baseBytes = ReadWholeFile(base);
  ASSERT_GT(size_t(Int32At(baseBytes, 13) - Int32At(baseBytes, 9)), 2 * TStructStorage::kFatDrainStretch);
  struct Scenario {
    const char* name;
    std::function<void(TStructStorage&, StructStorage&)> change;
  };
  const Scenario scenarios[] = {
      {"hint only", [](TStructStorage& s, StructStorage&) { s.GetFolder("\\item30", false)->SetHint("changed"); }},
      // A sixth more: the table outgrows the room left behind the old one.
      {"table grown",
       [](TStructStorage& s, StructStorage&) {
         for (int f = 0; f < 400; ++f)
           s.GetRoot()->NewFolder(("more" + std::to_string(f)).c_str())->SetHint(std::string(2000, 'm').c_str());
       }},
      {"new content",
       [](TStructStorage& s, StructStorage& t) { s.ImportFile("\\A\\new.txt", t.Disk("n", "new content").c_str()); }},
  };
  const std::string before = DescribeFile(base);
  for (const Scenario& sc : scenarios) {
    for (bool sticky : {false, true}) {
      for (int nth = 1;; ++nth) {
        SCOPED_TRACE(std::string(sc.name) + " nth " + std::to_string(nth) + (sticky ? " sticky" : ""));
        const std::string pkg = Path("large.ozt");
        WriteWholeFile(pkg, baseBytes);
        std::string after;
        bool fired = false;
        {
          TStructStorageDocument doc(pkg.c_str(), false, nullptr);
          doc.SetBuffered(true);
          sc.change(doc, *this);
          after = Describe(doc.GetRoot());
          fired = SaveFailingAt(doc, pkg, nth, sticky, before, after);
        }
        EXPECT_EQ(DescribeFile(pkg), after);
        const std::string bytes = ReadWholeFile(pkg);
        EXPECT_EQ(size_t(Int32At(bytes, 13)), bytes.size());
        if (!fired) {
          // The reader of the format accepts the good save's bytes.
          std::string report;
          EXPECT_EQ(DumpPackage(pkg, &report), 0) << report;
          break;
        }
        ASSERT_LT(nth, 100);
      }
    }
  }
}

// A text keeps its scramble key from save to save, also across a reopen, so
// a save writes the tree's unchanged parts as the same bytes; that is what
// lets the save over the old table's place skip the pages already there.
TEST_F(StructStorage, UnchangedTextsKeepTheirBytesFromSaveToSave) {
  const std::string pkg = Path("keys.ozt");
  WriteWholeFile(pkg, "");
  auto fatOf = [&] {
    const std::string bytes = ReadWholeFile(pkg);
    return bytes.substr(size_t(Int32At(bytes, 9)), size_t(Int32At(bytes, 13) - Int32At(bytes, 9)));
  };
  {
    TStructStorageDocument doc(pkg.c_str(), false, nullptr);
    doc.SetBuffered(true);
    doc.SetDefPackMethod(-1);
    for (int i = 0; i < 60; ++i) {
      const std::string n = std::to_string(10 + i);
      doc.GetFolder(("\\F" + n).c_str(), true)->SetHint(("hint " + n).c_str());
      doc.ImportFile(("\\F" + n + "\\a.txt").c_str(), Disk("a", "content " + n).c_str());
    }
    doc.update();
  }
  const std::string first = fatOf();
  std::string second, third;
  {
    TStructStorageDocument doc(pkg.c_str(), false, nullptr);
    doc.SetBuffered(true);
    doc.GetFolder("\\F37", false)->SetHint("hint XY");  // same length
    doc.update();
    second = fatOf();
    doc.update();
    third = fatOf();
  }
  // Bytes that differ, leaving out the table's identifier counter, which
  // moves on at every save (the old table's block is released under a
  // fresh identifier).
  auto differing = [](std::string a, std::string b) {
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size()) return a.size() + b.size();
    a.replace(5, 4, 4, '\0');
    b.replace(5, 4, 4, '\0');
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
  };
  // At most the hint's key and its 7 bytes, and the folder's modify time.
  EXPECT_LE(differing(first, second), 16u);
  EXPECT_EQ(differing(second, third), 0u);
  EXPECT_NE(DescribeFile(pkg).find("D F37 [hint XY]"), std::string::npos);
}
