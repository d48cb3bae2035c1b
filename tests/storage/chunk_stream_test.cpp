// TChunkStream behaves as the flat memory stream does under any mix of
// writes, reads, seeks and size changes across its piece boundaries; and
// contents that need it round-trip through import and export.
#include "storage/chunk_stream.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/my_memory_stream.h"
#include "storage/file_entry.h"
#include "support/entry_test_support.h"

namespace {

std::string All(TMyStream& s) {
  const int keep = s.GetPosition();
  std::string out(size_t(s.GetSize()), '\0');
  s.SetPosition(0);
  s.read(out.data(), int(out.size()));
  s.SetPosition(keep);
  return out;
}

TEST(ChunkStream, MatchesTheFlatMemoryStream) {
  std::mt19937 rng(11);
  TChunkStream chunks;
  TMyMemoryStream flat;
  std::vector<char> buf(3 * TChunkStream::kChunk);
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const int op = int(rng() % 5);
    if (op <= 1) {
      const int n = int(rng() % (op == 0 ? 5000 : 2 * TChunkStream::kChunk + 3));
      for (int i = 0; i < n; ++i) buf[size_t(i)] = char(rng());
      ASSERT_EQ(chunks._write(buf.data(), n), flat._write(buf.data(), n));
    } else if (op == 2) {
      const int n = int(rng() % 70000);
      std::vector<char> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
      ASSERT_EQ(chunks._read(a.data(), n), flat._read(b.data(), n));
      ASSERT_EQ(a, b);
    } else if (op == 3) {
      const int origin = int(rng() % 3);
      const int offset = int(rng() % (flat.GetSize() + 10)) - (origin == 1 ? flat.GetSize() / 2 : 0);
      ASSERT_EQ(chunks.seek(offset, origin), flat.seek(offset, origin));
    } else {
      // Only shrinking: what a regrown stream shows in place of bytes it
      // dropped is not part of either stream's promise.
      const int size = int(rng() % (flat.GetSize() + 1));
      ASSERT_EQ(chunks._SetSize(size) >= 0, flat._SetSize(size) >= 0);
    }
    ASSERT_EQ(chunks.GetPosition(), flat.GetPosition());
    ASSERT_EQ(chunks.GetSize(), flat.GetSize());
  }
  EXPECT_EQ(All(chunks), All(flat));
}

TEST(ChunkStream, LargeContentsRoundTripThroughEveryMethod) {
  std::mt19937 rng(3);
  std::string data(size_t(3 * TChunkStream::kChunk + 12345), '\0');
  for (char& c : data) c = char(rng() % 7 == 0 ? rng() : 'a');
  for (int method : {0, 255}) {
    SCOPED_TRACE(method);
    TMemoryPackage pkg;
    pkg.Storage().SetDefPackMethod(method);
    TFileEntry* e = pkg.Root().NewFile("big");
    TMyMemoryStream src;
    src.write(data.data(), int(data.size()));
    src.SetPosition(0);
    e->ImportStream(src);
    TMyMemoryStream out;
    EXPECT_EQ(e->DecompressTo(out), int(data.size()));
    EXPECT_EQ(std::string(out.GetMemory(), size_t(out.GetSize())), data);
  }
}

}  // namespace
