#include "storage/lz_compress.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/my_stream.h"
#include "storage/lz_checksum.h"
#include "storage/lz_format.h"

static_assert(std::endian::native == std::endian::little, "the bit packing below stores words in little-endian order");

namespace {

struct TLevelRow {
  int minimumDistance;
  int chainLimit;  // earlier positions examined at most for one position
  int goodLength;  // a match this long ends the search at once
};

constexpr TLevelRow kLevelTable[10] = {
    {1, 1, 4},    {1, 8, 8},    {1, 32, 8},     {1, 64, 16},    {1, 128, 16},
    {1, 256, 32}, {1, 512, 64}, {1, 1024, 128}, {1, 2048, 256}, {1, 4096, 256},
};

// The window refills only when this many lookahead bytes or fewer remain.
constexpr int kRefillThreshold = 518;
// Loads of 8 bytes may run past the last valid byte of a buffer.
constexpr int kSlack = 8;

inline uint32_t Load32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
using lz::Load64;
using lz::Store64;

inline int NextHash(int hash, unsigned char byte) { return ((hash << 4) ^ byte) & 0x7FFF; }

// Reads until count bytes came or the source has nothing more.
int ReadRaw(TMyStream& source, unsigned char* buffer, int count) {
  int total = 0;
  while (total < count) {
    const int n = source._read(buffer + total, count - total);
    if (n <= 0) break;
    total += n;
  }
  return total;
}

}  // namespace

// ---------------------------------------------------------------- input side

TCompressInputBuf::TCompressInputBuf(TMyStream& source, int level)
    : source_(source),
      windowSize_(lz::kWindowSize),
      cursor_(lz::kWindowSize),
      prev_(new int[kTableSize]()),
      head_(new int[kTableSize]),
      level_(std::clamp(level, 0, 9)),
      buffer_(new unsigned char[2 * lz::kWindowSize + kSlack]()) {
  std::fill_n(head_.get(), kTableSize, -1);
  minimumDistance_ = kLevelTable[level_].minimumDistance;
  chainLimit_ = kLevelTable[level_].chainLimit;
  goodLength_ = kLevelTable[level_].goodLength;
}

// Moves the cursor's byte back to the middle and tops the buffer up from the
// source. Returns the lookahead.
int TCompressInputBuf::Refill() {
  const int consumed = cursor_ - windowSize_;
  const int ahead = available_ - consumed;
  if (ahead > kRefillThreshold) return ahead;

  unsigned char* buf = buffer_.get();
  if (consumed > 0) {
    int from = windowSize_ - history_;
    int to = from - consumed;
    if (to < 0) {  // drop the oldest history instead of moving it off the front
      from = consumed;
      to = 0;
    }
    std::memmove(buf + to, buf + from, windowSize_ + available_ - from);
  }
  history_ = std::min(history_ + consumed, windowSize_);

  int got = 0;
  if (!endOfInput_) {
    const int want = windowSize_ - ahead;
    got = ReadRaw(source_, buf + windowSize_ + ahead, want);
    if (got < want) endOfInput_ = true;
    checksum_ = lz::UpdateAdler32(checksum_, buf + windowSize_ + ahead, static_cast<size_t>(got));
  }
  available_ = ahead + got;
  cursor_ = windowSize_;
  return available_;
}

// Length of the match of src against ref, at most limit bytes. It is counted
// in whole 4-byte words: the first unequal word adds none of its bytes; only
// when every whole word is equal are the last 1 to 3 bytes compared singly.
// This equals the first differing index, rounded down to a multiple of four
// when that index lies inside the whole words.
int TCompressInputBuf::MatchLength(const unsigned char* src, const unsigned char* ref, int limit) const {
  int i = 0;
  while (i < limit) {
    const uint64_t diff = Load64(src + i) ^ Load64(ref + i);
    if (diff != 0) {
      i += std::countr_zero(diff) >> 3;
      break;
    }
    i += 8;
  }
  if (i >= limit) return limit;
  const int wholeWords = limit & ~3;
  return i < wholeWords ? (i & ~3) : i;
}

