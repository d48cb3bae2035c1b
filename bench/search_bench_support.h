#pragma once
// What the outline-search benchmarks share: the window they drive, their
// repeat count, the words their notes are made of, the floor's export-and-
// scan step, and a main that gives each run a temporary folder of its own.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench_support.h"
#include "common/my_tools.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "platform/scripted_prompts.h"
#include "quiet_main_form.h"
#include "tools/fresh_temp_names.h"

namespace search_bench {

inline int Reps() { return std::max(1, int(EnvNumber("ORLUNE_SEARCH_REPS", 3))); }
// The word the searches look for; it stands in a handful of places.
constexpr const char* kRare = "quokkaword";

inline TScriptedPrompts& BenchPrompts() {
  static TScriptedPrompts prompts;
  return prompts;
}
inline TMainForm& Form() { return QuietMainForm(BenchPrompts()); }
inline TDVK_DllWrapper& Dvk() { return *Form().Dvk(); }

inline std::string Words(std::mt19937& random, size_t size) {
  static const char* words[] = {"outline ", "note ", "item ", "budget ", "plan ", "search ", "of the ", "and "};
  std::string text;
  text.reserve(size + 16);
  while (text.size() < size) text += words[random() % 8];
  text.resize(size);
  return text;
}

// Each export goes to a new name of the folder the program reads back from,
// removed once read, as the program's do: exporting onto a name that exists
// waits for a disk write on ext4.
struct TFloor {
  explicit TFloor(TStructStorageDocument* d) : doc(d) {}
  TStructStorageDocument* doc;
  TFreshTempNames names;
  std::string scratch;
  int hits = 0;

  const char* Fresh() {
    if (!scratch.empty()) std::remove(scratch.c_str());
    scratch = names.Next();
    return scratch.c_str();
  }
  bool ExportAndScan(const std::string& path) {
    if (Dvk().dvk_export_file(doc, path.c_str(), Fresh()) <= 0) return false;
    return MyTools::FindBytesInFile(scratch.c_str(), kRare, false) >= 0;
  }
};

// Runs the benchmarks registered by registerAll offscreen, in a temporary
// folder of the run's own, so that what is left over in it is this run's
// (ORLUNE_SEARCH_RUNTIME_BASE puts it elsewhere than /tmp, e.g. on tmpfs as
// $XDG_RUNTIME_DIR is in a desktop session); then after().
inline int RunSearchBenchmarks(int argc, char** argv, void (*registerAll)(), void (*after)() = nullptr) {
  const char* base = std::getenv("ORLUNE_SEARCH_RUNTIME_BASE");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/orlune-search-bench-XXXXXX";
  char* runtime = templ.data();
  if (!mkdtemp(runtime)) return 1;
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  const int result = RunWindowBenchmarks(argc, argv, registerAll);
  if (after) after();
  MyTools::RemoveTree(runtime);
  return result;
}

}  // namespace search_bench
