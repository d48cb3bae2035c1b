/*
 * Exercises the file stream against real files: which opens are allowed, how position and size
 * move, how file times convert and what an error reports. Opening takes a lock that is held until
 * the stream is destroyed, so the order in which streams are closed matters throughout. Methods
 * with a leading underscore report a short or failed result by value, while their checked
 * counterparts throw an exception with an identifier and parameters. The fault scope makes chosen
 * operations fail on demand and disarms itself at its end.
 */
#include "common/my_file_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "common/my_exception.h"
#include "support/scratch_dir.h"
#include "support/error_id.h"
#include "support/small_disk.h"

namespace {

// The caller owns the stream and so decides how long its lock lasts. Where the result is dropped,
// as in the ErrorId calls, the file is closed again at once.
std::unique_ptr<TMyFileStream> Open(const std::string& path, int flags) {
  return std::make_unique<TMyFileStream>(path.c_str(), flags);
}

constexpr int kCreate = TMyFileStream::kCreate;
// This mode lets others read at the same time; the read-write mode below shares nothing.
constexpr int kReadShared = TMyFileStream::kRead | TMyFileStream::kShareRead;
constexpr int kReadWrite = TMyFileStream::kRead | TMyFileStream::kWrite;

}  // namespace

TEST(MyFileStream, MissingFileFailsWithItsName) {
  TScratchDir dir;
  const std::string path = dir / "missing.ozt";
  try {
    TMyOpenReadFile f(path.c_str());
    FAIL() << "opened";
  } catch (const EMyLocaleException& e) {
    EXPECT_STREQ(e.Identifier.c_str(), "TMyFileStream.OpenFileErr");
    EXPECT_STREQ(e.what(), "Fails to open file!");
    EXPECT_STREQ(e.Where.c_str(), "TMyFileStream::TMyFileStream()");
    EXPECT_EQ(std::string(e.Parameters.c_str()), "FileName = " + path);
  }
  // An empty name takes the same error path as a missing file.
  EXPECT_EQ(ErrorId([] { TMyOpenReadFile f(""); }), "TMyFileStream.OpenFileErr");
}

TEST(MyFileStream, OnlyRegularFilesOpen) {
  TScratchDir dir;
  const std::string fifo = dir / "fifo";
  // A plain open of a fifo for reading waits until a writer appears, so an open that blocked would
  // hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {dir.Path(), fifo, std::string("/dev/null")})
    for (int flags : {kReadShared, kReadWrite, kCreate})
      EXPECT_EQ(ErrorId([&] { Open(path, flags); }), "TMyFileStream.OpenFileErr") << path << " " << flags;
}

TEST(MyFileStream, ReadOnlyFileOpensOnlyForReading) {
  TScratchDir dir;
  const std::string path = dir.Write("ro.ozt", "keep");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  for (int flags : {kReadWrite, kCreate, int(TMyFileStream::kWrite)})
    EXPECT_EQ(ErrorId([&] { Open(path, flags); }), "TMyFileStream.OpenFileErr") << flags;
  // The refused create must not have emptied the file on its way to the error.
  EXPECT_EQ(ReadWholeFile(path), "keep");
  TMyOpenReadFile r(path.c_str());
  EXPECT_EQ(r.GetSize(), 4);
}

// Share modes, emulated with flock: which second open succeeds while a first
// one is held.
TEST(MyFileStream, ShareModeEmulation) {
  // Two opens can coexist when both read and both share reading, which is the first row alone. In
  // the last row the first stream reads without sharing, and that is enough to keep another reader
  // out. An flock lock belongs to the open file description, so two opens within one process do
  // conflict.
  const struct {
    int first, second;
    bool secondOpens;
  } cases[] = {
      {kReadShared, kReadShared, true}, {kReadShared, kReadWrite, false},
      {kReadWrite, kReadShared, false}, {kReadWrite, kReadWrite, false},
      {kCreate, kReadShared, false},    {kReadShared, kCreate, false},
      {kReadWrite, kCreate, false},     {TMyFileStream::kRead, kReadShared, false},
  };
  for (const auto& c : cases) {
    TScratchDir dir;
    const std::string path = dir.Write("pack.ozt", "precious");
    auto first = Open(path, c.first);
    // Creating the file has just emptied it, so the bytes are written again to let the comparison
    // below serve every row.
    if (c.first == kCreate) first->write("precious", 8);
    const bool opened = ErrorId([&] { Open(path, c.second); }).empty();
    EXPECT_EQ(opened, c.secondOpens) << c.first << " then " << c.second;
    // The first stream has to be closed here, or its lock would refuse the last open of the row.
    first.reset();
    EXPECT_EQ(ReadWholeFile(path), "precious") << "a refused create must not truncate";
    // This open comes after the content check because it may be a create, which empties the file.
    EXPECT_TRUE(ErrorId([&] { Open(path, c.second); }).empty()) << "free again after close";
  }
}

