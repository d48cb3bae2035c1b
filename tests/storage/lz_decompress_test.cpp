// The own compression method's decoder: round trips through the encoder and
// refusal of every kind of damaged stream.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "common/my_exception.h"
#include "storage/lz_decompress.h"
#include "tests/storage/lz_test_util.h"

namespace {

using lztest::Compress;
using lztest::Decompress;
using lztest::TBitBuilder;

// The checksum that the end token carries. The 1 is the starting value of Adler-32, and so also
// the checksum of empty input.
uint32_t Adler(const std::string& s) {
  return static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

TEST(LzDecompress, RoundTripsAtEveryLevel) {
  std::string periodic;
  for (int i = 0; i < 70000; ++i) periodic += static_cast<char>("0123456"[i % 7]);
  struct Case {
    const char* name;
    std::string input;
  };
  const Case cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"three bytes", "abc"},
      {"random 100 KB", lztest::RandomBytes(100000, 1)},
      {"text 300 KB", lztest::StructuredText(300000, 2)},
      {"zeros 200 KB", std::string(200000, '\0')},
      {"period 7, 70 KB", periodic},
      // Text, then incompressible bytes, then the text again: the later
      // matches reach back across refills of the window.
      {"mixed", lztest::StructuredText(40000, 3) + lztest::RandomBytes(30000, 4) + lztest::StructuredText(40000, 3)},
  };
  for (const auto& c : cases) {
    for (int level = 0; level <= 9; ++level) {
      const std::string packed = Compress(c.input, level);
      EXPECT_EQ(Decompress(packed), c.input) << c.name << " level " << level;
    }
  }
}

TEST(LzDecompress, RoundTripsSeveralMegabytes) {
  const std::string text = lztest::StructuredText(3 << 20, 11);
  const std::string random = lztest::RandomBytes(2 << 20, 12);
  for (int level : {0, 6, 9}) {
    const std::string packedText = Compress(text, level);
    // The text must shrink below two thirds of its size, so an encoder that merely copied literals
    // would fail here although the round trip holds.
    EXPECT_LT(packedText.size(), text.size() / 3 * 2) << level;
    EXPECT_EQ(Decompress(packedText), text) << level;
    // For these 2 MiB the bound allows 64 runs of 3 bytes each, 192 in all, and 16 bytes for the
    // header and the end.
    const std::string packedRandom = Compress(random, level);
    // Incompressible data costs 17 bits per literal run of up to 32768 bytes.
    EXPECT_LE(packedRandom.size(), random.size() + random.size() / 32768 * 3 + 16) << level;
    EXPECT_EQ(Decompress(packedRandom), random) << level;
  }
}

