#pragma once
// The encodings a fixture package is made of: the checksum, the password
// hash, the two compressed forms of content and the file times.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fixture_package {

using Bytes = std::vector<uint8_t>;

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline uint32_t Adler(const Bytes& b, uint32_t seed) { return uint32_t(adler32(seed, b.data(), uInt(b.size()))); }

// The document/folder password hash: the checksum (seeded 0) of the text with
// "0x%08x" of the text's own checksum appended.
inline int32_t PwdHash(const std::string& p) {
  Bytes b = ToBytes(p);
  char tail[16];
  std::snprintf(tail, sizeof tail, "0x%08x", Adler(b, 0));
  Bytes ext = ToBytes(p + tail);
  return int32_t(Adler(ext, 0));
}

inline Bytes Zlib(const Bytes& in, int level) {
  uLongf n = compressBound(uLong(in.size()));
  Bytes out(n);
  compress2(out.data(), &n, in.data(), uLong(in.size()), level);
  out.resize(n);
  return out;
}

// The own LZ stream with one literal run: "KPZ", version 1, then LSB-first
// bits: kind 1 (2 bits), length-1 (15 bits), the bytes, kind 0, the Adler-32
// of the data seeded with 1 (32 bits), zero padding.
inline Bytes Kpz(const Bytes& in) {
  Bytes out = {'K', 'P', 'Z', 1};
  uint64_t acc = 0;
  int nbits = 0;
  auto put = [&](uint32_t v, int n) {
    for (int k = 0; k < n; ++k) {
      acc |= uint64_t((v >> k) & 1) << nbits;
      if (++nbits == 8) {
        out.push_back(uint8_t(acc));
        acc = 0;
        nbits = 0;
      }
    }
  };
  if (!in.empty()) {
    put(1, 2);
    put(uint32_t(in.size() - 1), 15);
    for (uint8_t c : in) put(c, 8);
  }
  put(0, 2);
  put(Adler(in, 1), 32);
  if (nbits) out.push_back(uint8_t(acc));
  return out;
}

inline uint64_t FileTime(int64_t unixSeconds) { return kUnixEpochAsFileTime + uint64_t(unixSeconds) * 10000000ull; }

}  // namespace fixture_package
