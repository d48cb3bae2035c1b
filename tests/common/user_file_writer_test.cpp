/*
 * Runs the writer of users' files against real files in scratch folders and compares both the
 * error it reports and what the disk holds afterwards. Each test sets up a target, writes through
 * WriteUserFile or a TUserFileWriter, then reads back content, mode and number of names, so a
 * wrong error and a damaged file both show. Failures of the disk come from fault scopes that last
 * as long as their C++ scope. The check for open documents is shared by the whole process together
 * with the Documents string, so a test that sets it clears it again before later tests run.
 */
#include "common/user_file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <utility>
#include <string>

#include "common/kernel_file_system.h"
#include "common/my_exception.h"
#include "common/my_file_stream.h"
#include "common/user_file_stream.h"
#include "support/scratch_dir.h"
#include "support/small_disk.h"

namespace {

// Answers with a marker instead of failing, so that "missing" and "not a file" can be compared
// like content. stat follows links: a link to a regular file reads as its target.
std::string Read(const std::string& path) {
  struct stat st {};
  // Devices and folders are never opened. A failed stat goes on to the stream, which then gives
  // the missing marker.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return "<not a file>";
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// With options left at 0 nothing is agreed to: a missing target, a link or a write-protected file
// ends in an error.
TUserFileError Write(const std::string& path, const std::string& bytes, unsigned options = 0) {
  return WriteUserFile(path.c_str(), bytes.data(), bytes.size(), options);
}

// lstat does not follow links, so a link shows its own type here, unlike in Read. 0 stands for a
// name that is not there.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

// Names in the folder, temporary files included.
int EntryCount(const std::string& folder) {
  // A name with a leading dot counts only when '~' follows: "." and ".." are left out, ".~x"
  // counts. A folder that cannot be opened gives 0.
  int n = 0;
  DIR* d = ::opendir(folder.c_str());
  while (dirent* e = d ? ::readdir(d) : nullptr) n += e->d_name[0] != '.' || e->d_name[1] == '~';
  if (d) ::closedir(d);
  return n;
}

std::string Documents;  // the one file the check below takes for an open document
// Compares the spelling only, so the writer has to hand over the path just as the test wrote it.
bool IsOpenInTest(const char* path) { return Documents == path; }

TEST(UserFileWriterTest, TheNewContentTakesTheNameAndTheFileKeepsItsMode) {
  TScratchDir dir;
  // Longer than what replaces it: "new" written in place without truncating would leave "new and
  // longer content".
  const std::string file = dir.Write("a.txt", "old and longer content");
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  EXPECT_FALSE(Write(file, "new").Failed());
  EXPECT_EQ(Read(file), "new");
  EXPECT_EQ(ModeOf(file) & 07777, 0640u);
  // A missing file is made only when asked.
  EXPECT_EQ(Write(dir / "b.txt", "made").err, ENOENT);
  EXPECT_EQ(Read(dir / "b.txt"), "<missing>");
  // The same call as the one that got ENOENT, with only the option added, so the option alone
  // makes the difference.
  EXPECT_FALSE(Write(dir / "b.txt", "made", TUserFileWriter::kMayCreate).Failed());
  EXPECT_EQ(Read(dir / "b.txt"), "made");
  // a.txt and b.txt; a third name would be a temporary file left over.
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
    // Made anew in each round and gone at its end, so one kind of fault never reaches the next
    // case.
    FileFaults::TScope fault(1, kind, true, file.c_str());
    // Far more than the 11 bytes already there, so even a part written in place would show in the
    // comparison below.
    const TUserFileError error = Write(file, std::string(100000, 'n'));
    EXPECT_EQ(error.err, err) << kind;
    EXPECT_TRUE(error.hadFile) << kind;
    EXPECT_EQ(Read(file), "old content") << kind;
    EXPECT_EQ(EntryCount(dir.Path()), 1) << "no temporary file is left";
  }
  // A new file that could not be written whole is not left behind.
  FileFaults::TScope fault(1, FileFaults::kWrite, true, (dir / "new.txt").c_str());
  const TUserFileError made = Write(dir / "new.txt", "x", TUserFileWriter::kMayCreate);
  EXPECT_EQ(made.err, ENOSPC);
  EXPECT_FALSE(made.hadFile) << "no file was there";
  EXPECT_EQ(Read(dir / "new.txt"), "<missing>");
}

TEST(UserFileWriterTest, AFullDiskSaysSoAndKeepsTheOldFile) {
  TScratchDir dir;
  TSmallDisk disk(dir / "disk", "64k");
  // Where the small disk could not be mounted the page lies in the plain scratch folder, and a
  // fault has to stand in for the full disk.
  const std::string file = disk.mounted() ? dir / "disk/page.html" : dir.Write("page.html", "");
  WriteWholeFile(file, "old page");
  // Held by pointer because it is needed only without the small disk, yet must last until the
  // write below. It starts after "old page" is written, so the preparation does not meet it.
  std::unique_ptr<FileFaults::TScope> fault;
  if (!disk.mounted()) fault = std::make_unique<FileFaults::TScope>(1, FileFaults::kWrite, true, file.c_str());
  // 200000 bytes cannot fit on a disk of 64k, which is 65536 bytes.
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
    // Set only for the kernel file system refusals; for the other refusals the error must leave
    // the name empty.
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
    // Some machines show no such file under /sys; the case is then passed over instead of failing.
    if (c.target.rfind("/sys/", 0) == 0 && Read(c.target) == "<missing>") continue;
    // Taken from the target itself because /proc and /sys have contents the test did not choose.
    // For the link this is the content of a.txt, for the folder and /dev/null the marker.
    const std::string before = Read(c.target);
    // Creating is allowed so that the absent name under /proc is refused for where it lies, not
    // for being missing.
    const TUserFileError error = Write(c.target, "new", TUserFileWriter::kMayCreate);
    EXPECT_EQ(error.refusal, c.refusal) << c.target;
    EXPECT_EQ(error.fileSystem, c.fileSystem) << c.target;
    EXPECT_NE(error.err, 0) << c.target;
    EXPECT_EQ(Read(c.target), before) << c.target;
  }
  EXPECT_EQ(UserFileReason(Write("/proc/self/comm", "x")), "it lies on the kernel file system 'proc'");
  TUserFileWriter::SetOpenDocumentCheck(nullptr);
  EXPECT_EQ(Read(file), "old");
  // a.txt, link, folder, locked.txt and open.ozt: a refusal leaves no temporary file either.
  EXPECT_EQ(EntryCount(dir.Path()), 5);
}

