// Reshaping a large outline through the window: moving an item among 10,000
// siblings, moving a branch of 10,000 items, sorting 10,000 sub-items and
// numbering 10,000 titles, each beside the library's own calls for the same
// change (the floor). The window's paints of the outline per command are
// counted too.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "common/my_tools.h"
#include "controls/my_tree_view.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"
#include "quiet_main_form.h"
#include "storage/dvk_api.h"
#include "tools/custom_sort.h"
#include "tools/outline_moves.h"
#include "tools/title_tools.h"

namespace {
constexpr int kSiblings = 10000;
const std::string kRoot = "\\Ventrel\\data\\";
// "flat": 10,000 sub-items; "branch": 100 items of 99 sub-items each plus
// itself (10,000 items); "a" and "b": the places the branch moves between.
const std::string kFlat = kRoot + "flat\\";
const std::string kA = kRoot + "a\\";
const std::string kB = kRoot + "b\\";

_TEntryBase* Entry(TFolderEntry* f) { return reinterpret_cast<_TEntryBase*>(f); }

const std::string& Document() {
  static std::string path = [] {
    TMyString folder;
    MyTools::MakeTempSubfolder(folder);
    const std::string p = MyTools::CombinePath(folder.c_str(), "reshape.ozt");
    QFile(QString::fromStdString(p)).open(QIODevice::WriteOnly);
    TStructStorageDocument* doc = dvk_open(p.c_str(), false, nullptr);
    dvk_entry_sethint(Entry(dvk_get_folder(doc, kFlat.c_str(), true)), "Flat");
    for (int i = 0; i < kSiblings; ++i)
      dvk_entry_sethint(Entry(dvk_get_folder(doc, (kFlat + std::to_string(i) + "\\").c_str(), true)),
                        ("Item " + std::to_string((i * 7919) % kSiblings)).c_str());
    dvk_entry_sethint(Entry(dvk_get_folder(doc, kA.c_str(), true)), "A");
    dvk_entry_sethint(Entry(dvk_get_folder(doc, kB.c_str(), true)), "B");
    const std::string branch = kA + "branch\\";
    for (int t = 0; t < 100; ++t)
      for (int l = 0; l < 99; ++l)
        dvk_get_folder(doc, (branch + std::to_string(t) + "\\" + std::to_string(l) + "\\").c_str(), true);
    dvk_save(doc);
    dvk_close(doc);
    return p;
  }();
  return path;
}

// A document of its own for each floor, so the window's copy stays as it is.
TStructStorageDocument* OpenFloorCopy() {
  const std::string copy = Document() + ".floor.ozt";
  QFile::remove(QString::fromStdString(copy));
  QFile::copy(QString::fromStdString(Document()), QString::fromStdString(copy));
  return dvk_open(copy.c_str(), false, nullptr);
}

// What the window asks the library for to show a folder's sub-items, level
// by level.
int EnumerateBranch(TStructStorageDocument* doc, const std::string& path) {
  std::vector<std::string> work{path};
  int count = 0;
  TFindEntries found;
  while (!work.empty()) {
    const std::string folder = work.back();
    work.pop_back();
    found.Clear();
    found.kinds = 2;
    found.attrMask = ~DVK_ATTR_REMOVED;
    dvk_enum_entries(doc, folder.c_str(), &CollectEntryNames, false, intptr_t(&found));
    for (int i = 0; i < found.folderNames.Count(); ++i) work.push_back(folder + found.folderNames[i] + "\\");
    count += found.folderNames.Count();
  }
  return count;
}

// What the window reads of an entry that arrived to show it in the outline.
void ReadShownEntry(_TEntryBase* arrived) {
  benchmark::DoNotOptimize(dvk_entry_getname(arrived));
  benchmark::DoNotOptimize(dvk_entry_gethint(arrived));
  benchmark::DoNotOptimize(dvk_entry_getattr(arrived));
}

TScriptedPrompts& Prompts() {
  static TScriptedPrompts prompts;
  return prompts;
}

TMainForm& Form() {
  static TMainForm& form = []() -> TMainForm& {
    TMainForm& f = QuietMainForm(Prompts());
    f.resize(900, 700);
    f.OpenDocument(Document(), false, false, false);
    return f;
  }();
  return form;
}

TTreeNode* Top(const QString& title) {
  auto found = Form().MyTreeView1->findItems(title, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.first();
}

// Paints of the outline's viewport while it lives and counts.
struct TPaintCount : QObject {
  explicit TPaintCount(QWidget* w) : widget(w) { w->installEventFilter(this); }
  ~TPaintCount() override { widget->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (counting && e->type() == QEvent::Paint) ++paints;
    return false;
  }
  QWidget* widget;
  bool counting = true;
  int paints = 0;
};

// Also fails the run when the window asked what the script did not answer:
// the command would then have measured nothing.
void ReportPaints(benchmark::State& state, const TPaintCount& count) {
  if (!Prompts().failures.empty() || Prompts().Pending() != 0) {
    state.SkipWithError(("unanswered or unasked prompt: " +
                         (Prompts().failures.empty() ? QString("pending") : Prompts().failures.front()))
                            .toStdString()
                            .c_str());
    Prompts().failures.clear();
  }
  state.counters["paints/cmd"] = benchmark::Counter(double(count.paints) / double(state.iterations()));
}

// ---- an item among 10,000 siblings, one step down and back up ----

void BM_Floor_MoveAmongSiblings(benchmark::State& state) {
  TStructStorageDocument* doc = OpenFloorCopy();
  const std::string item = kFlat + "5000\\";
  bool down = true;
  for (auto _ : state) {
    TFolderEntry* f = dvk_get_folder(doc, item.c_str(), false);
    const int index = dvk_entry_getindex(Entry(f));
    TFolderEntry* neighbour = dvk_get_folder(doc, (kFlat + "5001\\").c_str(), false);
    dvk_entry_getindex(Entry(neighbour));
    _TEntryBase* moved = dvk_move(doc, item.c_str(), kFlat.c_str(), down ? index + 1 : index - 1, kRenameOnClash);
    // The window shows the moved item: what it reads of it and of its
    // sub-items.
    ReadShownEntry(moved);
    benchmark::DoNotOptimize(EnumerateBranch(doc, item));
    down = !down;
  }
  dvk_close(doc);
}
BENCHMARK(BM_Floor_MoveAmongSiblings)->Unit(benchmark::kMicrosecond);

void BM_Window_MoveAmongSiblings(benchmark::State& state) {
  TMainForm& form = Form();
  TTreeNode* flat = Top("Flat");
  form.SelectNode(flat->child(5000));
  QApplication::processEvents();
  TPaintCount count(form.MyTreeView1->viewport());
  bool down = true;
  for (auto _ : state) {
    // What "Move down" and "Move up" of the menu and the toolbar run.
    form.Menu_MoveNodeClick(down ? form.Menu_MoveNodeDown : form.Menu_MoveNodeUp);
    QApplication::processEvents();
    down = !down;
  }
  ReportPaints(state, count);
}
BENCHMARK(BM_Window_MoveAmongSiblings)->Unit(benchmark::kMicrosecond);

// ---- a branch of 10,000 items from A to B and back ----

void BM_Floor_MoveBranch(benchmark::State& state) {
  TStructStorageDocument* doc = OpenFloorCopy();
  bool toB = true;
  for (auto _ : state) {
    const std::string from = (toB ? kA : kB) + "branch\\";
    const std::string to = toB ? kB : kA;
    ReadShownEntry(dvk_move(doc, from.c_str(), to.c_str(), kLastPosition, kRenameOnClash));
    // The window shows the moved branch: the same enumeration it makes.
    benchmark::DoNotOptimize(EnumerateBranch(doc, to + "branch\\"));
    toB = !toB;
  }
  dvk_close(doc);
}
BENCHMARK(BM_Floor_MoveBranch)->Unit(benchmark::kMillisecond);

void BM_Window_MoveBranch(benchmark::State& state) {
  TMainForm& form = Form();
  // The dragged branch is the selected item (under A or B, wherever an
  // earlier run left it); the move selects it again in its new place.
  bool toB = Top("A")->childCount() > 0;
  form.SelectNode(Top(toB ? "A" : "B")->child(0));
  QApplication::processEvents();
  TPaintCount count(form.MyTreeView1->viewport());
  for (auto _ : state) {
    TTreeNode* target = Top(toB ? "B" : "A");
    // The drag has come over the target and highlighted it before the drop.
    state.PauseTiming();
    count.counting = false;
    form.SetDropHighlight(target);
    QApplication::processEvents();
    count.counting = true;
    state.ResumeTiming();
    // A drop without keys, and "Move, child, last" chosen from the drop menu.
    Prompts().AnswerMenu("4. Move,Child,Last");
    form.DropTreeNode(target, Qt::NoModifier, QPoint());
    QApplication::processEvents();
    toB = !toB;
  }
  ReportPaints(state, count);
}
BENCHMARK(BM_Window_MoveBranch)->Unit(benchmark::kMillisecond);

// ---- sorting 10,000 sub-items by title, up and down in turn ----

void BM_Floor_Sort(benchmark::State& state) {
  TStructStorageDocument* doc = OpenFloorCopy();
  bool ascending = true;
  for (auto _ : state) {
    dvk_folder_sortbyhint(dvk_get_folder(doc, kFlat.c_str(), false), ascending, false, false);
    benchmark::DoNotOptimize(EnumerateBranch(doc, kFlat));
    ascending = !ascending;
  }
  dvk_close(doc);
}
BENCHMARK(BM_Floor_Sort)->Unit(benchmark::kMillisecond);

void BM_Window_Sort(benchmark::State& state) {
  TMainForm& form = Form();
  form.SelectNode(Top("Flat"));
  QApplication::processEvents();
  TPaintCount count(form.MyTreeView1->viewport());
  int order = 0;
  for (auto _ : state) {
    Prompts().AnswerDialog(QDialog::Accepted, [order](QDialog& dialog) {
      auto& d = static_cast<TDlgBox_CustomSort&>(dialog);
      d.SetSortKey(0);
      d.SetSortOrder(order);
      d.OKBtn->click();
    });
    form.Menu_SortOutlineClick(form.Menu_SortOutline);
    QApplication::processEvents();
    order = 1 - order;
  }
  ReportPaints(state, count);
}
BENCHMARK(BM_Window_Sort)->Unit(benchmark::kMillisecond);

// ---- numbering 10,000 titles ----

void BM_Floor_Number(benchmark::State& state) {
  TStructStorageDocument* doc = OpenFloorCopy();
  TFindEntries found;
  found.kinds = 2;
  dvk_enum_entries(doc, kFlat.c_str(), &CollectEntryNames, false, intptr_t(&found));
  for (auto _ : state) {
    for (int i = 0; i < found.folderNames.Count(); ++i) {
      _TEntryBase* e = Entry(dvk_get_folder(doc, (kFlat + found.folderNames[i] + "\\").c_str(), false));
      const std::string title = dvk_entry_gethint(e);
      dvk_entry_sethint(e, NumberedTitle(title, "", ". ", i + 1).c_str());
    }
  }
  dvk_close(doc);
}
BENCHMARK(BM_Floor_Number)->Unit(benchmark::kMillisecond);

void BM_Window_Number(benchmark::State& state) {
  TMainForm& form = Form();
  form.SelectNode(Top("Flat"));
  QApplication::processEvents();
  TPaintCount count(form.MyTreeView1->viewport());
  for (auto _ : state) {
    Prompts().AnswerMessageBox(IDYES);
    form.Menu_NumberItemsClick(form.Menu_NumberItems);
    QApplication::processEvents();
  }
  ReportPaints(state, count);
}
BENCHMARK(BM_Window_Number)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
