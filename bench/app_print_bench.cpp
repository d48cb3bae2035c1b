// Printing at scale, through the calls the print dialog and the preview make,
// each row beside its floor in the same run:
//
//   compose/N        the whole outline of N items with formatted notes
//                    composed into the staging document (N = 500, 1000, 2000:
//                    the cost per item must stay flat; 3,000 and 30,000
//                    beside the floor)
//   count600/N       the N-item document laid out and its pages counted on
//                    the printer at 600 dpi, layout kept from nothing
//   qt_layout/N      the floor: Qt laying out the same composed text alone,
//                    in pages of the same text rectangle
//   print_pdf        all its pages printed into a PDF at 600 dpi (count,
//                    bands and text), layout kept from nothing
//   qt_print         the floor: Qt's own QTextDocument::print of the same
//                    staging document into a PDF at 600 dpi
//   print_branch100k a branch of 20 items whose titles and notes come to
//                    about 100,000 characters, composed, printed into a PDF
//                    at 600 dpi by the print dialog's job (chars: the
//                    composed length; compose_ms: the composition before)
//   qt_print_branch100k  the floor: QTextDocument::print of the same
//                    composed text into a QPrinter PDF at 600 dpi
//   repaint/P        one preview paint of the last page of a P-page document
//                    (P about 50 and 500): the cost of one page, not of P
//   preview_pages/N  the preview of the N-item document opened and every
//                    page shown in turn; the time is per page shown
//
// The rows at 3,000 and 30,000 items run their floor (qt_layout) in each
// iteration: floor_ms and x_floor, the ratio of the pair. peak_mb is the
// resident memory the work took above the open document's; grow_mb, of the
// preview, what memory grew from the first page shown to the last.
//
// ORLUNE_PRINT_REPS (default 3) repetitions per row; medians are reported.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPrinter>
#include <QTextFrame>
#include <QTextDocument>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "common/my_tools.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "controls/win_paint_box.h"
#include "foundation/config_options.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "platform/printer.h"
#include "platform/scripted_prompts.h"
#include "bench_support.h"
#include "peak_memory.h"
#include "quiet_main_form.h"
#include "support/doc_builder.h"
#include "tools/page_setup_dialog.h"
#include "tools/print_compose.h"
#include "tools/print_preview.h"

