// Space freed since the last save stays untouched until the next save is in
// place: changes made before a save, then a crash (the handle dropped, or a
// save that fails at any write), leave the last saved tree and contents.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/my_exception.h"
#include "common/my_file_stream.h"
#include "common/my_memory_stream.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/linear_storage.h"
#include "storage/struct_storage.h"
#include "support/scratch_dir.h"
#include "support/entry_test_support.h"

namespace {

// Bytes that neither compress nor repeat, so an overwrite always shows.
std::string Noise(int n, unsigned seed) {
  std::string s(size_t(n), '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = char(seed >> 16);
  }
  return s;
}

void Store(TFileEntry* f, const std::string& content) {
  TMyMemoryStream src;
  src.write(content.data(), int(content.size()));
  src.SetPosition(0);
  f->StoreStream(src);
}

// The tree with every content, and whether each checksum holds.
std::string Describe(TFolderEntry* folder) {
  std::string out = std::string("D ") + folder->GetName() + "\n";
  for (int i = 0; i < folder->FileListCount(); ++i) {
    TFileEntry* f = folder->FileAt(i);
    TMyMemoryStream content;
    f->DecompressTo(content);
    // Size and a digest keep a failure's message readable.
    const std::string bytes(content.GetMemory() ? content.GetMemory() : "", size_t(content.GetSize()));
    out += std::string("F ") + f->GetName() + (f->CheckIntegrity() ? " ok " : " BAD ") + std::to_string(bytes.size()) +
           " " + std::to_string(std::hash<std::string>{}(bytes)) + "\n";
  }
  for (int i = 0; i < folder->FolderListCount(); ++i) out += Describe(folder->FolderAt(i));
  return out + "end\n";
}

// Opens a copy of the bytes, as the file would be found after a crash.
std::string DescribeBytes(const TScratchDir& dir, const std::string& bytes) {
  const std::string copy = dir.Write("crashed.ozt", bytes);
  std::string out;
  const std::string id = ErrorId([&] {
    TStructStorageDocument doc(copy.c_str(), true, nullptr);
    out = Describe(doc.GetRoot());
  });
  return id.empty() ? out : "error " + id;
}

// The last saved state the changes start from: files of several sizes, and
// a hole left by a file freed before the save.
void MakeSaved(const std::string& path) {
  std::ofstream(path, std::ios::binary | std::ios::trunc);
  TStructStorageDocument doc(path.c_str(), false, nullptr);
  doc.SetBuffered(true);
  doc.SetDefPackMethod(-1);
  Store(doc.GetFile("\\a.txt", true), Noise(3000, 1));
  Store(doc.GetFile("\\hole.txt", true), Noise(700, 2));
  Store(doc.GetFile("\\b.txt", true), Noise(2000, 3));
  Store(doc.GetFile("\\F\\d.txt", true), Noise(1000, 4));
  Store(doc.GetFile("\\c.txt", true), Noise(500, 5));
  doc.update();
  doc.GetFile("\\hole.txt", false)->FreeContent();
  doc.update();
}

struct Change {
  const char* name;
  std::function<void(TStructStorage&)> apply;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"free, then the same size",
       [](TStructStorage& s) {
         s.GetFile("\\b.txt", false)->FreeContent();
         Store(s.GetFile("\\x.txt", true), Noise(2000, 10));
       }},
      {"free, then smaller",
       [](TStructStorage& s) {
         s.GetFile("\\a.txt", false)->FreeContent();
         Store(s.GetFile("\\x.txt", true), Noise(100, 11));
       }},
      {"free, then larger",
       [](TStructStorage& s) {
         s.GetFile("\\c.txt", false)->FreeContent();
         Store(s.GetFile("\\x.txt", true), Noise(5000, 12));
       }},
      {"content replaced twice",
       [](TStructStorage& s) {
         Store(s.GetFile("\\b.txt", false), Noise(2000, 13));
         Store(s.GetFile("\\b.txt", false), Noise(1500, 14));
       }},
      {"folder deleted and made again",
       [](TStructStorage& s) {
         s.GetFolder("\\F", false)->MarkRemoved();
         s.GetRoot()->Purge(true);
         Store(s.GetFile("\\F\\d.txt", true), Noise(1000, 15));
       }},
      {"everything freed, then stored anew",
       [](TStructStorage& s) {
         for (const char* n : {"\\a.txt", "\\b.txt", "\\c.txt", "\\F\\d.txt"}) s.GetFile(n, false)->FreeContent();
         Store(s.GetFile("\\x.txt", true), Noise(6500, 16));
         Store(s.GetFile("\\y.txt", true), Noise(300, 17));
       }},
  };
  return changes;
}

