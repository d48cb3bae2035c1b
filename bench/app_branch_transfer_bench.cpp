// Copying branches between documents at scale, each row beside its floor in
// the same run: the library alone exporting each file into the private
// folder and importing it into the destination.
//
//   export   a branch of 5,000 items and 20,000 files (200 MB, half of the
//            files zlib-packed text, half stored random bytes) into a new
//            document (ExportBranchToFile)
//   import1  a document whose root holds 2,000 items (the same branch)
//            imported below an empty item (ImportBranchFromFile)
//   import2  the same again into the same item: every top-level name
//            clashes, among 2,000 siblings
//   mirror   the whole document rebuilt into a copy (SaveMirrorCopy, fast
//            mirror off); the byte copy of the library beside it
//   chain    a chain of 1,997 nested items (as deep as a document may nest
//            them), one small file each, exported
//
// ORLUNE_TRANSFER_SCALE (default 1) scales the items, files and bytes; each
// row runs ORLUNE_TRANSFER_REPS times (default 3) and reports the median.
#include <QApplication>
#include <QFile>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/my_tools.h"
#include "controls/my_tree_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "bench_support.h"
#include "quiet_main_form.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"
#include "support/doc_builder.h"
#include "tools/branch_transfer.h"
#include "tools/copy_branch.h"

namespace {

double Scale() { return EnvNumber("ORLUNE_TRANSFER_SCALE", 1.0); }
int Reps() { return std::max(1, int(EnvNumber("ORLUNE_TRANSFER_REPS", 3))); }

int Items() { return std::max(10, int(5000 * Scale())); }
int Siblings() { return std::max(4, int(2000 * Scale())); }
int FilesPerItem() { return 4; }
// The library nests folders at most 2,000 deep from the package root, three of
// which are the outline's root folder.
int ChainDepth() { return 1997; }

TScriptedPrompts prompts;

TMainForm& Form() { return QuietMainForm(prompts); }
TDVK_DllWrapper& Dvk() { return *Form().Dvk(); }

// Closes the window's document, its changes dropped.
void CloseWithoutSaving() {
  if (Form().IsDocModified()) prompts.AnswerMessageBox(IDNO);
  if (!Form().CloseDocument()) std::abort();
}

// 10 KB on average: half text that zlib packs, half random bytes stored.
std::string Content(std::mt19937& random, bool text) {
  const size_t size = 1 + random() % 20000;
  std::string bytes;
  bytes.reserve(size + 16);
  if (text) {
    static const char* words[] = {"branch ", "item ", "note ", "outline ", "document ", "copy ", "of the ", "and "};
    while (bytes.size() < size) bytes += words[random() % 8];
    bytes.resize(size);
  } else {
    while (bytes.size() < size) bytes.push_back(char(random()));
  }
  return bytes;
}

// The item paths of the branch below "B": Siblings() children, the rest of
// the items spread one level below them.
std::vector<std::string> BranchItems() {
  std::vector<std::string> items;
  const int siblings = Siblings();
  for (int i = 0; i < siblings; ++i) items.push_back("B\\" + std::to_string(i));
  for (int i = 0; int(items.size()) < Items() - 1; ++i)
    items.push_back("B\\" + std::to_string(i % siblings) + "\\s" + std::to_string(i));
  return items;
}

void AddFiles(TDocBuilder::TItem&& item, std::mt19937& random, int n) {
  item.Title("Item " + std::to_string(random() % 100000));
  for (int f = 0; f < n; ++f) {
    const bool text = f % 2 == 0;
    item.Attach("file" + std::to_string(f) + (text ? ".txt" : ".bin"), Content(random, text),
                text ? DVK_PACK_ZLIB : DVK_PACK_STORED, "comment " + std::to_string(f));
  }
}

// The document with the branch "B", made once.
const std::string& Source() {
  static std::string path = [] {
    const std::string p = InBenchFolder("source.ozt");
    std::mt19937 random(17);
    TDocBuilder doc(Dvk(), p);
    AddFiles(doc.Item("B"), random, FilesPerItem());
    for (const std::string& item : BranchItems()) AddFiles(doc.Item(item), random, FilesPerItem());
    doc.Save();
    return p;
  }();
  return path;
}

// A document whose root holds the branch's content, made once by the engine.
const std::string& ImportSource() {
  static std::string path = [] {
    const std::string p = InBenchFolder("import.ozt");
    TStructStorageDocument* source = Dvk().dvk_open(Source().c_str(), true, nullptr);
    TDocBuilder dest(Dvk(), p);
    CopyBranchToDocument(Form(), source, dest.Document(), kDocRoot + "B\\", kDocRoot, 0, nullptr);
    dest.Save();
    Dvk().dvk_close(source);
    return p;
  }();
  return path;
}

// A chain of ChainDepth() items, one small file each.
const std::string& Chain() {
  static std::string path = [] {
    const std::string p = InBenchFolder("chain.ozt");
    TDocBuilder doc(Dvk(), p);
    std::string item = "C";
    for (int i = 0; i < ChainDepth(); ++i, item += "\\d") doc.Item(item).Attach("f.txt", "level " + std::to_string(i));
    doc.Save();
    return p;
  }();
  return path;
}

// Every file below folder, relative to it.
std::vector<std::string> FilesBelow(TStructStorageDocument* doc, const std::string& folder) {
  std::vector<std::string> out;
  std::vector<std::string> work{""};
  while (!work.empty()) {
    const std::string rel = work.back();
    work.pop_back();
    TFindEntries found;
    found.attrMask = -1;
    Dvk().dvk_enum_entries(doc, (folder + rel).c_str(), &CollectEntryNames, false, intptr_t(&found));
    for (int i = 0; i < found.fileNames.Count(); ++i) out.push_back(rel + found.fileNames[i]);
    for (int i = 0; i < found.folderNames.Count(); ++i) work.push_back(rel + found.folderNames[i] + "\\");
  }
  return out;
}

// The floor: each file exported into the private folder and imported into
// the destination, one at a time.
void FloorCopy(TStructStorageDocument* source, const std::string& from, TStructStorageDocument* dest,
               const std::string& to, const std::vector<std::string>& files) {
  TMyString temp;
  MyTools::MakeTempSubfolder(temp);
  int n = 0;
  for (const std::string& file : files) {
    const std::string disk = MyTools::CombinePath(temp.c_str(), "~zv" + std::to_string(n++));
    Dvk().dvk_export_file(source, (from + file).c_str(), disk.c_str());
    Dvk().dvk_import_file(dest, (to + file).c_str(), disk.c_str());
    std::remove(disk.c_str());
  }
  MyTools::RemoveTree(temp.c_str());
}

using Clock = std::chrono::steady_clock;
double Seconds(const std::function<void()>& body) {
  const auto start = Clock::now();
  body();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Count(benchmark::State& state, int64_t files) { state.counters["files"] = double(files); }

void EmptyFile(const std::string& path) { QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly); }

// ---- export ----

void BM_Export_Engine(benchmark::State& state) {
  TMainForm& form = Form();
  if (!form.OpenDocument(Source(), true, false, false)) std::abort();
  TTreeNode* branch = form.MyTreeView1->topLevelItem(0);
  const std::string out = InBenchFolder("export.ozt");
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] { ExportBranchToFile(form, branch, out); }));
    std::remove(out.c_str());
  }
  CloseWithoutSaving();
  Count(state, int64_t(Items()) * FilesPerItem());
}

