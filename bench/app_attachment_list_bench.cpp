// The attachment list: loading an item with 5,000 attachments, selecting
// 200 items of 25 attachments each, and sorting the 5,000 rows, each beside
// the library's own work for the same rows (the floor): the enumeration, the
// file lookups and the entry reads, without any widget.
#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "common/my_tools.h"
#include "content/attachment_texts.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "note_export_floor.h"
#include "quiet_main_form.h"
#include "platform/scripted_prompts.h"
#include "storage/dvk_api.h"

namespace {
constexpr int kLargeCount = 5000;
constexpr int kSmallItems = 200, kSmallCount = 25;
const std::string kRoot = "\\Ventrel\\data\\";
const char* const kExtensions[] = {".txt", ".png", ".pdf", ".htm", ".zip", ".jpg", ".csv", ".rtf", ".mp3", ".doc"};

std::string ItemPath(int i) { return kRoot + std::to_string(i) + "\\"; }
std::string FileName(int i) { return "file" + std::to_string(i) + kExtensions[i % 10]; }

// The document, made once per run in the private temporary folder: item 0
// with 5,000 attachments, items 1 to 200 with 25 each and a 2 KB note.
const std::string& Document() {
  static std::string path = [] {
    TMyString folder;
    MyTools::MakeTempSubfolder(folder);
    const std::string p = MyTools::CombinePath(folder.c_str(), "attachments.ozt");
    QFile(QString::fromStdString(p)).open(QIODevice::WriteOnly);
    const std::string disk = MyTools::CombinePath(folder.c_str(), "content");
    QFile content(QString::fromStdString(disk));
    content.open(QIODevice::WriteOnly);
    content.write(QByteArray(600, 'x'));
    content.close();
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Verdana;}}\\f0\\fs20 ";
    while (rtf.size() < 2040) rtf += "{\\b Some} words of a {\\i note}.\\par ";
    rtf += "}";
    const std::string note = MyTools::CombinePath(folder.c_str(), "note.rtf");
    QFile noteFile(QString::fromStdString(note));
    noteFile.open(QIODevice::WriteOnly);
    noteFile.write(rtf.data(), qint64(rtf.size()));
    noteFile.close();
    TStructStorageDocument* doc = dvk_open(p.c_str(), false, nullptr);
    for (int item = 0; item <= kSmallItems; ++item) {
      TFolderEntry* f = dvk_get_folder(doc, ItemPath(item).c_str(), true);
      dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(f), ("Item " + std::to_string(item)).c_str());
      const int count = item == 0 ? kLargeCount : kSmallCount;
      for (int i = 0; i < count; ++i) dvk_import_file(doc, (ItemPath(item) + FileName(i)).c_str(), disk.c_str());
      if (item > 0) dvk_import_file(doc, (ItemPath(item) + "_~_~_notes.rtf").c_str(), note.c_str());
    }
    dvk_save(doc);
    dvk_close(doc);
    return p;
  }();
  return path;
}

// What the list needs of the library for one item.
int LibraryRows(TStructStorageDocument* doc, const std::string& item) {
  TFolderEntry* folder = dvk_get_folder(doc, item.c_str(), false);
  TFindEntries found;
  found.kinds = 1;
  dvk_enum_entries(doc, item.c_str(), &CollectEntryNames, false, intptr_t(&found));
  int64_t sum = 0;
  for (int i = 0; i < found.fileNames.Count(); ++i) {
    TFileEntry* file = dvk_folder_getfile(folder, found.fileNames[i].c_str(), false);
    auto* base = reinterpret_cast<_TEntryBase*>(file);
    sum += std::string_view(dvk_entry_getname(base)).size() + std::string_view(dvk_entry_gethint(base)).size();
    sum += dvk_file_getsize(file, false) + dvk_file_getsize(file, true) + dvk_entry_getappattr(base);
    sum += dvk_entry_gettime(base, 1).second + dvk_entry_gettime(base, 0).second;
    sum += dvk_file_getpackmethod(file) + dvk_file_getpacklevel(file);
  }
  benchmark::DoNotOptimize(sum);
  return found.fileNames.Count();
}

