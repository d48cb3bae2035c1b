// The encoder is tuned for speed (early rejection of candidates, wide
// compares); its tokens must stay exactly those of the plain algorithm. This
// test holds it against a direct, unoptimised transcription of that
// algorithm on inputs long enough to refill the window many times.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/storage/lz_test_util.h"

namespace {

// Compares the library's LZ encoder, byte for byte, with a slow one that defines the expected
// token choice. TReferenceEncoder slides the input through a double-size buffer: Refill tops up
// the bytes ahead, Encode walks them with a rolling hash, and hash chains supply earlier positions
// to compare. Matching is greedy: the first position that yields a match ends the token. History,
// chains and checksum run on from token to token, so an object encodes one input once, and that
// string must outlive it.
constexpr int W = 32768;

class TReferenceEncoder {
 public:
  TReferenceEncoder(const std::string& input, int level) : input_(input) {
    static const int kChain[10] = {1, 8, 32, 64, 128, 256, 512, 1024, 2048, 4096};
    static const int kGood[10] = {4, 8, 8, 16, 16, 32, 64, 128, 256, 256};
    level = std::clamp(level, 0, 9);
    chainLimit_ = kChain[level];
    goodLength_ = kGood[level];
  }

  std::string Encode() {
    lztest::TBitBuilder out;
    for (;;) {
      const int ahead = Refill();
      if (ahead == 0) break;
      unsigned char* cur = &buffer_[cursor_];
      if (ahead < 4) {
        out.Literal(std::string(reinterpret_cast<char*>(cur), ahead));
        cursor_ += ahead;
        position_ += ahead;
        continue;
      }
      const int P = position_;
      // False just for the first token, when nothing lies behind the cursor; its first three
      // hashes do not yet cover four input bytes.
      const bool insertHead = history_ + (cursor_ - W) >= 4;
      for (int k = 0; k < 3; ++k) {
        TakeByte(cur[k]);
        if (insertHead) Insert(P + k);
      }
      bool matched = false;
      for (int i = 3; i < ahead && !matched; ++i) {
        TakeByte(cur[i]);
        const int e = P + i;
        int bestLength = 0, bestDistance = 0;
        int c = head_[hash_];
        for (int n = 0; n < chainLimit_ && c >= 0; ++n) {
          // Chains store the position of a string's last byte, so e stands for the four bytes
          // starting at i - 3.
          const int distance = e - c;
          if (distance > W) break;
          const int next = prev_[c % W];
          if (distance >= 1) {  // the minimum distance is 1 at every level
            const int limit = std::min(ahead, i - 3 + 259) - (i - 3);
            const int length = MatchLength(cur + i - 3, cur + i - 3 - distance, limit);
            // The comparison is strict, so of equally long matches the nearest wins. Short lengths
            // do turn up, because different strings can share a hash.
            if (length >= 4 && length > bestLength) {
              bestLength = length;
              bestDistance = distance;
              if (bestLength >= goodLength_) break;
            }
          }
          c = next;
        }
        // Inserted only after the search: earlier, e would find itself, and would overwrite the
        // prev_ slot of a candidate exactly W back.
        Insert(e);
        if (bestLength > 0) {
          // Bytes inside the match still enter hash and chains. With i = 5 and length 10, k runs
          // from 6 to 11, two literal bytes go out first and the cursor advances by 12.
          for (int k = i + 1; k <= i - 3 + bestLength - 1; ++k) {
            TakeByte(cur[k]);
            Insert(P + k);
          }
          if (i - 3 > 0) out.Literal(std::string(reinterpret_cast<char*>(cur), i - 3));
          out.Match(bestLength, bestDistance);
          cursor_ += i - 3 + bestLength;
          position_ += i - 3 + bestLength;
          matched = true;
        }
      }
      if (!matched) {
        out.Literal(std::string(reinterpret_cast<char*>(cur), ahead));
        cursor_ += ahead;
        position_ += ahead;
      }
    }
    return out.End(checksum_).Bytes();
  }

 private:
  // Returns the bytes ahead, refilling once 518 or fewer remain. With 32300 of the first 32768
  // consumed, 468 stay ahead, everything slides down by 32300 and up to 32300 new bytes follow.
  // The threshold shapes the tokens, since matches and literal runs stop at the bytes ahead.
  int Refill() {
    const int consumed = cursor_ - W;
    const int ahead = available_ - consumed;
    if (ahead > 518) return ahead;
    int from = W - history_, to = W - history_ - consumed;
    if (to < 0) {
      from = consumed;
      to = 0;
    }
    std::memmove(&buffer_[to], &buffer_[from], W + available_ - from);
    history_ = std::min(history_ + consumed, W);
    int got = 0;
    if (!endOfInput_) {
      const int want = W - available_ + consumed;
      got = static_cast<int>(std::min<size_t>(want, input_.size() - read_));
      std::memcpy(&buffer_[W + ahead], input_.data() + read_, got);
      read_ += got;
      if (got < want) endOfInput_ = true;
      checksum_ = static_cast<uint32_t>(adler32(checksum_, &buffer_[W + ahead], got));
    }
    available_ = ahead + got;
    cursor_ = W;
    return available_;
  }
  // Four shifts of 4 bits push a byte out of the 15-bit value, so the hash depends on just the
  // last four bytes.
  void TakeByte(unsigned char b) { hash_ = ((hash_ << 4) ^ b) & 0x7FFF; }
  void Insert(int p) {
    prev_[p % W] = head_[hash_];
    head_[hash_] = p;
  }
  static int MatchLength(const unsigned char* a, const unsigned char* b, int limit) {
    int n = 0;
    // A differing group of four ends the match without counting its equal bytes: six equal bytes
    // give 4. Single bytes count only in the tail, such as the last 3 of 259.
    for (; n + 4 <= limit; n += 4)
      if (std::memcmp(a + n, b + n, 4) != 0) return n;
    while (n < limit && a[n] == b[n]) ++n;
    return n;
  }

  const std::string& input_;
  size_t read_ = 0;
  bool endOfInput_ = false;
  int history_ = 0, available_ = 0, cursor_ = W, position_ = 0, hash_ = 0;
  int chainLimit_, goodLength_;
  std::vector<int> prev_ = std::vector<int>(W, 0), head_ = std::vector<int>(W, -1);
  std::vector<unsigned char> buffer_ = std::vector<unsigned char>(2 * W, 0);
  uint32_t checksum_ = 1;
};

TEST(LzReferenceEncoder, TunedEncoderWritesTheSameBytes) {
  std::string runs;
  // Run lengths go 1, 38, 75 and so on up to 600, so some exceed the longest match of 259.
  for (int i = 0; runs.size() < 100000; ++i) runs += std::string(1 + (i * 37) % 600, "xyz"[i % 3]);
  struct Case {
    const char* name;
    std::string input;
  };
  // In the last case the second text repeats the first from 90000 bytes back, beyond the window,
  // so it cannot be matched against that copy.
  const Case cases[] = {
      {"text", lztest::StructuredText(180000, 31)},
      {"random", lztest::RandomBytes(80000, 32)},
      {"runs of varied length", runs},
      {"text, noise, text",
       lztest::StructuredText(50000, 33) + lztest::RandomBytes(40000, 34) + lztest::StructuredText(50000, 33)},
  };
  for (const auto& c : cases)
    for (int level = 0; level <= 9; ++level)
      EXPECT_EQ(lztest::Compress(c.input, level), TReferenceEncoder(c.input, level).Encode())
          << c.name << " level " << level;
}

}  // namespace
