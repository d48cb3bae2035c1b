#include "storage/lz_decompress.h"

#include <bit>
#include <cstring>

#include "common/my_stream.h"
#include "storage/lz_checksum.h"
#include "storage/lz_format.h"

static_assert(std::endian::native == std::endian::little, "the bit reader loads words in little-endian order");

namespace {

// Output is written to the destination in pieces of this size (behind one
// window of history kept for matches).
constexpr int kOutputPiece = 4 * lz::kWindowSize;
constexpr int kSlack = 16;  // room for wide stores past a piece

using lz::Load64;
using lz::Store64;

// Appends length bytes copied from distance back at dst, repeating the
// pattern when the ranges overlap. Writes up to 16 bytes past length.
inline void CopyMatchBytes(unsigned char* dst, int length, int distance) {
  const unsigned char* src = dst - distance;
  if (distance >= 16) {
    for (int k = 0; k < length; k += 16) {
      const uint64_t a = Load64(src + k), b = Load64(src + k + 8);
      Store64(dst + k, a);
      Store64(dst + k + 8, b);
    }
  } else if (distance >= 8) {
    // Each load reads bytes that are already final, even when overlapping.
    for (int k = 0; k < length; k += 8) Store64(dst + k, Load64(src + k));
  } else if (distance == 1) {
    std::memset(dst, src[0], length);
  } else {
    // A short pattern repeats with every multiple of its period; once a
    // multiple of at least 8 bytes is laid down, copy 8 bytes per step.
    const int step = (8 + distance - 1) / distance * distance;
    int k = 0;
    for (; k < step && k < length; ++k) dst[k] = src[k];
    for (; k < length; k += 8) Store64(dst + k, Load64(dst + k - step));
  }
}

}  // namespace

// ---------------------------------------------------------------- bit reader

TDecompressInputBuf::TDecompressInputBuf(TMyStream& source)
    : source_(source), buffer_(new unsigned char[lz::kWindowSize]), bufferSize_(lz::kWindowSize) {}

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
  checksum_ = lz::UpdateAdler32(checksum_, p, static_cast<size_t>(n));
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
  if (length < lz::kMinMatch || length > lz::kMaxMatch || distance < 1 || distance > windowSize_ || distance > total_)
    lz::Fail();
  CopyMatchBytes(Reserve(length), length, distance);
  Commit(length);
}

uint32_t TDecompressOutputBuf::Finish() {
  WriteOut(fill_);
  return checksum_;
}

// ------------------------------------------------------------------ driver

