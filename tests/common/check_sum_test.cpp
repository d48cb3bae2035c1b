/*
 * Holds the bulk checksum to the result of the single-byte step, for a short known text, for a sum
 * carried across calls and for a range of a stream. The large buffer uses bytes near 255, so the
 * sums have to be reduced many times.
 */
#include "common/check_sum.h"

#include <gtest/gtest.h>

#include <string>

#include "common/my_memory_stream.h"

namespace {

// The arithmetic written out, one byte at a time.
unsigned Reference(const std::string& bytes) {
  unsigned v = 0;
  for (unsigned char b : bytes) UpdateCheckSum(b, &v);
  return v;
}

}  // namespace

TEST(CheckSum, StartsFromZero) {
  EXPECT_EQ(CalcCheckSum("", 0), 0u);
  EXPECT_EQ(CalcCheckSum(nullptr, 5), 0u);
  // The second sum sits in the upper 16 bits: 97 + 195 + 294 = 586 = 0x24A, above 294 = 0x126.
  EXPECT_EQ(CalcCheckSum("abc"), 0x024A0126u);  // s1 = 294, s2 = 586
  EXPECT_EQ(CalcCheckSum("abc", 3), 0x024A0126u);
  EXPECT_EQ(Reference("abc"), 0x024A0126u);
  unsigned running = 0;
  CalcCheckSum("ab", 2, &running);
  // The value in running carries both sums, so "ab" followed by "c" must equal "abc".
  EXPECT_EQ(CalcCheckSum("c", 1, &running), 0x024A0126u);
}

TEST(CheckSum, MatchesTheByteStepOnLargeAndHighBytes) {
  std::string big(400000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(255 - i % 7);  // forces the modulo often
  EXPECT_EQ(CalcCheckSum(big.data(), int(big.size())), Reference(big));

  TMyMemoryStream s(4096);
  s.write(big.data(), int(big.size()));
  s.SetPosition(10);
  unsigned v = 0;
  // Summing starts at the current position and leaves the stream just behind the range, at 10 +
  // 300000.
  EXPECT_EQ(CalcStreamCheckSum(s, 300000, &v), Reference(big.substr(10, 300000)));
  EXPECT_EQ(s.GetPosition(), 300010);
}