TEST(MyFileStream, CreateTruncatesAndReadsBack) {
  TScratchDir dir;
  const std::string path = dir.Write("f.bin", "old contents");
  {
    TMyCreateFile f(path.c_str());
    EXPECT_EQ(f.GetSize(), 0);
    f.write("hello world", 11);
    f.flush();
    EXPECT_STREQ(f.GetName(), path.c_str());
    EXPECT_GE(f.GetHandle(), 0);
  }
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The comparison is limited to the owner's read and write bits; those for group and others are
  // left open.
  EXPECT_EQ(st.st_mode & 0600, 0600u);
  TMyOpenReadFile r(path.c_str());
  char buf[16] = {};
  r.read(buf, 5);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(r.GetRemaining(), 6);
  // The unchecked read delivers what is left, 11 - 5 = 6 bytes of the 16 asked for, and then 0 at
  // the end.
  EXPECT_EQ(r._read(buf, 16), 6);
  EXPECT_EQ(r._read(buf, 16), 0);
  try {
    r.read(buf, 4);
    FAIL() << "read past the end";
  } catch (const EMyLocaleException& e) {
    EXPECT_STREQ(e.Identifier.c_str(), "TMyStream.ReadErr");
    // AvailableSize is the size of the whole stream, 11, and not what remains at the position,
    // which is 0 here.
    EXPECT_EQ(std::string(e.Parameters.c_str()), "AvailableSize = 11\nRequiredSize = 4\nStreamName = " + path);
  }
  EXPECT_EQ(r._write("x", 1), 0);  // a read-only stream writes nothing
}

TEST(MyFileStream, SeekAndSetSizeRules) {
  TScratchDir dir;
  const std::string path = dir / "f.bin";
  TMyCreateFile f(path.c_str());
  f.write(std::string(150, 'x').data(), 150);
  // The result of _SetSize is the position afterwards. Cutting to 50 pulls position 100 back to
  // 50, while growing to 200 leaves position 20 alone. The rows share one file, whose size goes
  // from 150 to 50 and then to 200.
  const struct {
    int at, newSize, result, position;
  } cases[] = {{100, 50, 50, 50}, {20, 200, 20, 20}, {200, 200, 200, 200}};
  for (const auto& c : cases) {
    f.SetPosition(c.at);
    EXPECT_EQ(f._SetSize(c.newSize), c.result);
    EXPECT_EQ(f.GetPosition(), c.position);
    EXPECT_EQ(f.GetSize(), c.newSize);
  }
  // The size is 200 here, so an offset of -10 lands on 190. A memory stream subtracts the offset
  // instead.
  EXPECT_EQ(f.seek(-10, 2), 190);  // file streams add the offset to the end
  EXPECT_EQ(f.seek(5, 1), 195);
  // An unknown origin throws a plain int, unlike a seek before the start, which throws the
  // exception with an identifier.
  EXPECT_THROW(f.seek(0, 7), int);
  EXPECT_EQ(ErrorId([&] { f.seek(-1, 0); }), "TMyFileStream.SeekErr");
  EXPECT_EQ(f._SetSize(-1), -1);
  EXPECT_EQ(ErrorId([&] { f.SetSize(-1); }), "TMyStream.SetSizeErr");
  // The argument is an amount to add and not a new size: 200 + 1000 = 1200.
  EXPECT_TRUE(f.TryExtend(1000));
  EXPECT_EQ(f.GetSize(), 1200);
}

TEST(MyFileStream, ReadsAndWritesGoWhereThePositionIsAndReadersKeepTheSizeTheyOpenedWith) {
  TScratchDir dir;
  const std::string path = dir / "p.bin";
  {
    TMyCreateFile f(path.c_str());
    f.write("abcdef", 6);
    // Writing in the middle overwrites bytes 2 and 3 and inserts nothing, so the file still has
    // six bytes.
    f.SetPosition(2);
    f.write("XY", 2);
    EXPECT_EQ(f.GetPosition(), 4);
    char buf[8] = {};
    f.SetPosition(0);
    f.read(buf, 6);
    EXPECT_STREQ(buf, "abXYef");
    EXPECT_EQ(f.GetPosition(), 6);
    // The file ends at 6, so one byte at 10 makes the size 11, and bytes 6 to 9 read as zeros.
    f.SetPosition(10);  // behind the end: a write there leaves a hole
    f.write("z", 1);
    EXPECT_EQ(f.GetSize(), 11);
  }
  TMyOpenReadFile r(path.c_str());
  // fopen takes no flock lock, so it gets in while the reader is open. The file on disk then has
  // 15 bytes.
  FILE* other = std::fopen(path.c_str(), "ab");  // grows the file behind the reader's back
  ASSERT_NE(other, nullptr);
  std::fputs("more", other);
  std::fclose(other);
  EXPECT_EQ(r.GetSize(), 11);
  char buf[32] = {};
  // The buffer would hold all 15 bytes, but reading stops at the size seen when the stream was
  // opened.
  EXPECT_EQ(r._read(buf, 32), 11);
  EXPECT_EQ(r._read(buf, 32), 0);
}

