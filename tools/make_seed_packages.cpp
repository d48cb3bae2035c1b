// Writes small packages made by the storage library itself into a folder:
// seeds for the package-open fuzz target, covering what the library writes
// (trees, the three pack methods, removed entries, passwords, a lock, idle
// blocks, a compacted file, the empty document).
//
//   make_seed_packages <output folder>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/my_exception.h"
#include "common/my_memory_stream.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/struct_storage.h"

namespace {

// Fills n bytes from a linear congruential generator, so the same n and seed give the same content
// on every run. Unsigned overflow wraps by definition and is part of the arithmetic. With seed 1
// the first state is 1103527590; shifted right by 16 it is 16838, and 16838 % 4 is 2, giving 'c'.
std::string Text(int n, unsigned seed, bool compressible) {
  std::string s(size_t(n), 'a');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short cycles, so the byte is taken from bit 16
    // upwards. Compressible text uses just 'a' to 'd'; otherwise any byte value can occur, zero
    // included.
    c = compressible ? char('a' + (seed >> 16) % 4) : char(seed >> 16);
  }
  return s;
}

void Put(TStructStorage& s, const char* path, const std::string& content) {
  TMyMemoryStream src;
  if (!content.empty()) src.write(content.data(), int(content.size()));
  // Writing moves the position to the end, so it goes back to the start before the import.
  src.SetPosition(0);
  s.GetFile(path, true)->ImportStream(src);
}

struct Seed {
  const char* name;
  std::function<void(TStructStorage&)> make;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seed_packages <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::vector<Seed> seeds = {
      {"lib-empty", [](TStructStorage&) {}},
      {"lib-one-file", [](TStructStorage& s) { Put(s, "\\a.txt", "hello"); }},
      {"lib-zlib", [](TStructStorage& s) { Put(s, "\\z.txt", Text(3000, 1, true)); }},
      {"lib-lz",
       [](TStructStorage& s) {
         s.SetDefPackMethod(255);
         Put(s, "\\l.txt", Text(3000, 2, true));
       }},
      {"lib-stored",
       [](TStructStorage& s) {
         s.SetDefPackMethod(-1);
         Put(s, "\\p.bin", Text(700, 3, false));
       }},
      {"lib-tree",
       [](TStructStorage& s) {
         Put(s, "\\A\\B\\x.txt", "x");
         Put(s, "\\A\\y.txt", "yy");
         s.GetFolder("\\C\\D\\E", true);
         s.GetFile("\\A\\B\\x.txt", false)->SetHint("a hint");
         s.GetFolder("\\A", false)->SetAttr(0x20);
         s.GetFile("\\A\\y.txt", false)->AddExtra(7);
       }},
      {"lib-removed",
       [](TStructStorage& s) {
         Put(s, "\\r.txt", "one");
         // Same path again, so this import meets an existing entry.
         Put(s, "\\r.txt", "two");
         s.GetFolder("\\Old", true)->MarkRemoved();
       }},
      {"lib-passwords",
       [](TStructStorage& s) {
         Put(s, "\\Safe\\s.txt", "secret");
         s.GetFolder("\\Safe", false)->SetPasswd("pw");
         s.SetPasswd("");
       }},
      {"lib-locked",
       [](TStructStorage& s) {
         Put(s, "\\k.txt", "k");
         s.lock("lock");
       }},
      {"lib-idle-blocks",
       [](TStructStorage& s) {
         s.SetDefPackMethod(-1);
         // Sizes run from 200 to 450 bytes in steps of 50, with seeds 4 to 9.
         for (int i = 0; i < 6; ++i)
           Put(s, ("\\f" + std::to_string(i)).c_str(), Text(200 + 50 * i, 4 + unsigned(i), false));
         // Contents are flushed before any are freed, so the frees act on a document already
         // updated once.
         s.update();
         s.GetFile("\\f1", false)->FreeContent();
         s.GetFile("\\f3", false)->FreeContent();
         // At 260 bytes this is larger than the freed \f1 (250) and smaller than the freed \f3
         // (350). Seed 9 is also that of \f5, so the bytes equal the first 260 of that file.
         Put(s, "\\g", Text(260, 9, false));
       }},
      {"lib-compacted",
       [](TStructStorage& s) {
         s.SetDefPackMethod(-1);
         for (int i = 0; i < 5; ++i) Put(s, ("\\f" + std::to_string(i)).c_str(), Text(300, 20 + unsigned(i), false));
         s.update();
         s.GetFile("\\f0", false)->FreeContent();
         s.GetFile("\\f2", false)->FreeContent();
         s.OptimizeForSize(nullptr, 0);
       }},
      {"lib-empty-files",
       [](TStructStorage& s) {
         Put(s, "\\e0", "");
         s.SetDefPackMethod(-1);
         Put(s, "\\e1", "");
       }},
  };
  int failures = 0;
  for (const Seed& seed : seeds) {
    const std::string path = folder + "/" + seed.name;
    // The temporary stream closes at the end of the statement, leaving a zero-length file for the
    // document to open, even when an earlier run left one there.
    std::ofstream(path, std::ios::binary | std::ios::trunc);
    try {
      TStructStorageDocument doc(path.c_str(), false, nullptr);
      doc.SetBuffered(true);
      seed.make(doc);
      // A seed that leaves its document locked gets no final update here.
      if (!doc.IsLocked()) doc.update();
    } catch (const EMyLocaleException& e) {
      std::fprintf(stderr, "%s: %s\n", seed.name, e.Identifier.c_str());
      // A failed seed is counted and the loop goes on; one failure is enough for exit code 1,
      // while 2 is kept for wrong usage.
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
