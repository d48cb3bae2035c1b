#pragma once
// Constants of the library's own compressed stream (pack method 255), shared
// by the encoder and the decoder; its bytes are "Own LZ stream" in
// storage/package_format.h.

#include <cstdint>
#include <cstring>

namespace lz {

inline constexpr char kSignature[3] = {'K', 'P', 'Z'};
inline constexpr unsigned char kVersion = 1;
inline constexpr int kHeaderSize = 4;

inline constexpr int kWindowSize = 32768;  // also the largest distance and literal run
inline constexpr int kMinMatch = 4;
inline constexpr int kMaxMatch = 259;
inline constexpr int kMaxLiteralRun = 32768;

enum TTokenKind : int { kEndToken = 0, kLiteralRun = 1, kMatch = 2, kInvalidToken = 3 };

inline constexpr int kKindBits = 2;
inline constexpr int kLiteralLengthBits = 15;
inline constexpr int kMatchLengthBits = 8;
inline constexpr int kDistanceBits = 15;
inline constexpr int kChecksumBits = 32;

// Every format or buffer failure of the method is the library's plain
// integer failure (it carries no texts).
[[noreturn]] inline void Fail() { throw 1; }

// Unaligned 8-byte loads and stores in the machine's byte order, for the
// wide copies and bit packing of the encoder and the decoder.
inline uint64_t Load64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void Store64(unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); }

}  // namespace lz