void BM_LibraryFloorLarge(benchmark::State& state) {
  TStructStorageDocument* doc = dvk_open(Document().c_str(), true, nullptr);
  for (auto _ : state) LibraryRows(doc, ItemPath(0));
  dvk_close(doc);
}
BENCHMARK(BM_LibraryFloorLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

TMainForm& Form() {
  static TScriptedPrompts prompts;
  static TMainForm& form = []() -> TMainForm& {
    TMainForm& f = QuietMainForm(prompts);
    f.OpenDocument(Document(), true, false, false);
    f.ShowAttachmentPane(true);
    f.resize(1000, 700);
    f.show();  // selections pay for painting
    QCoreApplication::processEvents();
    return f;
  }();
  return form;
}

void BM_LoadListLarge(benchmark::State& state) {
  TMainForm& form = Form();
  for (auto _ : state) form.LoadAttachmentList(ItemPath(0));
  state.counters["rows"] = form.ListView1->RowCount();
}
BENCHMARK(BM_LoadListLarge)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same list loaded after a list of 25 rows, as when the user comes from
// a small item: nearly every row is made rather than refilled.
void BM_LoadListLargeAfterSmall(benchmark::State& state) {
  TMainForm& form = Form();
  for (auto _ : state) {
    state.PauseTiming();
    form.LoadAttachmentList(ItemPath(1));
    state.ResumeTiming();
    form.LoadAttachmentList(ItemPath(0));
  }
  state.counters["rows"] = form.ListView1->RowCount();
}
BENCHMARK(BM_LoadListLargeAfterSmall)->Unit(benchmark::kMillisecond)->UseRealTime();

// The library's part of the 200 selections: each list's rows, and each
// note exported to a new name, read back and removed, as the editor loads it.
void BM_LibraryFloorSmallItems(benchmark::State& state) {
  TStructStorageDocument* doc = dvk_open(Document().c_str(), true, nullptr);
  TMyString folder;
  MyTools::MakeTempSubfolder(folder);
  unsigned long exported = 0;
  for (auto _ : state)
    for (int item = 1; item <= kSmallItems; ++item) {
      LibraryRows(doc, ItemPath(item));
      benchmark::DoNotOptimize(ReadNoteThroughFreshFile(doc, ItemPath(item), folder.c_str(), &exported));
    }
  dvk_close(doc);
  MyTools::RemoveTree(folder.c_str());
}
BENCHMARK(BM_LibraryFloorSmallItems)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list's own part of the selections below: the 200 lists loaded one
// after another, without the outline, the note and the status bar.
void BM_LoadListSmallItems(benchmark::State& state) {
  TMainForm& form = Form();
  for (auto _ : state)
    for (int item = 1; item <= kSmallItems; ++item) form.LoadAttachmentList(ItemPath(item));
  state.counters["rows"] = form.ListView1->RowCount();
}
BENCHMARK(BM_LoadListSmallItems)->Unit(benchmark::kMillisecond)->UseRealTime();

// Selecting each of the 200 items in turn, as the outline's selection
// change does it (note, attachment count, list), each selection followed by
// the work it leaves to the event loop: painting the window, the status
// bar's count of sub-items.
void BM_SelectSmallItems(benchmark::State& state) {
  TMainForm& form = Form();
  std::vector<TTreeNode*> items;
  for (int i = 1; i <= kSmallItems; ++i) items.push_back(form.MyTreeView1->topLevelItem(i));
  for (auto _ : state) {
    for (TTreeNode* item : items) {
      form.SelectNode(item);
      QCoreApplication::processEvents();
    }
  }
  state.counters["rows"] = form.ListView1->RowCount();
}
BENCHMARK(BM_SelectSmallItems)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sorting n rows of the large item by a column; the keys are made once per
// row, so the cost grows as n log n.
void BM_SortRows(benchmark::State& state) {
  TMainForm& form = Form();
  const int column = int(state.range(0));
  const int rows = int(state.range(1));
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  form.LoadAttachmentList(ItemPath(0));
  while (form.ListView1->RowCount() > rows) delete form.ListView1->topLevelItem(form.ListView1->RowCount() - 1);
  bool descending = false;
  for (auto _ : state) {
    form.SortAttachmentList(column, descending);
    descending = !descending;
  }
  state.SetComplexityN(rows);
}
BENCHMARK(BM_SortRows)
    ->ArgsProduct({{kColName, kColSize, kColModify, kColType, kColComment}, {625, 1250, 2500, 5000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
