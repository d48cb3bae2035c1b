// TLinearStorage on a memory stream: the pinned layouts, the loader's
// checks, and a randomized run against a simple model.
#include "storage/linear_storage.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "common/my_exception.h"
#include "common/my_memory_stream.h"
#include "common/my_stream.h"
#include "support/entry_test_support.h"

namespace {

std::string Bytes(int n, char fill) { return std::string(size_t(n), fill); }

// Returns the id of the stored chain, or -1 for empty data. The source is rewound because writing
// leaves its position at the end, and the layouts below count the bytes from position 0.
int Store(TLinearStorage& ls, const std::string& data) {
  TMyMemoryStream src;
  if (!data.empty()) src.write(data.data(), int(data.size()));
  src.SetPosition(0);
  return ls.AppendStream(src, -1);
}

// EXPECT_TRUE records a failed read without stopping, so the caller still gets whatever arrived.
// The null test covers a stream that holds no buffer, since a std::string must not be built from a
// null pointer.
std::string Read(const TLinearStorage& ls, int id) {
  TMyMemoryStream dest;
  EXPECT_TRUE(ls.ReadStream(id, dest));
  return std::string(dest.GetMemory() ? dest.GetMemory() : "", size_t(dest.GetSize()));
}

// "id:start-end" per block, '*' after idle ones, for compact layout checks.
std::string Layout(const TLinearStorage& ls) {
  std::string out;
  for (int i = 0; i < ls.GetBlockCount(); ++i) {
    const TBlockIndexEntry& b = ls.BlockAt(i);
    if (!out.empty()) out += ' ';
    // A block 100 over 128 to 138 prints as "100:128-138", and as "100:128-138*" once idle. The
    // end is exclusive, so the block holds 10 bytes.
    out += std::to_string(b.id) + ":" + std::to_string(b.start) + "-" + std::to_string(b.end) + (b.idle ? "*" : "");
  }
  return out;
}

struct Fixture {
  // Declared before ls, which is given its address: members are built in this order and destroyed
  // in reverse, so the stream outlives the storage.
  TMyMemoryStream file;
  TLinearStorage ls{&file, false, 128};
  // The file begins with the 128 bytes in front of the first block, the same offset that ls is
  // given. This is why the case that stores nothing still expects a size of 128.
  Fixture() { file.SetSize(128); }
};

TEST(LinearStorage, PinnedLayouts) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> run;
    const char* layout;
    int fileSize;
  };
  const Case cases[] = {
      {"empty store stores nothing", [](Fixture& f) { EXPECT_EQ(Store(f.ls, ""), -1); }, "", 128},
      {"two stores",
       [](Fixture& f) {
         // The first id handed out is 100 and the counter goes up from there. The second store
         // begins at 138, where the first ends.
         EXPECT_EQ(Store(f.ls, Bytes(10, 'a')), 100);
         EXPECT_EQ(Store(f.ls, Bytes(5, 'b')), 101);
       },
       "100:128-138 101:138-143", 143},
      {"freeing the last chain shortens the file",
       [](Fixture& f) {
         Store(f.ls, Bytes(10, 'a'));
         Store(f.ls, Bytes(5, 'b'));
         // Block 101 is the last one, so it leaves the table instead of turning idle, and the file
         // shrinks from 143 to 138.
         EXPECT_EQ(f.ls.FreeStream(101), 1);
       },
       "100:128-138", 138},
      {"a small store splits the idle block",
       [](Fixture& f) {
         Store(f.ls, Bytes(10, 'a'));
         Store(f.ls, Bytes(5, 'b'));
         f.ls.FreeStream(100);
         // The four bytes go into the idle block, which keeps its id 100 and shrinks to 128-132.
         // The other six bytes become a new idle block with the next id, 102, and the file does
         // not grow.
         EXPECT_EQ(Store(f.ls, Bytes(4, 'c')), 100);
       },
       "100:128-132 102:132-138* 101:138-143", 143},
      {"a large store spills to the tail",
       [](Fixture& f) {
         Store(f.ls, Bytes(10, 'a'));
         Store(f.ls, Bytes(5, 'b'));
         f.ls.FreeStream(100);
         // Ten bytes fill the idle block 100 and the other ten go to a new block 102 at 143-153.
         // The call returns the id of the first block, and reading that id must join both parts.
         EXPECT_EQ(Store(f.ls, Bytes(20, 'c')), 100);
         EXPECT_EQ(Read(f.ls, 100), Bytes(20, 'c'));
       },
       "100:128-138 101:138-143 102:143-153", 153},
      {"freed neighbours merge into the first",
       [](Fixture& f) {
         // Block 103 stays in use so that the freed space is not cut off the end. Freeing 101 last
         // gives it an idle neighbour on both sides, and all three become one block of 30 bytes
         // under the first id.
         for (char c : {'a', 'b', 'c', 'd'}) Store(f.ls, Bytes(10, c));
         f.ls.FreeStream(100);
         f.ls.FreeStream(102);
         f.ls.FreeStream(101);
       },
       "100:128-158* 103:158-168", 168},
      {"compaction moves one block and shortens",
       [](Fixture& f) {
         // The blocks lie at 128-138, 138-150 and 150-160. With 101 freed, block 102 moves down to
         // 138-148 and the file loses the 12 bytes of the gap.
         for (char c : {'a', 'b', 'c'}) Store(f.ls, Bytes(c == 'b' ? 12 : 10, c));
         f.ls.FreeStream(101);
         struct Seen {
           int calls = 0;
           int a = 0, b = 0, c = 0;
           intptr_t v = 0;
         } seen;
         // The lambda captures nothing, so the address of seen travels through the intptr_t
         // argument and is cast back here.
         auto cb = [](int32_t a, int32_t b, int32_t c, intptr_t v, bool*) {
           Seen* s = reinterpret_cast<Seen*>(v);
           ++s->calls;
           s->a = a;
           s->b = b;
           s->c = c;
           s->v = v;
         };
         EXPECT_EQ(f.ls.OptimizeForSize(cb, reinterpret_cast<intptr_t>(&seen)), 1);
         EXPECT_EQ(seen.calls, 1);
         EXPECT_EQ(seen.a, 3);
         EXPECT_EQ(seen.b, 1);
         EXPECT_EQ(seen.c, 1);
         EXPECT_EQ(f.ls.GetFragmentSize(), 0);
         EXPECT_EQ(Read(f.ls, 102), Bytes(10, 'c'));
       },
       "100:128-138 102:138-148", 148},
      {"the stop flag gives one step",
       [](Fixture& f) {
         for (int i = 0; i < 6; ++i) Store(f.ls, Bytes(10, char('a' + i)));
         f.ls.FreeStream(100);
         f.ls.FreeStream(102);
         // Stopping at the first call leaves one move done: 101 goes down to 128-138. The gap it
         // leaves at 138-148 joins the idle 148-158 into one block 138-158 with id 100, and the
         // file stays at 188.
         auto cb = [](int32_t, int32_t, int32_t, intptr_t, bool* stop) { *stop = true; };
         EXPECT_EQ(f.ls.OptimizeForSize(cb, 0), 1);
       },
       "101:128-138 100:138-158* 103:158-168 104:168-178 105:178-188", 188},
      {"block 0 is added once and released as a fresh id",
       [](Fixture& f) {
         Store(f.ls, Bytes(10, 'a'));
         // The range begins at 138, right behind the ten stored bytes. A second call is refused
         // because the table already has a block 0.
         EXPECT_TRUE(f.ls.AddZeroID(138, 150));
         EXPECT_FALSE(f.ls.AddZeroID(138, 150));
         // The file is made to reach the end of block 0, so the final size of 138 shows that the
         // release cut those 12 bytes off again.
         f.file.SetSize(150);
         EXPECT_TRUE(f.ls.ReleaseZeroID());
         EXPECT_FALSE(f.ls.ReleaseZeroID());
         EXPECT_EQ(f.ls.GetNextID(), 102);  // the release consumed 101
       },
       "100:128-138", 138},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.run(f);
    EXPECT_EQ(Layout(f.ls), c.layout) << c.name;
    EXPECT_EQ(f.file.GetSize(), c.fileSize) << c.name;
    // Damage is reported by an exception, so a bare call is enough: one that escapes fails the
    // test.
    f.ls.CheckLayout(f.file.GetSize());
  }
}

