// Entry tree and file content speeds: reading a 10 MB file held in 1, 100
// and 1000 blocks; looking up and creating entries in folders of 1,000 and
// 10,000 entries; sorting 10,000 sub-folders by hint.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "storage/linear_storage.h"
#include "tests/storage/entry_test_support.h"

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

}  // namespace

BENCHMARK_MAIN();
