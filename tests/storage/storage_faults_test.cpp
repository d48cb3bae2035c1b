// Faults found under crashes and hostile neighbours, through the exports of
// the real libdvk.so: re-imports that fail, exports onto a package another
// process holds, purge outside the rules, a new package killed before its
// first save, odd import paths, a full disk at save, and two threads each
// with its own document.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_dir.h"
#include "support/dvk_library.h"
#include "support/package_state.h"

namespace {

TDvkLibrary& D() { return DvkLibrary(); }

// Every entry of the tree with its attributes, as the exports list it.
std::string Listing(TStructStorageDocument* doc) {
  std::string out;
  auto add = [](int32_t folder, const char* name, const char*, int32_t attr, intptr_t value) -> int32_t {
    *reinterpret_cast<std::string*>(value) +=
        std::string(folder ? "D " : "F ") + name + " " + std::to_string(attr) + "\n";
    return 1;
  };
  D().dvk_enum_entries(doc, "", add, true, reinterpret_cast<intptr_t>(&out));
  return out;
}

// The content of an entry, exported to a disk file.
std::string Content(TStructStorageDocument* doc, const TScratchDir& dir, const char* path) {
  const std::string out = dir / "exported.bin";
  if (D().dvk_export_file(doc, path, out.c_str()) < 0) return "<export failed: " + D().Id() + ">";
  return ReadWholeFile(out);
}

class StorageFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(D().handle, nullptr) << dlerror();
    ASSERT_EQ(D().missing, 0);
  }
  // A saved package with \n.txt holding "old" and the folder \F.
  std::string MakePackage(const char* name) {
    const std::string pkg = dir_.Write(name, "");
    TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
    EXPECT_NE(doc, nullptr);
    EXPECT_EQ(D().dvk_import_file(doc, "\\n.txt", dir_.Write("old.txt", "old").c_str()), 3 + 8);
    EXPECT_NE(D().dvk_get_folder(doc, "\\F", true), nullptr);
    EXPECT_TRUE(D().dvk_save(doc));
    D().dvk_close(doc);
    return pkg;
  }
  TScratchDir dir_;
};

// A re-import from a source that cannot be read changes nothing: the old
// version stays in place (a purge after it keeps it), and a new name gets
// no empty entry.
TEST_F(StorageFaults, FailedImportLeavesTheTreeAsItWas) {
  ::signal(SIGXFSZ, SIG_IGN);
  const std::string big = dir_ / "big.bin";
  {
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(3) << 30), 0);  // sparse, over 2 GB
    ::close(fd);
  }
  ::mkdir((dir_ / "folder").c_str(), 0700);
  const std::string noise = dir_.Write("noise.bin", Noise(1 << 20, 3));
  struct Source {
    const char* name;
    std::string path;
    bool fullDisk;
  };
  const Source sources[] = {
      {"missing", dir_ / "none.txt", false},
      {"a folder", dir_ / "folder", false},
      {"over 2 GB", big, false},
      {"full disk", noise, true},
  };
  for (const Source& source : sources) {
    for (const char* target : {"\\n.txt", "\\new.txt", "\\G\\new.txt"}) {
      for (bool buffered : {true, false}) {
        SCOPED_TRACE(std::string(source.name) + " into " + target + (buffered ? " buffered" : ""));
        const std::string pkg = MakePackage("p.ozt");
        TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
        ASSERT_NE(doc, nullptr);
        D().dvk_set_buffered(doc, buffered);
        const std::string before = Listing(doc);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        if (source.fullDisk) {
          rlimit low = saved;
          low.rlim_cur = rlim_t(D().dvk_get_streamsize(doc) + 4096);
          ::setrlimit(RLIMIT_FSIZE, &low);
        }
        EXPECT_EQ(D().dvk_import_file(doc, target, source.path.c_str()), -1);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_NE(D().Id(), "");
        EXPECT_EQ(Listing(doc), before);
        EXPECT_FALSE(D().dvk_ismodified(doc));
        EXPECT_TRUE(D().dvk_purge(doc, true));
        EXPECT_TRUE(D().dvk_save(doc));
        D().dvk_close(doc);
        doc = D().dvk_open(pkg.c_str(), true, nullptr);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(Listing(doc), before);
        EXPECT_EQ(Content(doc, dir_, "\\n.txt"), "old");
        D().dvk_close(doc);
      }
    }
  }
  // A source that reads sends the old version to the recycle bin as before.
  const std::string pkg = MakePackage("p.ozt");
  TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_GT(D().dvk_import_file(doc, "\\n.txt", dir_.Write("new.txt", "new").c_str()), 0);
  EXPECT_EQ(Content(doc, dir_, "\\n.txt"), "new");
  EXPECT_EQ(Content(doc, dir_, "\\n.txt.~.1"), "old");
  D().dvk_close(doc);
}

