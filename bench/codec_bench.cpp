// Compression ratio and throughput of the library's own method (pack method
// 255) beside zlib (pack method 0, through TMyZlib) at the same level, on
// three inputs: text, random bytes and zeros. Both run between memory
// streams, as the library runs them between temporary files.
//
//   build-x/bench/codec_bench [--benchmark_filter=expand/text]
//
// bytes_per_second counts uncompressed bytes; "ratio" is compressed size /
// original size.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "common/my_memory_stream.h"
#include "storage/lz_compress.h"
#include "storage/lz_decompress.h"
#include "storage/my_zlib.h"

namespace {

// 4 MiB, 4,194,304 bytes. Keep it a multiple of 8, because MakeRandom fills eight bytes at a time,
// and within the range of int, because Load narrows the size to int.
constexpr size_t kCorpusSize = 4 << 20;

// English-like text: common words drawn with a Zipf-like law, with
// capitals, punctuation, numbers and line breaks, so that repeats of every
// length and distance occur as in notes and documents.
std::string MakeText() {
  // The position of a word sets how often it is drawn, so reordering or inserting words changes
  // the corpus and makes earlier figures incomparable.
  static const char* const kWords[] = {
      "the",      "of",         "and",    "to",       "a",       "in",      "is",    "it",      "you",     "that",
      "he",       "was",        "for",    "on",       "are",     "with",    "as",    "I",       "his",     "they",
      "be",       "at",         "one",    "have",     "this",    "from",    "or",    "had",     "by",      "not",
      "word",     "but",        "what",   "some",     "we",      "can",     "out",   "other",   "were",    "all",
      "there",    "when",       "up",     "use",      "your",    "how",     "said",  "an",      "each",    "she",
      "which",    "do",         "their",  "time",     "if",      "will",    "way",   "about",   "many",    "then",
      "them",     "write",      "would",  "like",     "so",      "these",   "her",   "long",    "make",    "thing",
      "see",      "him",        "two",    "has",      "look",    "more",    "day",   "could",   "go",      "come",
      "did",      "number",     "sound",  "no",       "most",    "people",  "my",    "over",    "know",    "water",
      "than",     "call",       "first",  "who",      "may",     "down",    "side",  "been",    "now",     "find",
      "any",      "new",        "work",   "part",     "take",    "get",     "place", "made",    "live",    "where",
      "after",    "back",       "little", "only",     "round",   "man",     "year",  "came",    "show",    "every",
      "good",     "me",         "give",   "our",      "under",   "name",    "very",  "through", "just",    "form",
      "sentence", "great",      "think",  "say",      "help",    "low",     "line",  "differ",  "turn",    "cause",
      "much",     "mean",       "before", "move",     "right",   "boy",     "old",   "too",     "same",    "tell",
      "does",     "set",        "three",  "want",     "air",     "well",    "also",  "play",    "small",   "end",
      "put",      "home",       "read",   "hand",     "port",    "large",   "spell", "add",     "even",    "land",
      "here",     "must",       "big",    "high",     "such",    "follow",  "act",   "why",     "ask",     "men",
      "change",   "went",       "light",  "kind",     "off",     "need",    "house", "picture", "try",     "us",
      "again",    "animal",     "point",  "mother",   "world",   "near",    "build", "self",    "earth",   "father",
      "head",     "stand",      "own",    "page",     "should",  "country", "found", "answer",  "school",  "grow",
      "study",    "still",      "learn",  "plant",    "cover",   "food",    "sun",   "four",    "between", "state",
      "keep",     "eye",        "never",  "last",     "let",     "thought", "city",  "tree",    "cross",   "farm",
      "hard",     "start",      "might",  "story",    "saw",     "far",     "sea",   "draw",    "left",    "late",
      "run",      "while",      "press",  "close",    "night",   "real",    "life",  "few",     "north",   "outline",
      "note",     "attachment", "folder", "document", "package", "item",    "link"};
  constexpr size_t kCount = sizeof kWords / sizeof *kWords;
  // A fixed seed repeats the same text on each run with a given standard library. The way
  // discrete_distribution uses the engine is left to the implementation, so another library may
  // draw other words.
  std::mt19937 rng(20261217);
  std::vector<double> weights;
  // Word i weighs 1/(i+2): "the" gets 1/2 and "of" 1/3, so "the" comes up 1.5 times as often. The
  // weights need not add up to 1, as the distribution normalises them.
  for (size_t i = 0; i < kCount; ++i) weights.push_back(1.0 / static_cast<double>(i + 2));
  std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
  std::string text;
  // The last pass can start one byte short of the target and add a word, a separator and a line
  // break. The 64 spare bytes cover that overshoot without a reallocation.
  text.reserve(kCorpusSize + 64);
  int inLine = 0;
  bool sentenceStart = true;
  while (text.size() < kCorpusSize) {
    // About one token in 40 is a number from 0 to 9999. Either way w has at least one character,
    // which the w[0] below relies on.
    std::string w = rng() % 40 == 0 ? std::to_string(rng() % 10000) : kWords[pick(rng)];
    // Digits and the word "I" pass unchanged. A number that opens a sentence uses up the flag, so
    // the word after it stays in lower case.
    if (sentenceStart && w[0] >= 'a' && w[0] <= 'z') w[0] = static_cast<char>(w[0] - 'a' + 'A');
    text += w;
    const unsigned r = rng() % 16;
    sentenceStart = r == 0;
    // Of 16 equally likely values, one ends the sentence, one adds a comma and the other 14 give a
    // plain space.
    text += r == 0 ? ". " : r == 1 ? ", " : " ";
    // Counts the word and one separator character. With 70 counted, a five-letter word makes 76,
    // which passes 72 and breaks the line after that word.
    if ((inLine += static_cast<int>(w.size()) + 1) > 72) {
      text += '\n';
      inLine = 0;
    }
  }
  // Cuts the overshoot, possibly in the middle of a word, so that all three inputs have exactly
  // the same size.
  text.resize(kCorpusSize);
  return text;
}

std::string MakeRandom() {
  std::mt19937_64 rng(7);
  std::string s(kCorpusSize, '\0');
  // Each draw fills eight bytes, lowest byte first, so the result does not depend on the machine's
  // byte order.
  for (size_t i = 0; i < s.size(); i += 8) {
    const uint64_t v = rng();
    for (size_t k = 0; k < 8; ++k) s[i + k] = static_cast<char>(v >> (8 * k));
  }
  return s;
}

// The first call builds all three inputs, whichever is asked for, and later calls return
// references to them. Callers fetch their input before the timed loop, so this cost stays out of
// the figures. The numbering must match kCorpusNames.
const std::string& Corpus(int which) {
  static const std::string text = MakeText();
  static const std::string random = MakeRandom();
  static const std::string zeros(kCorpusSize, '\0');
  return which == 0 ? text : which == 1 ? random : zeros;
}
const char* const kCorpusNames[] = {"text", "random", "zeros"};

// The values index kMethodNames, so both lists must keep the same order.
enum TMethod { kOwn, kZlib };
const char* const kMethodNames[] = {"kpz", "zlib"};

void Load(TMyMemoryStream& stream, const std::string& bytes) {
  stream.Clear();
  stream.write(bytes.data(), static_cast<int>(bytes.size()));
  // Writing leaves the position at the end, and the codecs read from the current position.
  stream.SetPosition(0);
}

std::string Pack(TMethod method, int level, const std::string& input) {
  TMyMemoryStream source, destination;
  Load(source, input);
  if (method == kOwn)
    LZ_CompressFile(source, destination, level);
  else
    TMyZlib().Compress(source, destination, level);
  // Built from pointer and length, since packed data may contain zero bytes.
  return std::string(destination.GetMemory(), destination.GetSize());
}

void Compress(benchmark::State& state, TMethod method, int level, int corpus) {
  const std::string& input = Corpus(corpus);
  TMyMemoryStream source, destination;
  Load(source, input);
  size_t packed = 0;
  for (auto _ : state) {
    // The previous pass has read the source through, so it must be rewound. Emptying the
    // destination makes GetSize count this pass alone.
    source.SetPosition(0);
    destination.Clear();
    if (method == kOwn)
      LZ_CompressFile(source, destination, level);
    else
      TMyZlib().Compress(source, destination, level);
    packed = static_cast<size_t>(destination.GetSize());
  }
  // Ten iterations count as 41,943,040 bytes, whatever the packed size.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.counters["ratio"] = static_cast<double>(packed) / static_cast<double>(input.size());
}

void Expand(benchmark::State& state, TMethod method, int level, int corpus) {
  const std::string& input = Corpus(corpus);
  // Packing happens once, before the loop, so only decompression is timed.
  const std::string packed = Pack(method, level, input);
  TMyMemoryStream source, destination;
  Load(source, packed);
  for (auto _ : state) {
    source.SetPosition(0);
    destination.SetPosition(0);  // rewrite in place: no growth inside the timing
    if (method == kOwn)
      LZ_DecompressStream(source, destination);
    else
      TMyZlib().Decompress(source, destination);
  }
  // Checked once after the loop, outside the timing. A mismatch marks this benchmark as failed in
  // the report, and the others still run.
  if (destination.GetSize() != static_cast<int>(input.size())) state.SkipWithError("wrong output size");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(input.size());
}

}  // namespace

// Registers compress and expand for 3 inputs, 10 levels and 2 methods, 120 benchmarks in all,
// before the library runs those that match the filter.
int main(int argc, char** argv) {
  for (int corpus = 0; corpus < 3; ++corpus) {
    for (int level = 0; level <= 9; ++level) {
      for (TMethod method : {kOwn, kZlib}) {
        // Gives names such as "compress/text/L6/kpz", whose parts a filter can select.
        const std::string tail =
            std::string("/") + kCorpusNames[corpus] + "/L" + std::to_string(level) + "/" + kMethodNames[method];
        // The arguments after the function are passed on to it, following the state.
        benchmark::RegisterBenchmark(("compress" + tail).c_str(), Compress, method, level, corpus)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("expand" + tail).c_str(), Expand, method, level, corpus)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  // Initialize takes the flags it knows out of argv, so whatever remains is unrecognised and ends
  // the program with 1 before anything is measured.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
