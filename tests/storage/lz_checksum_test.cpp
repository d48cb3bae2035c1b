// The own method's running Adler-32 gives exactly zlib's value, for every
// length and alignment, and with the largest byte values (no lane may
// overflow between reductions).

#include "storage/lz_checksum.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "tests/storage/lz_test_util.h"

namespace {

TEST(LzChecksum, EqualsZlibAdler32) {
  const std::string random = lztest::RandomBytes(300000, 51);
  const std::string ones(300000, '\xFF');
  const size_t lengths[] = {0, 1, 15, 16, 17, 31, 4095, 4096, 5552, 5553, 65536, 299000};
  const uint32_t starts[] = {1, 0, 0xFFF0FFF0, 0x12345678 % 65521};
  for (const std::string* data : {&random, &ones}) {
    for (size_t length : lengths) {
      for (size_t offset : {size_t{0}, size_t{3}}) {
        for (uint32_t start : starts) {
          const auto* p = reinterpret_cast<const unsigned char*>(data->data()) + offset;
          EXPECT_EQ(lz::UpdateAdler32(start, p, length), adler32(start, p, static_cast<uInt>(length)))
              << "length " << length << " offset " << offset << " start " << start;
        }
      }
    }
  }
}

}  // namespace
