// Select all in a note of 16,700,000 characters, shown in the window, and
// the command-state passes that follow it (the idle pass of the toolbar and
// the editor menu's pass as it opens), until the window has painted the
// selection; beside its floor in the same iteration: a bare QTextEdit of the
// same size holding the same text, selecting all and painting it. The row
// reports floor_ms and ratio (window over floor).
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (ORLUNE_HUGE_SELECTION_SCALE=0.1 for a quick look).
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "controls/my_rich_edit.h"
#include "mainform/main_form.h"
#include "one_note_document.h"
#include "quiet_main_form.h"
#include "support/huge_texts.h"

namespace {

const std::string kItem = "\\Ventrel\\data\\1\\";

// Lines of words, as a large text file pasted into a note.
const QString& Text() {
  static const QString text = WordLines(int(16700000 * EnvNumber("ORLUNE_HUGE_SELECTION_SCALE", 1.0)));
  return text;
}

const std::string& Document() {
  static const std::string path = [] {
    QTextDocument note;
    QTextCursor(&note).insertText(Text());
    return OneNoteDocument("huge_selection.ozt", kItem, "Huge", note);
  }();
  return path;
}


void Unselect(QTextEdit* edit) {
  QTextCursor c = edit->textCursor();
  c.clearSelection();
  edit->setTextCursor(c);
  PaintNow(edit);
}

void BM_SelectAllCommandStates(benchmark::State& state) {
  static TScriptedPrompts prompts;
  TMainForm& form = QuietMainForm(prompts);
  TMyRichEdit* edit = ShowOnlyNote(form, Document());
  QTextEdit bare;
  bare.resize(edit->size());
  bare.show();
  bare.setPlainText(Text());
  PaintNow(&bare);
  double floorSeconds = 0, seconds = 0;
  for (auto _ : state) {
    Unselect(&bare);
    QElapsedTimer timer;
    timer.start();
    bare.selectAll();
    PaintNow(&bare);
    floorSeconds += timer.nsecsElapsed() / 1e9;

    Unselect(edit);
    timer.restart();
    form.TriggerCommand(form.Menu_EditorSelectAll);
    form.UpdateUIState();
    form.PopMenu_EditorPopup(form.PopMenu_Editor);
    PaintNow(edit);
    const double s = timer.nsecsElapsed() / 1e9;
    state.SetIterationTime(s);
    seconds += s;
  }
  const double n = double(state.iterations());
  state.counters["chars"] = double(edit->GetSelLength());
  state.counters["floor_ms"] = floorSeconds * 1e3 / n;
  state.counters["ratio"] = seconds / floorSeconds;
  form.CloseDocument();
}

void Register() {
  benchmark::RegisterBenchmark("BM_SelectAllCommandStates/16.7M", BM_SelectAllCommandStates)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
