// The outline search at scale: a found-list search for a rare word in each
// scope, beside its floor in the same run (the library walking the same
// folders, exporting the same notes and files each to a new name of the
// folder the program reads back from and scanning their bytes; notes after
// turning the rich text into text). The "scale" rows search the notes of
// 10,000 and 100,000 items (ORLUNE_SEARCH_SIZES, e.g. "2000,10000"): Find
// next from the first item to the last and the found list, on the document
// just opened and again with nothing changed, beside `grep -rl` over the
// same notes as RTF files and the library's part of reading every note,
// one after another and on the search's worker threads. The row
// scale/find_then_next is the user's path: Find from the first item, then
// Find next again, each repetition beside grep, with a table of their
// ratios to grep printed at the end (ORLUNE_SEARCH_SIZES=30000
// --benchmark_filter=find_then runs it alone).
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

namespace {

int Items() { return std::max(20, int(5000 * EnvNumber("ORLUNE_SEARCH_SCALE", 1.0))); }
int Reps() { return std::max(1, int(EnvNumber("ORLUNE_SEARCH_REPS", 3))); }
constexpr const char* kRare = "quokkaword";

TScriptedPrompts prompts;
TMainForm& Form() { return QuietMainForm(prompts); }
TDVK_DllWrapper& Dvk() { return *Form().Dvk(); }

std::string Words(std::mt19937& random, size_t size) {
  static const char* words[] = {"outline ", "note ", "item ", "budget ", "plan ", "search ", "of the ", "and "};
  std::string text;
  text.reserve(size + 16);
  while (text.size() < size) text += words[random() % 8];
  text.resize(size);
  return text;
}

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

template <typename Work>
double Seconds(Work&& work) {
  const auto began = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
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
    prompts.AnswerMessageBox(IDYES);  // "Cancel search ?"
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
          for (size_t i = from; i < std::min(entries.size(), from + 2048); ++i) batch.push_back({nullptr, entries[i], {}, false});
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
  const std::string grep = std::string("grep -rl ") + kLastWord + " '" + d.notesFolder + "' | wc -l > '" +
                           InBenchFolder("grep.out") + "'";
  if (std::system(grep.c_str()) != 0) std::abort();  // grep's files as warm as the document
  TUserPathTimes& times = UserPathTimes()[items];
  const std::string last = ScaleItemPath(items - 1);
  int hits = 0;
  for (auto _ : state) {
    OpenScale(d, true);
    form.SelectNode(form.GetFirstNode());
    ConfigOptions.FindOptions = __TFindOptions(kLastWord, __TFindOptions::kInEditor, __TFindOptions::kRewind,
                                               __TFindOptions::kDown);
    const double g = Seconds([&] {
      if (std::system(grep.c_str()) != 0) std::abort();
    });
    const double first = Seconds([&] { form.Menu_FindNextClick(&form); });
    hits = int(form.GetNodePath(form.SelectedNode()) == last);
    prompts.AnswerMessageBox(IDYES);  // "Search next '...' not found. Do you want to rewind ...?"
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
  std::printf("\nFind from the first item, then Find next again (medians, ms; load average %.1f)\n",
              LoadAverage());
  std::printf("%8s %10s %10s %10s %10s %10s\n", "items", "grep", "first", "again", "first/grep", "again/grep");
  for (const auto& [items, t] : UserPathTimes()) {
    const double g = Median(t.grep), f = Median(t.first), a = Median(t.again);
    std::printf("%8d %10.1f %10.1f %10.1f %10.2f %10.3f\n", items, g * 1e3, f * 1e3, a * 1e3, f / g, a / g);
  }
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
    setup(benchmark::RegisterBenchmark(("scale/notes_export_floor/" + n).c_str(), BM_ScaleExportFloor)
              ->Args({items, 0}));
    setup(benchmark::RegisterBenchmark(("scale/notes_export_floor_threads/" + n).c_str(), BM_ScaleExportFloor)
              ->Args({items, 1}));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The program's temporary folder is shared by every run of the same user;
  // this run gets one of its own, so what is left over in it is this run's.
  // ORLUNE_SEARCH_RUNTIME_BASE puts it elsewhere than /tmp, e.g. on tmpfs as
  // $XDG_RUNTIME_DIR is in a desktop session.
  const char* base = std::getenv("ORLUNE_SEARCH_RUNTIME_BASE");
  std::string templ = std::string(base && *base ? base : "/tmp") + "/orlune-search-bench-XXXXXX";
  char* runtime = templ.data();
  if (!mkdtemp(runtime)) return 1;
  setenv("XDG_RUNTIME_DIR", runtime, 1);
  const int result = RunWindowBenchmarks(argc, argv, Register);
  PrintUserPathTable();
  MyTools::RemoveTree(runtime);
  return result;
}
