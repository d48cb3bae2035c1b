// The outline search's scan of kept notes texts held as Latin-1, one byte a
// character: about 100 MB of notes of about 1 KB each, every one searched
// through SearchRichText as a search step does (forward from its start,
// upward from its end), for a rare word and for a word whose ends are
// common letters, with case off and on. Beside them two floors over the same
// notes: std::memchr for a byte that none holds ('Q'), which may use the
// widest vectors the processor has, and a pass comparing every byte with 'Q'
// 64 bytes a step in the baseline SSE2 instructions the search is built for.
// ORLUNE_SCAN_MB (default 100) sets the size. Counters: bytes per second
// and the notes with a hit.
#include <benchmark/benchmark.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QLatin1String>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "foundation/find_options.h"
#include "tools/text_matching.h"

namespace {

constexpr const char* kRare = "quokkaword";  // in one note of 997
constexpr const char* kCommonEnds = "plateau";  // in none; 'p' and 'u' are everywhere

const std::vector<std::string>& Notes() {
  static const std::vector<std::string> notes = [] {
    // Latin-1 bytes: "café", "élève", "naïve", "Straße", "µm", "ÿ".
    static const char* words[] = {"outline ", "note ",         "item ",    "budget ",      "plan ",
                                  "search ",  "of the ",       "and ",     "caf\xE9 ",     "\xE9l\xE8ve ",
                                  "na\xEFve ", "Stra\xDF\x65 ", "\xB5m ",   "\xFF ",        "Upturn 42 "};
    std::mt19937 random(17);
    const size_t total = size_t(EnvNumber("ORLUNE_SCAN_MB", 100) * 1e6);
    std::vector<std::string> made;
    for (size_t bytes = 0; bytes < total;) {
      std::string text;
      const size_t size = 700 + random() % 600;
      while (text.size() < size) text += words[random() % std::size(words)];
      if (made.size() % 997 == 500) text.replace(text.size() / 2, std::strlen(kRare), kRare);
      bytes += text.size();
      made.push_back(std::move(text));
    }
    return made;
  }();
  return notes;
}

size_t NoteBytes() {
  size_t bytes = 0;
  for (const std::string& note : Notes()) bytes += note.size();
  return bytes;
}

void BM_Scan(benchmark::State& state, const char* word, bool caseOn, bool up) {
  __TFindOptions request(word, __TFindOptions::kInEditor, caseOn ? __TFindOptions::kCaseSens : 0,
                         up ? __TFindOptions::kUp : __TFindOptions::kDown);
  const std::vector<std::string>& notes = Notes();
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const std::string& note : notes) {
      const QLatin1String text(note.data(), qsizetype(note.size()));
      hits += SearchRichText(text, up ? int(note.size()) : 0, 0, request);
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(NoteBytes()));
  state.counters["hits"] = hits;
}

void BM_MemchrFloor(benchmark::State& state) {
  const std::vector<std::string>& notes = Notes();
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const std::string& note : notes) hits += std::memchr(note.data(), 'Q', note.size()) != nullptr;
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(NoteBytes()));
  state.counters["hits"] = hits;
}

#if defined(__SSE2__)
void BM_Sse2PassFloor(benchmark::State& state) {
  const std::vector<std::string>& notes = Notes();
  const __m128i q = _mm_set1_epi8('Q');
  auto equal = [&](const char* p) { return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), q); };
  int hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (const std::string& note : notes) {
      __m128i any = _mm_setzero_si128();
      const char* p = note.data();
      size_t i = 0;
      for (; i + 64 <= note.size(); i += 64)
        any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(equal(p + i), equal(p + i + 16)),
                                             _mm_or_si128(equal(p + i + 32), equal(p + i + 48))));
      bool found = _mm_movemask_epi8(any) != 0;
      for (; i < note.size(); ++i) found |= p[i] == 'Q';
      hits += found;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(NoteBytes()));
  state.counters["hits"] = hits;
}
#endif

void Register() {
  auto setup = [](benchmark::internal::Benchmark* b) {
    b->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  };
  for (bool rare : {true, false})
    for (bool caseOn : {false, true})
      for (bool up : {false, true}) {
        const std::string name = std::string("latin1_scan/") + (rare ? "rare" : "common_ends") +
                                 (caseOn ? "/case_on" : "/case_off") + (up ? "/upward" : "/forward");
        setup(benchmark::RegisterBenchmark(name.c_str(), BM_Scan, rare ? kRare : kCommonEnds, caseOn, up));
      }
  setup(benchmark::RegisterBenchmark("latin1_scan/memchr_floor", BM_MemchrFloor));
#if defined(__SSE2__)
  setup(benchmark::RegisterBenchmark("latin1_scan/sse2_pass_floor", BM_Sse2PassFloor));
#endif
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