// A folder on a kernel file system of this machine, with that file
// system's name: devtmpfs where /dev is one (the superuser may create
// there), else the first kernel mount of /proc/self/mountinfo. Empty where
// none can be found (the mount table cannot be read).
std::pair<std::string, std::string> KernelFolder() {
  std::ifstream in("/proc/self/mountinfo");
  std::pair<std::string, std::string> found;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    // The mount point is the fifth field of a line; the fields after it are not needed, and a line
    // too short to hold it is skipped.
    if (!(fields >> id >> parent >> device >> root >> point)) continue;
    // Blanks and backslashes in a mount point are written as octal escapes.
    std::string folder;
    // "/mnt/a\040b" becomes "/mnt/a b": the three digits 040 are read in base 8 as 32, a blank,
    // and i moves past them. A backslash with fewer than three characters after it is kept as it
    // is.
    for (size_t i = 0; i < point.size(); ++i) {
      if (point[i] == '\\' && i + 3 < point.size()) {
        folder += char(std::stoi(point.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        folder += point[i];
      }
    }
    const char* fs = KernelFileSystemOf(folder);
    if (!fs) continue;
    if (std::string(fs) == "devtmpfs") return {folder, fs};
    // Only the first one is remembered, while the loop goes on looking for devtmpfs.
    if (found.first.empty()) found = {folder, fs};
  }
  return found;
}

// Nothing is made on a kernel's file system even for a moment: the folder,
// which a file made and removed in it would change, is as it was.
TEST(UserFileWriterTest, NothingIsMadeOnAKernelFileSystemEvenForAMoment) {
  const auto [folder, fs] = KernelFolder();
  if (folder.empty()) GTEST_SKIP() << "no kernel file system found in /proc/self/mountinfo";
  SCOPED_TRACE(folder + " (" + fs + ")");
  struct stat before {
  }, after{};
  ASSERT_EQ(::stat(folder.c_str(), &before), 0);
  const TUserFileError made = Write(folder + "/orlune-probe.html", "x", TUserFileWriter::kMayCreate);
  ASSERT_EQ(::stat(folder.c_str(), &after), 0);
  EXPECT_EQ(made.refusal, TUserFileRefusal::kKernelFileSystem);
  EXPECT_EQ(made.fileSystem, fs);
  // Both parts are compared: a file made and removed within the same second would change only the
  // nanoseconds.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST(UserFileWriterTest, AProtectedFileIsReplacedOnlyWhenTheUserAgreedAndKeepsItsMode) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_EQ(Write(file, "new").refusal, TUserFileRefusal::kWriteProtected);
  EXPECT_EQ(Read(file), "old");
  // The agreement holds for this one call. The file is 0444 again afterwards, so the next write
  // without the option would be refused as the first was.
  EXPECT_FALSE(Write(file, "new", TUserFileWriter::kOverrideProtection).Failed());
  EXPECT_EQ(Read(file), "new");
  EXPECT_EQ(ModeOf(file) & 07777, 0444u);
}

TEST(UserFileWriterTest, ALinkIsReplacedNeverFollowedWhenTheCallerSaysSo) {
  TScratchDir dir;
  const std::string target = dir.Write("target.txt", "target");
  ASSERT_EQ(::symlink(target.c_str(), (dir / "link").c_str()), 0);
  EXPECT_FALSE(Write(dir / "link", "new", TUserFileWriter::kReplaceLink).Failed());
  // Needed beside the content check: Read follows links, so it would give "new" even if the write
  // had gone through the link into target.txt.
  EXPECT_TRUE(S_ISREG(ModeOf(dir / "link")));
  EXPECT_EQ(Read(dir / "link"), "new");
  EXPECT_EQ(Read(target), "target");
}

TEST(UserFileWriterTest, AFileWithASecondNameIsReplacedUnderTheOneWritten) {
  // Never written where it is: the other name keeps what it held.
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "old");
  // Both names now stand for one and the same file, so a write in place would show under b.txt
  // too.
  ASSERT_EQ(::link(file.c_str(), (dir / "b.txt").c_str()), 0);
  EXPECT_FALSE(Write(file, "new content").Failed());
  EXPECT_EQ(Read(file), "new content");
  EXPECT_EQ(Read(dir / "b.txt"), "old");
}