namespace {

TScriptedPrompts prompts;

int Reps() {
  const char* text = std::getenv("ORLUNE_PRINT_REPS");
  return std::max(1, text && *text ? std::atoi(text) : 3);
}

TMainForm& Form() { return QuietMainForm(prompts); }

std::string Note(int item) {
  const std::string id = std::to_string(item);
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 ";
  rtf += "\\b Item " + id + "\\b0 : \\i a note\\i0  with \\cf1 colour\\cf0 .\\par ";
  for (int p = 0; p < 7; ++p)
    rtf += "Paragraph " + std::to_string(p) + " of the note of item " + id + ", long enough to fill a line.\\par ";
  return rtf + "}";
}

// A document of `items` items, three levels deep, each with a note; made
// once per size.
const std::string& Document(int items) {
  static std::map<int, std::string> made;
  std::string& path = made[items];
  if (!path.empty()) return path;
  path = InBenchFolder("print" + std::to_string(items) + ".ozt");
  TDocBuilder doc(*Form().Dvk(), path);
  std::string level0, level1;
  for (int i = 0; i < items; ++i) {
    std::string item;
    const std::string id = std::to_string(100000 + i);
    if (i % 3 == 0)
      item = level0 = id;
    else if (i % 3 == 1)
      item = level1 = level0 + "\\" + id;
    else
      item = level1 + "\\" + id;
    doc.Item(item).Title("Title of item " + std::to_string(i)).Notes(Note(i));
  }
  doc.Save();
  return path;
}

// The window with the document open and a print dialog over it.
std::unique_ptr<TDlgBox_PageSetup> OpenDialog(int items) {
  TMainForm& form = Form();
  if (form.Document()) form.CloseDocument();
  if (!form.OpenDocument(Document(items), true, false, false)) std::abort();
  ConfigOptions.print.PrintSel = kPrintEverything;
  return std::make_unique<TDlgBox_PageSetup>(&form);
}

QPrinter& Printer600(const std::string& file) {
  QPrinter& printer = GlobalPrinter();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(600);
  printer.setOutputFileName(QString::fromStdString(file));
  return printer;
}

int CountPages(TDlgBox_PageSetup& dialog, QPrinter& printer) {
  return dialog.PrintOrRenderPages(printer, nullptr, {0, 0, printer.width(), printer.height()}, -1, -1, nullptr);
}

// The text rectangle of the print dialog on the printer, in document
// pixels (96 to the inch), as the page loop lays the text out.
QSizeF TextPagePx(QPrinter& printer) {
  const auto& m = ConfigOptions.print.PageMargin;
  const TPageRect rc =
      MarginsToPageRect(printer, {0, 0, printer.width(), printer.height()}, m.left, m.top, m.right, m.bottom, true);
  return QSizeF(rc.Width() * 96.0 / 1440, rc.Height() * 96.0 / 1440);
}

// Qt laying out the text alone in pages of the text rectangle: a copy made
// before the clock starts, without the editor's margins, as printing has it.
double QtLayoutSeconds(const QTextDocument& text, const QSizeF& page, int* pages = nullptr) {
  std::unique_ptr<QTextDocument> doc(text.clone());
  doc->setDocumentMargin(0);
  QTextFrameFormat root = doc->rootFrame()->frameFormat();
  root.setLeftMargin(0);
  doc->rootFrame()->setFrameFormat(root);
  return Seconds([&] {
    doc->setPageSize(page);
    const int n = doc->pageCount();
    if (pages) *pages = n;
  });
}

void BM_Compose(benchmark::State& state) {
  const int items = int(state.range(0));
  const bool withFloor = items >= 3000;
  auto dialog = OpenDialog(items);
  QPrinter& printer = Printer600(InBenchFolder("compose.pdf"));
  for (auto _ : state) {
    dialog->ClearStagingDocument();
    TPeakMemory peak;
    const double seconds = Seconds([&] { dialog->GetPrintSourceWindow(); });
    state.SetIterationTime(seconds);
    if (!withFloor) continue;
    state.counters["peak_mb"] = peak.PeakAboveStartMb();
    const double floor = QtLayoutSeconds(*dialog->GetPrintSourceWindow()->document(), TextPagePx(printer));
    state.counters["floor_ms"] = floor * 1000;
    state.counters["x_floor"] = seconds / floor;
  }
  // Items per second of the time measured: flat when composing is linear.
  state.counters["items_per_s"] = benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_QtLayout(benchmark::State& state) {
  auto dialog = OpenDialog(int(state.range(0)));
  QPrinter& printer = Printer600(InBenchFolder("layout.pdf"));
  const QTextDocument& text = *dialog->GetPrintSourceWindow()->document();
  int pages = 0;
  for (auto _ : state) {
    TPeakMemory peak;
    state.SetIterationTime(QtLayoutSeconds(text, TextPagePx(printer), &pages));
    state.counters["peak_mb"] = peak.PeakAboveStartMb();
  }
  state.counters["pages"] = pages;
}

void BM_Count600(benchmark::State& state) {
  const int items = int(state.range(0));
  auto dialog = OpenDialog(items);
  QPrinter& printer = Printer600(InBenchFolder("count.pdf"));
  dialog->GetPrintSourceWindow();
  int pages = 0;
  for (auto _ : state) {
    ClearPrintLayoutCache();
    TPeakMemory peak;
    const double seconds = Seconds([&] { pages = CountPages(*dialog, printer); });
    state.SetIterationTime(seconds);
    state.counters["peak_mb"] = peak.PeakAboveStartMb();
    ClearPrintLayoutCache();
    const double floor = QtLayoutSeconds(*dialog->GetPrintSourceWindow()->document(), TextPagePx(printer));
    state.counters["floor_ms"] = floor * 1000;
    state.counters["x_floor"] = seconds / floor;
  }
  state.counters["pages"] = pages;
}

void BM_PrintPdf(benchmark::State& state) {
  auto dialog = OpenDialog(2000);
  const std::string file = InBenchFolder("all.pdf");
  QPrinter& printer = Printer600(file);
  dialog->GetPrintSourceWindow();
  int pages = 0;
  for (auto _ : state) {
    ClearPrintLayoutCache();
    state.SetIterationTime(Seconds([&] {
      if (!dialog->RunPrintJob(1, INT_MAX)) std::abort();
    }));
    pages = CountPages(*dialog, printer);
    std::remove(file.c_str());
  }
  state.counters["pages"] = pages;
}

// The floor: Qt printing the text the dialog composed, alone, into name.
void TimeQtPrint(benchmark::State& state, TDlgBox_PageSetup& dialog, const char* name) {
  const std::string file = InBenchFolder(name);
  QPrinter& printer = Printer600(file);
  std::unique_ptr<QTextDocument> copy(dialog.GetPrintSourceWindow()->document()->clone());
  for (auto _ : state) {
    std::unique_ptr<QTextDocument> doc(copy->clone());
    state.SetIterationTime(Seconds([&] { doc->print(&printer); }));
    std::remove(file.c_str());
  }
}

void BM_QtPrint(benchmark::State& state) { TimeQtPrint(state, *OpenDialog(2000), "qt.pdf"); }

// A top item and 19 below it, each with a note of 25 paragraphs of some 185
// characters: about 100,000 characters composed.
const std::string& BranchDocument() {
  static std::string path;
  if (!path.empty()) return path;
  path = InBenchFolder("branch100k.ozt");
  TDocBuilder doc(*Form().Dvk(), path);
  for (int i = 0; i < 20; ++i) {
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
    for (int p = 0; p < 25; ++p) {
      std::string text = "Item " + std::to_string(i) + ", paragraph " + std::to_string(p) + ":";
      while (text.size() < 185) text += " words that wrap at the margin";
      rtf += std::string(p % 3 == 1 ? "\\pard\\qc " : p % 3 == 2 ? "\\pard\\qr " : "\\pard ") + text + "\\par ";
    }
    doc.Item(i == 0 ? "0" : "0\\" + std::to_string(i)).Title("Branch item " + std::to_string(i)).Notes(rtf + "}");
  }
  doc.Save();
  return path;
}

std::unique_ptr<TDlgBox_PageSetup> OpenBranchDialog() {
  TMainForm& form = Form();
  if (form.Document()) form.CloseDocument();
  if (!form.OpenDocument(BranchDocument(), true, false, false)) std::abort();
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  ConfigOptions.print.PrintSel = kPrintBranch;
  return std::make_unique<TDlgBox_PageSetup>(&form);
}

void BM_PrintBranch(benchmark::State& state) {
  auto dialog = OpenBranchDialog();
  const std::string file = InBenchFolder("branch.pdf");
  QPrinter& printer = Printer600(file);
  int pages = 0;
  for (auto _ : state) {
    dialog->ClearStagingDocument();
    ClearPrintLayoutCache();
    state.counters["compose_ms"] = Seconds([&] { dialog->GetPrintSourceWindow(); }) * 1000;
    state.SetIterationTime(Seconds([&] {
      if (!dialog->RunPrintJob(1, INT_MAX)) std::abort();
    }));
    pages = CountPages(*dialog, printer);
    std::remove(file.c_str());
  }
  state.counters["pages"] = pages;
  state.counters["chars"] = dialog->GetPrintSourceWindow()->GetTextLen();
}

void BM_QtPrintBranch(benchmark::State& state) { TimeQtPrint(state, *OpenBranchDialog(), "qt_branch.pdf"); }

void BM_Repaint(benchmark::State& state) {
  auto dialog = OpenDialog(int(state.range(0)));
  Printer600(InBenchFolder("preview.pdf"));
  TDlgBox_PreviewForm preview(dialog.get(), INT_MAX);
  preview.show();
  preview.PaintBox1->grab();  // laid out once, as the preview's opening does
  for (auto _ : state) state.SetIterationTime(Seconds([&] { preview.PaintBox1->grab(); }));
  state.counters["pages"] = preview.PageCount();
}

// Every page of the preview shown in turn, as Next shows them.
void BM_PreviewPages(benchmark::State& state) {
  auto dialog = OpenDialog(int(state.range(0)));
  Printer600(InBenchFolder("preview.pdf"));
  dialog->GetPrintSourceWindow();
  int pages = 0;
  for (auto _ : state) {
    ClearPrintLayoutCache();
    TDlgBox_PreviewForm preview(dialog.get(), 1);
    preview.show();
    TPeakMemory peak;
    double firstMb = 0;
    const double seconds = Seconds([&] {
      preview.PaintBox1->grab();
      firstMb = double(ProcStatusKb("VmRSS")) / 1024.0;
      while (preview.CurrentPage() < preview.PageCount()) {
        preview.Btn_NextClick();
        preview.PaintBox1->grab();
      }
    });
    pages = preview.PageCount();
    state.SetIterationTime(seconds / pages);
    state.counters["peak_mb"] = peak.PeakAboveStartMb();
    state.counters["grow_mb"] = double(ProcStatusKb("VmRSS")) / 1024.0 - firstMb;
  }
  state.counters["pages"] = pages;
}

void Register() {
  const int reps = Reps();
  auto setup = [reps](benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Iterations(1)->Repetitions(reps)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  };
  setup(benchmark::RegisterBenchmark("compose", BM_Compose)->Arg(500)->Arg(1000)->Arg(2000)->Arg(3000)->Arg(30000));
  setup(benchmark::RegisterBenchmark("count600", BM_Count600)->Arg(3000)->Arg(30000));
  setup(benchmark::RegisterBenchmark("qt_layout/floor", BM_QtLayout)->Arg(3000)->Arg(30000));
  setup(benchmark::RegisterBenchmark("print_pdf/engine", BM_PrintPdf));
  setup(benchmark::RegisterBenchmark("qt_print/floor", BM_QtPrint));
  setup(benchmark::RegisterBenchmark("print_branch100k/engine", BM_PrintBranch));
  setup(benchmark::RegisterBenchmark("qt_print_branch100k/floor", BM_QtPrintBranch));
  benchmark::RegisterBenchmark("repaint", BM_Repaint)
      ->Arg(200)
      ->Arg(2000)
      ->UseManualTime()
      ->Iterations(20)
      ->Repetitions(reps)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
  setup(benchmark::RegisterBenchmark("preview_pages", BM_PreviewPages)->Arg(3000)->Arg(30000));
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
