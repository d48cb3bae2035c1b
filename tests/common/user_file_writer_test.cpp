#include "common/user_file_writer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "common/my_file_stream.h"
#include "support/scratch_dir.h"
#include "support/small_disk.h"

namespace {

std::string Read(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "<not a file>";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TUserFileError Write(const std::string& path, const std::string& bytes, unsigned options = 0) {
  return WriteUserFile(path.c_str(), bytes.data(), bytes.size(), options);
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Names in the folder, temporary files included.
int EntryCount(const std::string& folder) {
  int n = 0;
  DIR* d = ::opendir(folder.c_str());
  while (dirent* e = d ? ::readdir(d) : nullptr) n += e->d_name[0] != '.' || e->d_name[1] == '~';
  if (d) ::closedir(d);
  return n;
}

std::string Documents;  // the one file the check below takes for an open document
bool IsOpenInTest(const char* path) { return Documents == path; }

TEST(UserFileWriterTest, TheNewContentTakesTheNameAndTheFileKeepsItsMode) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old and longer content");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  EXPECT_FALSE(Write(file, "new").Failed());
  EXPECT_EQ(Read(file), "new");
  EXPECT_EQ(ModeOf(file) & 07777, 0640u);
  // A missing file is made only when asked.
  EXPECT_EQ(Write(dir / "b.txt", "made").err, ENOENT);
  EXPECT_EQ(Read(dir / "b.txt"), "<missing>");
  EXPECT_FALSE(Write(dir / "b.txt", "made", TUserFileWriter::kMayCreate).Failed());
  EXPECT_EQ(Read(dir / "b.txt"), "made");
  EXPECT_EQ(EntryCount(dir.Path()), 2);
}

TEST(UserFileWriterTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old content");
  const struct {
    unsigned kind;
    int err;
  } cases[] = {{FileFaults::kWrite, ENOSPC}, {FileFaults::kFlush, EIO}, {FileFaults::kCreate, EACCES}};
  for (const auto& [kind, err] : cases) {
    FileFaults::TScope fault(1, kind, true, file.c_str());
    const TUserFileError error = Write(file, std::string(100000, 'n'));
    EXPECT_EQ(error.err, err) << kind;
    EXPECT_EQ(Read(file), "old content") << kind;
    EXPECT_EQ(EntryCount(dir.Path()), 1) << "no temporary file is left";
  }
  // A new file that could not be written whole is not left behind.
  FileFaults::TScope fault(1, FileFaults::kWrite, true, (dir / "new.txt").c_str());
  EXPECT_EQ(Write(dir / "new.txt", "x", TUserFileWriter::kMayCreate).err, ENOSPC);
  EXPECT_EQ(Read(dir / "new.txt"), "<missing>");
}

TEST(UserFileWriterTest, AFullDiskSaysSoAndKeepsTheOldFile) {
  TScratchDir dir;
  TSmallDisk disk(dir / "disk", "64k");
  const std::string file = disk.mounted() ? dir / "disk/page.html" : dir.Write("page.html", "");
  WriteWholeFile(file, "old page");
  std::unique_ptr<FileFaults::TScope> fault;
  if (!disk.mounted()) fault = std::make_unique<FileFaults::TScope>(1, FileFaults::kWrite, true, file.c_str());
  const TUserFileError error = Write(file, std::string(200000, 'p'));
  EXPECT_EQ(error.err, ENOSPC);
  EXPECT_EQ(UserFileReason(error), "the disk is full");
  EXPECT_EQ(Read(file), "old page");
}

TEST(UserFileWriterTest, WhatIsNotAUsersFileIsRefusedUntouched) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old");
  ASSERT_EQ(::symlink(file.c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0700), 0);
  const std::string locked = dir.Write("locked.txt", "locked");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  const std::string open = dir.Write("open.ozt", "document");
  Documents = open;
  TUserFileWriter::SetOpenDocumentCheck(&IsOpenInTest);
  const struct {
    std::string target;
    TUserFileRefusal refusal;
    const char* fileSystem;
  } cases[] = {
      {dir / "link", TUserFileRefusal::kLink, ""},
      {dir / "folder", TUserFileRefusal::kNotRegular, ""},
      {"/dev/null", TUserFileRefusal::kNotRegular, ""},
      {"/proc/self/comm", TUserFileRefusal::kKernelFileSystem, "proc"},
      {"/sys/kernel/uevent_seqnum", TUserFileRefusal::kKernelFileSystem, "sysfs"},
      {"/proc/self/orlune-new", TUserFileRefusal::kKernelFileSystem, "proc"},
      {locked, TUserFileRefusal::kWriteProtected, ""},
      {open, TUserFileRefusal::kOpenDocument, ""},
  };
  for (const auto& c : cases) {
    if (c.target.rfind("/sys/", 0) == 0 && Read(c.target) == "<missing>") continue;
    const std::string before = Read(c.target);
    const TUserFileError error = Write(c.target, "new", TUserFileWriter::kMayCreate);
    EXPECT_EQ(error.refusal, c.refusal) << c.target;
    EXPECT_EQ(error.fileSystem, c.fileSystem) << c.target;
    EXPECT_NE(error.err, 0) << c.target;
    EXPECT_EQ(Read(c.target), before) << c.target;
  }
  EXPECT_EQ(UserFileReason(Write("/proc/self/comm", "x")), "it lies on the kernel file system 'proc'");
  TUserFileWriter::SetOpenDocumentCheck(nullptr);
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(EntryCount(dir.Path()), 5);
}

TEST(UserFileWriterTest, AProtectedFileIsReplacedOnlyWhenTheUserAgreedAndKeepsItsMode) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_EQ(Write(file, "new").refusal, TUserFileRefusal::kWriteProtected);
  EXPECT_EQ(Read(file), "old");
  EXPECT_FALSE(Write(file, "new", TUserFileWriter::kOverrideProtection).Failed());
  EXPECT_EQ(Read(file), "new");
  EXPECT_EQ(ModeOf(file) & 07777, 0444u);
}

TEST(UserFileWriterTest, ALinkIsReplacedNeverFollowedWhenTheCallerSaysSo) {
  TScratchDir dir;
  const std::string target = dir.Write("target.txt", "target");
  ASSERT_EQ(::symlink(target.c_str(), (dir / "link").c_str()), 0);
  EXPECT_FALSE(Write(dir / "link", "new", TUserFileWriter::kReplaceLink).Failed());
  EXPECT_TRUE(S_ISREG(ModeOf(dir / "link")));
  EXPECT_EQ(Read(dir / "link"), "new");
  EXPECT_EQ(Read(target), "target");
}

TEST(UserFileWriterTest, AFileWithASecondNameIsReplacedUnderTheOneWritten) {
  // Never written where it is: the other name keeps what it held.
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old");
  ASSERT_EQ(::link(file.c_str(), (dir / "b.txt").c_str()), 0);
  EXPECT_FALSE(Write(file, "new content").Failed());
  EXPECT_EQ(Read(file), "new content");
  EXPECT_EQ(Read(dir / "b.txt"), "old");
}

}  // namespace