// Runs fn in a child process that holds the package open (writable or
// read-only) through the library until fn returns in the parent.
template <class Fn>
void WhileAnotherProcessHolds(const std::string& pkg, bool readOnly, Fn&& fn) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TStructStorageDocument* held = D().dvk_open(pkg.c_str(), readOnly, nullptr);
    const char ok = held ? '1' : '0';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(2);
    char c;
    while (::read(done[0], &c, 1) < 0) {
    }
    ::_exit(held ? 0 : 1);
  }
  char ok = '0';
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');
  fn();
  const char c = 'x';
  EXPECT_EQ(::write(done[1], &c, 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

TEST_F(StorageFaults, WritesOntoAPackageAnotherProcessHoldsAreRefused) {
  const std::string pkg = MakePackage("held.ozt");
  const std::string src = MakePackage("src.ozt");
  const std::string plain = dir_.Write("plain.txt", "plain");
  const std::string bytes = ReadWholeFile(pkg);
  struct stat before {};
  ASSERT_EQ(::stat(pkg.c_str(), &before), 0);
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "held read-only" : "held writable");
    WhileAnotherProcessHolds(pkg, readOnly, [&] {
      TStructStorageDocument* doc = D().dvk_open(src.c_str(), false, nullptr);
      ASSERT_NE(doc, nullptr);
      EXPECT_EQ(D().dvk_export_file(doc, "\\n.txt", pkg.c_str()), -1);
      EXPECT_EQ(D().Id(), "TStructStorage.OpenDocumentTarget");
      EXPECT_EQ(D().dvk_file_exportto(D().dvk_get_file(doc, "\\n.txt", false), pkg.c_str()), -1);
      EXPECT_EQ(D().Id(), "TStructStorage.OpenDocumentTarget");
      EXPECT_EQ(D().dvk_make_mirror(doc, pkg.c_str()), -1);
      EXPECT_EQ(D().Id(), "TStructStorage.OpenDocumentTarget");
      EXPECT_FALSE(D()._pack_file(plain.c_str(), pkg.c_str(), 0, 6));
      EXPECT_EQ(D().Id(), "TStructStorage.OpenDocumentTarget");
      D().dvk_close(doc);
    });
    struct stat after {};
    ASSERT_EQ(::stat(pkg.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the held file is still the package";
    EXPECT_EQ(ReadWholeFile(pkg), bytes);
  }
  // Nothing was created next to it on the way.
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_.Path())) files += e.is_regular_file();
  EXPECT_EQ(files, 4u);  // held, src, plain, old.txt
  // Not held, a package is an ordinary destination.
  TStructStorageDocument* doc = D().dvk_open(src.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(D().dvk_export_file(doc, "\\n.txt", pkg.c_str()), 3);
  EXPECT_EQ(ReadWholeFile(pkg), "old");
  D().dvk_close(doc);
}

TEST_F(StorageFaults, PurgeFollowsTheRulesOfEveryChange) {
  // Removed entries without content, and one with content.
  auto prepare = [&](const char* name) {
    const std::string pkg = MakePackage(name);
    TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
    EXPECT_NE(D().dvk_get_file(doc, "\\F\\empty.txt", true), nullptr);
    EXPECT_EQ(D().dvk_mark_removed(doc, "\\F\\empty.txt"), 1);
    EXPECT_EQ(D().dvk_mark_removed(doc, "\\n.txt"), 1);
    EXPECT_TRUE(D().dvk_save(doc));
    D().dvk_close(doc);
    return pkg;
  };
  {
    SCOPED_TRACE("read-only");
    const std::string pkg = prepare("ro.ozt");
    TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), true, nullptr);
    const std::string before = Listing(doc);
    EXPECT_FALSE(D().dvk_purge(doc, true));
    EXPECT_EQ(D().Id(), "_TEntryBase.ReadOnlyDVKFile");
    EXPECT_EQ(Listing(doc), before);
    D().dvk_close(doc);
  }
  {
    SCOPED_TRACE("locked");
    const std::string pkg = prepare("locked.ozt");
    TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
    ASSERT_TRUE(D().dvk_lock(doc, "pw"));
    const std::string before = Listing(doc);
    EXPECT_FALSE(D().dvk_purge(doc, true));
    EXPECT_EQ(D().Id(), "_TEntryBase.LockedDVKFile");
    EXPECT_EQ(Listing(doc), before);
    EXPECT_TRUE(D().dvk_save(doc));
    D().dvk_close(doc);
    doc = D().dvk_open(pkg.c_str(), true, nullptr);
    EXPECT_EQ(Listing(doc), before);
    D().dvk_close(doc);
  }
  {
    SCOPED_TRACE("buffered: only entries without content, and the document is modified");
    const std::string pkg = MakePackage("buffered.ozt");
    TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
    EXPECT_NE(D().dvk_get_file(doc, "\\F\\empty.txt", true), nullptr);
    EXPECT_EQ(D().dvk_mark_removed(doc, "\\F\\empty.txt"), 1);
    EXPECT_TRUE(D().dvk_save(doc));
    EXPECT_TRUE(D().dvk_purge(doc, true));
    EXPECT_TRUE(D().dvk_ismodified(doc));
    EXPECT_FALSE(D().dvk_path_exists(doc, "\\F\\empty.txt.~.1"));
    D().dvk_close(doc);
  }
  {
    SCOPED_TRACE("buffering off: saved at once");
    const std::string pkg = prepare("unbuffered.ozt");
    TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
    D().dvk_set_buffered(doc, false);
    EXPECT_TRUE(D().dvk_purge(doc, true));
    EXPECT_FALSE(D().dvk_ismodified(doc));
    const std::string after = Listing(doc);
    EXPECT_EQ(after, "D F 0\n");
    D().dvk_close(doc);  // no save
    doc = D().dvk_open(pkg.c_str(), true, nullptr);
    EXPECT_EQ(Listing(doc), after);
    D().dvk_close(doc);
  }
}