TEST(MyFileStream, FileTimes) {
  TScratchDir dir;
  const std::string path = dir / "t.bin";
  TMyCreateFile f(path.c_str());
  const FILETIME access = U64ToFileTime(132000000000000000ULL);  // 2019
  // The trailing 123 steps are 12,300 ns, a fraction that a time kept in whole microseconds would
  // lose.
  const FILETIME write = U64ToFileTime(132500000000000123ULL);
  // The creation time is passed as null, and the value read back into c is not compared.
  ASSERT_TRUE(f.SetFileTime(nullptr, &access, &write));
  FILETIME c, a, w;
  ASSERT_TRUE(f.GetFileTime(&c, &a, &w));
  EXPECT_EQ(FileTimeToU64(a), 132000000000000000ULL);
  EXPECT_EQ(FileTimeToU64(w), 132500000000000123ULL);  // 100 ns steps survive the round trip
  const timespec epoch{0, 0};
  // FILETIME counts 100 ns steps from 1601 and timespec counts from 1970; the 11,644,473,600
  // seconds between them give this constant.
  EXPECT_EQ(FileTimeToU64(TimespecToFileTime(epoch)), 116444736000000000ULL);
  EXPECT_EQ(FileTimeToTimespec(TimespecToFileTime(timespec{1700000000, 5000})).tv_sec, 1700000000);
}

// The fault seam: the nth write/size change/flush fails; sticky keeps failing.
TEST(MyFileStream, FaultInjection) {
  TScratchDir dir;
  const std::string path = dir / "f.bin";
  const std::string other = dir / "other.bin";
  {
    // The second write to this one file is to fail, once. The writes of a, b and c are counted,
    // which makes Seen 3, and the failure falls on b.
    FileFaults::TScope faults(2, FileFaults::kWrite, false, path.c_str());
    TMyCreateFile f(path.c_str());
    TMyCreateFile g(other.c_str());
    g.write("g", 1);  // another file: not counted
    f.write("a", 1);
    EXPECT_EQ(ErrorId([&] { f.write("b", 1); }), "TMyStream.WriteErr");
    EXPECT_TRUE(FileFaults::Fired());
    f.write("c", 1);  // not sticky: later writes work
    EXPECT_EQ(FileFaults::Seen(), 3);
  }
  // The failed write stored nothing and did not move the position, so c follows a directly.
  EXPECT_EQ(ReadWholeFile(path), "ac");
  {
    // Kinds can be combined. Because the fault is sticky, the flush fails too, although the size
    // change was already the first hit. Without a path the scope is not tied to one file.
    FileFaults::TScope faults(1, FileFaults::kSetSize | FileFaults::kFlush, true);
    TMyOpenReadWriteFile f(path.c_str());
    EXPECT_EQ(ErrorId([&] { f.SetSize(10); }), "TMyStream.SetSizeErr");
    EXPECT_EQ(ErrorId([&] { f.flush(); }), "TMyStream.FlushErr");
    f.write("z", 1);  // writes are not armed
  }
  {
    // A count of 0 never fires and turns the scope into a counter: two writes and one flush make
    // 3, and the open adds nothing.
    FileFaults::TScope counting(0, FileFaults::kAll, false);
    TMyOpenReadWriteFile f(path.c_str());
    f.write("x", 1);
    f.write("y", 1);
    f.flush();
    EXPECT_EQ(FileFaults::Seen(), 3);
    EXPECT_FALSE(FileFaults::Fired());
  }
  {
    // The file holds "xy" at this point. A torn write of four bytes stores the first two and then
    // reports failure, so "AB" covers both old bytes.
    FileFaults::TScope torn(1, FileFaults::kWrite | FileFaults::kTorn, false);
    TMyOpenReadWriteFile f(path.c_str());
    EXPECT_EQ(ErrorId([&] { f.write("ABCD", 4); }), "TMyStream.WriteErr");
  }
  EXPECT_EQ(ReadWholeFile(path), "AB");  // half of the failing write reached the file
  TMyOpenReadWriteFile f(path.c_str());
  f.flush();  // disarmed again
}

