// Disk imports and exports at scale, each beside its floor in the same run:
//
//   import/mode0..2  a disk tree of 1,000 folders and 20,000 files (200 MB)
//                    imported below an item (RunFolderImport); floor: the
//                    library importing the same files in a plain loop
//   export           the mode-0 branch written to a disk folder tree by the
//                    command "Disk directory ..."; floor: the library
//                    exporting the same files into the same folders in a
//                    plain loop
//   siblings         1,000 and 2,000 sibling items of one title exported;
//                    floor: the library listing the same items and their
//                    titles and the same numbered folders made in a plain
//                    loop
//
// import/mode0, export/tree and export/siblings also run their floor in each
// iteration (counters floor_ms and x_floor, the ratio of the pair), so the
// ratio is taken under the same load; the floor rows run it alone. peak_mb
// is the resident memory the export took above the open document's.
// The HTML page export has its own benchmark (app_html_export_bench).
//
// ORLUNE_DISK_SCALE (default 1) scales folders and files; each row runs
// ORLUNE_DISK_REPS times (default 3) and reports the median.
#include <QApplication>
#include <QTreeWidget>
#include <sys/stat.h>
#include <unistd.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/my_tools.h"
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
#include "tools/folder_export.h"
#include "tools/folder_import.h"
#include "tools/locate_path.h"

namespace fs = std::filesystem;