TEST(LinearStorage, ReadOnlyRefusesChangesButReads) {
  Fixture f;
  Store(f.ls, "hello");
  TMyMemoryStream table;
  // A new storage starts without blocks, so the read-only one gets its table from the writable one
  // and shares its file.
  f.ls._SaveToStream(table);
  table.SetPosition(0);
  TLinearStorage ro(&f.file, true, 128);
  ro._LoadFromStream(table);
  EXPECT_EQ(Read(ro, 100), "hello");
  EXPECT_EQ(ErrorId([&] { Store(ro, "x"); }), "TLinearStorage.ReadOnlyStorage");
  EXPECT_EQ(ErrorId([&] { ro.FreeStream(100); }), "TLinearStorage.ReadOnlyStorage");
  EXPECT_EQ(ErrorId([&] { ro.OptimizeForSize(nullptr, 0); }), "TLinearStorage.ReadOnlyStorage");
  // Adding block 0 is accepted even here. The range starts at 133, behind the five bytes of
  // "hello" at 128.
  EXPECT_TRUE(ro.AddZeroID(133, 140));
}

// Builds a block index by hand: version, next id, count, records.
std::string Index(int nextId, const std::vector<std::vector<int>>& recs, int version = 1) {
  TMyMemoryStream s;
  unsigned char v = static_cast<unsigned char>(version);
  s.write(&v, 1);
  WriteInt32(s, nextId);
  WriteInt32(s, int(recs.size()));
  for (const auto& r : recs) {  // idle, start, end, prev, id, next
    // The idle flag is the second byte of a record. With the five numbers and the closing zero a
    // record takes 26 bytes, behind 9 bytes of version, next id and count.
    unsigned char head[2] = {1, static_cast<unsigned char>(r[0])};
    s.write(head, 2);
    for (size_t k = 1; k < 6; ++k) WriteInt32(s, r[k]);
    WriteInt32(s, 0);
  }
  return std::string(s.GetMemory(), size_t(s.GetSize()));
}

