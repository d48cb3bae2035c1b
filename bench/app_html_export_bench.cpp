// The command "HTML file ..." at scale, beside its floor in the same run:
//
//   html/N        the first top-level item's N notes (each about 1.6 KB of
//                 text in eight paragraphs) exported as one page by the
//                 command, as the user runs it; N = 10,000 and 100,000
//   html_floor/N  the floor: the library exporting every note of the branch
//                 to a fresh file and the note turned into text, in a plain
//                 loop, nothing written
//
// Each html row also runs its floor in every iteration (counters floor_ms
// and x_floor, the ratio of the pair; which runs first alternates). peak_mb
// is the resident memory the work took above the open document's (the
// floor's own peak as floor_peak_mb), page_mb the size of the page.
//
// ORLUNE_HTML_SCALE (default 1) scales the notes; ORLUNE_HTML_REPS
// (default 3) repetitions; medians are reported.
#include <QApplication>
#include <QFile>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/my_tools.h"
#include "content/notes_store.h"
#include "controls/my_tree_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"
#include "bench_support.h"
#include "peak_memory.h"
#include "quiet_main_form.h"
#include "support/doc_builder.h"
#include "tools/html_export.h"
#include "tools/text_matching.h"

namespace fs = std::filesystem;

namespace {

TScriptedPrompts prompts;
TMainForm& Form() { return QuietMainForm(prompts); }
TDVK_DllWrapper& Dvk() { return *Form().Dvk(); }
int Reps() { return std::max(1, int(EnvNumber("ORLUNE_HTML_REPS", 3))); }
int Notes(int base) { return std::max(10, int(base * EnvNumber("ORLUNE_HTML_SCALE", 1.0))); }

const std::string kBranch = kDocRoot + "0\\";

std::string Note(int i) {
  std::string text;
  for (int p = 0; p < 8; ++p)
    text += "Paragraph " + std::to_string(p) + " of note " + std::to_string(i) +
            ": a line of plain words that a user wrote, with <angle> & ampersand marks, long enough to wrap "
            "once or twice in the editor's window.\\par ";
  return FormattedNote(text);
}

// A document of one top-level item with `notes` child items, each with a
// note; made once per size.
const std::string& Document(int notes) {
  static std::map<int, std::string> made;
  std::string& path = made[notes];
  if (!path.empty()) return path;
  path = InBenchFolder("html" + std::to_string(notes) + ".ozt");
  TDocBuilder doc(Dvk(), path);
  doc.Item("0").Title("Top");
  for (int i = 0; i < notes; ++i)
    doc.Item("0\\" + std::to_string(100000 + i)).Title("Note " + std::to_string(i)).Notes(Note(i));
  doc.Save();
  return path;
}

void Open(int notes) {
  if (Form().Document()) Form().CloseDocument();
  if (!Form().OpenDocument(Document(notes), true, false, false)) std::abort();
  ConfigOptions.programFolder = std::string(ORLUNE_PROGRAM_DIR) + "/";
  Form().SelectNode(Form().MyTreeView1->topLevelItem(0));
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The branch's item folders, as the window loads them.
std::vector<std::string> ItemFolders() {
  TFindEntries found;
  found.attrMask = -1;
  found.kinds = 2;
  Dvk().dvk_enum_entries(Form().Document(), kBranch.c_str(), &CollectEntryNames, false, intptr_t(&found));
  std::vector<std::string> folders{kBranch};
  for (int i = 0; i < found.folderNames.Count(); ++i) folders.push_back(kBranch + found.folderNames[i] + "\\");
  return folders;
}

struct TRun {
  double seconds = 0;
  double peakMb = 0;
};

// Every note of the branch exported to a fresh file and turned into text.
TRun FloorOnce(const std::vector<std::string>& folders) {
  TRun run;
  size_t chars = 0;
  TPeakMemory peak;
  run.seconds = Seconds([&] {
    int n = 0;
    for (const std::string& path : folders) {
      TFolderEntry* folder = Dvk().dvk_get_folder(Form().Document(), path.c_str(), false);
      TFileEntry* notes = folder ? Dvk().dvk_folder_getfile(folder, kNotesFileName, false) : nullptr;
      if (!notes) continue;
      const std::string file = InBenchFolder("floor" + std::to_string(n++) + ".rtf");
      if (Dvk().dvk_file_exportto(notes, file.c_str()) <= 0) std::abort();
      QFile in(QString::fromStdString(file));
      if (!in.open(QIODevice::ReadOnly)) std::abort();
      chars += size_t(NotesSearchText(in.readAll()).size());
      in.remove();
    }
  });
  run.peakMb = peak.PeakAboveStartMb();
  if (chars == 0) std::abort();
  return run;
}

// The command as the user runs it, the save dialog answered with a new
// page's name.
TRun ExportOnce(double* pageMb) {
  const std::string page = InBenchFolder("page.html");
  fs::remove(page);
  prompts.AnswerSaveFile(QString::fromStdString(page));
  TRun run;
  TPeakMemory peak;
  run.seconds = Seconds([] { ExportToHtmlCommand(Form()); });
  run.peakMb = peak.PeakAboveStartMb();
  if (!prompts.failures.empty() || !fs::exists(page)) std::abort();
  *pageMb = double(fs::file_size(page)) / (1024.0 * 1024.0);
  fs::remove(page);
  return run;
}

bool FloorFirst() {
  static int turn = 0;
  return turn++ % 2;
}

void BM_Html(benchmark::State& state) {
  const int notes = Notes(int(state.range(0)));
  Open(notes);
  const std::vector<std::string> folders = ItemFolders();
  double pageMb = 0;
  for (auto _ : state) {
    const bool floorFirst = FloorFirst();
    const TRun before = floorFirst ? FloorOnce(folders) : TRun();
    const TRun run = ExportOnce(&pageMb);
    const TRun floor = floorFirst ? before : FloorOnce(folders);
    state.SetIterationTime(run.seconds);
    state.counters["floor_ms"] = floor.seconds * 1000;
    state.counters["x_floor"] = run.seconds / floor.seconds;
    state.counters["peak_mb"] = run.peakMb;
    state.counters["floor_peak_mb"] = floor.peakMb;
  }
  state.counters["notes"] = notes;
  state.counters["page_mb"] = pageMb;
}

void BM_HtmlFloor(benchmark::State& state) {
  const int notes = Notes(int(state.range(0)));
  Open(notes);
  const std::vector<std::string> folders = ItemFolders();
  for (auto _ : state) {
    const TRun floor = FloorOnce(folders);
    state.SetIterationTime(floor.seconds);
    state.counters["peak_mb"] = floor.peakMb;
  }
  state.counters["notes"] = notes;
}

void Register() {
  const int reps = Reps();
  auto setup = [reps](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(1)->Repetitions(reps)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  };
  setup(benchmark::RegisterBenchmark("html", BM_Html)->Arg(10000)->Arg(100000));
  setup(benchmark::RegisterBenchmark("html_floor", BM_HtmlFloor)->Arg(10000)->Arg(100000));
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