// Hand-built streams that are damaged in one way each.
TEST(LzDecompress, RefusesDamagedStreams) {
  const std::string abc = "abc";
  // The match is longer than its distance: it copies 6 bytes from 3 back, so its second half reads
  // bytes that the same match has just produced.
  const std::string good = TBitBuilder().Literal(abc).Match(6, 3).End(Adler("abcabcabc")).Bytes();
  // The undamaged stream has to decode first, so that a refusal below can be put down to the one
  // change made.
  ASSERT_EQ(Decompress(good), "abcabcabc");

  struct Case {
    const char* name;
    std::string stream;
    std::string writtenBefore;  // what stands in the destination at the failure
  };
  // Only the changed checksum is noticed after the data has been written; the other failures come
  // while the destination is still empty. The run cut at 8 bytes keeps 4 behind the header: 17
  // bits of kind and length, then 15 bits of literals. The match at distance 4 has only 3 bytes
  // behind it.
  const Case cases[] = {
      {"wrong signature", "KPX\x01" + good.substr(4), ""},
      {"wrong version", "KPZ\x02" + good.substr(4), ""},
      {"no tokens at all", "KPZ\x01", ""},
      {"missing end token", TBitBuilder().Literal(abc).Match(6, 3).Bytes(), ""},
      {"cut inside the checksum", good.substr(0, good.size() - 2), ""},
      {"cut inside a literal run", TBitBuilder().Literal("abcdefgh").Bytes().substr(0, 8), ""},
      {"literal run longer than the stream", TBitBuilder().Bits(1, 2).Bits(99, 15).Literal("0123456789").Bytes(), ""},
      {"leading match", TBitBuilder().Match(4, 1).Literal(abc).End(0).Bytes(), ""},
      {"reference before the first byte", TBitBuilder().Literal(abc).Match(4, 4).End(0).Bytes(), ""},
      {"kind 3", TBitBuilder().Literal(abc).Bits(3, 2).End(Adler(abc)).Bytes(), ""},
      {"changed checksum", TBitBuilder().Literal(abc).Match(6, 3).End(Adler("abcabcabc") ^ 1).Bytes(), "abcabcabc"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_THROW(lztest::DecompressInto(c.stream, out), int) << c.name;
    EXPECT_EQ(out, c.writtenBefore) << c.name;
  }
}

TEST(LzDecompress, ShortHeaderIsAReadError) {
  try {
    // Two bytes do not fill the four-byte header, so the error comes from the stream as a locale
    // exception and not as the int thrown for damaged data.
    Decompress("KP");
    FAIL() << "no error";
  } catch (const EMyLocaleException& e) {
    EXPECT_STREQ(e.Identifier.c_str(), "TMyStream.ReadErr");
  }
}

TEST(LzDecompress, EveryCutOfAStreamFails) {
  const std::string input = lztest::StructuredText(3000, 5) + lztest::RandomBytes(500, 6);
  const std::string packed = Compress(input, 6);
  // Cuts start at 4 because a shorter piece fails in the header with the other exception type.
  // Even losing only the last byte must be refused.
  for (size_t cut = 4; cut < packed.size(); ++cut)
    EXPECT_THROW(Decompress(packed.substr(0, cut)), int) << "cut at " << cut;
}

TEST(LzDecompress, EveryFlippedBitFailsOrLeavesTheDataIntact) {
  const std::string input = lztest::StructuredText(400, 8);
  const std::string packed = Compress(input, 9);
  int refused = 0;
  // Bit 32 is the first one behind the four header bytes.
  for (size_t bit = 32; bit < packed.size() * 8; ++bit) {
    std::string damaged = packed;
    damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
    try {
      // Only the zero bits that complete the last byte may change unnoticed.
      EXPECT_EQ(Decompress(damaged), input) << "bit " << bit;
    } catch (int) {
      ++refused;
    }
  }
  // The loop tries every bit behind the header, and at most the 8 bits of one byte may go
  // unnoticed; hence 5 bytes are subtracted, 4 of header and 1 at the end.
  EXPECT_GE(refused, static_cast<int>((packed.size() - 5) * 8));
}

TEST(LzDecompress, DataAfterTheEndTokenIsIgnored) {
  // The decoder stops at the end token, so a packed stream may be followed by other bytes.
  EXPECT_EQ(Decompress(Compress("abcabcabcabc", 5) + "trailing"), "abcabcabcabc");
}

TEST(LzDecompress, BitReaderRefusesBadWidthsAndReportsTheEnd) {
  TMyMemoryStream source;
  lztest::Fill(source, std::string("\xA5\x0F", 2));
  TDecompressInputBuf in(source);
  unsigned char small = 0;
  int wide = 0;
  // A refused width must not use up any bits, because the next read still expects the low half of
  // the first byte.
  EXPECT_THROW(in.ReadBits(small, 9), int);
  EXPECT_THROW(in.ReadBits(small, 0), int);
  ASSERT_TRUE(in.ReadBits(small, 4));
  EXPECT_EQ(small, 0x5);
  ASSERT_TRUE(in.ReadBits16(wide, 12));
  // Bits come lowest first: the remaining A of the first byte fills the low four bits and 0F the
  // eight above them, which gives 0x0FA. All 16 bits are then used, and the next read returns
  // false instead of throwing.
  EXPECT_EQ(wide, 0x0FA);
  EXPECT_FALSE(in.ReadBits(small, 1));
}

}  // namespace