TEST(LinearStorage, LoaderChecks) {
  struct Case {
    const char* name;
    std::string index;
    const char* error;        // from _LoadFromStream
    const char* layoutError;  // from CheckLayout(200)
    // Zero means that the counter is not compared.
    int nextId;
  };
  // A stored counter above the highest id plus one is lowered to it, so 150 becomes 121 when the
  // highest id is 120, and 555 becomes 100 for an empty table. A counter that is too small is an
  // error. For the absurd count, the first 5 bytes of an index are kept and its count is replaced.
  const Case cases[] = {
      {"counter lowered", Index(150, {{0, 128, 138, -1, 120, -1}}), "", "", 121},
      {"empty index", Index(555, {}), "", "", 100},
      {"counter too small", Index(100, {{0, 128, 138, -1, 120, -1}}), "TLinearStorage.StreamLogicErr", "", 0},
      {"later version", Index(100, {}, 2), ".MeetLaterVerStream", "", 0},
      {"absurd count", Index(100, {}).substr(0, 5) + std::string("\xff\xff\xff\x7f", 4), "TMyStream.ReadErr", "", 0},
      {"gap", Index(200, {{0, 128, 138, -1, 100, -1}, {0, 140, 150, -1, 101, -1}}), "",
       "TLinearStorage.DamagedBlockTable", 0},
      {"beyond the limit", Index(200, {{0, 128, 238, -1, 100, -1}}), "", "TLinearStorage.DamagedBlockTable", 0},
      {"idle at the end", Index(200, {{0, 128, 138, -1, 100, -1}, {1, 138, 150, -1, 101, -1}}), "",
       "TLinearStorage.DamagedBlockTable", 0},
      {"duplicate id", Index(200, {{0, 128, 138, -1, 100, -1}, {0, 138, 150, -1, 100, -1}}), "",
       "TLinearStorage.DamagedBlockTable", 0},
      {"chain in a circle", Index(200, {{0, 128, 138, 101, 100, 101}, {0, 138, 150, 100, 101, 100}}), "",
       "TLinearStorage.DamagedBlockTable", 0},
      {"one-way link", Index(200, {{0, 128, 138, -1, 100, 101}, {0, 138, 150, -1, 101, -1}}), "",
       "TLinearStorage.DamagedBlockTable", 0},
  };
  for (const Case& c : cases) {
    TMyMemoryStream file;
    file.SetSize(200);
    TLinearStorage ls(&file, false, 128);
    TMyMemoryStream in;
    in.write(c.index.data(), int(c.index.size()));
    in.SetPosition(0);
    EXPECT_EQ(ErrorId([&] { ls._LoadFromStream(in); }), c.error) << c.name;
    // A non-empty identifier means that loading was refused, so there is no table to check. The
    // damaged tables further down do load, and only CheckLayout refuses them.
    if (*c.error) continue;
    EXPECT_EQ(ErrorId([&] { ls.CheckLayout(200); }), c.layoutError) << c.name;
    if (c.nextId) {
      EXPECT_EQ(ls.GetNextID(), c.nextId) << c.name;
    }
  }
  // The parameters of the counter check name both values on two lines.
  TMyMemoryStream file;
  TLinearStorage ls(&file, false, 128);
  const std::string idx = Index(100, {{0, 128, 138, -1, 120, -1}});
  TMyMemoryStream in;
  in.write(idx.data(), int(idx.size()));
  in.SetPosition(0);
  try {
    ls._LoadFromStream(in);
    FAIL();
  } catch (const EMyLocaleException& e) {
    // MaxID is the highest id plus one, here 120 + 1, and IdCount is the counter as stored.
    EXPECT_STREQ(e.Parameters.c_str(), "MaxID = 121\nIdCount = 100");
  }
}

