#include "common/user_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/my_file_stream.h"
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

}  // namespace
