// Showing items in the web view: selecting an item shown through its stored
// web page with 20 pictures, and one shown through the album page of its
// picture, beside the floor: exporting the same files with the library alone
// into a fresh private folder and removing them again, as each view does.
// The window is shown, each selection comes after a user's pause (outside
// the time, so the window does what it does for a person choosing an item)
// and is followed by the events that paint it, so the page's layout and its
// pictures count as a user sees them;
// a second floor adds decoding each picture once, which no view can skip.
#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "bench_support.h"
#include "common/my_tools.h"
#include "controls/my_tree_view.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/escape_poller.h"
#include "platform/web_view.h"
#include "quiet_main_form.h"
#include "storage/dvk_api.h"

namespace {
constexpr int kPictures = 20;
const std::string kPageItem = "\\Ventrel\\data\\0\\";
const std::string kAlbumItem = "\\Ventrel\\data\\1\\";

std::string PictureName(int i) { return "pic" + std::to_string(i) + ".png"; }

QByteArray Png(int seed) {
  QImage image(320, 240, QImage::Format_RGB32);
  image.fill(QColor::fromHsv((seed * 37) % 360, 160, 200));
  QPainter painter(&image);
  for (int i = 0; i < 12; ++i) painter.drawEllipse(QRect(10 + 25 * i, 20 + (seed * 7 + i * 13) % 150, 60, 60));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void WriteDisk(const std::string& path, const QByteArray& bytes) {
  QFile f(QString::fromStdString(path));
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
}

// The files of the two items, as the library stores them.
struct TItemFiles {
  std::string item;
  std::vector<std::string> names;
};
const std::vector<TItemFiles>& Files() {
  static const std::vector<TItemFiles> files = [] {
    std::vector<TItemFiles> f{{kPageItem, {"index.htm"}}, {kAlbumItem, {"photo.png"}}};
    for (int i = 0; i < kPictures; ++i) f[0].names.push_back(PictureName(i));
    return f;
  }();
  return files;
}

// The document, made once per run: item 0 with a page naming 20 pictures,
// item 1 with one picture and a comment; neither has a note.
const std::string& Document() {
  static const std::string path = [] {
    const std::string p = InBenchFolder("display.ozt");
    WriteDisk(p, {});
    const std::string disk = InBenchFolder("content");
    TStructStorageDocument* doc = dvk_open(p.c_str(), false, nullptr);
    QByteArray page = "<html><body><h2>Trip report</h2>";
    for (int i = 0; i < kPictures; ++i) page += "<img src=\"" + QByteArray::fromStdString(PictureName(i)) + "\"> ";
    page += "</body></html>";
    auto import = [&](const std::string& entry, const QByteArray& bytes) {
      WriteDisk(disk, bytes);
      dvk_import_file(doc, entry.c_str(), disk.c_str());
    };
    dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(dvk_get_folder(doc, kPageItem.c_str(), true)), "Page");
    dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(dvk_get_folder(doc, kAlbumItem.c_str(), true)), "Album");
    import(kPageItem + "index.htm", page);
    for (int i = 0; i < kPictures; ++i) import(kPageItem + PictureName(i), Png(i));
    import(kAlbumItem + "photo.png", Png(99));
    dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(dvk_get_file(doc, (kAlbumItem + "photo.png").c_str(), false)),
                      "Evening at the lake");
    dvk_save(doc);
    dvk_close(doc);
    return p;
  }();
  return path;
}

// The floor: the same files exported by the library into a fresh private
// folder, then removed.
void BM_LibraryExportFloor(benchmark::State& state) {
  TStructStorageDocument* doc = dvk_open(Document().c_str(), true, nullptr);
  for (auto _ : state) {
    for (const TItemFiles& item : Files()) {
      TMyString folder;
      MyTools::MakeTempSubfolder(folder);
      for (const std::string& name : item.names)
        dvk_export_file(doc, (item.item + name).c_str(), MyTools::CombinePath(folder.c_str(), name).c_str());
      MyTools::RemoveTree(folder.c_str());
    }
  }
  dvk_close(doc);
}
BENCHMARK(BM_LibraryExportFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// A second floor, for reading the first: the same export, and each picture
// decoded once as any view that shows it must.
void BM_ExportAndDecodeFloor(benchmark::State& state) {
  TStructStorageDocument* doc = dvk_open(Document().c_str(), true, nullptr);
  for (auto _ : state) {
    for (const TItemFiles& item : Files()) {
      TMyString folder;
      MyTools::MakeTempSubfolder(folder);
      for (const std::string& name : item.names) {
        const std::string copy = MyTools::CombinePath(folder.c_str(), name);
        dvk_export_file(doc, (item.item + name).c_str(), copy.c_str());
        if (name.ends_with(".png")) benchmark::DoNotOptimize(QPixmap(QString::fromStdString(copy)).width());
      }
      MyTools::RemoveTree(folder.c_str());
    }
  }
  dvk_close(doc);
}
BENCHMARK(BM_ExportAndDecodeFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

TMainForm& Form() {
  static TScriptedPrompts prompts;
  static TMainForm& form = []() -> TMainForm& {
    TMainForm& f = QuietMainForm(prompts);
    ConfigOptions.BrowseInplace.DefWebFileMatches.Split("*.htm;*.png", ";");
    f.OpenDocument(Document(), true, false, false);
    f.resize(1000, 700);
    f.show();
    QApplication::processEvents();
    return f;
  }();
  return form;
}

// A user's pause before the next selection, left out of the time: the
// window has been idle for longer than the walks' first look at the events
// waits, as it is whenever a person chooses an item, and its event loop has
// run meanwhile, as it does while a person looks (the last page's pictures
// arriving are painted then, not in the next selection).
void UserPause(benchmark::State& state) {
  state.PauseTiming();
  QEventLoop pause;
  QTimer::singleShot(kPollIntervalMs + 10, &pause, &QEventLoop::quit);
  pause.exec();
  state.ResumeTiming();
}

// Selecting the page item and then the album item, each shown and painted:
// the pages with their text and the blank places of pictures still decoding;
// with allPictures, each page painted again once every picture of it is
// shown.
void SelectWebItems(benchmark::State& state, bool allPictures) {
  TMainForm& form = Form();
  TTreeNode* page = form.MyTreeView1->topLevelItem(0);
  TTreeNode* album = form.MyTreeView1->topLevelItem(1);
  for (auto _ : state) {
    for (TTreeNode* item : {page, album}) {
      UserPause(state);
      form.SelectNode(item);
      TWebView* view = form.WebBrowser();
      if (view) view->viewport()->repaint();
      QApplication::processEvents();
      if (!allPictures) continue;
      while (view && view->PendingPictures() > 0) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
      if (view) view->viewport()->repaint();
    }
  }
  state.counters["shown"] = form.IsWebBrowserShown() ? 1 : 0;
}

void BM_SelectWebItems(benchmark::State& state) { SelectWebItems(state, false); }
BENCHMARK(BM_SelectWebItems)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectWebItemsAllPictures(benchmark::State& state) { SelectWebItems(state, true); }
BENCHMARK(BM_SelectWebItemsAllPictures)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunWindowBenchmarks(argc, argv, [] {});
}
