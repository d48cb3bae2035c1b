// Reading a local file to show it: only regular files, whole, up to the
// limit; a pipe or a device is refused without waiting on it.
#include "platform/local_file_read.h"

#include <sys/stat.h>

#include <fstream>
#include <gtest/gtest.h>

#include "support/hang_watchdog.h"
#include "support/scratch_dir.h"

namespace {

using namespace std::chrono_literals;

TEST(LocalFileReadTest, OnlyRegularFilesUpToTheLimitAreRead) {
  TScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // Both streams are temporaries that close at the end of their statement, so the files are
  // complete before the cases are run.
  std::ofstream(dir / "ten") << "0123456789";
  std::ofstream(dir / "empty");
  struct Case {
    std::string path;
    TLocalFileKind kind;
    // The limit is inclusive: ten bytes pass with 10 and are too large with 9, which gives no
    // bytes at all. An empty file is still kRead, so the result, not the bytes, tells success.
    qint64 limit;
    TLocalFileRead::TResult result;
    const char* bytes;
  };
  const Case cases[] = {
      {dir / "ten", TLocalFileKind::kRegular, 10, TLocalFileRead::kRead, "0123456789"},
      {dir / "ten", TLocalFileKind::kRegular, 9, TLocalFileRead::kTooLarge, ""},
      {dir / "empty", TLocalFileKind::kRegular, 0, TLocalFileRead::kRead, ""},
      {dir / "pipe", TLocalFileKind::kNotRegular, 10, TLocalFileRead::kNotRegular, ""},
      {"/dev/zero", TLocalFileKind::kNotRegular, 10, TLocalFileRead::kNotRegular, ""},
      {dir.Path(), TLocalFileKind::kFolder, 10, TLocalFileRead::kNotRegular, ""},
      {dir / "missing", TLocalFileKind::kMissing, 10, TLocalFileRead::kMissing, ""},
  };
  // Opening a pipe that has no writer can block and /dev/zero has no end, so a wrong read would
  // hang rather than fail an expectation.
  THangWatchdog watchdog(10s, "reading a pipe or a device");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
    const QString path = QString::fromStdString(c.path);
    EXPECT_EQ(LocalFileKindOf(path), c.kind);
    const TLocalFileRead read = ReadLocalFile(path, c.limit);
    EXPECT_EQ(read.result, c.result);
    EXPECT_EQ(read.bytes.toStdString(), c.bytes);
  }
}

}  // namespace