TEST(LinearStorage, CyclicChainWalksEnd) {
  TMyMemoryStream file;
  file.SetSize(150);
  TLinearStorage ls(&file, false, 128);
  // Each block names the other as both previous and next, so following the links leads from 100 to
  // 101 and back without an end mark.
  const std::string idx = Index(200, {{0, 128, 138, 101, 100, 101}, {0, 138, 150, 100, 101, 100}});
  TMyMemoryStream in;
  in.write(idx.data(), int(idx.size()));
  in.SetPosition(0);
  ls._LoadFromStream(in);
  // The two blocks hold 10 and 12 bytes, so a walk that visits a block twice would exceed 22.
  EXPECT_LE(ls.GetStreamSize(100), 22);
  TMyMemoryStream out;
  EXPECT_TRUE(ls.ReadStream(100, out));
  EXPECT_LE(out.GetSize(), 22);
}

// Checks the invariants directly, independent of CheckLayout.
void ExpectInvariants(const TLinearStorage& ls, TMyMemoryStream& file, const std::string& step) {
  int expected = 128;
  for (int i = 0; i < ls.GetBlockCount(); ++i) {
    const TBlockIndexEntry& b = ls.BlockAt(i);
    // Each block must start where the one before it ended, the first at 128, so gaps and overlaps
    // both fail here.
    ASSERT_EQ(b.start, expected) << step;
    ASSERT_GT(b.end, b.start) << step;
    if (b.idle) {
      // Two idle blocks may not touch, the last block may not be idle, and an idle block belongs
      // to no chain.
      ASSERT_TRUE(i == 0 || !ls.BlockAt(i - 1).idle) << step;
      ASSERT_LT(i + 1, ls.GetBlockCount()) << step;
      ASSERT_EQ(b.prev, -1) << step;
      ASSERT_EQ(b.next, -1) << step;
    }
    expected = b.end;
  }
  ASSERT_EQ(file.GetSize(), ls.GetDataEnd()) << step;
  ASSERT_NO_THROW(ls.CheckLayout(file.GetSize())) << step;
}

TEST(LinearStorage, RandomOperationsKeepInvariantsAndContents) {
  // The fixed seed repeats the same run, so a step number in a failure message can be reached
  // again.
  std::mt19937 rng(20260417);
  Fixture f;
  std::map<int, std::string> model;  // chain id -> bytes
  for (int step = 0; step < 10000; ++step) {
    const int op = int(rng() % 10);
    std::string what;
    // Of ten values, five store, four free and one compacts. An empty model forces a store, which
    // also keeps the modulo by its size below from dividing by zero.
    if (op < 5 || model.empty()) {
      // The length is 1 to 64, or 300 to 363 about once in eight times. It is not 0, since an
      // empty store returns -1.
      const int len = int(rng() % 64) + (rng() % 8 == 0 ? 300 : 1);
      std::string data(size_t(len), '\0');
      for (char& c : data) c = char(rng());
      const int id = Store(f.ls, data);
      ASSERT_GE(id, 100);
      // The id of a freed chain may come back, but not while its chain is still in the model.
      ASSERT_EQ(model.count(id), 0u);
      model[id] = data;
      what = "store";
    } else if (op < 9) {
      auto it = model.begin();
      std::advance(it, long(rng() % model.size()));
      f.ls.FreeStream(it->first);
      model.erase(it);
      what = "free";
    } else {
      bool stopAtOnce = rng() % 2;
      auto cb = [](int32_t, int32_t, int32_t, intptr_t v, bool* stop) { *stop = v != 0; };
      f.ls.OptimizeForSize(cb, stopAtOnce ? 1 : 0);
      if (!stopAtOnce) {
        // Only a run that was not stopped has to close all the gaps.
        ASSERT_EQ(f.ls.GetFragmentSize(), 0);
      }
      what = "compact";
    }
    ExpectInvariants(f.ls, f.file, what + " at step " + std::to_string(step));
    // Comparing all contents is slow, so it is done every 97 steps and after each compaction,
    // which moves stored bytes.
    if (step % 97 == 0 || what == "compact") {
      for (const auto& [id, data] : model) ASSERT_EQ(Read(f.ls, id), data) << "step " << step;
    }
  }
  // A table written and read back is the same table.
  TMyMemoryStream table;
  f.ls._SaveToStream(table);
  table.SetPosition(0);
  TLinearStorage copy(&f.file, true, 128);
  copy._LoadFromStream(table);
  EXPECT_EQ(Layout(copy), Layout(f.ls));
  for (const auto& [id, data] : model) EXPECT_EQ(Read(copy, id), data);
}

}  // namespace
