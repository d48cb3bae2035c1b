// Loading a note of many empty paragraphs through the editor's own load path
// (the notes editor's lines read from a stream as rich text, as selecting an
// item does), beside its floor: a bare QTextEdit given the same paragraphs
// the way Qt fills a document itself, emptied and filled in one edit block.
// The note comes without a font table, as some writers leave it, and with
// one. Both are shown windows, timed until the load returns.
//
// Each load row also times the floor in the same iteration and reports
// floor_ms, ratio (load over floor) and ms_per_100k (milliseconds per 100,000
// paragraphs: flat from size to size while loading grows linearly).
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextEdit>
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "controls/my_rich_edit.h"

namespace {

QByteArray MakeNote(int paragraphs, bool fontTable) {
  QByteArray rtf =
      fontTable ? QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 ") : QByteArray("{\\rtf1\\ansi ");
  rtf.reserve(rtf.size() + qsizetype(paragraphs) * 5 + 1);
  for (int i = 0; i < paragraphs; ++i) rtf += "\\par ";
  rtf += '}';
  return rtf;
}

// The floor: a bare QTextEdit given the same paragraphs.
struct BareEdit {
  QTextEdit edit;
  BareEdit() {
    edit.resize(800, 600);
    edit.show();
  }
  void Fill(int paragraphs) {
    QTextCursor c(edit.document());
    c.beginEditBlock();
    edit.document()->clear();
    for (int i = 1; i < paragraphs; ++i) c.insertBlock();
    c.endEditBlock();
  }
};

void BM_BareQTextEdit(benchmark::State& state) {
  const int paragraphs = int(state.range(0));
  BareEdit bare;
  for (auto _ : state) {
    bare.Fill(paragraphs);
    benchmark::DoNotOptimize(bare.edit.document()->blockCount());
    state.PauseTiming();
    bare.edit.clear();
    state.ResumeTiming();
  }
  state.counters["paragraphs"] = paragraphs;
}

void BM_LoadNote(benchmark::State& state) {
  const int paragraphs = int(state.range(0));
  const QByteArray rtf = MakeNote(paragraphs, state.range(1) != 0);
  TMyRichEdit editor;
  editor.resize(800, 600);
  editor.show();
  BareEdit bare;
  double loadSeconds = 0, floorSeconds = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    bare.Fill(paragraphs);
    floorSeconds += timer.nsecsElapsed() / 1e9;
    bare.edit.clear();

    QBuffer in;
    in.setData(rtf);
    in.open(QIODevice::ReadOnly);
    timer.restart();
    editor.SetStreamFormat(sfRichText);
    editor.Lines().LoadFromStream(in);
    benchmark::DoNotOptimize(editor.document()->blockCount());
    const double seconds = timer.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    loadSeconds += seconds;
    editor.Clear();
  }
  const double n = double(state.iterations());
  state.counters["paragraphs"] = paragraphs;
  state.counters["floor_ms"] = floorSeconds * 1e3 / n;
  state.counters["ratio"] = loadSeconds / floorSeconds;
  state.counters["ms_per_100k"] = loadSeconds * 1e3 / n / (paragraphs / 100000.0);
}

void Register() {
  const double scale = EnvNumber("ORLUNE_HUGE_NOTE_SCALE", 1.0);
  for (const int n : {100000, 300000, 1000000}) {
    const int64_t size = std::max<int64_t>(1000, int64_t(n * scale));
    benchmark::RegisterBenchmark("BM_BareQTextEdit", BM_BareQTextEdit)
        ->Arg(size)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    for (const int fonts : {0, 1})
      benchmark::RegisterBenchmark(fonts ? "BM_LoadNote/font_table" : "BM_LoadNote/no_font_table", BM_LoadNote)
          ->Args({size, fonts})
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
