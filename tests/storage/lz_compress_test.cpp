// Output of the own compression method's encoder, pinned byte for byte.

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>
#include <string>

#include "storage/lz_compress.h"
#include "tests/storage/lz_test_util.h"

namespace {

using lztest::Compress;

std::string Hex(const std::string& s) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
    out += ' ';
  }
  return out;
}

uint32_t Adler(const std::string& s) {
  return static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

TEST(LzCompress, GoldenOutputsAtEveryLevel) {
  struct Case {
    std::string input;
    std::string tokens;  // expected bytes behind the four header bytes
  };
  const Case cases[] = {
      {"", std::string("\x04\x00\x00\x00\x00", 5)},
      {"abc", std::string("\x09\x00\xC2\xC4\xC6\x38\x09\x68\x12\x00", 10)},
      {"abcabcabcabc", std::string("\x09\x00\xC2\xC4\xC6\x2C\x10\x00\x90\x49\x00\xDE\x01", 13)},
  };
  for (const auto& c : cases) {
    for (int level = 0; level <= 9; ++level) {
      EXPECT_EQ(Hex(Compress(c.input, level)), Hex("KPZ\x01" + c.tokens))
          << "input '" << c.input << "' level " << level;
    }
  }
}

TEST(LzCompress, RunOfEqualBytesBecomesLongestMatches) {
  const std::string input(1000, 'a');
  // A literal of one byte, three matches of 259 and one of 222, all at
  // distance 1, then the end token: 24 bytes with the header.
  const std::string expected = lztest::TBitBuilder()
                                   .Literal("a")
                                   .Match(259, 1)
                                   .Match(259, 1)
                                   .Match(259, 1)
                                   .Match(222, 1)
                                   .End(Adler(input))
                                   .Bytes();
  ASSERT_EQ(expected.size(), 24u);
  for (int level = 0; level <= 9; ++level) EXPECT_EQ(Hex(Compress(input, level)), Hex(expected)) << level;
}

TEST(LzCompress, InputWithoutRepeatsIsOneLiteralRun) {
  // 5000 bytes in which no four consecutive bytes occur twice.
  std::string input;
  for (unsigned seed = 1; input.empty(); ++seed) {
    input = lztest::RandomBytes(5000, seed);
    std::set<std::string> seen;
    for (size_t i = 0; i + 4 <= input.size(); ++i)
      if (!seen.insert(input.substr(i, 4)).second) {
        input.clear();
        break;
      }
  }
  const std::string expected = lztest::TBitBuilder().Literal(input).End(Adler(input)).Bytes();
  ASSERT_EQ(expected.size(), 5011u);
  for (int level = 0; level <= 9; ++level) EXPECT_EQ(Compress(input, level), expected) << level;
}

TEST(LzCompress, LevelsOutsideTheTableClamp) {
  const std::string text = lztest::StructuredText(200000, 7);
  const std::string atZero = Compress(text, 0);
  const std::string atNine = Compress(text, 9);
  ASSERT_NE(atZero, atNine);  // the levels must differ on this input for the test to mean anything
  EXPECT_EQ(Compress(text, -3), atZero);
  EXPECT_EQ(Compress(text, 12), atNine);
  // Higher levels search longer chains and never do worse on this text.
  EXPECT_LT(atNine.size(), atZero.size());
}

TEST(LzCompress, EncodesFromTheSourcePositionToItsEnd) {
  TMyMemoryStream source, destination;
  lztest::Fill(source, "skip this|abcabcabcabc");
  source.SetPosition(10);
  LZ_CompressFile(source, destination, 6);
  EXPECT_EQ(lztest::Contents(destination), Compress("abcabcabcabc", 6));
  EXPECT_EQ(source.GetPosition(), source.GetSize());
}

TEST(LzCompress, BitWriterRefusesBadArguments) {
  TMyMemoryStream destination;
  EXPECT_THROW(TCompressOutputBuf(destination, 1), int);
  TCompressOutputBuf out(destination, 2);
  EXPECT_THROW(out.WriteBits(0, 7), int);
  EXPECT_THROW(out.WriteBits(0, 17), int);
  EXPECT_THROW(out.PushBits(0, 0), int);
  // Fields of any width pack least significant bit first across bytes,
  // also through a buffer of two bytes that flushes as it goes.
  out.PushBits(1, 1);
  out.WriteBits(0x1FF, 9);
  out.PushBits(0, 3);
  out.WriteBits(0xABCD, 16);
  out.Finish();
  EXPECT_EQ(Hex(lztest::Contents(destination)), Hex(std::string("\xFF\xA3\x79\x15", 4)));
}

}  // namespace
