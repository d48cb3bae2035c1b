#pragma once
// Encoder of the library's own compression method (see lz_format.h): a
// sliding-window coder with a 32768-byte window, hash chains and no lazy
// matching. The output is pinned byte for byte by the level table, so any
// speed-up here must leave every emitted token unchanged.

#include <cstdint>
#include <memory>

class TMyStream;

// One token on its way to the bit writer.
struct TCompressionBlock {
  int kind = 0;                         // lz::TTokenKind
  int distance = 0;                     // match: 1..32768
  int length = 0;                       // literal run: 1..32768; match: 4..259
  const unsigned char* data = nullptr;  // literal run: the bytes
  uint32_t checksum = 0;                // end: Adler-32 of the input
};

// Window and match finder of the encoder. The buffer holds up to one window
// of already encoded bytes (the history) before its middle and the lookahead
// from the middle on; it is refilled only when 518 or fewer lookahead bytes
// remain, so a longest match always fits in the lookahead.
class TCompressInputBuf {
 public:
  TCompressInputBuf(TMyStream& source, int level);
  TCompressInputBuf(const TCompressInputBuf&) = delete;
  TCompressInputBuf& operator=(const TCompressInputBuf&) = delete;

  // Finds the next token(s) at the cursor: an optional literal run and an
  // optional match behind it (a block of length 0 is absent). False when the
  // input is used up.
  bool NextTokens(TCompressionBlock& literal, TCompressionBlock& match);

  // Adler-32 (start value 1) of every byte read so far.
  uint32_t Checksum() const { return checksum_; }

  // The level after clamping into 0..9.
  int Level() const { return level_; }

 private:
  int Refill();
  void Insert(int pos, int hash) {
    prev_[pos & (kTableSize - 1)] = head_[hash];
    head_[hash] = pos;
  }
  int MatchLength(const unsigned char* src, const unsigned char* ref, int limit) const;

  static constexpr int kTableSize = 32768;

  TMyStream& source_;
  bool endOfInput_ = false;
  int history_ = 0;    // encoded bytes kept before the middle (at most the window)
  int available_ = 0;  // valid bytes from the middle on, counted at the last refill
  int windowSize_;
  int cursor_;        // buffer index of the next byte to encode
  int position_ = 0;  // input offset of the byte at the cursor
  int hash_ = 0;      // rolling hash of the last four bytes, 15 bits
  std::unique_ptr<int[]> prev_;
  std::unique_ptr<int[]> head_;
  int minimumDistance_;
  int chainLimit_;
  int goodLength_;
  int level_;
  std::unique_ptr<unsigned char[]> buffer_;
  uint32_t checksum_ = 1;
};

// Bit writer: packs fields least significant bit first into a byte buffer
// and writes complete buffers to the destination with its raw write.
class TCompressOutputBuf {
 public:
  TCompressOutputBuf(TMyStream& destination, int bufferSize);
  TCompressOutputBuf(const TCompressOutputBuf&) = delete;
  TCompressOutputBuf& operator=(const TCompressOutputBuf&) = delete;

  // n from 1 to 8, value below 2^n.
  void PushBits(unsigned char value, int n);
  // n from 8 to 16: the low 8 bits first, then the remaining n - 8.
  void WriteBits(int value, int n);
  // Encodes one token.
  void WriteBlock(const TCompressionBlock& block);
  // Completes the last byte with zero bits and writes everything.
  void Finish();

 private:
  void Put(uint32_t value, int n);  // n up to 32
  void PutBytes(const unsigned char* data, int count);
  void DrainWholeBytes();
  void Flush();

  std::unique_ptr<unsigned char[]> buffer_;
  int bufferSize_;
  TMyStream& destination_;
  int byteIndex_ = 0;  // bytes complete in the buffer
  uint64_t bits_ = 0;  // pending bits not yet in the buffer
  int bitCount_ = 0;   // number of pending bits
};

// Writes the header and the compressed form of everything from the source's
// position to its end. A level above 9 is 9, one below 0 is 0.
void LZ_CompressFile(TMyStream& source, TMyStream& destination, int level);
