// TBlockIdIndex against std::map under random puts, moves and erases, with
// identifiers crowded into few values so probe runs grow long, wrap around
// the end of the array and are shifted back on erase.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>

#include "tests/storage/block_id_index.h"

namespace {

TEST(BlockIdIndex, AgreesWithAMapUnderRandomChanges) {
  std::mt19937 rng(7);
  const int32_t pool[] = {0, 1, 100, 101, 102, 4096, 65536, INT_MAX, INT_MIN, -1};
  for (int round = 0; round < 20; ++round) {
    TBlockIdIndex index;
    std::map<int32_t, int32_t> model;
    if (round % 2) index.Reserve(size_t(round) * 10);
    for (int step = 0; step < 3000; ++step) {
      const int32_t id = rng() % 4 ? int32_t(100 + rng() % 300) : pool[rng() % std::size(pool)];
      const int32_t at = int32_t(rng() % 1000);
      const auto found = model.find(id);
      switch (rng() % 4) {
        case 0:
        case 1: {
          const bool overwrite = rng() % 2;
          index.Put(id, at, overwrite);
          if (found == model.end() || overwrite) model[id] = at;
          break;
        }
        case 2: {
          // Moves and erases apply only from the position the id names.
          const int32_t from = found != model.end() && rng() % 2 ? found->second : at;
          index.Move(id, from, at + 1);
          if (found != model.end() && found->second == from) found->second = at + 1;
          break;
        }
        default: {
          const int32_t from = found != model.end() && rng() % 2 ? found->second : at;
          index.Erase(id, from);
          if (found != model.end() && found->second == from) model.erase(found);
        }
      }
      ASSERT_EQ(index.Size(), model.size()) << round << " " << step;
      if (step % 50 == 0) {
        for (int32_t probe = 90; probe < 410; ++probe) {
          const auto m = model.find(probe);
          ASSERT_EQ(index.Find(probe), m == model.end() ? -1 : m->second) << round << " " << step << " " << probe;
        }
        for (int32_t probe : pool) {
          const auto m = model.find(probe);
          ASSERT_EQ(index.Find(probe), m == model.end() ? -1 : m->second) << round << " " << step << " " << probe;
        }
      }
    }
    index.Clear();
    EXPECT_EQ(index.Find(100), -1);
    EXPECT_EQ(index.Size(), 0u);
  }
}

}  // namespace
