// A compaction keeps the last saved state readable at every moment until
// the compacted one is durable: a failure at any write, truncate or flush
// of it, or a crash at that point, leaves a file that opens to the state
// saved before it or to the compacted one, and never to anything else.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/my_file_stream.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/struct_storage.h"
#include "support/scratch_dir.h"
#include "support/package_state.h"

namespace {

// The last saved state: files of several sizes and a hole smaller than the
// block behind it, so a block must leave its place to close the hole.
void MakeSaved(const std::string& path, int smallFiles) {
  WriteWholeFile(path, "");
  TStructStorageDocument doc(path.c_str(), false, nullptr);
  doc.SetBuffered(true);
  doc.SetDefPackMethod(-1);
  StoreContent(doc.GetFile("\\a.txt", true), Noise(3000, 1));
  StoreContent(doc.GetFile("\\hole.txt", true), Noise(700, 2));
  StoreContent(doc.GetFile("\\b.txt", true), Noise(2000, 3));
  StoreContent(doc.GetFile("\\F\\d.txt", true), Noise(1000, 4));
  StoreContent(doc.GetFile("\\c.txt", true), Noise(500, 5));
  for (int i = 0; i < smallFiles; ++i)
    StoreContent(doc.GetFile(("\\S\\s" + std::to_string(i)).c_str(), true), Noise(150 + i, 40 + unsigned(i)));
  doc.update();
  doc.GetFile("\\hole.txt", false)->FreeContent();
  doc.update();
}

struct Change {
  const char* name;
  int smallFiles;
  std::function<void(TStructStorage&)> apply;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"nothing since the save", 0, [](TStructStorage&) {}},
      {"imports behind the saved table", 0,
       [](TStructStorage& s) {
         StoreContent(s.GetFile("\\x.txt", true), Noise(5000, 10));
         StoreContent(s.GetFile("\\F\\y.txt", true), Noise(300, 11));
       }},
      {"frees and imports", 0,
       [](TStructStorage& s) {
         s.GetFile("\\a.txt", false)->FreeContent();
         StoreContent(s.GetFile("\\x.txt", true), Noise(100, 12));
         s.GetFile("\\c.txt", false)->FreeContent();
         StoreContent(s.GetFile("\\b.txt", false), Noise(2500, 13));
       }},
      {"many small blocks behind a small hole", 12,
       [](TStructStorage& s) {
         s.GetFile("\\S\\s0", false)->FreeContent();
         s.GetFile("\\S\\s5", false)->FreeContent();
         StoreContent(s.GetFile("\\z.txt", true), Noise(900, 14));
       }},
  };
  return changes;
}

TEST(CompactionSafety, FailureOrCrashAtAnyStepLeavesTheSavedOrTheCompactedState) {
  TScratchDir dir;
  const std::string pkg = dir / "p.ozt";
  for (const Change& change : Changes()) {
    for (unsigned mask : {unsigned(FileFaults::kAll), unsigned(FileFaults::kWrite | FileFaults::kTorn)}) {
      for (bool sticky : {true, false}) {
        int nth = 1;
        for (;; ++nth) {
          SCOPED_TRACE(std::string(change.name) + " step " + std::to_string(nth) + (sticky ? " sticky" : "") +
                       ((mask & FileFaults::kTorn) ? " torn" : ""));
          ASSERT_LT(nth, 3000);
          MakeSaved(pkg, change.smallFiles);
          const std::string saved = DescribePackage(pkg);
          ASSERT_EQ(saved.find("BAD"), std::string::npos);
          std::string compacted, atCrash;
          bool fired = false;
          {
            TStructStorageDocument doc(pkg.c_str(), false, nullptr);
            doc.SetBuffered(true);
            change.apply(doc);
            compacted = DescribeTree(doc.GetRoot());
            {
              FileFaults::TScope faults(nth, mask, sticky, pkg.c_str());
              const std::string id = ErrorId([&] { doc.OptimizeForSize(nullptr, 0); });
              fired = FileFaults::Fired();
              EXPECT_EQ(id.empty(), !fired) << id;
              if (fired) {
                EXPECT_EQ(id, "TStructStorage.OptimizeForSizeErr");
              }
              // Sticky, nothing after the failure reached the file: it is
              // as a crash at that point leaves it.
              atCrash = ReadWholeFile(pkg);
            }
            const std::string onDisk = DescribeBytes(dir, atCrash);
            EXPECT_TRUE(onDisk == saved || onDisk == compacted) << onDisk << "saved:\n" << saved;
            // The document in memory lost nothing either.
            EXPECT_EQ(DescribeTree(doc.GetRoot()), compacted);
            if (!fired) {
              EXPECT_EQ(onDisk, compacted);
              EXPECT_EQ(doc.GetLinearStorage().GetFragmentSize(), 0);
              break;
            }
            if (!sticky) {
              // The disk works again: the next compaction finishes.
              EXPECT_EQ(ErrorId([&] { doc.OptimizeForSize(nullptr, 0); }), "");
              EXPECT_EQ(doc.GetLinearStorage().GetFragmentSize(), 0);
              EXPECT_EQ(DescribeBytes(dir, ReadWholeFile(pkg)), compacted);
            }
          }
          const std::string closed = DescribePackage(pkg);
          EXPECT_TRUE(closed == saved || closed == compacted) << closed;
        }
        EXPECT_GT(nth, 3);
      }
    }
  }
}

// The file at every step of a compaction (as a kill there would leave it)
// opens to the saved or the compacted state, and the compaction ends with
// no idle space and the file no longer than its blocks and table.
TEST(CompactionSafety, EveryStepOfACompactionLeavesAReadableFile) {
  TScratchDir dir;
  const std::string pkg = dir / "p.ozt";
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.name);
    MakeSaved(pkg, change.smallFiles);
    const std::string saved = DescribePackage(pkg);
    TStructStorageDocument doc(pkg.c_str(), false, nullptr);
    doc.SetBuffered(true);
    change.apply(doc);
    const std::string compacted = DescribeTree(doc.GetRoot());
    struct Probe {
      const TScratchDir* dir;
      std::string pkg, saved, compacted;
      int steps = 0, bad = 0;
    } probe{&dir, pkg, saved, compacted};
    auto callback = [](int32_t, int32_t, int32_t, intptr_t value, bool*) {
      Probe& p = *reinterpret_cast<Probe*>(value);
      ++p.steps;
      const std::string state = DescribeBytes(*p.dir, ReadWholeFile(p.pkg));
      if (state != p.saved && state != p.compacted) ++p.bad;
    };
    const int moved = doc.OptimizeForSize(callback, reinterpret_cast<intptr_t>(&probe));
    EXPECT_EQ(probe.bad, 0);
    EXPECT_EQ(moved, probe.steps);
    EXPECT_EQ(doc.GetLinearStorage().GetFragmentSize(), 0);
    EXPECT_EQ(doc.GetStream()->GetSize(), doc.GetLinearStorage().GetDataEnd());
    EXPECT_EQ(DescribeBytes(dir, ReadWholeFile(pkg)), compacted);
  }
}

}  // namespace
