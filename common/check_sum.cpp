/*
 * Keeps a running checksum as two 16-bit sums packed into one value, fed by a byte, a buffer, a C
 * string or a stream read in pieces.
 */
#include "common/check_sum.h"

#include <zlib.h>

#include <cstring>

#include "common/auto_buffer.h"
#include "common/my_stream.h"

void UpdateCheckSum(unsigned char byte, unsigned* value) {
  unsigned s1 = *value & 0xFFFF;
  unsigned s2 = *value >> 16;
  // From 0, byte 97 gives s1 = 97 and s2 = 97; byte 98 then gives s1 = 195 and s2 = 292, since s2
  // adds the s1 just updated.
  s1 = (s1 + byte) % 65521;
  s2 = (s2 + s1) % 65521;
  *value = s1 + (s2 << 16);
}

// zlib's adler32 continues any running value, so starting it from 0 gives
// exactly this checksum at zlib's speed.
unsigned CalcCheckSum(const char* buffer, int count, unsigned* value) {
  // adler32 answers 1 for a null buffer, which would lose the running value.
  if (buffer && count > 0) *value = unsigned(adler32(*value, reinterpret_cast<const Bytef*>(buffer), uInt(count)));
  return *value;
}

unsigned CalcCheckSum(const char* buffer, int count) {
  unsigned v = 0;
  return CalcCheckSum(buffer, count, &v);
}

unsigned CalcCheckSum(const char* text) { return CalcCheckSum(text, text ? int(std::strlen(text)) : 0); }

unsigned CalcStreamCheckSum(TMyStream& stream, int count, unsigned* value) {
  constexpr int kPiece = 0x20000;
  TAutoBytes piece(kPiece, 32);
  char* buf = piece.GetBuffer();
  for (int done = 0; done < count;) {
    const int k = (count - done) < kPiece ? (count - done) : kPiece;
    stream.read(buf, k);
    CalcCheckSum(buf, k, value);
    done += k;
  }
  return *value;
}
