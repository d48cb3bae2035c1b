// A document whose item has a 16 MB title (a pasted page, say): opening it
// until the window is painted with the item selected, beside the same
// document with a short title (the floor) and the library's own open and
// title read. The title is to cost the window no more than its bytes.
// Medians: --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <string>

#include "common/my_tools.h"
#include "controls/my_tree_view.h"
#include "mainform/main_form.h"
#include "quiet_main_form.h"
#include "storage/dvk_api.h"

namespace {
const std::string kRoot = "\\Ventrel\\data\\";
constexpr size_t kLongTitle = size_t(16) << 20;

// A document of three items, the middle one with a title of the given
// length, made once per run in the private temporary folder.
std::string MakeDocument(const char* name, size_t titleLength) {
  TMyString folder;
  MyTools::MakeTempSubfolder(folder);
  const std::string p = MyTools::CombinePath(folder.c_str(), name);
  QFile(QString::fromStdString(p)).open(QIODevice::WriteOnly);
  TStructStorageDocument* doc = dvk_open(p.c_str(), false, nullptr);
  std::string title;
  title.reserve(titleLength);
  while (title.size() < titleLength) title += "A pasted page title, word after word. ";
  title.resize(titleLength);
  for (int i = 0; i < 3; ++i) {
    TFolderEntry* e = dvk_get_folder(doc, (kRoot + std::to_string(i) + "\\").c_str(), true);
    dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(e), i == 1 ? title.c_str() : "Short");
  }
  dvk_save(doc);
  dvk_close(doc);
  return p;
}

const std::string& LongTitleDocument() {
  static const std::string path = MakeDocument("long-title.ozt", kLongTitle);
  return path;
}
const std::string& ShortTitleDocument() {
  static const std::string path = MakeDocument("short-title.ozt", 20);
  return path;
}

TMainForm& Form() {
  static TScriptedPrompts prompts;
  static TMainForm& form = []() -> TMainForm& {
    TMainForm& f = QuietMainForm(prompts);
    ShowAtBenchSize(f);
    return f;
  }();
  return form;
}

// Open, select the item with the title, paint the window, close.
void OpenAndShow(benchmark::State& state, const std::string& path) {
  TMainForm& form = Form();
  for (auto _ : state) {
    form.OpenDocument(path, true, false, false);
    form.SelectNode(form.MyTreeView1->topLevelItem(1));
    QApplication::processEvents();
    state.PauseTiming();
    form.CloseDocument();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_LibraryOpenAndReadTitle(benchmark::State& state) {
  const std::string& path = LongTitleDocument();
  for (auto _ : state) {
    TStructStorageDocument* doc = dvk_open(path.c_str(), true, nullptr);
    TFolderEntry* e = dvk_get_folder(doc, (kRoot + "1\\").c_str(), false);
    benchmark::DoNotOptimize(std::string(dvk_entry_gethint(reinterpret_cast<_TEntryBase*>(e))).size());
    dvk_close(doc);
  }
}
BENCHMARK(BM_LibraryOpenAndReadTitle)->Unit(benchmark::kMillisecond);

void BM_OpenAndShowShortTitle(benchmark::State& state) { OpenAndShow(state, ShortTitleDocument()); }
BENCHMARK(BM_OpenAndShowShortTitle)->Unit(benchmark::kMillisecond);

void BM_OpenAndShow16MBTitle(benchmark::State& state) { OpenAndShow(state, LongTitleDocument()); }
BENCHMARK(BM_OpenAndShow16MBTitle)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
