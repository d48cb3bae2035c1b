// The outline search at scale, notes only: Find next from the first item to
// the last and the found list, on N items (ORLUNE_SEARCH_SIZES, default
// 10,000 and 100,000), on the document just opened and again with nothing
// changed, beside `grep -rl` over the same notes as RTF files and the
// library's part of reading every note, one after another and on the
// search's worker threads. The row scale/find_then_next is the user's path:
// Find from the first item, then Find next again, each repetition beside
// grep, with a table of their ratios to grep printed at the end
// (ORLUNE_SEARCH_SIZES=30000 --benchmark_filter=find_then runs it alone).
// Each row runs ORLUNE_SEARCH_REPS times (default 3) and reports the median.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QKeyEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/my_tools.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "foundation/find_options.h"
#include "mainform/document_session.h"
#include "mainform/main_form.h"
#include "platform/escape_poller.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"
#include "platform/text_kinds.h"
#include "bench_support.h"
#include "resident_sampler.h"
#include "quiet_main_form.h"
#include "support/doc_builder.h"
#include "tools/find_commands.h"
#include "tools/fresh_temp_names.h"
#include "tools/parallel_notes_reader.h"
#include "tools/found_list.h"
#include "tools/text_matching.h"

#include "search_bench_support.h"

namespace {

using namespace search_bench;

// ---- at scale: notes only, beside grep over the same notes as files ----
//
// A document of N items (top-level items of 99 sub-items each), every one
// with a formatted note of about 1 KB. One word stands only in the last
// note, for Find next from the first item to the last; another in every
// 997th note, for the found list. The notes are also exported once as RTF
// files into a folder, which `grep -rl` searches in the same run. The first
// search of each repetition runs on the document just opened; the repeated
// rows search it again with nothing changed.

constexpr const char* kLastWord = "wombatword";
constexpr int kScaleChildren = 99;

struct TScaleDocument {
  std::string path;
  std::string notesFolder;
  double textMb = 0;  // the notes' plain text, UTF-8
};

std::string ScaleItemPath(int i) {
  const int top = i / (kScaleChildren + 1), child = i % (kScaleChildren + 1);
  return kDocRoot + std::to_string(top) + "\\" + (child ? std::to_string(child - 1) + "\\" : "");
}

const TScaleDocument& ScaleDocument(int items) {
  static std::map<int, TScaleDocument> made;
  auto found = made.find(items);
  if (found != made.end()) return found->second;
  TScaleDocument& d = made[items];
  d.path = InBenchFolder("scale" + std::to_string(items) + ".ozt");
  d.notesFolder = InBenchFolder("notes" + std::to_string(items));
  QDir().mkpath(QString::fromStdString(d.notesFolder));
  std::mt19937 random(41);
  // Note bodies to import from: many plain ones, one with each word.
  std::vector<std::string> bodies;
  auto body = [&](const std::string& extra) {
    const std::string disk = InBenchFolder("body" + std::to_string(bodies.size()) + ".rtf");
    const std::string rtf = FormattedNote(Words(random, 500 + random() % 1000) + extra);
    QFile f(QString::fromStdString(disk));
    f.open(QIODevice::WriteOnly);
    f.write(rtf.data(), qint64(rtf.size()));
    bodies.push_back(disk);
  };
  for (int b = 0; b < 256; ++b) body("");
  body(std::string(" ") + kRare);
  body(std::string(" ") + kLastWord);
  QFile(QString::fromStdString(d.path)).open(QIODevice::WriteOnly);
  TStructStorageDocument* doc = Dvk().dvk_open(d.path.c_str(), false, nullptr);
  for (int i = 0; i < items; ++i) {
    const std::string path = ScaleItemPath(i);
    TFolderEntry* folder = Dvk().dvk_get_folder(doc, path.c_str(), true);
    Dvk().dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(folder), ("Item " + std::to_string(i)).c_str());
    const size_t which = i == items - 1 ? 257 : i % 997 == 500 ? 256 : random() % 256;
    if (Dvk().dvk_import_file(doc, (path + "_~_~_notes.rtf").c_str(), bodies[which].c_str()) < 0) std::abort();
  }
  if (!Dvk().dvk_save(doc)) std::abort();
  // The same notes as files, for grep; and the size of their plain text.
  size_t text = 0;
  for (int i = 0; i < items; ++i) {
    const std::string disk = d.notesFolder + "/" + std::to_string(i) + ".rtf";
    if (Dvk().dvk_export_file(doc, (ScaleItemPath(i) + "_~_~_notes.rtf").c_str(), disk.c_str()) <= 0) std::abort();
    QFile f(QString::fromStdString(disk));
    f.open(QIODevice::ReadOnly);
    text += size_t(NotesSearchText(f.readAll()).toUtf8().size());
  }
  Dvk().dvk_close(doc);
  d.textMb = double(text) / 1e6;
  return d;
}

std::vector<int> ScaleSizes() {
  std::vector<int> sizes;
  const char* text = std::getenv("ORLUNE_SEARCH_SIZES");
  std::string list = text && *text ? text : "10000,100000";
  for (size_t at = 0; at < list.size();) {
    const size_t comma = std::min(list.find(',', at), list.size());
    sizes.push_back(std::max(200, std::atoi(list.substr(at, comma - at).c_str())));
    at = comma + 1;
  }
  return sizes;
}