TEST(UnsavedSpace, CrashBeforeTheSaveLeavesTheLastSavedState) {
  TScratchDir dir;
  const std::string pkg = dir / "p.ozt";
  for (const Change& change : Changes()) {
    for (bool savedInSession : {false, true}) {
      SCOPED_TRACE(std::string(change.name) + (savedInSession ? " after a save in the session" : " after opening"));
      MakeSaved(pkg);
      std::string savedBytes = ReadWholeFile(pkg), atCrash;
      {
        TStructStorageDocument doc(pkg.c_str(), false, nullptr);
        doc.SetBuffered(true);
        if (savedInSession) {
          // The last saved state is one this session wrote: chains moved.
          Store(doc.GetFile("\\b.txt", false), Noise(2000, 30));
          Store(doc.GetFile("\\c.txt", false), Noise(600, 31));
          doc.update();
          savedBytes = ReadWholeFile(pkg);
        }
        change.apply(doc);
        atCrash = ReadWholeFile(pkg);
      }  // closed without a save
      const std::string saved = DescribeBytes(dir, savedBytes);
      ASSERT_EQ(saved.find("BAD"), std::string::npos);
      EXPECT_EQ(DescribeBytes(dir, atCrash), saved);
      // Closed, the file also has its saved length again: what the stores
      // wrote behind the block table is gone.
      const std::string closed = ReadWholeFile(pkg);
      EXPECT_EQ(DescribeBytes(dir, closed), saved);
      EXPECT_EQ(closed.size(), savedBytes.size());
      EXPECT_EQ(closed.substr(0, 128), savedBytes.substr(0, 128));
    }
  }
}

// A package never saved has an all-zero header: content stored and then
// dropped by a close without save must not leave it unreadable. Content
// written into it made it the empty package first.
TEST(UnsavedSpace, NeverSavedPackageClosedWithoutSaveOpensAsNew) {
  TScratchDir dir;
  for (int size : {0, 1, 70000}) {
    SCOPED_TRACE(size);
    const std::string pkg = dir.Write("new.ozt", "");
    {
      TStructStorageDocument doc(pkg.c_str(), false, nullptr);
      doc.SetBuffered(true);
      Store(doc.GetFile("\\F\\n.txt", true), Noise(size, 9));
    }
    if (size == 0) {
      EXPECT_EQ(ReadWholeFile(pkg), std::string(128, '\0'));
    } else {
      EXPECT_EQ(ReadWholeFile(pkg).size(), 206u);
    }
    EXPECT_EQ(DescribeBytes(dir, ReadWholeFile(pkg)), "D _root\nend\n");
  }
}

// A save that fails at its nth write, truncate or flush (or from the nth on,
// as on a dead disk); buffered, the save of all the changes fails; saving
// at once, one of the saves inside the changes does. Then the document goes
// on with more stores and the process stops without another save.
TEST(UnsavedSpace, SaveFailingAtAnyStepThenACrashLeavesASavedState) {
  TScratchDir dir;
  const std::string pkg = dir / "p.ozt";
  for (const Change& change : Changes()) {
    for (bool buffered : {true, false}) {
      for (bool sticky : {false, true}) {
        for (int nth = 1;; ++nth) {
          SCOPED_TRACE(std::string(change.name) + (buffered ? " buffered" : " saving at once") + " step " +
                       std::to_string(nth) + (sticky ? " sticky" : ""));
          ASSERT_LT(nth, 200);
          MakeSaved(pkg);
          const std::string saved = DescribeBytes(dir, ReadWholeFile(pkg));
          std::string after, onDisk;
          bool fired = false;
          {
            TStructStorageDocument doc(pkg.c_str(), false, nullptr);
            doc.SetBuffered(buffered);
            if (buffered) change.apply(doc);
            {
              FileFaults::TScope faults(nth, FileFaults::kAll, sticky, pkg.c_str());
              const std::string id = ErrorId([&] { buffered ? doc.update() : change.apply(doc); });
              fired = FileFaults::Fired();
              EXPECT_EQ(id.empty(), !fired) << id;
            }
            if (!fired) break;
            after = Describe(doc.GetRoot());
            onDisk = DescribeBytes(dir, ReadWholeFile(pkg));
            EXPECT_EQ(onDisk.find("error"), std::string::npos) << onDisk;
            EXPECT_EQ(onDisk.find("BAD"), std::string::npos) << onDisk;
            // Buffered, the file holds the state before or after the save;
            // saving at once, the state after one of the changes' saves.
            if (buffered) {
              EXPECT_TRUE(onDisk == saved || onDisk == after) << onDisk;
            }
            if (!sticky) {
              doc.SetBuffered(true);
              Store(doc.GetFile("\\b.txt", true), Noise(4000, 20));
              Store(doc.GetFile("\\z.txt", true), Noise(900, 21));
              doc.GetFile("\\c.txt", true)->FreeContent();
              Store(doc.GetFile("\\w.txt", true), Noise(2500, 22));
              EXPECT_EQ(DescribeBytes(dir, ReadWholeFile(pkg)), onDisk);
            }
          }
          EXPECT_EQ(DescribeBytes(dir, ReadWholeFile(pkg)), onDisk);
        }
      }
    }
  }
}

