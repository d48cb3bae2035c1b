/*
 * Tests the operations that the stream base builds on a few virtual calls: copying, moving data in
 * place, extending, checked reads and writes, and 32-bit integers. A recording stream shows how a
 * copy is cut into writes and can refuse to grow, which makes the failure paths reachable without
 * a real disk.
 */
#include "common/my_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/my_exception.h"
#include "common/my_memory_stream.h"
#include "support/error_id.h"

namespace {

// A memory stream that records the size of every write and can refuse to grow.
class TRecordingStream : public TMyMemoryStream {
 public:
  TRecordingStream() : TMyMemoryStream(64) {}
  int _write(const void* buffer, int count) override {
    // The requested count is recorded before the call is passed on, so a write that fails is
    // listed as well.
    writes.push_back(count);
    return TMyMemoryStream::_write(buffer, count);
  }
  int _SetSize(int size) override {
    // The -1 reports failure to the caller. Shrinking and keeping the size stay possible while
    // growth is refused.
    if (refuseGrow && size > GetSize()) return -1;
    return TMyMemoryStream::_SetSize(size);
  }
  std::vector<int> writes;
  bool refuseGrow = false;
};

std::string Pattern(int n, unsigned seed) {
  // A fixed seed gives the same bytes on every run, so a failing case can be repeated.
  std::mt19937 gen(seed);
  std::string s(size_t(n), '\0');
  for (char& c : s) c = char(gen());
  return s;
}

// An empty stream may have no memory, so "" takes the place of the null pointer.
std::string Contents(TMyMemoryStream& s) { return std::string(s.GetMemory() ? s.GetMemory() : "", s.GetSize()); }

}  // namespace

TEST(MyStream, CopyFromPieceSizesAndCounts) {
  const std::string data = Pattern(70000, 1);
  TMyMemoryStream src(1024);
  src.write(data.data(), int(data.size()));

  // A count of -1 means everything from the current position on. Copies go in pieces of at most
  // 32768 bytes: 70000 = 32768 + 32768 + 4464, while exactly 32768 needs one piece and no empty
  // one after it.
  const struct {
    int startAt;
    int count;
    int result;
    std::vector<int> pieces;
  } cases[] = {{0, -1, 70000, {32768, 32768, 4464}}, {0, 0, 0, {}},      {69990, -1, 10, {10}},
               {0, 32768, 32768, {32768}},           {70000, -1, 0, {}}, {100, 5, 5, {5}}};
  for (const auto& c : cases) {
    TRecordingStream dst;
    // The source is shared by the rows and each copy moves its position, so it is set anew every
    // time.
    src.SetPosition(c.startAt);
    EXPECT_EQ(dst.CopyFrom(src, c.count), c.result) << c.startAt << "/" << c.count;
    EXPECT_EQ(dst.writes, c.pieces);
    EXPECT_EQ(Contents(dst), data.substr(size_t(c.startAt), size_t(c.result)));
  }
}

TEST(MyStream, CopyFromMoreThanAvailableWritesNothing) {
  TMyMemoryStream src(16);
  src.write("abcdef", 6);
  src.SetPosition(2);
  TRecordingStream dst;
  try {
    // Four bytes remain behind position 2. The shortage is found before anything is copied, so
    // neither stream changes; AvailableSize here is the remainder and not the full size of 6.
    dst.CopyFrom(src, 5);
    FAIL() << "no error";
  } catch (const EMyLocaleException& e) {
    EXPECT_STREQ(e.Identifier.c_str(), "TMyStream.CopyStreamSizeErr");
    EXPECT_STREQ(e.Where.c_str(), "TMyStream::CopyFrom(TMyStream&src,int len)");
    EXPECT_STREQ(e.Parameters.c_str(),
                 "AvailableSize = 4\nRequiredSize = 5\nSrcStreamName = TMyMemoryStream Instance\n"
                 "DestStreamName = TMyMemoryStream Instance");
  }
  EXPECT_TRUE(dst.writes.empty());
  EXPECT_EQ(src.GetPosition(), 2);
}