// Bytes: "Own LZ stream" in storage/package_format.h.
void LZ_DecompressStream(TMyStream& source, TMyStream& destination) {
  unsigned char header[lz::kHeaderSize];
  source.read(header, lz::kHeaderSize);
  if (std::memcmp(header, lz::kSignature, sizeof lz::kSignature) != 0 || header[3] != lz::kVersion) lz::Fail();

  TDecompressInputBuf input(source);
  TDecompressOutputBuf output(destination);

  // The loop works on copies of the reader's and the window's state; the
  // slower members see them only after a hand-back.
  const unsigned char* const inBase = input.buffer_.get();
  unsigned char* const outBase = output.buffer_.get();
  uint64_t bits = 0;
  int bitCount = 0;
  const unsigned char* ip = inBase;
  const unsigned char* ipEnd = inBase;
  unsigned char* op = outBase + output.fill_;
  const unsigned char* const opLimit = outBase + output.limit_;
  int64_t total = 0;

  auto handBackInput = [&] {
    input.bits_ = bits;
    input.bitCount_ = bitCount;
    input.pos_ = static_cast<int>(ip - inBase);
  };
  auto takeInput = [&] {
    bits = input.bits_;
    bitCount = input.bitCount_;
    ip = inBase + input.pos_;
    ipEnd = inBase + input.end_;
  };
  // Makes n ready bits or fails: a stream that stops early is damaged.
  auto needSlow = [&](int n) {
    handBackInput();
    const bool ok = input.Need(n);
    takeInput();
    if (!ok) lz::Fail();
  };
  auto makeRoom = [&](int n) {
    if (op + n <= opLimit) return;
    output.fill_ = static_cast<int>(op - outBase);
    output.total_ = total;
    output.Drain();
    op = outBase + output.fill_;
  };

  constexpr int kLongestHead = lz::kKindBits + lz::kMatchLengthBits + lz::kDistanceBits;
  for (;;) {
    if (ipEnd - ip >= 8) {
      bits |= Load64(ip) << bitCount;
      ip += (63 - bitCount) >> 3;
      bitCount |= 56;
    } else if (bitCount < kLongestHead) {
      handBackInput();
      const bool ok = input.Need(kLongestHead) || input.Need(lz::kKindBits);
      takeInput();
      if (!ok) lz::Fail();  // no end token
    }

    const int kind = static_cast<int>(bits & 3);
    if (kind == lz::kMatch) {
      if (bitCount < kLongestHead) lz::Fail();
      const int length = static_cast<int>((bits >> 2) & 0xFF) + lz::kMinMatch;
      const int distance = static_cast<int>((bits >> 10) & 0x7FFF) + 1;
      bits >>= kLongestHead;
      bitCount -= kLongestHead;
      if (distance > total) lz::Fail();  // before the first output byte
      makeRoom(length);
      CopyMatchBytes(op, length, distance);
      op += length;
      total += length;
    } else if (kind == lz::kLiteralRun) {
      constexpr int kHead = lz::kKindBits + lz::kLiteralLengthBits;
      if (bitCount < kHead) needSlow(kHead);
      int length = static_cast<int>((bits >> 2) & 0x7FFF) + 1;
      bits >>= kHead;
      bitCount -= kHead;
      makeRoom(length);
      total += length;
      if (length * 8 <= bitCount) {  // short run: all of it is in the ready bits
        Store64(op, bits);
        op += length;
        bits >>= 8 * length;
        bitCount -= 8 * length;
        continue;
      }
      // Whole bytes still in the ready bits, then eight bytes per step
      // shifted into place straight from the input.
      const int ready = bitCount >> 3;
      Store64(op, bits);
      op += ready;
      length -= ready;
      bits >>= 8 * ready;
      bitCount -= 8 * ready;
      const int shift = bitCount;
      uint64_t carry = bits & ((uint64_t{1} << shift) - 1);
      while (length >= 8) {
        if (ipEnd - ip < 8) {
          handBackInput();
          input.bits_ = carry;
          input.FillBuffer();
          takeInput();
          if (ipEnd - ip < 8) break;
        }
        const uint64_t x = Load64(ip);
        Store64(op, carry | (x << shift));
        carry = shift ? x >> (64 - shift) : 0;
        ip += 8;
        op += 8;
        length -= 8;
      }
      bits = carry;
      if (length > 0 && ipEnd - ip >= 8) {  // the last 1 to 7 bytes fit one refill
        bits |= Load64(ip) << bitCount;
        ip += (63 - bitCount) >> 3;
        bitCount |= 56;
        Store64(op, bits);
        op += length;
        bits >>= 8 * length;
        bitCount -= 8 * length;
      } else if (length > 0) {
        handBackInput();
        const bool ok = input.ReadBytes(op, length);
        takeInput();
        if (!ok) lz::Fail();
        op += length;
      }
    } else if (kind == lz::kEndToken) {
      constexpr int kEnd = lz::kKindBits + lz::kChecksumBits;
      if (bitCount < kEnd) needSlow(kEnd);
      const uint32_t expected = static_cast<uint32_t>(bits >> 2);
      output.fill_ = static_cast<int>(op - outBase);
      output.total_ = total;
      // Everything decoded is written before the checksum is judged.
      if (output.Finish() != expected) lz::Fail();
      return;
    } else {
      lz::Fail();
    }
  }
}