// A write, size change or flush that fails says which call failed and why
// in its parameters, so the program words the cause from the call (a full
// disk) and not from how full the disk looks afterwards.
TEST(MyFileStream, AFailureCarriesTheErrnoOfTheCallThatFailed) {
  TScratchDir dir;
  TSmallDisk disk(dir / "disk", "64k");
  const std::string full = dir / "disk/full.bin";
  const std::string plain = dir / "plain.bin";
  // 100,000 bytes cannot fit on a disk of 64k (65,536 bytes), so the first row fails without an
  // injected fault wherever the small disk can be mounted.
  const std::string chunk(100000, 'x');
  const struct {
    const char* what;
    std::string path;
    unsigned fault;  // 0: the small disk itself
    std::function<void(TMyStream&)> run;
    const char* identifier;
    const char* cause;
  } cases[] = {
      {"full disk", full, 0, [&](TMyStream& s) { s.write(chunk.data(), int(chunk.size())); }, "TMyStream.WriteErr",
       "\nErrorCode = 28\nReason = the disk is full"},
      {"write", plain, FileFaults::kWrite, [&](TMyStream& s) { s.write("abc", 3); }, "TMyStream.WriteErr",
       "\nErrorCode = 28\nReason = the disk is full"},
      {"torn write", plain, FileFaults::kWrite | FileFaults::kTorn, [&](TMyStream& s) { s.write("abcd", 4); },
       "TMyStream.WriteErr", "\nErrorCode = 28\nReason = the disk is full"},
      {"size", plain, FileFaults::kSetSize, [&](TMyStream& s) { s.SetSize(10); }, "TMyStream.SetSizeErr",
       "\nErrorCode = 28\nReason = the disk is full"},
      {"flush", plain, FileFaults::kFlush, [&](TMyStream& s) { s.flush(); }, "TMyStream.FlushErr",
       "\nErrorCode = 5\nReason = Input/output error"},
      {"read", plain, FileFaults::kRead,
       [&](TMyStream& s) {
         char buffer[3];
         s.read(buffer, 3);
       },
       "TMyStream.ReadErr", "\nErrorCode = 5\nReason = Input/output error"},
  };
  for (const auto& c : cases) {
    // Without a mounted disk the first row falls back to an injected write fault. With one, the
    // scope gets a count of 0 and merely counts, so the error comes from the disk itself.
    const bool injected = c.fault || !disk.mounted();
    TMyCreateFile stream(c.path.c_str());
    FileFaults::TScope fault(injected ? 1 : 0, c.fault ? c.fault : FileFaults::kWrite, true, c.path.c_str());
    // Both strings stay empty when nothing is thrown, and the comparison with the expected
    // identifier then fails the row.
    std::string parameters, identifier;
    try {
      c.run(stream);
    } catch (const EMyLocaleException& e) {
      identifier = e.Identifier.c_str();
      parameters = e.Parameters.c_str();
    }
    EXPECT_EQ(identifier, c.identifier) << c.what;
    EXPECT_NE(parameters.find(c.cause), std::string::npos) << c.what << ": " << parameters;
    // Flush and read faults stand for a device error, EIO (5 on Linux); the other rows stand for a
    // full disk, ENOSPC (28).
    const bool failingDisk = c.fault == FileFaults::kFlush || c.fault == FileFaults::kRead;
    EXPECT_EQ(stream.LastError(), failingDisk ? EIO : ENOSPC) << c.what;
  }
  // A later failure of another kind says its own cause, not the earlier one.
  TMyCreateFile stream(plain.c_str());
  {
    FileFaults::TScope fault(1, FileFaults::kWrite, true, plain.c_str());
    EXPECT_EQ(ErrorId([&] { stream.write("a", 1); }), "TMyStream.WriteErr");
  }
  // The scope has ended, so this write succeeds, and success clears the stored error.
  stream.write("a", 1);
  EXPECT_EQ(stream.LastError(), 0);
  // A read that finds the end of a short file names no system cause: that
  // is a file cut short, not a disk that fails.
  const std::string shortFile = dir / "short.bin";
  // The temporary stream is destroyed at the end of this statement. That releases its lock,
  // without which the reader below could not open the file.
  TMyCreateFile(shortFile.c_str()).write("ab", 2);
  TMyOpenReadFile reader(shortFile.c_str());
  char buffer[4];
  try {
    reader.read(buffer, 4);
    FAIL() << "read past the end";
  } catch (const EMyLocaleException& e) {
    EXPECT_STREQ(e.Identifier.c_str(), "TMyStream.ReadErr");
    EXPECT_EQ(std::string(e.Parameters.c_str()).find("ErrorCode"), std::string::npos) << e.Parameters.c_str();
  }
  EXPECT_EQ(reader.LastError(), 0);
}
