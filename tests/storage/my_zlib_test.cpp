// The zlib pump behind pack method 0: deflate with the caller's level,
// inflate, and refusal of damaged or incomplete streams.

#include "storage/my_zlib.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "common/my_exception.h"
#include "common/my_memory_stream.h"
#include "tests/storage/lz_test_util.h"

namespace {

using lztest::Contents;
using lztest::Fill;

// Checks TMyZlib against zlib's own one-call functions, over memory streams. Deflate and Inflate
// run a new TMyZlib object and expect a return of 0, while Compress2 and Uncompress do the same
// work through zlib alone, so each direction is judged without relying on the other. Compress2
// also supplies the sound streams that the refusal test then damages. The last tests look for
// state carried from one run into the next, both within one object and across objects.
std::string Deflate(const std::string& input, int level) {
  TMyMemoryStream source, destination;
  Fill(source, input);
  EXPECT_EQ(TMyZlib().Compress(source, destination, level), 0);
  return Contents(destination);
}

std::string Inflate(const std::string& packed) {
  TMyMemoryStream source, destination;
  Fill(source, packed);
  EXPECT_EQ(TMyZlib().Decompress(source, destination), 0);
  return Contents(destination);
}

// zlib's one-call form at the same level: the same deflate settings.
std::string Compress2(const std::string& input, int level) {
  // compressBound gives the worst case, so room cannot run out. The call takes size as the
  // capacity and returns the real length in it.
  uLongf size = compressBound(static_cast<uLong>(input.size()));
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(input.data()),
                      static_cast<uLong>(input.size()), level),
            Z_OK);
  out.resize(size);
  return out;
}

// The spare byte makes output that is one byte too long show up as a difference, and gives the
// empty case a buffer of nonzero size. Anything longer fails in uncompress and yields the
// placeholder text, which equals none of the inputs.
std::string Uncompress(const std::string& packed, size_t size) {
  std::string out(size + 1, '\0');
  uLongf n = static_cast<uLongf>(out.size());
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK)
    return "(not a zlib stream)";
  out.resize(n);
  return out;
}

TEST(MyZlib, DeflatesAtTheCallersLevelAndInflatesBack) {
  struct Case {
    const char* name;
    std::string input;
  };
  const Case cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"text 200 KB", lztest::StructuredText(200000, 41)},
      {"random 50 KB", lztest::RandomBytes(50000, 42)},
      {"exactly two buffers", std::string(16384, 'q')},
  };
  for (const auto& c : cases) {
    for (int level = 0; level <= 9; ++level) {
      const std::string packed = Deflate(c.input, level);
      // Stored blocks (level 0) depend on how input is fed; every other
      // level gives exactly zlib's one-call output.
      if (level > 0) {
        EXPECT_TRUE(packed == Compress2(c.input, level)) << c.name << " level " << level;
      }
      // For level 0 these two round trips are the whole check, as its bytes are not compared with
      // zlib's.
      EXPECT_TRUE(Uncompress(packed, c.input.size()) == c.input) << c.name << " level " << level;
      EXPECT_TRUE(Inflate(packed) == c.input) << c.name << " level " << level;
    }
  }
}

TEST(MyZlib, LevelsOutsideTheRangeClamp) {
  const std::string text = lztest::StructuredText(100000, 43);
  EXPECT_TRUE(Deflate(text, 12) == Compress2(text, 9));
  // Compared with the library's own level 0, not with Compress2, because stored blocks depend on
  // how the input is fed.
  EXPECT_TRUE(Deflate(text, -3) == Deflate(text, 0));
  // -1 is not clamped to 0: it is Z_DEFAULT_COMPRESSION and must keep that meaning.
  EXPECT_TRUE(Deflate(text, -1) == Compress2(text, Z_DEFAULT_COMPRESSION));
}

TEST(MyZlib, ReadsFromTheSourcePositionAndIgnoresTrailingBytes) {
  TMyMemoryStream source, destination;
  Fill(source, "head" + Compress2("payload", 6) + "tail");
  // Skips the four bytes of "head". The "tail" behind the stream must neither raise an error nor
  // reach the output.
  source.SetPosition(4);
  TMyZlib().Decompress(source, destination);
  EXPECT_EQ(Contents(destination), "payload");
}