bool TCompressInputBuf::NextTokens(TCompressionBlock& literal, TCompressionBlock& match) {
  literal = TCompressionBlock{lz::kLiteralRun, 0, 0, nullptr, 0};
  match = TCompressionBlock{lz::kMatch, 0, 0, nullptr, 0};

  const int ahead = Refill();
  if (ahead == 0) return false;

  const unsigned char* cur = buffer_.get() + cursor_;
  literal.data = cur;
  if (ahead < lz::kMinMatch) {  // the input is at its end
    literal.length = ahead;
    cursor_ += ahead;
    position_ += ahead;
    return true;
  }

  int hash = hash_;
  const int P = position_;
  const bool insertHead = history_ + (cursor_ - windowSize_) >= 4;
  for (int k = 0; k < 3; ++k) {
    hash = NextHash(hash, cur[k]);
    if (insertHead) Insert(P + k, hash);
  }

  int* const head = head_.get();
  int* const prev = prev_.get();
  for (int i = 3; i < ahead; ++i) {
    hash = NextHash(hash, cur[i]);
    const int e = P + i;
    const unsigned char* src = cur + (i - 3);
    const int limit = std::min(ahead - (i - 3), lz::kMaxMatch);
    const uint32_t first = Load32(src);

    int bestLength = 0;
    int bestDistance = 0;
    int c = head[hash];
    for (int examined = 0; examined < chainLimit_ && c >= 0; ++examined) {
      const int distance = e - c;
      if (distance > lz::kWindowSize) break;
      const int next = prev[c & (kTableSize - 1)];
      if (distance >= minimumDistance_) {
        const unsigned char* ref = src - distance;
        // A candidate must agree on its first word, and on the byte at the
        // best length so far, to beat the best; skipping the others early
        // changes no result.
        if (Load32(ref) == first && ref[bestLength] == src[bestLength]) {
          const int length = MatchLength(src, ref, limit);
          if (length >= lz::kMinMatch && length > bestLength) {
            bestLength = length;
            bestDistance = distance;
            // Nothing can beat a match that fills the limit either.
            if (bestLength >= goodLength_ || bestLength >= limit) break;
          }
        }
      }
      c = next;
    }
    Insert(e, hash);

    if (bestLength > 0) {
      // The match's bytes from its fifth to its last enter the chains.
      const int last = (i - 3) + bestLength - 1;
      for (int k = i + 1; k <= last; ++k) {
        hash = NextHash(hash, cur[k]);
        Insert(P + k, hash);
      }
      literal.length = i - 3;
      match.length = bestLength;
      match.distance = bestDistance;
      cursor_ += (i - 3) + bestLength;
      position_ += (i - 3) + bestLength;
      hash_ = hash;
      return true;
    }
  }

  literal.length = ahead;
  cursor_ += ahead;
  position_ += ahead;
  hash_ = hash;
  return true;
}

// --------------------------------------------------------------- output side

TCompressOutputBuf::TCompressOutputBuf(TMyStream& destination, int bufferSize)
    : bufferSize_(bufferSize), destination_(destination) {
  if (bufferSize < 2) lz::Fail();
  buffer_.reset(new unsigned char[bufferSize + kSlack]());
}

void TCompressOutputBuf::Flush() {
  if (byteIndex_ == 0) return;
  if (destination_._write(buffer_.get(), byteIndex_) != byteIndex_) lz::Fail();
  byteIndex_ = 0;
}

void TCompressOutputBuf::Put(uint32_t value, int n) {
  bits_ |= static_cast<uint64_t>(value) << bitCount_;
  bitCount_ += n;
  if (bitCount_ >= 32) {
    std::memcpy(buffer_.get() + byteIndex_, &bits_, 4);
    byteIndex_ += 4;
    bits_ >>= 32;
    bitCount_ -= 32;
    if (byteIndex_ >= bufferSize_) Flush();
  }
}

