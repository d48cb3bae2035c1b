#include "common/user_file_reader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/disk_listing.h"
#include "common/file_lock_holder.h"
#include "common/my_file_stream.h"
#include "common/my_tools.h"
#include "support/scratch_dir.h"

namespace {

// What each kind of path reads as: only a regular file on an ordinary file
// system, within the limit, gives bytes; everything else is refused with
// its reason, and a pipe is never opened (nothing waits on it).
TEST(UserFileReader, OnlyARegularFileWithinTheLimitIsRead) {
  TScratchDir dir;
  const std::string file = dir.Write("a.txt", "some words");
  const std::string empty = dir.Write("empty.txt", "");
  const std::string pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    size_t limit;
    TUserFileReadError::TKind kind;
    const char* reason;
    const char* bytes;
  } cases[] = {
      {file, 100, TUserFileReadError::kNone, "", "some words"},
      {file, 10, TUserFileReadError::kNone, "", "some words"},
      {empty, 0, TUserFileReadError::kNone, "", ""},
      {file, 9, TUserFileReadError::kTooLarge, "it holds 10 bytes, more than the 9 that are read", ""},
      {dir / "missing", 100, TUserFileReadError::kMissing, "No such file or directory", ""},
      {dir.Path(), 100, TUserFileReadError::kNotRegular, "it is a folder, not a file", ""},
      {pipe, 100, TUserFileReadError::kNotRegular, "it is a named pipe, not a regular file", ""},
      {"/dev/zero", 100, TUserFileReadError::kNotRegular, "it is a device, not a regular file", ""},
      {"/proc/self/status", 1 << 20, TUserFileReadError::kKernelFileSystem,
       "it lies on the kernel file system 'proc', which holds no user's files", ""},
      {"/proc/self/mem", 1 << 20, TUserFileReadError::kKernelFileSystem,
       "it lies on the kernel file system 'proc', which holds no user's files", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
    std::string bytes = "before";
    const TUserFileReadError error = ReadUserFile(c.path.c_str(), c.limit, &bytes);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(UserFileReadReason(error), c.reason);
    EXPECT_EQ(bytes, c.bytes);
  }
  // Nobody opened the pipe for reading: an open for writing finds no reader.
  const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
  EXPECT_LT(writer, 0);
  EXPECT_EQ(errno, ENXIO);
}

// A read that fails after a good open is an error with the errno, never a
// shorter content; each read of the file is failed in turn.
TEST(UserFileReader, AReadThatFailsIsAnErrorNeverAShorterContent) {
  TScratchDir dir;
  const std::string big(300 * 1024, 'x');
  const std::string file = dir.Write("big.bin", big);
  int reads = 0;
  {
    FileFaults::TScope count(0, FileFaults::kRead, false, file.c_str());
    std::string bytes;
    EXPECT_FALSE(ReadUserFile(file.c_str(), TUserFileReader::kNoLimit, &bytes).Failed());
    EXPECT_EQ(bytes, big);
    reads = FileFaults::Seen();
  }
  ASSERT_GE(reads, 2);  // the content, and the read that finds the end
  for (int nth = 1; nth <= reads; ++nth) {
    SCOPED_TRACE("read " + std::to_string(nth) + " fails");
    FileFaults::TScope fault(nth, FileFaults::kRead, false, file.c_str());
    std::string bytes;
    const TUserFileReadError error = ReadUserFile(file.c_str(), TUserFileReader::kNoLimit, &bytes);
    EXPECT_EQ(error.kind, TUserFileReadError::kFailed);
    EXPECT_EQ(error.err, EIO);
    EXPECT_EQ(UserFileReadReason(error), "Input/output error");
    EXPECT_TRUE(bytes.empty());
  }
}

// A file that grows past the limit while it is read is refused, not cut.
TEST(UserFileReader, AFileThatGrowsPastTheLimitWhileReadIsRefused) {
  TScratchDir dir;
  const std::string file = dir.Write("grows.txt", "12345");
  TUserFileReader reader;
  ASSERT_TRUE(reader.Open(file.c_str(), 8));
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "6789", 4), 4);
  ::close(fd);
  std::string bytes;
  EXPECT_FALSE(reader.ReadToEnd(&bytes));
  EXPECT_EQ(reader.Error().kind, TUserFileReadError::kTooLarge);
  EXPECT_TRUE(bytes.empty());
}