namespace {

double Scale() { return EnvNumber("ORLUNE_DISK_SCALE", 1.0); }
int Reps() { return std::max(1, int(EnvNumber("ORLUNE_DISK_REPS", 3))); }
int Folders() { return std::max(2, int(1000 * Scale())); }
constexpr int kFilesPerFolder = 20;
constexpr int kFileBytes = 10 * 1000;

TScriptedPrompts prompts;
TMainForm& Form() { return QuietMainForm(prompts); }
TDVK_DllWrapper& Dvk() { return *Form().Dvk(); }

// Half text, half random bytes, in folders of ten sub-folders each.
const std::string& DiskTree() {
  static const std::string root = [] {
    const std::string r = BenchFolder() + "/tree";
    std::mt19937 random(7);
    for (int f = 0; f < Folders(); ++f) {
      const std::string dir = r + "/g" + std::to_string(f / 10) + "/f" + std::to_string(f);
      fs::create_directories(dir);
      for (int i = 0; i < kFilesPerFolder; ++i) {
        std::string bytes(kFileBytes, ' ');
        if (i % 2)
          for (char& c : bytes) c = char(random());
        else
          for (int k = 0; k < kFileBytes; ++k) bytes[k] = "lorem ipsum dolor sit amet\n"[k % 27];
        std::ofstream(dir + "/file" + std::to_string(i) + ".dat", std::ios::binary) << bytes;
      }
    }
    return r;
  }();
  return root;
}

// The tree's files in the order the import takes them.
std::vector<std::string> DiskFiles() {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(DiskTree()))
    if (e.is_regular_file()) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The work's wall time, begun with nothing waiting to be written: the
// generated tree and the documents of earlier rows are flushed first, so no
// row pays for another's writeback.
double Seconds(const std::function<void()>& work) {
  ::sync();
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A fresh document with one item "0", open in the window and selected.
void OpenFresh(const std::string& name) {
  const std::string path = BenchFolder() + "/" + name;
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Base");
    doc.Save();
  }
  Form().OpenDocument(path, false, false, false);
  Form().SelectNode(Form().MyTreeView1->topLevelItem(0));
}

void CloseWithoutSaving() {
  if (Form().IsDocModified()) prompts.AnswerMessageBox(IDNO);
  if (!Form().CloseDocument()) std::abort();
}

// Which of a pair runs first alternates over the run's repetitions, so a
// drift in the machine's load falls on both alike.
bool FloorFirst() {
  static int turn = 0;
  return turn++ % 2;
}

// Reports a floor measured in the same iteration as the user's path, and
// the path's time as a multiple of it.
void ReportFloor(benchmark::State& state, double seconds, double floor) {
  state.counters["floor_ms"] = floor * 1000;
  state.counters["x_floor"] = seconds / floor;
}

// The library importing the same files in a plain loop into a fresh
// document, into the same tree of folders under the same names.
double ImportFloorOnce(const std::vector<std::string>& files) {
  OpenFresh("import_floor.ozt");
  TStructStorageDocument* doc = Form().Document();
  const double seconds = Seconds([&] {
    std::string madeFolder;
    for (const std::string& file : files) {
      std::string entry = kDocRoot + "0\\0\\" + file.substr(DiskTree().size() + 1);
      std::replace(entry.begin(), entry.end(), '/', '\\');
      const std::string folder = entry.substr(0, entry.rfind('\\') + 1);
      if (folder != madeFolder) Dvk().dvk_get_folder(doc, folder.c_str(), true);
      madeFolder = folder;
      Dvk().dvk_import_file(doc, entry.c_str(), file.c_str());
    }
  });
  CloseWithoutSaving();
  return seconds;
}

// The import as the wizard runs it, below a fresh document's only item;
// mode 0 beside its floor in the same iteration.
void BM_Import(benchmark::State& state) {
  const int mode = int(state.range(0));
  const std::vector<std::string> files = mode == kImportFileBodies ? DiskFiles() : std::vector<std::string>();
  for (auto _ : state) {
    const bool floorFirst = !files.empty() && FloorFirst();
    const double before = floorFirst ? ImportFloorOnce(files) : 0;
    OpenFresh("import.ozt");
    const double seconds = Seconds([&] { RunFolderImport(Form(), mode, DiskTree(), "Tree", "*.*", "*.*", true); });
    CloseWithoutSaving();
    state.SetIterationTime(seconds);
    if (!files.empty()) ReportFloor(state, seconds, floorFirst ? before : ImportFloorOnce(files));
  }
  state.counters["files"] = double(Folders() * kFilesPerFolder);
}

void BM_Import_Floor(benchmark::State& state) {
  const std::vector<std::string> files = DiskFiles();
  for (auto _ : state) state.SetIterationTime(ImportFloorOnce(files));
}

// The mode-0 branch, imported once and saved.
const std::string& ImportedDocument() {
  static const std::string path = [] {
    OpenFresh("imported.ozt");
    RunFolderImport(Form(), kImportFileBodies, DiskTree(), "Tree", "*.*", "*.*", false);
    Form().SaveDocument(false);
    CloseWithoutSaving();
    return BenchFolder() + "/imported.ozt";
  }();
  return path;
}

// The branch's files, as paths below it ("g0\\f0\\file0.dat"), files
// before sub-folders as the export takes them.
void ListBranchFiles(TStructStorageDocument* doc, const std::string& base, const std::string& rel,
                     std::vector<std::string>* files) {
  TFindEntries found;
  found.attrMask = -1;
  Dvk().dvk_enum_entries(doc, (base + rel).c_str(), &CollectEntryNames, false, intptr_t(&found));
  for (int i = 0; i < found.fileNames.Count(); ++i) files->push_back(rel + found.fileNames[i]);
  for (int i = 0; i < found.folderNames.Count(); ++i)
    ListBranchFiles(doc, base, rel + found.folderNames[i] + "\\", files);
}

const std::string kBranch = kDocRoot + "0\\0\\";

// An empty folder of the scratch folder.
std::string EmptyFolder(const std::string& name) {
  const std::string out = BenchFolder() + "/" + name;
  fs::remove_all(out);
  fs::create_directories(out);
  return out;
}

// The library writing the branch's files into the same tree of folders, in
// a plain loop, from the open document.
double ExportFloorOnce(const std::vector<std::string>& files) {
  const std::string out = EmptyFolder("export_floor");
  TStructStorageDocument* doc = Form().Document();
  const double seconds = Seconds([&] {
    std::string madeFolder;
    for (const std::string& file : files) {
      std::string disk = out + "/" + file;
      std::replace(disk.begin(), disk.end(), '\\', '/');
      const std::string folder = disk.substr(0, disk.rfind('/'));
      if (folder != madeFolder) {
        for (size_t at = out.size() + 1; (at = folder.find('/', at)) != std::string::npos; ++at)
          ::mkdir(folder.substr(0, at).c_str(), 0777);
        ::mkdir(folder.c_str(), 0777);
        madeFolder = folder;
      }
      Dvk().dvk_export_file(doc, (kBranch + file).c_str(), disk.c_str());
    }
  });
  if (!fs::exists(out + "/g0/f0/file0.dat")) std::abort();
  return seconds;
}

// The user's command "Disk directory ...": the selected mode-0 branch
// written below the chosen folder, with the hint line and progress bar;
// beside its floor in the same iteration.
void BM_Export(benchmark::State& state) {
  Form().OpenDocument(ImportedDocument(), true, false, false);
  std::vector<std::string> files;
  ListBranchFiles(Form().Document(), kBranch, "", &files);
  for (auto _ : state) {
    const bool floorFirst = FloorFirst();
    const double before = floorFirst ? ExportFloorOnce(files) : 0;
    const std::string out = EmptyFolder("export");
    if (!SelectNodeByPath(kBranch.c_str())) std::abort();
    prompts.AnswerFolder(QString::fromStdString(out));
    const double seconds = Seconds([&] { ExportToWinFolderCommand(Form()); });
    if (!fs::exists(out + "/Tree/g0/f0/file0.dat")) std::abort();
    state.SetIterationTime(seconds);
    ReportFloor(state, seconds, floorFirst ? before : ExportFloorOnce(files));
  }
  CloseWithoutSaving();
}

void BM_Export_Floor(benchmark::State& state) {
  Form().OpenDocument(ImportedDocument(), true, false, false);
  std::vector<std::string> files;
  ListBranchFiles(Form().Document(), kBranch, "", &files);
  for (auto _ : state) state.SetIterationTime(ExportFloorOnce(files));
  CloseWithoutSaving();
}

// The library listing the siblings below "0" with their titles, and the
// numbered folders the export makes for one title, in a plain loop.
double SiblingsFloorOnce(int count) {
  const std::string out = EmptyFolder("siblings_floor");
  TStructStorageDocument* doc = Form().Document();
  const std::string base = kDocRoot + "0\\";
  return Seconds([&] {
    TFindEntries found;
    found.attrMask = -1;
    found.kinds = 2;
    Dvk().dvk_enum_entries(doc, base.c_str(), &CollectEntryNames, false, intptr_t(&found));
    if (found.folderNames.Count() != count) std::abort();
    for (int i = 0; i < found.folderNames.Count(); ++i) {
      TFolderEntry* sub = Dvk().dvk_get_folder(doc, (base + found.folderNames[i] + "\\").c_str(), false);
      const std::string title = Dvk().dvk_entry_gethint(reinterpret_cast<_TEntryBase*>(sub));
      const std::string name = out + "/" + title + (i ? std::to_string(i) : std::string());
      if (::mkdir(name.c_str(), 0777) != 0) std::abort();
    }
  });
}

// Siblings of one title: twice as many should cost twice as much.
void BM_Siblings(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string path = BenchFolder() + "/siblings.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Top");
    for (int i = 0; i < count; ++i) doc.Item("0\\" + std::to_string(i)).Title("Plan");
    doc.Save();
  }
  Form().OpenDocument(path, true, false, false);
  for (auto _ : state) {
    const bool floorFirst = FloorFirst();
    const double before = floorFirst ? SiblingsFloorOnce(count) : 0;
    const std::string out = EmptyFolder("siblings");
    TPeakMemory peak;
    const double seconds = Seconds([&] { ExportBranchToFolder(Form(), kDocRoot + "0\\", out, nullptr); });
    state.counters["peak_mb"] = peak.PeakAboveStartMb();
    state.SetIterationTime(seconds);
    ReportFloor(state, seconds, floorFirst ? before : SiblingsFloorOnce(count));
  }
  CloseWithoutSaving();
}

void Register() {
  const int reps = Reps();
  auto setup = [reps](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(1)->Repetitions(reps)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  };
  setup(benchmark::RegisterBenchmark("import/mode0", BM_Import)->Arg(0));
  setup(benchmark::RegisterBenchmark("import/mode1", BM_Import)->Arg(1));
  setup(benchmark::RegisterBenchmark("import/mode2", BM_Import)->Arg(2));
  setup(benchmark::RegisterBenchmark("import/floor", BM_Import_Floor));
  setup(benchmark::RegisterBenchmark("export/tree", BM_Export));
  setup(benchmark::RegisterBenchmark("export/floor", BM_Export_Floor));
  setup(benchmark::RegisterBenchmark("export/siblings", BM_Siblings)->Arg(1000)->Arg(2000));
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