// The window with the scale document open; reopened when fresh is asked,
// so that nothing of an earlier search is kept.
void OpenScale(const TScaleDocument& d, bool fresh) {
  TMainForm& form = Form();
  if (form.Document() && form.DocFileName() == d.path && !fresh) return;
  if (form.Document()) form.CloseDocument();
  if (!form.OpenDocument(d.path, true, false, false)) std::abort();
}

// range(0): items; range(1): 1 for the found list, 0 for Find next from the
// first item; range(2): 1 to search again, the document searched before.
void BM_ScaleSearch(benchmark::State& state) {
  const int items = int(state.range(0));
  const bool foundList = state.range(1) != 0, repeated = state.range(2) != 0;
  const TScaleDocument& d = ScaleDocument(items);
  TMainForm& form = Form();
  auto prepare = [&] {
    ClearFoundList(false);
    form.SelectNode(foundList ? nullptr : form.GetFirstNode());
  };
  auto run = [&] {
    __TFindOptions request(foundList ? kRare : kLastWord, __TFindOptions::kInEditor,
                           foundList ? __TFindOptions::kFoundList : 0, __TFindOptions::kDown);
    RunFindStep(request);
  };
  // Each repetition runs this anew: a repeated row searches once untimed
  // only when nothing of the document is kept yet.
  OpenScale(d, !repeated);
  if (repeated && form.Session().NotesTexts().Count() == 0) {
    prepare();
    run();
  }
  int hits = 0;
  for (auto _ : state) {
    if (!repeated) OpenScale(d, true);
    prepare();
    TResidentSampler memory;
    const size_t heapBefore = mallinfo2().uordblks;
    state.SetIterationTime(Seconds(run));
    memory.Stop();
    state.counters["rss_rise_mb"] = memory.Rise();
    // What the search left allocated: on the document just opened, the kept
    // texts with everything that keeps them.
    state.counters["heap_kept_mb"] = (double(mallinfo2().uordblks) - double(heapBefore)) / 1e6;
    hits =
        foundList ? form.ListView2->RowCount() : int(form.GetNodePath(form.SelectedNode()) == ScaleItemPath(items - 1));
  }
  const TNotesTextCache& texts = form.Session().NotesTexts();
  state.counters["hits"] = hits;
  state.counters["kept_text_mb"] = double(texts.TextBytes()) / 1e6;
  state.counters["plain_text_mb"] = d.textMb;
}

// grep over the same notes as RTF files; run once untimed so that its files
// are as warm as the document is.
void BM_ScaleGrep(benchmark::State& state) {
  const int items = int(state.range(0));
  const bool foundList = state.range(1) != 0;
  const TScaleDocument& d = ScaleDocument(items);
  const std::string command = std::string("grep -rl ") + (foundList ? kRare : kLastWord) + " '" + d.notesFolder +
                              "' | wc -l > '" + InBenchFolder("grep.out") + "'";
  if (std::system(command.c_str()) != 0) std::abort();
  for (auto _ : state)
    state.SetIterationTime(Seconds([&] {
      if (std::system(command.c_str()) != 0) std::abort();
    }));
  QFile out(QString::fromStdString(InBenchFolder("grep.out")));
  out.open(QIODevice::ReadOnly);
  state.counters["hits"] = out.readAll().trimmed().toInt();
}

// The library's part of a first search: every note exported to a new name,
// read back, turned into text and scanned; with a second argument, on the
// worker threads the search reads ahead with, in batches as large as its
// largest.
void BM_ScaleExportFloor(benchmark::State& state) {
  const int items = int(state.range(0));
  const TScaleDocument& d = ScaleDocument(items);
  TStructStorageDocument* doc = Dvk().dvk_open(d.path.c_str(), true, nullptr);
  const QString word = kRare;
  int hits = 0;
  if (state.range(1) != 0) {
    std::vector<TFileEntry*> entries;
    for (int i = 0; i < items; ++i)
      entries.push_back(Dvk().dvk_get_file(doc, (ScaleItemPath(i) + "_~_~_notes.rtf").c_str(), false));
    for (auto _ : state) {
      TParallelNotesReader reader(Dvk());
      hits = 0;
      state.SetIterationTime(Seconds([&] {
        for (size_t from = 0; from < entries.size(); from += 2048) {
          std::vector<TParallelNotesReader::TNote> batch;
          for (size_t i = from; i < std::min(entries.size(), from + 2048); ++i)
            batch.push_back({nullptr, entries[i], {}, false});
          reader.ReadAll(batch);
          for (const auto& note : batch) hits += note.text.contains(word, Qt::CaseInsensitive);
        }
      }));
    }
    state.counters["hits"] = hits;
    Dvk().dvk_close(doc);
    return;
  }
  for (auto _ : state) {
    TFloor floor{doc};
    hits = 0;
    state.SetIterationTime(Seconds([&] {
      for (int i = 0; i < items; ++i) {
        TFileEntry* notes = Dvk().dvk_get_file(doc, (ScaleItemPath(i) + "_~_~_notes.rtf").c_str(), false);
        if (!notes || Dvk().dvk_file_exportto(notes, floor.Fresh()) <= 0) continue;
        QFile f(QString::fromStdString(floor.scratch));
        f.open(QIODevice::ReadOnly);
        hits += NotesSearchText(f.readAll()).contains(word, Qt::CaseInsensitive);
      }
      if (!floor.scratch.empty()) std::remove(floor.scratch.c_str());
    }));
  }
  state.counters["hits"] = hits;
  Dvk().dvk_close(doc);
}

