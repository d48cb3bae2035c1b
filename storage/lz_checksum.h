#pragma once
// Adler-32 (RFC 1950) as the own compression method uses it: the running
// value starts at 1 and covers every uncompressed byte. Gives exactly
// zlib's adler32(); on x86-64 it sums 16 bytes per step with SSE2, which
// matters because every byte passes through it on both sides.

#include <cstddef>
#include <cstdint>

namespace lz {

uint32_t UpdateAdler32(uint32_t adler, const unsigned char* data, size_t count);

}  // namespace lz