// Standalone block storage: which idle bytes a store may take while the
// table on disk still holds some of them, and that they come back after
// the next save.
TEST(UnsavedSpace, StoresSkipBytesTheSavedTableHolds) {
  struct Case {
    const char* name;
    std::vector<int> freedBeforeSave, freedAfterSave;
    int size;
    const char* chain;  // start-end of each block of the new chain
  };
  // Four chains of 10 bytes: 100 at 128, 101 at 138, 102 at 148, 103 at 158.
  const Case cases[] = {
      {"saved hole first", {101}, {102}, 10, "138-148"},
      {"saved hole, then the tail", {101}, {102}, 15, "138-148 168-173"},
      {"hole between held runs", {101}, {100, 102}, 10, "138-148"},
      {"part of a hole", {101}, {100, 102}, 4, "138-142"},
      {"only held space: the tail", {}, {100, 101, 102}, 25, "168-193"},
      {"held tail chain freed", {}, {103}, 5, "168-173"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMyMemoryStream file;
    file.SetSize(128);
    TLinearStorage ls(&file, false, 128);
    for (int i = 0; i < 4; ++i) {
      TMyMemoryStream src;
      const std::string data(10, char('A' + i));
      src.write(data.data(), 10);
      src.SetPosition(0);
      ASSERT_EQ(ls.AppendStream(src, -1), 100 + i);
    }
    for (int id : c.freedBeforeSave) ls.FreeStream(id);
    ls.MarkSaved();
    const std::string held(file.GetMemory(), size_t(file.GetSize()));
    for (int id : c.freedAfterSave) ls.FreeStream(id);
    TMyMemoryStream src;
    const std::string data = Noise(c.size, 7);
    src.write(data.data(), c.size);
    src.SetPosition(0);
    const int id = ls.AppendStream(src, -1);
    std::string chain;
    for (const TBlockIndexEntry* b = ls.FindBlock(id); b; b = b->next < 0 ? nullptr : ls.FindBlock(b->next))
      chain += (chain.empty() ? "" : " ") + std::to_string(b->start) + "-" + std::to_string(b->end);
    EXPECT_EQ(chain, c.chain);
    EXPECT_NO_THROW(ls.CheckLayout(file.GetSize()));
    // Every byte the saved table gave to a chain is as it was.
    for (int at = 128; at < int(held.size()); ++at)
      if (!ls.IsWritable(at)) {
        ASSERT_EQ(file.GetMemory()[at], held[size_t(at)]) << at;
      }
    // Saved again, the space held before is free for stores.
    ls.MarkSaved();
    for (int at = 128; at < ls.GetDataEnd(); ++at) {
      const int index = [&] {
        for (int i = 0; i < ls.GetBlockCount(); ++i)
          if (ls.BlockAt(i).start <= at && at < ls.BlockAt(i).end) return i;
        return -1;
      }();
      ASSERT_EQ(ls.IsWritable(at), ls.BlockAt(index).idle) << at;
    }
  }
}

}  // namespace
