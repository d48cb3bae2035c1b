// The outline of a large document: opening a document of 100,000 items and
// showing its outline, and selecting items that carry 2 KB notes, each
// beside the library's own work on the same folders (the floor). The window
// is shown, so opening and selecting pay for painting it.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "common/my_tools.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "note_export_floor.h"
#include "quiet_main_form.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"
#include "storage/dvk_api.h"

namespace {
constexpr int kTop = 100, kMiddle = 10, kLeaves = 99;  // 100 + 1,000 + 99,000 items
constexpr int kNoteItems = 50;
const std::string kRoot = "\\Ventrel\\data\\";

std::string NotePath(int i) { return kRoot + std::to_string(i) + "\\0\\"; }

// The document, made once per run in the private temporary folder.
const std::string& Document() {
  static std::string path = [] {
    TMyString folder;
    MyTools::MakeTempSubfolder(folder);
    const std::string p = MyTools::CombinePath(folder.c_str(), "large.ozt");
    QFile(QString::fromStdString(p)).open(QIODevice::WriteOnly);
    TStructStorageDocument* doc = dvk_open(p.c_str(), false, nullptr);
    for (int t = 0; t < kTop; ++t)
      for (int m = 0; m < kMiddle; ++m)
        for (int l = 0; l < kLeaves; ++l) {
          const std::string f = kRoot + std::to_string(t) + "\\" + std::to_string(m) + "\\" + std::to_string(l) + "\\";
          TFolderEntry* e = dvk_get_folder(doc, f.c_str(), true);
          dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(e), ("Item " + std::to_string(l)).c_str());
        }
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Verdana;}}\\f0\\fs20 ";
    while (rtf.size() < 2040) rtf += "{\\b Some} words of a {\\i note}.\\par ";
    rtf += "}";
    const std::string disk = MyTools::CombinePath(folder.c_str(), "note.rtf");
    QFile n(QString::fromStdString(disk));
    n.open(QIODevice::WriteOnly);
    n.write(rtf.data(), qint64(rtf.size()));
    n.close();
    for (int i = 0; i < kNoteItems; ++i) dvk_import_file(doc, (NotePath(i) + "_~_~_notes.rtf").c_str(), disk.c_str());
    dvk_save(doc);
    dvk_close(doc);
    return p;
  }();
  return path;
}

// The floor: open, enumerate level by level the folders the outline loads,
// close. Like the outline, a level of many folders none of which has
// sub-folders is known so by one count of its branch, not enumerated folder
// by folder.
void BM_LibraryWalk(benchmark::State& state) {
  const std::string& path = Document();
  for (auto _ : state) {
    TStructStorageDocument* doc = dvk_open(path.c_str(), true, nullptr);
    std::vector<std::string> work{kRoot};
    int count = 0;
    TFindEntries found;
    while (!work.empty()) {
      const std::string folder = work.back();
      work.pop_back();
      found.Clear();
      found.kinds = 2;
      dvk_enum_entries(doc, folder.c_str(), &CollectEntryNames, false, intptr_t(&found));
      const int n = found.folderNames.Count();
      count += n;
      if (n >= 64) {
        TFolderEntry* f = dvk_get_folder(doc, folder.c_str(), false);
        if (dvk_folder_subfoldercount(f, true) == dvk_folder_subfoldercount(f, false)) continue;
      }
      for (int i = 0; i < n; ++i) work.push_back(folder + found.folderNames[i] + "\\");
    }
    dvk_close(doc);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_LibraryWalk)->Unit(benchmark::kMillisecond);

TMainForm& Form() {
  static TScriptedPrompts prompts;
  static TMainForm& form = []() -> TMainForm& {
    TMainForm& f = QuietMainForm(prompts);
    f.resize(1000, 700);
    f.show();
    QApplication::processEvents();
    return f;
  }();
  return form;
}

void BM_OpenAndShowOutline(benchmark::State& state) {
  const std::string& path = Document();
  TMainForm& form = Form();
  for (auto _ : state) {
    form.OpenDocument(path, true, false, false);
    QApplication::processEvents();  // the outline is drawn
    state.PauseTiming();
    form.CloseDocument();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenAndShowOutline)->Unit(benchmark::kMillisecond);

// The floor of a selection: the item's folder and its note exported to a
// new name, read back and removed, as the editor loads it.
void BM_LibraryNoteExport(benchmark::State& state) {
  const std::string& path = Document();
  TStructStorageDocument* doc = dvk_open(path.c_str(), true, nullptr);
  TMyString folder;
  MyTools::MakeTempSubfolder(folder);
  int i = 0;
  unsigned long exported = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadNoteThroughFreshFile(doc, NotePath(i), folder.c_str(), &exported));
    i = (i + 1) % kNoteItems;
  }
  dvk_close(doc);
  MyTools::RemoveTree(folder.c_str());
}
BENCHMARK(BM_LibraryNoteExport)->Unit(benchmark::kMicrosecond);

// What showing the note costs in the editor alone: the same 2 KB of rich
// text loaded from memory, laid out by the visible editor.
void BM_EditorLoadOnly(benchmark::State& state) {
  TMainForm& form = Form();
  const std::string& path = Document();
  TStructStorageDocument* doc = dvk_open(path.c_str(), true, nullptr);
  TMyString folder;
  MyTools::MakeTempSubfolder(folder);
  const std::string disk = MyTools::CombinePath(folder.c_str(), "note");
  dvk_export_file(doc, (NotePath(0) + "_~_~_notes.rtf").c_str(), disk.c_str());
  dvk_close(doc);
  QFile in(QString::fromStdString(disk));
  in.open(QIODevice::ReadOnly);
  const QByteArray rtf = in.readAll();
  MyTools::RemoveTree(folder.c_str());
  form.MyRichEdit1->SetStreamFormat(sfRichText);
  for (auto _ : state) {
    QBuffer buffer;
    buffer.setData(rtf);
    buffer.open(QIODevice::ReadOnly);
    form.MyRichEdit1->Clear();
    form.MyRichEdit1->Lines().LoadFromStream(buffer);
  }
  form.MyRichEdit1->SetStreamFormat(sfDefault);
}
BENCHMARK(BM_EditorLoadOnly)->Unit(benchmark::kMicrosecond);

void BM_SelectNoteItem(benchmark::State& state) {
  TMainForm& form = Form();
  form.OpenDocument(Document(), true, false, false);
  std::vector<TTreeNode*> items;
  for (int i = 0; i < kNoteItems; ++i) items.push_back(form.MyTreeView1->topLevelItem(i)->child(0));
  int i = 0;
  for (auto _ : state) {
    form.SelectNode(items[size_t(i)]);
    QApplication::processEvents();  // the note and the window are painted
    i = (i + 1) % kNoteItems;
  }
  form.CloseDocument();
}
BENCHMARK(BM_SelectNoteItem)->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
