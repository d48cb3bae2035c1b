#pragma once
// Helpers shared by the tests of the own compression method: memory-stream
// round trips, sample inputs, and a bit writer that builds token streams by
// hand (least significant bit first, as the format packs them).

#include <cstdint>
#include <random>
#include <string>

#include "common/my_memory_stream.h"
#include "storage/lz_compress.h"
#include "storage/lz_decompress.h"

namespace lztest {

inline void Fill(TMyMemoryStream& stream, const std::string& bytes) {
  if (!bytes.empty()) stream.write(bytes.data(), static_cast<int>(bytes.size()));
  stream.SetPosition(0);
}

inline std::string Contents(TMyMemoryStream& stream) {
  const int size = stream.GetSize();
  return size > 0 ? std::string(stream.GetMemory(), size) : std::string();
}

inline std::string Compress(const std::string& input, int level) {
  TMyMemoryStream source, destination;
  Fill(source, input);
  LZ_CompressFile(source, destination, level);
  return Contents(destination);
}

// Decodes into out; lets the decoder's failure through.
inline void DecompressInto(const std::string& packed, std::string& out) {
  TMyMemoryStream source, destination;
  Fill(source, packed);
  try {
    LZ_DecompressStream(source, destination);
  } catch (...) {
    out = Contents(destination);
    throw;
  }
  out = Contents(destination);
}

inline std::string Decompress(const std::string& packed) {
  std::string out;
  DecompressInto(packed, out);
  return out;
}

inline std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

// Text-like input: words drawn from a small vocabulary with some noise, so
// matches of all lengths and distances occur.
inline std::string StructuredText(size_t n, unsigned seed) {
  static const char* const kWords[] = {"the ",     "outline ", "item ",  "note ",   "attachment ", "folder ",
                                       "package ", "of ",      "and ",   "stored ", "in ",         "a ",
                                       "tree. ",   "Orlune ",  "keeps ", "links\n", "\t",          "1234567890 "};
  std::mt19937 rng(seed);
  std::string s;
  s.reserve(n + 16);
  while (s.size() < n) {
    if (rng() % 17 == 0) s += static_cast<char>('A' + rng() % 26);
    s += kWords[rng() % (sizeof kWords / sizeof *kWords)];
  }
  s.resize(n);
  return s;
}

// Builds a token stream behind a header by hand.
class TBitBuilder {
 public:
  TBitBuilder() : bytes_("KPZ\x01", 4) {}
  TBitBuilder& Bits(uint32_t value, int n) {
    for (int i = 0; i < n; ++i) {
      if (bit_ == 0) bytes_.push_back('\0');
      if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (1 << bit_));
      bit_ = (bit_ + 1) & 7;
    }
    return *this;
  }
  TBitBuilder& Literal(const std::string& data) {
    Bits(1, 2).Bits(static_cast<uint32_t>(data.size() - 1), 15);
    for (unsigned char c : data) Bits(c, 8);
    return *this;
  }
  TBitBuilder& Match(int length, int distance) { return Bits(2, 2).Bits(length - 4, 8).Bits(distance - 1, 15); }
  TBitBuilder& End(uint32_t checksum) { return Bits(0, 2).Bits(checksum, 32); }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  int bit_ = 0;
};

}  // namespace lztest