void BM_Export_Floor(benchmark::State& state) {
  TStructStorageDocument* source = Dvk().dvk_open(Source().c_str(), true, nullptr);
  const std::vector<std::string> files = FilesBelow(source, kDocRoot + "B\\");
  const std::string out = InBenchFolder("floor.ozt");
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] {
      EmptyFile(out);
      TStructStorageDocument* dest = Dvk().dvk_open(out.c_str(), false, nullptr);
      FloorCopy(source, kDocRoot + "B\\", dest, kDocRoot + "B\\", files);
      Dvk().dvk_save(dest);
      Dvk().dvk_close(dest);
    }));
    std::remove(out.c_str());
  }
  Dvk().dvk_close(source);
  Count(state, int64_t(files.size()));
}

// ---- import, first and clashing ----

// An empty document with one item "t", open in the window; the item.
TTreeNode* OpenTarget(const std::string& path) {
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("t").Title("Target");
    doc.Save();
  }
  if (!Form().OpenDocument(path, false, false, false)) std::abort();
  return Form().MyTreeView1->topLevelItem(0);
}

void BM_Import_Engine(benchmark::State& state) {
  const bool clash = state.range(0) != 0;
  TMainForm& form = Form();
  const std::string& from = ImportSource();
  const std::string target = InBenchFolder("target.ozt");
  for (auto _ : state) {
    TTreeNode* item = OpenTarget(target);
    if (clash) ImportBranchFromFile(form, item, from);
    state.SetIterationTime(Seconds([&] { ImportBranchFromFile(form, item, from); }));
    CloseWithoutSaving();
    std::remove(target.c_str());
  }
  Count(state, int64_t(Items() - 1) * FilesPerItem());
}

