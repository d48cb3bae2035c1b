#include "storage/lz_decompress.h"

#include <zlib.h>

#include <bit>
#include <cstring>

#include "common/my_stream.h"
#include "storage/lz_format.h"

static_assert(std::endian::native == std::endian::little,
              "the bit reader loads words in little-endian order");

namespace {

// Output is written to the destination in pieces of this size (behind one
// window of history kept for matches).
constexpr int kOutputPiece = 4 * lz::kWindowSize;
constexpr int kSlack = 8;  // room for 8-byte stores past a piece

inline uint64_t Load64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store64(unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); }

}  // namespace

// ---------------------------------------------------------------- bit reader

TDecompressInputBuf::TDecompressInputBuf(TMyStream& source)
    : source_(source),
      buffer_(new unsigned char[lz::kWindowSize]),
      bufferSize_(lz::kWindowSize) {}

// Keeps the unread bytes and tops the buffer up from the source. True when
// bytes were added.
bool TDecompressInputBuf::FillBuffer() {
  if (endOfInput_) return false;
  const int kept = end_ - pos_;
  std::memmove(buffer_.get(), buffer_.get() + pos_, kept);
  pos_ = 0;
  end_ = kept;
  const int before = end_;
  while (end_ < bufferSize_) {
    const int n = source_._read(buffer_.get() + end_, bufferSize_ - end_);
    if (n <= 0) {
      endOfInput_ = true;
      break;
    }
    end_ += n;
  }
  return end_ > before;
}

// Tops the ready bits up to 56..63 from at least 8 buffered bytes.
void TDecompressInputBuf::FastRefill() {
  bits_ |= Load64(buffer_.get() + pos_) << bitCount_;
  pos_ += (63 - bitCount_) >> 3;
  bitCount_ |= 56;
}

bool TDecompressInputBuf::SlowNeed(int n) {
  while (bitCount_ < n) {
    if (pos_ == end_ && !FillBuffer()) return false;
    if (end_ - pos_ >= 8) {
      FastRefill();
      continue;
    }
    bits_ |= static_cast<uint64_t>(buffer_[pos_++]) << bitCount_;
    bitCount_ += 8;
  }
  return true;
}

bool TDecompressInputBuf::ReadBits(unsigned char& value, int n) {
  if (n < 1 || n > 8) lz::Fail();
  if (!Need(n)) return false;
  value = static_cast<unsigned char>(Take(n));
  return true;
}

bool TDecompressInputBuf::ReadBits16(int& value, int n) {
  if (n < 1 || n > 16) lz::Fail();
  if (!Need(n)) return false;
  value = static_cast<int>(Take(n));
  return true;
}

// Literal bytes sit at any bit offset; once the ready bits are down to a
// partial byte, eight bytes are shifted into place per step.
bool TDecompressInputBuf::ReadBytes(unsigned char* out, int count) {
  while (count > 0 && bitCount_ >= 8) {
    *out++ = static_cast<unsigned char>(bits_);
    bits_ >>= 8;
    bitCount_ -= 8;
    --count;
  }
  if (count >= 8) {
    const int shift = bitCount_;
    uint64_t carry = bits_ & ((uint64_t{1} << shift) - 1);
    while (count >= 8) {
      if (end_ - pos_ < 8) {
        FillBuffer();
        if (end_ - pos_ < 8) break;
      }
      const uint64_t x = Load64(buffer_.get() + pos_);
      Store64(out, carry | (x << shift));
      carry = shift ? x >> (64 - shift) : 0;
      pos_ += 8;
      out += 8;
      count -= 8;
    }
    bits_ = carry;
  }
  while (count > 0) {
    if (!Need(8)) return false;
    *out++ = static_cast<unsigned char>(Take(8));
    --count;
  }
  return true;
}

// ------------------------------------------------------------ output window

