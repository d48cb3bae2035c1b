// The constants of storage/package_format.h are the ones the readers and
// writers use, and the bytes they write start as that header says.

#include "storage/package_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/my_memory_stream.h"
#include "storage/doc_header.h"
#include "storage/fat_region.h"
#include "storage/linear_storage.h"
#include "storage/lz_compress.h"
#include "storage/lz_format.h"

namespace pf = package_format;

// Ties the constants of the package format header to those the storage code uses, at compile time,
// and then checks at run time that written bytes agree. The signature is compared here by size
// only; its content is checked against real output in the empty-stream test.
static_assert(pf::kDocMagic == TDvkDocHeader::kMagic);
static_assert(pf::kDocHeaderSize == TDvkDocHeader::kSize);
static_assert(pf::kDocHeaderFieldsSize == TDvkDocHeader::kFieldsSize);
static_assert(pf::kFatMarker == kFatMarker);
static_assert(pf::kBlockRecordSize == TLinearStorage::kRecordSize);
static_assert(pf::kLzVersion == lz::kVersion);
static_assert(pf::kLzHeaderSize == lz::kHeaderSize);
static_assert(sizeof pf::kLzSignature == sizeof lz::kSignature);

namespace {

// Goes through unsigned char so that bytes from 0x80 up are not sign-extended, and gives the
// little-endian value on any host.
int32_t Int32At(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

TEST(PackageFormatConstants, HeaderBytesFollowTheTable) {
  TDvkDocHeader header;
  header.fatOffset = 1000;
  header.fatEnd = 1234;
  header.lockFlag = 1;
  TMyMemoryStream out;
  header._SaveToStream(out);
  ASSERT_EQ(out.GetSize(), pf::kDocHeaderSize);
  const char* b = out.GetMemory();
  EXPECT_EQ(Int32At(b + 0), pf::kDocMagic);
  EXPECT_EQ((unsigned char)b[4], pf::kRecordVersion);
  EXPECT_EQ(Int32At(b + 5), pf::kDataStart);
  EXPECT_EQ(Int32At(b + 9), 1000);
  EXPECT_EQ(Int32At(b + 13), 1234);
  EXPECT_EQ(b[29], 1);
  for (int i = pf::kDocHeaderFieldsSize; i < pf::kDocHeaderSize; ++i) EXPECT_EQ(b[i], 0) << "offset " << i;
}

TEST(PackageFormatConstants, EmptyLzStreamIsHeaderAndEndToken) {
  TMyMemoryStream in, out;
  LZ_CompressFile(in, out, 6);
  // The end token takes 2 bits and the checksum 32, and 34 bits fill five bytes.
  ASSERT_EQ(out.GetSize(), pf::kLzHeaderSize + 5);
  const char* b = out.GetMemory();
  EXPECT_EQ(std::memcmp(b, pf::kLzSignature, sizeof pf::kLzSignature), 0);
  EXPECT_EQ((unsigned char)b[3], pf::kLzVersion);
  // The Adler-32 of no data is 1. Behind the two zero bits of the end token it lands on bit 2,
  // hence 0x04.
  const unsigned char end[5] = {0x04, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(b + pf::kLzHeaderSize, end, 5), 0);
}

}  // namespace