// A new package given content and killed before its first save opens as
// the empty document; a file of 128 zero bytes and data that the library
// did not write is still no package.
TEST_F(StorageFaults, NewPackageKilledBeforeItsFirstSaveOpens) {
  const std::string content = dir_.Write("content.bin", Noise(100000, 5));
  for (bool withFolder : {false, true}) {
    SCOPED_TRACE(withFolder ? "with a folder" : "content only");
    const std::string pkg = dir_.Write("new.ozt", "");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
      if (!doc) ::_exit(1);
      if (withFolder) D().dvk_get_folder(doc, "\\A", true);
      if (D().dvk_import_file(doc, "\\A\\c.bin", content.c_str()) < 0) ::_exit(1);
      ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_GT(ReadWholeFile(pkg).size(), 100000u);
    for (bool readOnly : {true, false}) {
      TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), readOnly, nullptr);
      ASSERT_NE(doc, nullptr) << D().Id();
      EXPECT_EQ(Listing(doc), "");
      D().dvk_close(doc);
    }
  }
  const std::string foreign = dir_.Write("foreign.bin", std::string(128, '\0') + Noise(500, 6));
  EXPECT_EQ(D().dvk_open(foreign.c_str(), true, nullptr), nullptr);
  EXPECT_EQ(D().Id(), "TDvkDocHeader.WrongDocHeader");
  EXPECT_EQ(D().dvk_open(foreign.c_str(), false, nullptr), nullptr);
  EXPECT_EQ(ReadWholeFile(foreign), std::string(128, '\0') + Noise(500, 6));
}

TEST_F(StorageFaults, RefusedImportPathsFillTheErrorRecord) {
  const std::string pkg = MakePackage("p.ozt");
  const std::string src = dir_.Write("s.txt", "s");
  TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr);
  const std::string before = Listing(doc);
  for (const char* path : {"", "\\", "\\\\\\", "\\F\\", "name\\", "\\F\\..", "\\a/b"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(D().dvk_import_file(doc, path, src.c_str()), -1);
    EXPECT_NE(D().Id(), "");
    EXPECT_NE(std::string(D()._error_getmsg()), "");
  }
  EXPECT_EQ(Listing(doc), before);
  D().dvk_close(doc);
}