// The user's path at scale, beside grep in the same repetition: on the
// document just opened, Find from the first item (to the last item, where
// the word stands), then Find next again (from that item on, wrapping
// around after "Search next ... not found" is answered Yes, and back to the
// same item). Each repetition times grep, the first search and the second
// in turn; the ratios to grep are printed as a table after the report.
struct TUserPathTimes {
  std::vector<double> grep, first, again;
};
std::map<int, TUserPathTimes>& UserPathTimes() {
  static std::map<int, TUserPathTimes> times;
  return times;
}

void BM_ScaleFindThenNext(benchmark::State& state) {
  const int items = int(state.range(0));
  const TScaleDocument& d = ScaleDocument(items);
  TMainForm& form = Form();
  const std::string grep =
      std::string("grep -rl ") + kLastWord + " '" + d.notesFolder + "' | wc -l > '" + InBenchFolder("grep.out") + "'";
  if (std::system(grep.c_str()) != 0) std::abort();  // grep's files as warm as the document
  TUserPathTimes& times = UserPathTimes()[items];
  const std::string last = ScaleItemPath(items - 1);
  int hits = 0;
  for (auto _ : state) {
    OpenScale(d, true);
    form.SelectNode(form.GetFirstNode());
    ConfigOptions.FindOptions =
        __TFindOptions(kLastWord, __TFindOptions::kInEditor, __TFindOptions::kRewind, __TFindOptions::kDown);
    const double g = Seconds([&] {
      if (std::system(grep.c_str()) != 0) std::abort();
    });
    const double first = Seconds([&] { form.Menu_FindNextClick(&form); });
    hits = int(form.GetNodePath(form.SelectedNode()) == last);
    BenchPrompts().AnswerMessageBox(IDYES);  // "Search next '...' not found. Do you want to rewind ...?"
    const double again = Seconds([&] { form.Menu_FindNextClick(&form); });
    hits += int(form.GetNodePath(form.SelectedNode()) == last);
    times.grep.push_back(g);
    times.first.push_back(first);
    times.again.push_back(again);
    state.SetIterationTime(first + again);
    state.counters["grep_ms"] = g * 1e3;
    state.counters["first_ms"] = first * 1e3;
    state.counters["again_ms"] = again * 1e3;
  }
  state.counters["hits"] = hits;  // 2: both searches ended on the last item
}

double LoadAverage() {
  double load = 0;
  return ::getloadavg(&load, 1) == 1 ? load : -1;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintUserPathTable() {
  if (UserPathTimes().empty()) return;
  std::printf("\nFind from the first item, then Find next again (medians, ms; load average %.1f)\n", LoadAverage());
  std::printf("%8s %10s %10s %10s %10s %10s\n", "items", "grep", "first", "again", "first/grep", "again/grep");
  for (const auto& [items, t] : UserPathTimes()) {
    const double g = Median(t.grep), f = Median(t.first), a = Median(t.again);
    std::printf("%8d %10.1f %10.1f %10.1f %10.2f %10.3f\n", items, g * 1e3, f * 1e3, a * 1e3, f / g, a / g);
  }
}

void Register() {
  auto setup = [](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(1)->Repetitions(Reps())->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  };
  for (int items : ScaleSizes()) {
    const std::string n = std::to_string(items);
    for (int list = 0; list < 2; ++list) {
      const std::string what = list ? "/found_list" : "/find_next_to_last";
      setup(benchmark::RegisterBenchmark(("scale" + what + "/first/" + n).c_str(), BM_ScaleSearch)
                ->Args({items, list, 0}));
      setup(benchmark::RegisterBenchmark(("scale" + what + "/again/" + n).c_str(), BM_ScaleSearch)
                ->Args({items, list, 1}));
      setup(benchmark::RegisterBenchmark(("scale" + what + "/grep/" + n).c_str(), BM_ScaleGrep)->Args({items, list}));
    }
    setup(benchmark::RegisterBenchmark(("scale/find_then_next/" + n).c_str(), BM_ScaleFindThenNext)->Arg(items));
    setup(
        benchmark::RegisterBenchmark(("scale/notes_export_floor/" + n).c_str(), BM_ScaleExportFloor)->Args({items, 0}));
    setup(benchmark::RegisterBenchmark(("scale/notes_export_floor_threads/" + n).c_str(), BM_ScaleExportFloor)
              ->Args({items, 1}));
  }
}

}  // namespace

int main(int argc, char** argv) { return RunSearchBenchmarks(argc, argv, Register, PrintUserPathTable); }
