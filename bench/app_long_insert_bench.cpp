// Inserting one paragraph of 2,000,000 characters without a blank into the
// note of the shown window, as a user does, until the window has painted it.
//
// BM_InsertNoBlanks/text_file: Insert > Text file of a file holding it.
// BM_InsertNoBlanks/paste: the editor's paste with it on the clipboard.
// Each beside its floor measured in the same iteration: a bare QTextEdit of
// the same size, wrapping anywhere (wrapping at words, Qt takes minutes over
// such a run), given the same text with insertPlainText and painted. The
// rows report floor_ms and ratio (inserting over floor).
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (ORLUNE_LONG_NOTE_SCALE=0.1 for a quick look).
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <string>

#include "bench_support.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "mainform/main_form.h"
#include "one_note_document.h"
#include "quiet_main_form.h"
#include "storage/dvk_api.h"

namespace {

const QString& Text() {
  static const QString text(int(2000000 * EnvNumber("ORLUNE_LONG_NOTE_SCALE", 1.0)), QLatin1Char('x'));
  return text;
}

const std::string& TextFile() {
  static const std::string path = [] {
    const std::string p = InBenchFolder("no_blanks.txt");
    QFile f(QString::fromStdString(p));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(Text().toLatin1());
    return p;
  }();
  return path;
}

TScriptedPrompts& BenchPrompts() {
  static TScriptedPrompts prompts;
  return prompts;
}

// The window showing the note of an item that has none yet.
TMainForm& Form() {
  static TMainForm& form = []() -> TMainForm& {
    TMainForm& f = QuietMainForm(BenchPrompts());
    const std::string p = InBenchFolder("long_insert.ozt");
    QFile(QString::fromStdString(p)).open(QIODevice::WriteOnly | QIODevice::Truncate);
    TStructStorageDocument* doc = dvk_open(p.c_str(), false, nullptr);
    dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(dvk_get_folder(doc, "\\Ventrel\\data\\0\\", true)), "Empty");
    dvk_save(doc);
    dvk_close(doc);
    f.OpenDocument(p, false, false, false);
    f.SelectNode(f.MyTreeView1->topLevelItem(0));
    ShowAtBenchSize(f);
    return f;
  }();
  return form;
}

void BM_InsertNoBlanks(benchmark::State& state, bool fromFile) {
  TMainForm& form = Form();
  const std::string file = TextFile();
  TMyRichEdit* editor = form.MyRichEdit1;
  double floorSeconds = 0, insertSeconds = 0;
  int inserted = 0;
  for (auto _ : state) {
    editor->Clear();
    editor->SetModified(false);
    editor->setFocus();
    PaintNow(editor);
    QElapsedTimer timer;
    {
      QTextEdit bare;
      bare.resize(editor->size());
      bare.setWordWrapMode(QTextOption::WrapAnywhere);
      bare.show();
      PaintNow(&bare);
      timer.start();
      bare.insertPlainText(Text());
      PaintNow(&bare);
      floorSeconds += timer.nsecsElapsed() / 1e9;
    }
    if (!fromFile) QApplication::clipboard()->setText(Text());
    QApplication::processEvents();
    timer.restart();
    if (fromFile) {
      BenchPrompts().AnswerFiles({QString::fromStdString(file)});
      form.Menu_EditorInsTextFileClick(nullptr);
    } else {
      editor->PasteFromClipboard();
    }
    PaintNow(editor);
    const double seconds = timer.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    insertSeconds += seconds;
    inserted = editor->GetTextLen();
  }
  const double n = double(state.iterations());
  state.counters["chars"] = inserted;
  state.counters["floor_ms"] = floorSeconds * 1e3 / n;
  state.counters["ratio"] = insertSeconds / floorSeconds;
}

void Register() {
  for (const bool fromFile : {true, false})
    benchmark::RegisterBenchmark(fromFile ? "BM_InsertNoBlanks/text_file" : "BM_InsertNoBlanks/paste",
                                 BM_InsertNoBlanks, fromFile)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