// Moving through the stream gives the same bytes as a move through a
// separate buffer, overlapping ranges included.
TEST(MyStream, MoveStreamDataMatchesABufferMove) {
  std::mt19937 gen(7);
  for (int round = 0; round < 200; ++round) {
    const int size = 1 + int(gen() % 140000);
    const std::string data = Pattern(size, unsigned(round));
    const int pos = int(gen() % unsigned(size));
    const int len = 1 + int(gen() % unsigned(size - pos));
    // The distance can reach pos + 1, one more than fits, so some rounds take the refusal branch.
    // Whenever it is smaller than the length, source and target overlap.
    const int distance = 1 + int(gen() % unsigned(pos + 1));
    TMyMemoryStream s(4096);
    s.write(data.data(), size);
    std::string expected = data;
    if (distance <= pos) {
      std::string moved = data.substr(size_t(pos), size_t(len));
      // Data moves toward the start, and bytes outside the target keep their values. With pos 5,
      // length 3 and distance 2, bytes 5 to 7 land on 3 to 5, while 6 and 7 stay as they were.
      expected.replace(size_t(pos - distance), size_t(len), moved);
      ASSERT_EQ(MoveStreamData(s, pos, len, distance), len);
    } else {
      ASSERT_EQ(MoveStreamData(s, pos, len, distance), 0);  // the target would lie before the start
    }
    ASSERT_EQ(Contents(s), expected) << size << " " << pos << " " << len << " " << distance;
  }
  TMyMemoryStream s(16);
  s.write("abcdef", 6);
  // A negative position, a zero length and a zero distance are each answered with 0 and change
  // nothing.
  for (auto args : {std::vector<int>{-1, 2, 1}, {2, 0, 1}, {2, 2, 0}})
    EXPECT_EQ(MoveStreamData(s, args[0], args[1], args[2]), 0);
  EXPECT_EQ(Contents(s), "abcdef");
}

TEST(MyStream, TryExtendAnswersAndRestoresPosition) {
  TRecordingStream s;
  s.write("abcd", 4);
  s.SetPosition(1);
  // The stream grows by ten from 4 to 14, and the position must come back to 1 whether or not the
  // growth succeeds.
  EXPECT_TRUE(s.TryExtend(10));
  EXPECT_EQ(s.GetSize(), 14);
  EXPECT_EQ(s.GetPosition(), 1);
  s.refuseGrow = true;
  EXPECT_FALSE(s.TryExtend(10));
  EXPECT_EQ(s.GetSize(), 14);
  EXPECT_EQ(s.GetPosition(), 1);
}

TEST(MyStream, CheckedOperationsFailLoudly) {
  TRecordingStream s;
  s.write("abc", 3);
  s.SetPosition(1);
  char buf[8];
  try {
    // Two bytes remain behind position 1, but the message below gives the whole size of 3 as
    // available.
    s.read(buf, 5);
    FAIL() << "no error";
  } catch (const EMyLocaleException& e) {
    EXPECT_STREQ(e.Identifier.c_str(), "TMyStream.ReadErr");
    EXPECT_STREQ(e.what(), "Fails to read data from stream!");
    EXPECT_STREQ(e.Parameters.c_str(), "AvailableSize = 3\nRequiredSize = 5\nStreamName = TMyMemoryStream Instance");
  }
  s.refuseGrow = true;
  // Position 3 is the end, so the write needs more room. It asks for that through _SetSize, where
  // the refusal turns into a write error.
  s.SetPosition(3);
  EXPECT_EQ(ErrorId([&] { s.write("xy", 2); }), "TMyStream.WriteErr");
  EXPECT_EQ(ErrorId([&] { s.SetSize(100); }), "TMyStream.SetSizeErr");
  EXPECT_EQ(s.SetSize(2), 2);

  TMyMemoryStream m(16);
  WriteInt32(m, -2);
  WriteInt32(m, 0x01020304);
  // Integers are stored in four bytes with the lowest first: -2 is 0xFFFFFFFE and begins with FE.
  EXPECT_EQ(Contents(m), std::string("\xFE\xFF\xFF\xFF\x04\x03\x02\x01", 8));
  m.SetPosition(0);
  EXPECT_EQ(ReadInt32(m), -2);
  EXPECT_EQ(ReadInt32(m), 0x01020304);
}
