// TBlockNodeIndex against std::map under random puts, erases and changes of
// a node's identifier, with identifiers crowded into few values so probe
// runs grow long, wrap around the end of the array and are shifted back on
// erase, and with nodes sharing an identifier (as in a damaged table).
#include "storage/block_node_index.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <vector>

namespace {

struct IdOf {
  const std::vector<int32_t>* ids;
  int32_t operator()(int32_t node) const { return (*ids)[size_t(node)]; }
};

TEST(BlockNodeIndex, AgreesWithAMapUnderRandomChanges) {
  std::mt19937 rng(11);
  const int32_t pool[] = {0, 1, 100, 101, 102, 4096, 65536, INT_MAX, INT_MIN, -1};
  constexpr int kNodes = 600;
  for (int round = 0; round < 20; ++round) {
    std::vector<int32_t> ids(kNodes);
    TBlockNodeIndex<IdOf> index(IdOf{&ids});
    std::map<int32_t, int32_t> model;     // identifier -> node
    std::vector<bool> in(kNodes, false);  // node put and not erased
    auto drawId = [&] { return rng() % 4 ? int32_t(100 + rng() % 300) : pool[rng() % std::size(pool)]; };
    for (int32_t& id : ids) id = drawId();
    if (round % 2) index.Reserve(size_t(round) * 10);
    for (int step = 0; step < 3000; ++step) {
      const int32_t node = int32_t(rng() % kNodes);
      const int32_t id = ids[size_t(node)];
      const auto found = model.find(id);
      switch (rng() % 3) {
        case 0: {
          if (in[size_t(node)]) break;  // a node is put once
          const bool overwrite = rng() % 2;
          index.Put(node, overwrite);
          if (found == model.end() || overwrite) {
            if (found != model.end()) in[size_t(found->second)] = false;
            model[id] = node;
            in[size_t(node)] = true;
          }
          break;
        }
        case 1:
          index.Erase(node);
          if (found != model.end() && found->second == node) {
            model.erase(found);
            in[size_t(node)] = false;
          }
          break;
        default:
          // A node not in the index takes another identifier.
          if (!in[size_t(node)]) ids[size_t(node)] = drawId();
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