// A save on a full disk reports the capacity error, and the file keeps its
// last saved state. Needs a small file system of its own (a private mount
// namespace); skipped where the system does not allow one.
TEST_F(StorageFaults, SaveOnAFullDiskReportsTheCapacityError) {
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string result = "skip";
    const std::string mount = dir_ / "small";
    ::mkdir(mount.c_str(), 0700);
    if (::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount("none", mount.c_str(), "tmpfs", 0, "size=256k") == 0) {
      const std::string pkg = mount + "/p.ozt";
      WriteWholeFile(pkg, "");
      TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
      D().dvk_set_defpackmethod(doc, -1);
      D().dvk_import_file(doc, "\\a", dir_.Write("a.bin", Noise(20000, 1)).c_str());
      D().dvk_save(doc);
      const std::string saved = ReadWholeFile(pkg);
      // Fill the disk with one file, up to the last block.
      const std::string filler = mount + "/filler";
      const int fd = ::open(filler.c_str(), O_CREAT | O_WRONLY, 0600);
      const std::string chunk(4096, 'f');
      while (::write(fd, chunk.data(), chunk.size()) > 0) {
      }
      ::close(fd);
      // Many entries make a block table larger than what is left.
      for (int i = 0; i < 400; ++i)
        D().dvk_get_file(doc, ("\\entry-with-a-long-name-" + std::to_string(i)).c_str(), true);
      const bool ok = D().dvk_save(doc);
      result = ok ? "saved" : D().Id();
      D().dvk_close(doc);
      if (ReadWholeFile(pkg) != saved) result += " changed";
    }
    if (::write(report[1], result.data(), result.size())) {
    }
    ::_exit(0);
  }
  ::close(report[1]);
  std::string result;
  char buf[256];
  for (ssize_t n; (n = ::read(report[0], buf, sizeof buf)) > 0;) result.append(buf, size_t(n));
  ::close(report[0]);
  ::waitpid(child, nullptr, 0);
  if (result == "skip") GTEST_SKIP() << "no private file system of a fixed size here";
  EXPECT_EQ(result, "TStructStorage.FATOutOfStorageCapacity");
}

// Two threads, each with a document of its own, make fresh copy names and
// temporary export names at the same time (the ThreadSanitizer run of
// scripts/tsan.sh watches this one).
TEST_F(StorageFaults, TwoThreadsWithTwoDocuments) {
  std::vector<std::string> packages = {MakePackage("t0.ozt"), MakePackage("t1.ozt")};
  std::atomic<int> failures{0};
  auto work = [&](int t) {
    TStructStorageDocument* doc = D().dvk_open(packages[size_t(t)].c_str(), false, nullptr);
    if (!doc) {
      ++failures;
      return;
    }
    const std::string out = dir_ / ("out" + std::to_string(t) + ".txt");
    WriteWholeFile(out, "x");
    for (int i = 0; i < 40; ++i) {
      if (!D().dvk_copy(doc, "\\n.txt", "\\F", -1, 1)) ++failures;
      if (D().dvk_export_file(doc, "\\n.txt", out.c_str()) != 3) ++failures;
    }
    if (!D().dvk_save(doc)) ++failures;
    if (D().dvk_get_filecount(doc, "\\F", -1) != 40) ++failures;
    D().dvk_close(doc);
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
}

// Several threads export the files of one document at once, as a search
// reads notes back: each export gets the whole of its own file, packed or
// stored, with the integrity check reading every block twice.
TEST_F(StorageFaults, ThreadsExportFilesOfOneDocumentAtOnce) {
  const std::string pkg = dir_.Write("shared.ozt", "");
  TStructStorageDocument* doc = D().dvk_open(pkg.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(D().dvk_set_integritycheck(doc, true));
  std::vector<std::string> contents;
  const int methods[] = {DVK_PACK_ZLIB, DVK_PACK_LZ, DVK_PACK_STORED};
  for (int i = 0; i < 24; ++i) {
    D().dvk_set_defpackmethod(doc, methods[i % 3]);
    std::string text;
    for (int k = 0; k < 200 + i * 900; ++k) text += "word" + std::to_string(k * (i + 1)) + ' ';
    contents.push_back(text);
    const std::string name = "\\f" + std::to_string(i) + ".txt";
    ASSERT_GT(D().dvk_import_file(doc, name.c_str(), dir_.Write("in.txt", text).c_str()), 0);
  }
  ASSERT_TRUE(D().dvk_save(doc));
  std::vector<TFileEntry*> files;
  for (int i = 0; i < 24; ++i) files.push_back(D().dvk_get_file(doc, ("\\f" + std::to_string(i) + ".txt").c_str(), false));
  std::atomic<int> wrong{0};
  auto work = [&](int t) {
    for (int round = 0; round < 10; ++round)
      for (size_t i = 0; i < files.size(); ++i) {
        const std::string out = dir_ / ("t" + std::to_string(t) + "-" + std::to_string(round) + "-" + std::to_string(i));
        if (D().dvk_file_exportto(files[i], out.c_str()) != int(contents[i].size()) || ReadWholeFile(out) != contents[i])
          ++wrong;
        std::remove(out.c_str());
      }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work, t);
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  D().dvk_close(doc);
}

}  // namespace
