// Entry tree and file content speeds: reading a 10 MB file held in 1, 100
// and 1000 blocks; looking up and creating entries in folders of 1,000 and
// 10,000 entries; sorting 10,000 sub-folders by hint; writing and reading
// back the records of a tree of 100,000 entries in memory (no disk, no
// block table: the entries' own share of a save and of an open and close).

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "storage/linear_storage.h"
#include "support/entry_test_support.h"

namespace {

constexpr int kFileSize = 10 * 1024 * 1024;

void Store(TFileEntry* f, int size, char fill) {
  TMyMemoryStream src;
  std::string data(size_t(size), fill);
  src.write(data.data(), size);
  src.SetPosition(0);
  f->StoreStream(src);
}

// A 10 MB file spread over `blocks` blocks: holes of equal size are left
// between other chains first, and storing fills them before the tail.
void BM_ReadFileInBlocks(benchmark::State& state) {
  const int blocks = int(state.range(0));
  TMemoryPackage pkg;
  pkg.Storage().SetDefPackMethod(-1);  // the content is read as stored
  TFolderEntry& root = pkg.Root();
  const int piece = kFileSize / blocks;
  std::vector<TFileEntry*> holes;
  for (int i = 0; i < blocks && blocks > 1; ++i) {
    Store(root.NewFile(("keep" + std::to_string(i)).c_str()), 16, 'k');
    TFileEntry* h = root.NewFile(("hole" + std::to_string(i)).c_str());
    Store(h, piece, 'h');
    holes.push_back(h);
  }
  for (TFileEntry* h : holes) h->FreeContent();
  TFileEntry* big = root.NewFile("big");
  Store(big, kFileSize, 'b');
  int chain = 0;
  for (int id = big->GetStreamID(); id != -1; id = pkg.Storage().GetLinearStorage().FindBlock(id)->next) ++chain;
  state.counters["chain_blocks"] = chain;
  TMyMemoryStream out;
  for (auto _ : state) {
    out.SetPosition(0);
    benchmark::DoNotOptimize(big->DecompressTo(out));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFileSize);
}
BENCHMARK(BM_ReadFileInBlocks)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

std::string EntryName(int i) { return "Entry " + std::to_string(i * 7919 % 100003) + ".txt"; }

void BM_LookupInFolder(benchmark::State& state) {
  const int n = int(state.range(0));
  TMemoryPackage pkg;
  TFolderEntry* f = pkg.Root().NewFolder("f");
  for (int i = 0; i < n; ++i) f->NewFile(EntryName(i).c_str());
  std::vector<std::string> probes;
  std::mt19937 gen(1);
  for (int i = 0; i < 1024; ++i) {
    std::string s = EntryName(int(gen() % unsigned(n)));
    for (char& c : s) c = char(std::toupper(uint8_t(c)));  // lookups ignore case
    probes.push_back(s);
  }
  size_t k = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f->FindFile(probes[k++ & 1023].c_str()));
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_LookupInFolder)->Arg(1000)->Arg(10000);

// Creating every entry of a folder of n entries, each checked for a clash.
void BM_CreateFolderOfN(benchmark::State& state) {
  const int n = int(state.range(0));
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back(EntryName(i));
  for (auto _ : state) {
    state.PauseTiming();
    {
      TMemoryPackage pkg;
      TFolderEntry* f = pkg.Root().NewFolder("f");
      state.ResumeTiming();
      for (int i = 0; i < n; ++i) f->NewFile(names[size_t(i)].c_str());
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_CreateFolderOfN)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SortSubFolders(benchmark::State& state) {
  const int n = int(state.range(0));
  TMemoryPackage pkg;
  TFolderEntry* f = pkg.Root().NewFolder("f");
  for (int i = 0; i < n; ++i) f->NewFolder(("d" + std::to_string(i)).c_str());
  std::mt19937 gen(2);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < n; ++i) f->FolderAt(i)->SetHint(std::to_string(gen() % 100000).c_str());
    state.ResumeTiming();
    benchmark::DoNotOptimize(f->SortByHint(true, false, false));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}
BENCHMARK(BM_SortSubFolders)->Arg(10000)->Unit(benchmark::kMillisecond);

// 1,000 folders of 99 files each, as in the storage comparison.
void FillTree(TFolderEntry& root) {
  for (int f = 0; f < 1000; ++f) {
    TFolderEntry* folder = root.NewFolder(("item" + std::to_string(f)).c_str());
    folder->SetHint(("Title of item " + std::to_string(f)).c_str());
    for (int i = 0; i < 99; ++i) folder->NewFile(("attachment" + std::to_string(i) + ".txt").c_str());
  }
}

void BM_WriteTree100k(benchmark::State& state) {
  TMemoryPackage pkg;
  FillTree(pkg.Root());
  int size = 0;
  for (auto _ : state) {
    TMyMemoryStream out;
    pkg.Root().SaveToStream(out);
    size = out.GetSize();
  }
  state.counters["bytes"] = size;
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_WriteTree100k)->Unit(benchmark::kMillisecond);

// Reading the records into a fresh tree, then destroying it.
void BM_ReadTree100k(benchmark::State& state) {
  TMyMemoryStream records;
  {
    TMemoryPackage pkg;
    FillTree(pkg.Root());
    pkg.Root().SaveToStream(records);
  }
  for (auto _ : state) {
    TMemoryPackage pkg;
    records.SetPosition(0);
    TEntryLoadContext context;
    pkg.Root().LoadFromStream(records, context);
    benchmark::DoNotOptimize(pkg.Root().FolderListCount());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_ReadTree100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
