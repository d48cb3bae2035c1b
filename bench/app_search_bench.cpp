// The outline search: a found-list search for a rare word in each scope,
// beside its floor in the same run (the library walking the same folders,
// exporting the same notes and files each to a new name of the folder the
// program reads back from and scanning their bytes; notes after turning the
// rich text into text). The search at scale, notes only, is
// app_search_scale_bench.
//
// The document: 5,000 items up to 8 deep, formatted notes of 2 to 20 KB,
// four attachments per item (1 to 200 KB, half zlib-packed text, half stored
// bytes) and a file-link shortcut to a disk file on every tenth item.
// ORLUNE_SEARCH_SCALE (default 1) scales the items; each row runs
// ORLUNE_SEARCH_REPS times (default 3) and reports the median. Counters:
// rows found, temporary files and folders left over, the resident memory
// before the walk and its rise during the walk (sampled every few
// milliseconds), and the process's peak RSS in MB.
//
// Beside the rows of each scope: the sum of the title, note and name floors
// (the goal of the three scopes searched together), and the Esc response:
// an Esc press posted to the window from another thread part-way through a
// walk, recorded by the Esc poller's input filter at its next poll, and the
// time from the press to the search having stopped after the current item.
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

int Items() { return std::max(20, int(5000 * EnvNumber("ORLUNE_SEARCH_SCALE", 1.0))); }
// The storage paths below the root of every item, parents first.
std::vector<std::string> ItemPaths() {
  std::vector<std::string> paths;
  std::mt19937 random(5);
  std::vector<std::pair<std::string, int>> open{{"", 0}};
  for (int i = 0; i < Items(); ++i) {
    const auto& [parent, depth] = open[random() % open.size()];
    const std::string path = (parent.empty() ? "" : parent + "\\") + std::to_string(i);
    const int d = depth + 1;
    paths.push_back(path);
    if (d < 8) open.push_back({path, d});
  }
  return paths;
}

const std::string& Document() {
  static std::string path = [] {
    const std::string p = InBenchFolder("search.ozt");
    std::mt19937 random(23);
    std::vector<std::string> targets;
    for (int t = 0; t < 20; ++t) {
      targets.push_back(InBenchFolder("target" + std::to_string(t) + ".txt"));
      std::string bytes = Words(random, 200000);
      if (t == 7) bytes.replace(150000, std::strlen(kRare), kRare);
      QFile f(QString::fromStdString(targets.back()));
      f.open(QIODevice::WriteOnly);
      f.write(bytes.data(), qint64(bytes.size()));
    }
    TDocBuilder doc(Dvk(), p);
    const std::vector<std::string> items = ItemPaths();
    for (size_t i = 0; i < items.size(); ++i) {
      const bool rare = i % 997 == 3;  // a handful of hits per scope
      auto item = doc.Item(items[i]);
      item.Title(rare ? std::string("Title ") + kRare : "Item " + std::to_string(i));
      item.Notes(FormattedNote(Words(random, 2000 + random() % 18000) + (rare ? kRare : "")));
      for (int f = 0; f < 4; ++f) {
        const bool text = f % 2 == 0;
        std::string bytes = text ? Words(random, 1000 + random() % 199000) : std::string(1000 + random() % 199000, 'x');
        if (!text)
          for (char& c : bytes) c = char(random());
        if (rare && f == 0) bytes.replace(bytes.size() / 2, std::strlen(kRare), kRare);
        item.Attach("file" + std::to_string(f) + (text ? ".txt" : ".bin"), bytes,
                    text ? DVK_PACK_ZLIB : DVK_PACK_STORED, rare && f == 1 ? kRare : "comment");
      }
      if (i % 10 == 0) item.Shortcut("link.url", targets[(i / 10) % targets.size()]);
    }
    doc.Save();
    return p;
  }();
  return path;
}