void BM_Import_Floor(benchmark::State& state) {
  const bool clash = state.range(0) != 0;
  TStructStorageDocument* source = Dvk().dvk_open(ImportSource().c_str(), true, nullptr);
  const std::vector<std::string> files = FilesBelow(source, kDocRoot);
  const std::string target = InBenchFolder("floor_target.ozt");
  const std::string item = kDocRoot + "t\\";
  for (auto _ : state) {
    EmptyFile(target);
    TStructStorageDocument* dest = Dvk().dvk_open(target.c_str(), false, nullptr);
    if (clash) FloorCopy(source, kDocRoot, dest, item, files);
    // The second copy goes to new names, as the engine's clashing copy does.
    state.SetIterationTime(Seconds([&] { FloorCopy(source, kDocRoot, dest, clash ? item + "c" : item, files); }));
    Dvk().dvk_close(dest);
    std::remove(target.c_str());
  }
  Dvk().dvk_close(source);
  Count(state, int64_t(files.size()));
}

// ---- mirror ----

void BM_Mirror_Engine(benchmark::State& state) {
  TMainForm& form = Form();
  if (!form.OpenDocument(Source(), true, false, false)) std::abort();
  ConfigOptions.DataSafe.FastMirror = state.range(0) != 0;
  const std::string out = InBenchFolder("mirror.ozt");
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] { SaveMirrorCopy(form, out); }));
    std::remove(out.c_str());
  }
  ConfigOptions.DataSafe.FastMirror = true;
  CloseWithoutSaving();
  Count(state, int64_t(Items()) * FilesPerItem());
}

void BM_Mirror_Floor(benchmark::State& state) {
  TStructStorageDocument* source = Dvk().dvk_open(Source().c_str(), true, nullptr);
  const std::vector<std::string> files = FilesBelow(source, kDocRoot);
  const std::string out = InBenchFolder("floor_mirror.ozt");
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] {
      EmptyFile(out);
      TStructStorageDocument* dest = Dvk().dvk_open(out.c_str(), false, nullptr);
      FloorCopy(source, kDocRoot, dest, kDocRoot, files);
      Dvk().dvk_copy_docpwd(source, dest);
      Dvk().dvk_save(dest);
      Dvk().dvk_close(dest);
    }));
    std::remove(out.c_str());
  }
  Dvk().dvk_close(source);
  Count(state, int64_t(files.size()));
}

// ---- a deep chain ----

void BM_Chain_Engine(benchmark::State& state) {
  TMainForm& form = Form();
  if (!form.OpenDocument(Chain(), true, false, false)) std::abort();
  TTreeNode* top = form.MyTreeView1->topLevelItem(0);
  const std::string out = InBenchFolder("chain_out.ozt");
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] { ExportBranchToFile(form, top, out); }));
    std::remove(out.c_str());
  }
  CloseWithoutSaving();
  Count(state, ChainDepth());
}

void BM_Chain_Floor(benchmark::State& state) {
  TStructStorageDocument* source = Dvk().dvk_open(Chain().c_str(), true, nullptr);
  const std::vector<std::string> files = FilesBelow(source, kDocRoot + "C\\");
  const std::string out = InBenchFolder("chain_floor.ozt");
  for (auto _ : state) {
    state.SetIterationTime(Seconds([&] {
      EmptyFile(out);
      TStructStorageDocument* dest = Dvk().dvk_open(out.c_str(), false, nullptr);
      FloorCopy(source, kDocRoot + "C\\", dest, kDocRoot + "C\\", files);
      Dvk().dvk_save(dest);
      Dvk().dvk_close(dest);
    }));
    std::remove(out.c_str());
  }
  Dvk().dvk_close(source);
  Count(state, int64_t(files.size()));
}

void Register() {
  const int reps = Reps();
  auto setup = [reps](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(1)->Repetitions(reps)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  };
  setup(benchmark::RegisterBenchmark("export/engine", BM_Export_Engine));
  setup(benchmark::RegisterBenchmark("export/floor", BM_Export_Floor));
  setup(benchmark::RegisterBenchmark("import1/engine", BM_Import_Engine)->Arg(0));
  setup(benchmark::RegisterBenchmark("import1/floor", BM_Import_Floor)->Arg(0));
  setup(benchmark::RegisterBenchmark("import2_clashing/engine", BM_Import_Engine)->Arg(1));
  setup(benchmark::RegisterBenchmark("import2_clashing/floor", BM_Import_Floor)->Arg(1));
  setup(benchmark::RegisterBenchmark("mirror_rebuilt/engine", BM_Mirror_Engine)->Arg(0));
  setup(benchmark::RegisterBenchmark("mirror_rebuilt/floor", BM_Mirror_Floor));
  setup(benchmark::RegisterBenchmark("mirror_fast/library", BM_Mirror_Engine)->Arg(1));
  setup(benchmark::RegisterBenchmark("chain1997/engine", BM_Chain_Engine));
  setup(benchmark::RegisterBenchmark("chain1997/floor", BM_Chain_Floor));
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
