// Exporting attachments to the disk through the library, as the program's
// attachment, folder and drag exports do (dvk_export_file, which writes every
// user's file through the one writer): 10,000 exports of 4 KB to new paths,
// and 10,000 onto one reused path (each replaces the file whole: written
// beside it, synced, renamed, the folder synced). The floor is reading the
// same 10,000 plain files of 4 KB. Run with
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// and compare the medians.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "storage/dvk_api.h"
#include "storage_bench_support.h"

namespace {

using storage_bench::W;
namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr size_t kSize = 4096;

const std::string& Content() {
  static const std::string content = [] {
    std::mt19937 rng(48);
    return storage_bench::MakeContent(rng, kSize);
  }();
  return content;
}

// One package holding the 4 KB attachment, stored as it is, open for the
// whole run.
TStructStorageDocument* Package() {
  static TStructStorageDocument* doc = [] {
    storage_bench::WriteFile(W("export.ozt"), "");
    storage_bench::WriteFile(W("attachment.txt"), Content());
    TStructStorageDocument* d = dvk_open(W("export.ozt").c_str(), false, nullptr);
    dvk_set_defpackmethod(d, -1);
    dvk_import_file(d, "\\item\\attachment.txt", W("attachment.txt").c_str());
    dvk_save(d);
    return d;
  }();
  return doc;
}

std::string Numbered(const std::string& folder, int i) { return folder + "/f" + std::to_string(i) + ".txt"; }

void BM_ReadPlainFiles(benchmark::State& state) {
  const std::string folder = W("plain");
  fs::create_directories(folder);
  for (int i = 0; i < kFiles; ++i) storage_bench::WriteFile(Numbered(folder, i), Content());
  char buffer[kSize * 2];
  for (auto _ : state) {
    size_t total = 0;
    for (int i = 0; i < kFiles; ++i) {
      const int fd = ::open(Numbered(folder, i).c_str(), O_RDONLY | O_CLOEXEC);
      ssize_t n;
      while ((n = ::read(fd, buffer, sizeof buffer)) > 0) total += size_t(n);
      ::close(fd);
    }
    benchmark::DoNotOptimize(total);
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_ReadPlainFiles)->Unit(benchmark::kMillisecond);

void BM_ExportToNewPaths(benchmark::State& state) {
  TStructStorageDocument* doc = Package();
  const std::string folder = W("new");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(folder);
    fs::create_directories(folder);
    state.ResumeTiming();
    for (int i = 0; i < kFiles; ++i)
      if (dvk_export_file(doc, "\\item\\attachment.txt", Numbered(folder, i).c_str()) != int(kSize))
        state.SkipWithError("an export failed");
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_ExportToNewPaths)->Unit(benchmark::kMillisecond);

void BM_ExportOntoOneReusedPath(benchmark::State& state) {
  TStructStorageDocument* doc = Package();
  const std::string target = W("reused.txt");
  dvk_export_file(doc, "\\item\\attachment.txt", target.c_str());
  for (auto _ : state) {
    for (int i = 0; i < kFiles; ++i)
      if (dvk_export_file(doc, "\\item\\attachment.txt", target.c_str()) != int(kSize))
        state.SkipWithError("an export failed");
  }
}
BENCHMARK(BM_ExportOntoOneReusedPath)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  dvk_close(Package());
  fs::remove_all(storage_bench::WorkDir());
  return 0;
}