void TCompressOutputBuf::DrainWholeBytes() {
  while (bitCount_ >= 8) {
    buffer_[byteIndex_++] = static_cast<unsigned char>(bits_);
    bits_ >>= 8;
    bitCount_ -= 8;
    if (byteIndex_ >= bufferSize_) Flush();
  }
}

// Literal bytes are not byte-aligned in the bit string; eight of them are
// shifted into place per step.
void TCompressOutputBuf::PutBytes(const unsigned char* data, int count) {
  DrainWholeBytes();
  const int shift = bitCount_;
  uint64_t carry = bits_;
  while (count >= 8) {
    const uint64_t x = Load64(data);
    Store64(buffer_.get() + byteIndex_, carry | (x << shift));
    carry = shift ? x >> (64 - shift) : 0;
    byteIndex_ += 8;
    data += 8;
    count -= 8;
    if (byteIndex_ >= bufferSize_) Flush();
  }
  bits_ = carry;
  for (int k = 0; k < count; ++k) Put(data[k], 8);
}

void TCompressOutputBuf::PushBits(unsigned char value, int n) {
  if (n < 1 || n > 8) lz::Fail();
  Put(value & ((1u << n) - 1), n);
}

void TCompressOutputBuf::WriteBits(int value, int n) {
  if (n < 8 || n > 16) lz::Fail();
  Put(static_cast<uint32_t>(value) & 0xFF, 8);
  if (n > 8) Put((static_cast<uint32_t>(value) >> 8) & ((1u << (n - 8)) - 1), n - 8);
}

void TCompressOutputBuf::WriteBlock(const TCompressionBlock& block) {
  switch (block.kind) {
    case lz::kLiteralRun:
      if (block.length < 1 || block.length > lz::kMaxLiteralRun) lz::Fail();
      Put(lz::kLiteralRun | (static_cast<uint32_t>(block.length - 1) << lz::kKindBits),
          lz::kKindBits + lz::kLiteralLengthBits);
      PutBytes(block.data, block.length);
      break;
    case lz::kMatch:
      if (block.length < lz::kMinMatch || block.length > lz::kMaxMatch || block.distance < 1 ||
          block.distance > lz::kWindowSize)
        lz::Fail();
      Put(lz::kMatch | (static_cast<uint32_t>(block.length - lz::kMinMatch) << lz::kKindBits) |
              (static_cast<uint32_t>(block.distance - 1) << (lz::kKindBits + lz::kMatchLengthBits)),
          lz::kKindBits + lz::kMatchLengthBits + lz::kDistanceBits);
      break;
    case lz::kEndToken:
      Put(lz::kEndToken, lz::kKindBits);
      Put(block.checksum, lz::kChecksumBits);
      break;
    default: lz::Fail();
  }
}

void TCompressOutputBuf::Finish() {
  DrainWholeBytes();
  if (bitCount_ > 0) {
    buffer_[byteIndex_++] = static_cast<unsigned char>(bits_);
    bits_ = 0;
    bitCount_ = 0;
  }
  Flush();
}

// ------------------------------------------------------------------ driver

// Bytes: "Own LZ stream" in storage/package_format.h.
void LZ_CompressFile(TMyStream& source, TMyStream& destination, int level) {
  destination.write(lz::kSignature, sizeof lz::kSignature);
  destination.write(&lz::kVersion, 1);

  TCompressInputBuf input(source, level);
  TCompressOutputBuf output(destination, lz::kWindowSize);
  TCompressionBlock literal, match;
  while (input.NextTokens(literal, match)) {
    if (literal.length > 0) output.WriteBlock(literal);
    if (match.length > 0) output.WriteBlock(match);
  }
  TCompressionBlock end;
  end.kind = lz::kEndToken;
  end.checksum = input.Checksum();
  output.WriteBlock(end);
  output.Finish();
}