TEST(MyZlib, RefusesDamagedOrIncompleteStreams) {
  const std::string input = lztest::StructuredText(60000, 44);
  const std::string packed = Compress2(input, 6);
  std::string flipped = packed;
  flipped[packed.size() / 2] = static_cast<char>(flipped[packed.size() / 2] ^ 0x20);
  std::string badChecksum = packed;
  // The last byte belongs to the Adler-32 trailer, so the data itself inflates fully and only the
  // final comparison can fail.
  badChecksum.back() = static_cast<char>(badChecksum.back() ^ 1);
  struct Case {
    const char* name;
    std::string stream;
  };
  const Case cases[] = {
      {"empty", ""},
      {"not zlib", "plain text, not a zlib stream"},
      {"cut in the middle", packed.substr(0, packed.size() / 2)},
      {"cut before the checksum", packed.substr(0, packed.size() - 4)},
      {"cut by one byte", packed.substr(0, packed.size() - 1)},
      {"a flipped bit", flipped},
      {"a changed checksum", badChecksum},
  };
  // All kinds of damage, the empty stream included, must give the same identifier and name the
  // stream in the parameters. A missing exception is recorded without leaving the loop, so the
  // remaining cases still run.
  for (const auto& c : cases) {
    TMyMemoryStream source, destination;
    Fill(source, c.stream);
    try {
      TMyZlib().Decompress(source, destination);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EMyLocaleException& e) {
      EXPECT_STREQ(e.Identifier.c_str(), "TMyZlib.DataErr") << c.name;
      EXPECT_STREQ(e.Where.c_str(), "TMyZlib::Decompress()") << c.name;
      EXPECT_NE(std::string(e.Parameters.c_str()).find("StreamName = TMyMemoryStream Instance"), std::string::npos)
          << c.name;
    }
  }
}

TEST(MyZlib, OneObjectServesManyRuns) {
  TMyZlib zlib;
  for (int round = 0; round < 3; ++round) {
    const std::string input = lztest::RandomBytes(20000 + round, 45 + round);
    TMyMemoryStream source, packed, unpacked;
    Fill(source, input);
    // The rounds use levels 0, 4 and 8, so the object has to take a new level each time.
    zlib.Compress(source, packed, round * 4);
    // Decompress reads from the current position, so the packed stream is rewound first.
    packed.SetPosition(0);
    zlib.Decompress(packed, unpacked);
    EXPECT_EQ(Contents(unpacked), input) << round;
  }
}

// A destination that refuses every write.
class TRefusingStream final : public TMyStream {
 public:
  const char* GetName() const override { return "refusing"; }
  int _read(void*, int) override { return 0; }
  // Accepting none of the bytes is what must make Compress throw.
  int _write(const void*, int) override { return 0; }
  int _SetSize(int) override { return -1; }
  int seek(int, int) override { return 0; }
};

// Each run here has its own TMyZlib object, so the test covers state that would outlive an object.
// The shorter text follows the longer one, and then follows a run broken off by the refusing
// stream; both times its bytes must equal zlib's.
TEST(MyZlib, EveryCompressionStartsAfreshAfterAnotherOrAFailedOne) {
  const std::string a = lztest::StructuredText(30000, 46);
  const std::string b = lztest::StructuredText(5000, 47);
  for (int level : {1, 6, 9}) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(Deflate(a, level) == Compress2(a, level));
    EXPECT_TRUE(Deflate(b, level) == Compress2(b, level));
    // Stopped in the middle of a stream: the next one is whole anyway.
    TMyMemoryStream source;
    Fill(source, a);
    TRefusingStream refusing;
    EXPECT_THROW(TMyZlib().Compress(source, refusing, level), EMyLocaleException);
    EXPECT_TRUE(Deflate(b, level) == Compress2(b, level));
  }
}

}  // namespace