TEST(UserFileWriterTest, AStreamOverTheWriterFailsWithTheWritersErrno) {
  TScratchDir dir;
  const std::string file = dir.Write("a.bin", "old");
  TUserFileWriter writer;
  ASSERT_TRUE(writer.Begin(file.c_str(), 0));
  TUserFileStream stream(writer, file.c_str());
  // Starts only after Begin has succeeded, so the stream's write is what meets it.
  FileFaults::TScope fault(1, FileFaults::kWrite, true, file.c_str());
  // Copied out of the exception, which ends with its handler. It stays empty if nothing is thrown,
  // and the search below then fails the test.
  std::string parameters;
  try {
    stream.write("new", 3);
  } catch (const EMyLocaleException& e) {
    parameters = e.Parameters.c_str();
  }
  // 28 is ENOSPC on Linux, the error the fault gives.
  EXPECT_NE(parameters.find("\nErrorCode = 28\nReason = the disk is full"), std::string::npos) << parameters;
  EXPECT_EQ(stream.LastError(), ENOSPC);
  // A failed write cannot be committed afterwards, even though the caller caught the exception.
  EXPECT_FALSE(writer.Commit());
  EXPECT_EQ(Read(file), "old");
}

// A file the caller made whole beside the target takes its place as the
// writer's own would: after the same checks, with the replaced file's mode,
// and gone again when it does not.
TEST(UserFileWriterTest, AFileMadeBesideTheTargetReplacesItAfterTheSameChecks) {
  TScratchDir dir;
  Documents = dir / "open.ozt";
  TUserFileWriter::SetOpenDocumentCheck(&IsOpenInTest);
  const struct {
    const char* name;
    // Also decides what is expected: hadFile, what a failed case leaves at the target, and the
    // mode a successful one ends with.
    mode_t mode;  // 0: no file there
    unsigned options;
    TUserFileRefusal refusal;
    int err;
  } cases[] = {
      {"plain.bak", 0640, 0, TUserFileRefusal::kNone, 0},
      {"new.bak", 0, TUserFileWriter::kMayCreate, TUserFileRefusal::kNone, 0},
      {"missing.bak", 0, 0, TUserFileRefusal::kNone, ENOENT},
      {"locked.bak", 0444, 0, TUserFileRefusal::kWriteProtected, EACCES},
      {"agreed.bak", 0444, TUserFileWriter::kOverrideProtection, TUserFileRefusal::kNone, 0},
      {"open.ozt", 0600, TUserFileWriter::kOverrideProtection, TUserFileRefusal::kOpenDocument, EBUSY},
  };
  for (const auto& c : cases) {
    const std::string target = dir / c.name;
    if (c.mode) {
      WriteWholeFile(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    }
    // Made again in each round, since the writer takes it away whether the case succeeds or fails.
    const std::string made = dir.Write("made", "made whole");
    // Differs from the 0640 and 0444 of the targets that get replaced, so a mode carried over can
    // be told from the made file's own.
    ASSERT_EQ(::chmod(made.c_str(), 0600), 0);
    TUserFileError error;
    {
      // The writer ends with this block, before the made file is looked for, so what its
      // destructor removes counts as well. The error is copied out first.
      TUserFileWriter writer;
      if (writer.BeginReplacingWith(target.c_str(), c.options, made.c_str())) writer.Commit();
      error = writer.Error();
    }
    EXPECT_EQ(error.err, c.err) << c.name;
    EXPECT_EQ(error.refusal, c.refusal) << c.name;
    EXPECT_EQ(error.hadFile, c.mode != 0) << c.name;
    EXPECT_EQ(Read(made), "<missing>") << c.name << ": the made file is the writer's";
    if (c.err) {
      EXPECT_EQ(Read(target), c.mode ? "old" : "<missing>") << c.name;
    } else {
      EXPECT_EQ(Read(target), "made whole") << c.name;
      // plain.bak ends as 0640, the mode of the file it replaced; new.bak replaced nothing and
      // keeps the made file's 0600.
      EXPECT_EQ(ModeOf(target) & 07777, c.mode ? c.mode : 0600u) << c.name;
    }
  }
  TUserFileWriter::SetOpenDocumentCheck(nullptr);
  // A file that appeared at a missing target meanwhile is not written over.
  TUserFileWriter writer;
  const std::string made = dir.Write("made", "made whole");
  ASSERT_TRUE(writer.BeginReplacingWith((dir / "late.bak").c_str(), TUserFileWriter::kMayCreate, made.c_str()));
  // Comes between Begin, which found no file, and Commit, so only a check at the moment the name
  // is taken can notice it.
  WriteWholeFile(dir / "late.bak", "came meanwhile");
  EXPECT_EQ(writer.Commit(), false);
  EXPECT_EQ(writer.Error().err, EEXIST);
  EXPECT_TRUE(writer.Error().hadFile) << "the file that came stays as it came";
  EXPECT_EQ(Read(dir / "late.bak"), "came meanwhile");
}

// A file held under a lock is not written over, and the refusal says whose
// lock it is: this program's (a document of a window, here or in another
// running copy) or another program's.
TEST(UserFileWriterTest, ALockedFileIsRefusedAsTheDocumentOfAWindowOrAsInUseByAnotherProgram) {
  TScratchDir dir;
  const std::string ours = dir.Write("ours.ozt", "ours");
  const std::string theirs = dir.Write("theirs.txt", "theirs");
  // Close-on-exec matters for the lock: it belongs to the open file, and a copy of the descriptor
  // in the child would keep it after the close here.
  const int held = ::open(ours.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // Another program takes its lock, and copies its input to its output
  // once it holds it: the echo says the lock is there.
  int in[2], out[2];
  // Were the child to inherit in[1], cat would hold its own input open and never see the end. The
  // copies made by adddup2 as 0 and 1 do not carry the flag.
  ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const char* argv[] = {"flock", "-x", theirs.c_str(), "cat", nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawnp(&child, "flock", &actions, nullptr, const_cast<char* const*>(argv), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  char echo = 0;
  ASSERT_EQ(::write(in[1], "x", 1), 1);
  // Waits until cat runs, which flock starts only once it has the lock. As out[1] is closed here,
  // a child that ends early gives end of file instead of a wait without end.
  ASSERT_EQ(::read(out[0], &echo, 1), 1);

  const struct {
    std::string target;
    // This test names no open document, so kOpenDocument has to come from the lock held above.
    TUserFileRefusal refusal;
    const char* reason;
  } cases[] = {
      {ours, TUserFileRefusal::kOpenDocument, "it is a document open in a window of the program"},
      {theirs, TUserFileRefusal::kInUse, "it is in use by another program"},
  };
  for (const auto& c : cases) {
    const TUserFileError error = Write(c.target, "new");
    EXPECT_EQ(error.refusal, c.refusal) << c.target;
    EXPECT_EQ(UserFileReason(error), c.reason) << c.target;
  }
  ::close(in[1]);  // cat ends, and flock with it
  // The child is waited for before theirs.txt is written again; without that the lock might still
  // be there and the last write refused.
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(out[0]);
  ::close(held);
  EXPECT_EQ(Read(ours), "ours");
  EXPECT_EQ(Read(theirs), "theirs");
  EXPECT_FALSE(Write(theirs, "new").Failed()) << "free again once the other program let go";
}

}  // namespace
