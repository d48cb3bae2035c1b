#include "storage/lz_checksum.h"

#include <zlib.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lz {

#if defined(__SSE2__)

namespace {

constexpr uint32_t kBase = 65521;
// Blocks of 16 bytes summed before the sums are reduced; small enough that
// no 32-bit lane can overflow (all bytes 0xFF included).
constexpr size_t kBlocksPerRound = 256;

// Sum of the low 32 bits of both 64-bit lanes.
inline uint64_t SumLanes64(__m128i v) {
  return static_cast<uint32_t>(_mm_cvtsi128_si32(v)) +
         static_cast<uint64_t>(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8))));
}

inline uint64_t SumLanes32(__m128i v) {
  v = _mm_add_epi32(v, _mm_srli_si128(v, 8));
  v = _mm_add_epi32(v, _mm_srli_si128(v, 4));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(v));
}

}  // namespace

// For one block b0..b15 entered with sums s1, s2:
//   s2 += 16 * s1 + 16*b0 + 15*b1 + ... + 1*b15,   s1 += b0 + ... + b15.
// Over a round, the s1 at each block's start is the s1 of the round plus
// the bytes of the earlier blocks (the prefix sum kept in `before`).
uint32_t UpdateAdler32(uint32_t adler, const unsigned char* data, size_t count) {
  uint64_t s1 = adler & 0xFFFF;
  uint64_t s2 = adler >> 16;
  const __m128i zero = _mm_setzero_si128();
  const __m128i weightsFirst = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weightsLast = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (count >= 16) {
    const size_t blocks = std::min(count / 16, kBlocksPerRound);
    __m128i sum = zero, before = zero, weighted = zero;
    for (size_t k = 0; k < blocks; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
      data += 16;
      before = _mm_add_epi32(before, sum);
      sum = _mm_add_epi32(sum, _mm_sad_epu8(v, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(v, zero), weightsFirst));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), weightsLast));
    }
    count -= blocks * 16;
    s2 = (s2 + 16 * (blocks * s1 + SumLanes64(before)) + SumLanes32(weighted)) % kBase;
    s1 = (s1 + SumLanes64(sum)) % kBase;
  }
  for (size_t k = 0; k < count; ++k) {
    s1 += data[k];
    s2 += s1;
  }
  return static_cast<uint32_t>(((s2 % kBase) << 16) | (s1 % kBase));
}

#else

uint32_t UpdateAdler32(uint32_t adler, const unsigned char* data, size_t count) {
  return static_cast<uint32_t>(adler32_z(adler, data, count));
}

#endif

}  // namespace lz