TDecompressOutputBuf::TDecompressOutputBuf(TMyStream& destination)
    : destination_(destination),
      buffer_(new unsigned char[lz::kWindowSize + kOutputPiece + kSlack]()),
      windowSize_(lz::kWindowSize),
      fill_(lz::kWindowSize),
      written_(lz::kWindowSize),
      limit_(lz::kWindowSize + kOutputPiece) {}

void TDecompressOutputBuf::WriteOut(int upTo) {
  const int n = upTo - written_;
  if (n <= 0) return;
  const unsigned char* p = buffer_.get() + written_;
  checksum_ = static_cast<uint32_t>(adler32(checksum_, p, n));
  if (destination_._write(p, n) != n) lz::Fail();
  written_ = upTo;
}

// Writes the finished piece and keeps the last window for later matches.
void TDecompressOutputBuf::Drain() {
  WriteOut(fill_);
  std::memmove(buffer_.get(), buffer_.get() + fill_ - windowSize_, windowSize_);
  fill_ = windowSize_;
  written_ = windowSize_;
}

void TDecompressOutputBuf::Put(const unsigned char* bytes, int length) {
  while (length > 0) {
    const int n = length < lz::kMaxLiteralRun ? length : lz::kMaxLiteralRun;
    std::memcpy(Reserve(n), bytes, n);
    Commit(n);
    bytes += n;
    length -= n;
  }
}

void TDecompressOutputBuf::CopyMatch(int length, int distance) {
  if (length < lz::kMinMatch || length > lz::kMaxMatch || distance < 1 ||
      distance > windowSize_ || distance > total_)
    lz::Fail();
  unsigned char* dst = Reserve(length);
  const unsigned char* src = dst - distance;
  if (distance >= 8) {
    // Each load reads bytes that are already final, even when overlapping.
    for (int k = 0; k < length; k += 8) Store64(dst + k, Load64(src + k));
  } else if (distance == 1) {
    std::memset(dst, src[0], length);
  } else {
    for (int k = 0; k < length; ++k) dst[k] = src[k];
  }
  Commit(length);
}

uint32_t TDecompressOutputBuf::Finish() {
  WriteOut(fill_);
  return checksum_;
}

// ------------------------------------------------------------------ driver

void LZ_DecompressStream(TMyStream& source, TMyStream& destination) {
  unsigned char header[lz::kHeaderSize];
  source.read(header, lz::kHeaderSize);
  if (std::memcmp(header, lz::kSignature, sizeof lz::kSignature) != 0 || header[3] != lz::kVersion)
    lz::Fail();

  TDecompressInputBuf input(source);
  TDecompressOutputBuf output(destination);
  constexpr int kLongestHead = lz::kKindBits + lz::kMatchLengthBits + lz::kDistanceBits;
  for (;;) {
    // A stream that stops before its end token is damaged.
    if (!input.Need(kLongestHead) && !input.Need(lz::kKindBits)) lz::Fail();
    switch (input.Take(lz::kKindBits)) {
      case lz::kLiteralRun: {
        if (!input.Need(lz::kLiteralLengthBits)) lz::Fail();
        const int length = static_cast<int>(input.Take(lz::kLiteralLengthBits)) + 1;
        if (!input.ReadBytes(output.Reserve(length), length)) lz::Fail();
        output.Commit(length);
        break;
      }
      case lz::kMatch: {
        if (!input.Need(lz::kMatchLengthBits + lz::kDistanceBits)) lz::Fail();
        const int length = static_cast<int>(input.Take(lz::kMatchLengthBits)) + lz::kMinMatch;
        const int distance = static_cast<int>(input.Take(lz::kDistanceBits)) + 1;
        output.CopyMatch(length, distance);
        break;
      }
      case lz::kEndToken: {
        if (!input.Need(lz::kChecksumBits)) lz::Fail();
        const uint32_t expected = input.Take(lz::kChecksumBits);
        // Everything decoded is written before the checksum is judged.
        if (output.Finish() != expected) lz::Fail();
        return;
      }
      default:
        lz::Fail();
    }
  }
}