// Files and folders anywhere in the run's temporary folder, outside its
// scratch folder, and the program's read-back folders in memory.
int TempEntries() {
  TMyString folder;
  if (!MyTools::GetTempFolder(folder)) return -1;
  const QString scratch = QDir(QString::fromStdString(BenchFolder())).absolutePath();
  int count = 0;
  QDirIterator it(QString::fromUtf8(folder.c_str()), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = QDir(it.next()).absolutePath();
    if (path != scratch && !path.startsWith(scratch + "/")) ++count;
  }
  const QString own = QStringLiteral("orlune-%1-*").arg(::geteuid());
  count += int(QDir("/dev/shm").entryList({own}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size());
  return count;
}

void OpenDocument() {
  TMainForm& form = Form();
  if (!form.Document() && !form.OpenDocument(Document(), true, false, false)) std::abort();
}

// ---- the program's search ----

void BM_Search(benchmark::State& state) {
  OpenDocument();
  TMainForm& form = Form();
  const int scope = int(state.range(0));
  const int tempBefore = TempEntries();
  int rows = 0;
  for (auto _ : state) {
    ClearFoundList(false);
    form.SelectNode(nullptr);
    __TFindOptions request(kRare, scope, __TFindOptions::kFoundList, __TFindOptions::kDown);
    TResidentSampler memory;
    state.SetIterationTime(Seconds([&] { RunFindStep(request); }));
    memory.Stop();
    rows = form.ListView2->RowCount();
    state.counters["rss_before_mb"] = memory.Start();
    state.counters["rss_rise_mb"] = memory.Rise();
  }
  state.counters["rows"] = rows;
  state.counters["temp_left"] = TempEntries() - tempBefore;
  state.counters["peak_rss_mb"] = PeakRssMb();
}

// The time from an Esc press to the search having stopped. The press is
// posted to the window from another thread part-way through the walk, as
// the window system would deliver it; the walk's next poll records it, the
// current item ends, "Cancel search ?" is answered Yes and the step returns.
// Each walk runs on the document just opened, so that it reads every note.
void BM_EscResponse(benchmark::State& state) {
  TMainForm& form = Form();
  const int scope = int(state.range(0));
  const auto delay = std::chrono::milliseconds(int(EnvNumber("ORLUNE_ESC_DELAY_MS", 40)));
  int late = 0, rows = 0;
  for (auto _ : state) {
    if (form.Document()) form.CloseDocument();
    OpenDocument();
    ClearFoundList(false);
    form.SelectNode(nullptr);
    BenchPrompts().AnswerMessageBox(IDYES);  // "Cancel search ?"
    __TFindOptions request(kRare, scope, __TFindOptions::kFoundList, __TFindOptions::kDown);
    std::atomic<std::chrono::steady_clock::time_point::rep> pressed{0};
    const auto began = std::chrono::steady_clock::now();
    std::thread user([&] {
      std::this_thread::sleep_until(began + delay);
      pressed = std::chrono::steady_clock::now().time_since_epoch().count();
      QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    RunFindStep(request);
    const auto stopped = std::chrono::steady_clock::now();
    user.join();
    const auto press = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(pressed.load()));
    // A walk that ended before the press could not answer it.
    if (press > stopped) ++late;
    state.SetIterationTime(std::chrono::duration<double>(stopped - press).count());
    rows = form.ListView2->RowCount();
    QCoreApplication::processEvents();  // an unanswered press goes
  }
  state.counters["finished_before_press"] = late;
  state.counters["rows_before_stop"] = rows;
  state.counters["poll_interval_ms"] = kPollIntervalMs;
}

// ---- the floor: the library and a byte scan, nothing else ----

// One walk of the floor over every item for scope; its hits.
int FloorWalk(TStructStorageDocument* doc, const std::vector<std::string>& items, int scope) {
  const QString rare = kRare;
  TFloor floor{doc};
  for (const std::string& item : items) {
    const std::string path = kDocRoot + item + "\\";
    TFolderEntry* folder = Dvk().dvk_get_folder(doc, path.c_str(), false);
    if (scope & __TFindOptions::kInOutline) {
      const char* hint = Dvk().dvk_entry_gethint(reinterpret_cast<_TEntryBase*>(folder));
      floor.hits += FindWideText(UiFromDocBytes(hint ? hint : ""), rare, false, 0) >= 0;
    }
    if (scope & __TFindOptions::kInEditor) {
      TFileEntry* notes = Dvk().dvk_get_file(doc, (path + "_~_~_notes.rtf").c_str(), false);
      if (notes && Dvk().dvk_file_exportto(notes, floor.Fresh()) > 0) {
        QFile f(QString::fromStdString(floor.scratch));
        f.open(QIODevice::ReadOnly);
        floor.hits += NotesSearchText(f.readAll()).contains(rare, Qt::CaseInsensitive);
      }
    }
    if (scope & (__TFindOptions::kInFileName | __TFindOptions::kInFileBody)) {
      TFindEntries entries;
      entries.kinds = 1;
      Dvk().dvk_enum_entries(doc, path.c_str(), &CollectEntryNames, false, intptr_t(&entries));
      for (int i = 0; i < entries.fileNames.Count(); ++i) {
        const std::string& name = entries.fileNames[i];
        if (name == "_~_~_notes.rtf") continue;
        if (scope & __TFindOptions::kInFileName)
          floor.hits += FindWideText(UiFromDocBytes(entries.fileHints[i]), rare, false, 0) >= 0;
        if (!(scope & __TFindOptions::kInFileBody)) continue;
        if (name == "link.url") {
          if (!(scope & __TFindOptions::kInLinkedFile)) continue;
          TFileEntry* link = Dvk().dvk_get_file(doc, (path + name).c_str(), false);
          if (link && Dvk().dvk_file_exportto(link, floor.Fresh()) > 0) {
            QFile f(QString::fromStdString(floor.scratch));
            f.open(QIODevice::ReadOnly);
            const QByteArray text = f.readAll();
            const qsizetype at = text.indexOf("file://");
            const std::string target = text.mid(at + 7, text.indexOf('\r', at) - at - 7).toStdString();
            floor.hits += MyTools::FindBytesInFile(target.c_str(), kRare, false) >= 0;
          }
          continue;
        }
        floor.hits += floor.ExportAndScan(path + name);
      }
    }
  }
  if (!floor.scratch.empty()) std::remove(floor.scratch.c_str());
  return floor.hits;
}

// The floor of one scope, or with a second argument the sum of the floors of
// the scopes it lists, walked one after another.
void BM_Floor(benchmark::State& state) {
  TStructStorageDocument* doc = Dvk().dvk_open(Document().c_str(), true, nullptr);
  const std::vector<std::string> items = ItemPaths();
  std::vector<int> scopes{int(state.range(0))};
  if (state.range(1) != 0)
    scopes = {__TFindOptions::kInOutline, __TFindOptions::kInEditor, __TFindOptions::kInFileName};
  for (auto _ : state) {
    int hits = 0;
    state.SetIterationTime(Seconds([&] {
      for (int scope : scopes) hits += FloorWalk(doc, items, scope);
    }));
    state.counters["hits"] = hits;
  }
  Dvk().dvk_close(doc);
}

void Register() {
  const int reps = Reps();
  auto setup = [reps](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(1)->Repetitions(reps)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  };
  using F = __TFindOptions;
  const struct {
    const char* name;
    int scope;
  } scopes[] = {
      {"titles_notes_names", F::kInOutline | F::kInEditor | F::kInFileName},
      {"titles", F::kInOutline},
      {"notes", F::kInEditor},
      {"names_comments", F::kInFileName},
      {"bodies", F::kInFileBody},
      {"bodies_linked", F::kInFileBody | F::kInLinkedFile},
  };
  for (const auto& s : scopes) {
    setup(benchmark::RegisterBenchmark((std::string(s.name) + "/search").c_str(), BM_Search)->Arg(s.scope));
    setup(benchmark::RegisterBenchmark((std::string(s.name) + "/floor").c_str(), BM_Floor)->Args({s.scope, 0}));
    if (s.scope == (F::kInOutline | F::kInEditor | F::kInFileName))
      setup(benchmark::RegisterBenchmark("titles_notes_names/floor_sum", BM_Floor)->Args({s.scope, 1}));
  }
  setup(benchmark::RegisterBenchmark("esc_response/notes", BM_EscResponse)->Arg(F::kInEditor));
}

}  // namespace

int main(int argc, char** argv) { return search_bench::RunSearchBenchmarks(argc, argv, Register); }
