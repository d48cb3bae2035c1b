#pragma once
// Decoder of the library's own compression method (see lz_format.h).
//
// A stream is accepted only when it ends with an end token whose checksum
// matches what was decoded. Every damaged stream (unknown token kind, fields
// cut short, a reference before the first output byte, a missing end token,
// a wrong checksum) is the plain integer failure; what was decoded before the
// fault may already stand in the destination, so callers decode into a file
// they can throw away.

#include <cstdint>
#include <memory>

class TMyStream;

// Bit reader over the compressed source, fed by its raw read in pieces of
// 32768 bytes.
class TDecompressInputBuf {
 public:
  explicit TDecompressInputBuf(TMyStream& source);
  TDecompressInputBuf(const TDecompressInputBuf&) = delete;
  TDecompressInputBuf& operator=(const TDecompressInputBuf&) = delete;

  // n from 1 to 8; false when the input has ended before n bits.
  bool ReadBits(unsigned char& value, int n);
  // n from 1 to 16 (the low 8 bits come first in the stream).
  bool ReadBits16(int& value, int n);

  // Makes at least n bits (n up to 56) ready; false when the input ends
  // first.
  bool Need(int n) {
    if (bitCount_ >= n) return true;
    if (end_ - pos_ >= 8) {
      FastRefill();
      return true;
    }
    return SlowNeed(n);
  }
  // Takes n ready bits (n up to 32).
  uint32_t Take(int n) {
    const uint32_t v = static_cast<uint32_t>(bits_ & ((uint64_t{1} << n) - 1));
    bits_ >>= n;
    bitCount_ -= n;
    return v;
  }
  // Reads count whole bytes of 8 bits into out (which has 8 bytes of room
  // past count); false when the input ends first.
  bool ReadBytes(unsigned char* out, int count);

 private:
  // The decoding loop keeps the reader's state in registers and hands it
  // back before it calls the slower members.
  friend void LZ_DecompressStream(TMyStream& source, TMyStream& destination);

  void FastRefill();
  bool SlowNeed(int n);
  bool FillBuffer();

  TMyStream& source_;
  bool endOfInput_ = false;
  std::unique_ptr<unsigned char[]> buffer_;
  int bufferSize_;
  int pos_ = 0;        // next unread byte
  int end_ = 0;        // valid bytes in the buffer
  uint64_t bits_ = 0;  // ready bits, low bit next (bits above bitCount_ are
  int bitCount_ = 0;   // copies of the next byte's and carry no weight)
};

// Output window of the decoder: the last 32768 output bytes stay in memory
// for matches; complete pieces go to the destination with its raw write.
class TDecompressOutputBuf {
 public:
  explicit TDecompressOutputBuf(TMyStream& destination);
  TDecompressOutputBuf(const TDecompressOutputBuf&) = delete;
  TDecompressOutputBuf& operator=(const TDecompressOutputBuf&) = delete;

  // Room for count more bytes (plus 16 spare) at the returned pointer; Commit
  // then appends what was put there.
  unsigned char* Reserve(int count) {
    if (fill_ + count > limit_) Drain();
    return buffer_.get() + fill_;
  }
  void Commit(int count) {
    fill_ += count;
    total_ += count;
  }

  void Put(const unsigned char* bytes, int length);
  // Appends length (4..259) bytes copied from distance (1..32768) back; the
  // copy repeats the pattern when it overlaps. A distance before the first
  // output byte is refused.
  void CopyMatch(int length, int distance);

  // Writes everything not yet written; returns the Adler-32 (start value 1)
  // of all bytes appended.
  uint32_t Finish();

  int64_t Total() const { return total_; }

 private:
  friend void LZ_DecompressStream(TMyStream& source, TMyStream& destination);

  void Drain();
  void WriteOut(int upTo);

  TMyStream& destination_;
  std::unique_ptr<unsigned char[]> buffer_;
  int windowSize_;
  int fill_;     // next free index
  int written_;  // bytes before this index are written
  int limit_;    // a piece must end at or before this index
  int64_t total_ = 0;
  uint32_t checksum_ = 1;
};

// Checks the header and decodes the token stream into the destination.
void LZ_DecompressStream(TMyStream& source, TMyStream& destination);