// A head is at most what was asked, a shorter file gives what it holds;
// a lock another open holds is seen, and the probe keeps none of its own.
TEST(UserFileReader, AHeadAndALockAreAskedOfTheOpenFile) {
  TScratchDir dir;
  const std::string file = dir.Write("doc.ozt", "0123456789");
  for (const auto& [most, head] : {std::pair<size_t, std::string>{4, "0123"}, {10, "0123456789"}, {129, "0123456789"}}) {
    std::string bytes;
    EXPECT_FALSE(ReadUserFileHead(file.c_str(), most, &bytes).Failed());
    EXPECT_EQ(bytes, head) << most;
  }
  EXPECT_FALSE(MyTools::IsLockedFile(file.c_str()));
  EXPECT_EQ(LockHolderOf(file.c_str()), TLockHolder::kNone);
  const int holder = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_SH | LOCK_NB), 0);
  TUserFileReader reader;
  ASSERT_TRUE(reader.Open(file.c_str()));
  bool held = false;
  EXPECT_TRUE(reader.HeldElsewhere(false, &held));
  EXPECT_FALSE(held) << "a shared lock does not refuse a shared one";
  EXPECT_TRUE(reader.HeldElsewhere(true, &held));
  EXPECT_TRUE(held);
  EXPECT_TRUE(MyTools::IsLockedFile(file.c_str()));
  EXPECT_EQ(LockHolderOf(file.c_str()), TLockHolder::kThisProgram);
  ::close(holder);
  // The probes took no lock that outlives them.
  const int after = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(::flock(after, LOCK_EX | LOCK_NB), 0);
  ::close(after);
}

// Every probe of a user's file (its head, its size, a lock, a search of its
// bytes) refuses a named pipe without opening it and a file of the kernel,
// and tells a read that fails as failed, never as bytes or as a file that
// does not match.
TEST(UserFileReader, ProbesRefuseAPipeAKernelFileAndAFailedRead) {
  TScratchDir dir;
  const std::string failing = dir.Write("failing.txt", "Name: words to find");
  const std::string pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path;
    bool readFails;
    TUserFileReadError::TKind kind;
    const char* reason;
  } cases[] = {
      {pipe, false, TUserFileReadError::kNotRegular, "it is a named pipe, not a regular file"},
      {"/proc/self/status", false, TUserFileReadError::kKernelFileSystem,
       "it lies on the kernel file system 'proc', which holds no user's files"},
      {failing, true, TUserFileReadError::kFailed, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    FileFaults::TScope fault(c.readFails ? 1 : 0, FileFaults::kRead, true, c.path.c_str());
    std::string head = "before";
    const TUserFileReadError error = ReadUserFileHead(c.path.c_str(), 128, &head);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(UserFileReadReason(error), c.reason);
    EXPECT_EQ(head, "");
    EXPECT_EQ(MyTools::FindBytesInFile(c.path.c_str(), "Name", true), -1);
    EXPECT_FALSE(MyTools::IsLockedFile(c.path.c_str()));
    EXPECT_EQ(LockHolderOf(c.path.c_str()), TLockHolder::kNone);
    if (!c.readFails) {  // the size is asked of the open file, which reads nothing
      int64_t size = -1;
      std::string why;
      EXPECT_FALSE(MyTools::MeasureDiskFile(c.path, &size, &why));
      EXPECT_EQ(why, c.reason);
    }
  }
  EXPECT_EQ(MyTools::FindBytesInFile(failing.c_str(), "find", true), 15) << "the file reads when no fault is armed";
  EXPECT_LT(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK), 0) << "a probe opened the pipe";
  EXPECT_EQ(errno, ENXIO);
}

}  // namespace
