// The free-block index chooses exactly the blocks the plain first-fit scan
// chooses: the same random store/free/compact/save sequences run on
// TLinearStorage and on the plain-scan model, and after every step both
// tables and both files must be byte for byte the same.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/my_memory_stream.h"
#include "storage/linear_storage.h"
#include "storage/record_writer.h"
#include "tests/storage/plain_scan_storage.h"

namespace {

template <class Storage>
std::string Table(const Storage& s) {
  TRecordWriter w;
  s._SaveToStream(w);
  return std::string(w.Data(), size_t(w.Size()));
}

std::string Contents(TMyMemoryStream& file) {
  return std::string(file.GetMemory() ? file.GetMemory() : "", size_t(file.GetSize()));
}

template <class Storage>
int Store(Storage& s, const std::string& data) {
  TMyMemoryStream src;
  src.write(data.data(), int(data.size()));
  src.SetPosition(0);
  return s.AppendStream(src, -1);
}

struct Pair {
  TMyMemoryStream fastFile, plainFile;
  TLinearStorage fast{&fastFile, false, 128};
  TPlainScanStorage plain{&plainFile, false, 128};
  Pair() {
    fastFile.SetSize(128);
    plainFile.SetSize(128);
  }
};

// A save as the document does it, reduced to the table: the old table's
// block is released without cutting the file, the new one is registered
// behind the data, and its bytes become the ones the disk table holds.
template <class Storage>
void Save(Storage& s, TMyMemoryStream& file, int tableLength) {
  s.SetKeepStreamSize(true);
  s.ReleaseZeroID();
  const int at = s.GetDataEnd();
  file.SetSize(at + tableLength);
  s.AddZeroID(at, at + tableLength);
  s.MarkSaved();
  s.SetKeepStreamSize(false);
}

struct Mix {
  const char* name;
  int storeWeight, freeWeight, compactWeight, saveWeight;
  int steps;
};

TEST(FreeBlockIndex, ChoosesTheBlocksThePlainScanChooses) {
  const Mix kMixes[] = {
      {"mostly stores", 6, 3, 1, 1, 3000},
      {"free-heavy, saved often", 3, 5, 1, 3, 3000},
      {"no saves", 5, 4, 1, 0, 3000},
      {"compaction-heavy", 4, 4, 3, 2, 2000},
  };
  for (const Mix& mix : kMixes) {
    for (unsigned seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(mix.name) + ", seed " + std::to_string(seed));
      std::mt19937 rng(seed * 7919u + unsigned(mix.steps));
      Pair p;
      std::map<int, std::string> live;
      const int total = mix.storeWeight + mix.freeWeight + mix.compactWeight + mix.saveWeight;
      for (int step = 0; step < mix.steps; ++step) {
        int op = int(rng() % unsigned(total));
        std::string what;
        if (op < mix.storeWeight || live.empty()) {
          // Sizes from a few bytes to several blocks' worth, so stores
          // split idle blocks, fill several, and spill behind the data.
          const int len = 1 + int(rng() % (rng() % 6 == 0 ? 700 : 60));
          std::string data(size_t(len), '\0');
          for (char& c : data) c = char(rng());
          const int a = Store(p.fast, data);
          const int b = Store(p.plain, data);
          ASSERT_EQ(a, b) << "store at step " << step;
          live[a] = data;
          what = "store";
        } else if ((op -= mix.storeWeight) < mix.freeWeight) {
          auto it = live.begin();
          std::advance(it, long(rng() % live.size()));
          ASSERT_EQ(p.fast.FreeStream(it->first), p.plain.FreeStream(it->first)) << "free at step " << step;
          live.erase(it);
          what = "free";
        } else if ((op -= mix.freeWeight) < mix.compactWeight) {
          // Sometimes stopped after a few steps, so compaction leaves idle
          // blocks behind for later stores.
          const intptr_t stopAfter = rng() % 3 == 0 ? intptr_t(1 + rng() % 4) : 0;
          auto cb = [](int32_t, int32_t steps, int32_t, intptr_t v, bool* stop) { *stop = v != 0 && steps >= v; };
          ASSERT_EQ(p.fast.OptimizeForSize(cb, stopAfter), p.plain.OptimizeForSize(cb, stopAfter))
              << "compact at step " << step;
          what = "compact";
        } else {
          const int length = 20 + int(rng() % 200);
          Save(p.fast, p.fastFile, length);
          Save(p.plain, p.plainFile, length);
          what = "save";
        }
        ASSERT_EQ(Table(p.fast), Table(p.plain)) << what << " at step " << step;
        ASSERT_EQ(Contents(p.fastFile), Contents(p.plainFile)) << what << " at step " << step;
        // The table's own checks, which take the saved table's block 0 for
        // damage.
        if (!p.fast.FindBlock(0)) {
          ASSERT_NO_THROW(p.fast.CheckLayout(p.fastFile.GetSize())) << what << " at step " << step;
        }
      }
      for (const auto& [id, data] : live) {
        TMyMemoryStream out;
        ASSERT_TRUE(p.fast.ReadStream(id, out));
        ASSERT_EQ(std::string(out.GetMemory(), size_t(out.GetSize())), data);
      }
    }
  }
}

// The compaction callback sees the same table positions with either table.
TEST(FreeBlockIndex, CompactionReportsTheSamePositions) {
  Pair p;
  std::mt19937 rng(5);
  std::vector<int> ids;
  for (int i = 0; i < 200; ++i) {
    const std::string data(size_t(1 + rng() % 40), char('a' + i % 26));
    ids.push_back(Store(p.fast, data));
    Store(p.plain, data);
  }
  for (size_t i = 0; i < ids.size(); i += 1 + rng() % 3) {
    p.fast.FreeStream(ids[i]);
    p.plain.FreeStream(ids[i]);
  }
  auto record = [](int32_t count, int32_t steps, int32_t at, intptr_t v, bool*) {
    reinterpret_cast<std::vector<int>*>(v)->insert(reinterpret_cast<std::vector<int>*>(v)->end(), {count, steps, at});
  };
  std::vector<int> fast, plain;
  p.fast.OptimizeForSize(record, reinterpret_cast<intptr_t>(&fast));
  p.plain.OptimizeForSize(record, reinterpret_cast<intptr_t>(&plain));
  EXPECT_FALSE(fast.empty());
  EXPECT_EQ(fast, plain);
  EXPECT_EQ(Table(p.fast), Table(p.plain));
}

}  // namespace
