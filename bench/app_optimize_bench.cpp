// Optimising a fragmented document through the window's command beside the
// library's own compaction with no progress callback, on identical copies
// of one document, in the same run.
//
//   command  Menu_OptimizeForSizeClick: the prompt answered Yes, no backup
//            (DataSafe.BackupOnOptimize off), no flush (ForceFlush off), the
//            progress shown in the hint line at most every 100 ms
//   floor    dvk_optimizeforsize(doc, nullptr, 0) on a copy opened with the
//            library alone
//
// Both run in each repetition, in alternating order; the row reports the
// command's time and the medians of both and of their ratio.
//
// The document holds ORLUNE_OPTIMIZE_MB megabytes (default 200) of stored
// attachments of 100 KB, every second one purged, so half the file is free
// space spread through it. Each row runs ORLUNE_OPTIMIZE_REPS times
// (default 5) and reports the median; the file copy is outside the timing.
#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "common/my_tools.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"
#include "bench_support.h"
#include "quiet_main_form.h"
#include "support/doc_builder.h"

namespace {

int Reps() { return std::max(1, int(EnvNumber("ORLUNE_OPTIMIZE_REPS", 5))); }
constexpr int kFileBytes = 100 * 1024;
int Files() { return std::max(4, int(EnvNumber("ORLUNE_OPTIMIZE_MB", 200) * 1024 * 1024 / kFileBytes)); }

TScriptedPrompts prompts;
TMainForm& Form() { return QuietMainForm(prompts); }
TDVK_DllWrapper& Dvk() { return *Form().Dvk(); }

// The fragmented document, built once.
const std::string& Template() {
  static std::string path = [] {
    const std::string file = InBenchFolder("fragmented.ozt");
    {
      TDocBuilder b(Dvk(), file);
      uint32_t seed = 12345;
      std::string bytes(kFileBytes, '\0');
      for (int i = 0; i < Files(); ++i) {
        for (char& c : bytes) c = char((seed = seed * 1103515245u + 12345u) >> 24);
        b.Item(std::to_string(i / 10) + "\\" + std::to_string(i % 10)).Attach("f.bin", bytes, DVK_PACK_STORED);
      }
      b.Save();
    }
    TStructStorageDocument* doc = Dvk().dvk_open(file.c_str(), false, nullptr);
    for (int i = 0; i < Files(); i += 2) {
      const std::string entry = kDocRoot + std::to_string(i / 10) + "\\" + std::to_string(i % 10) + "\\f.bin";
      Dvk().dvk_mark_removed(doc, entry.c_str());
    }
    if (!doc || !Dvk().dvk_purge(doc, true) || !Dvk().dvk_save(doc)) std::abort();
    Dvk().dvk_close(doc);
    return file;
  }();
  return path;
}

std::string FreshCopy() {
  const std::string copy = InBenchFolder("copy.ozt");
  QFile::remove(QString::fromStdString(copy));
  if (!QFile::copy(QString::fromStdString(Template()), QString::fromStdString(copy))) std::abort();
  return copy;
}

template <typename Body>
double Seconds(Body body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The command on one copy.
double CommandSeconds() {
  TMainForm& form = Form();
  const std::string copy = FreshCopy();
  if (!form.OpenDocument(copy, false, false, false)) std::abort();
  prompts.AnswerMessageBox(IDYES);
  const double seconds = Seconds([&] { form.Menu_OptimizeForSizeClick(nullptr); });
  if (Dvk().dvk_get_fragmentsize(form.Document()) != 0 || !prompts.failures.empty()) std::abort();
  if (!form.CloseDocument()) std::abort();
  return seconds;
}

// The library alone on an identical copy.
double FloorSeconds() {
  const std::string copy = FreshCopy();
  TStructStorageDocument* doc = Dvk().dvk_open(copy.c_str(), false, nullptr);
  if (!doc) std::abort();
  int32_t moved = 0;
  const double seconds = Seconds([&] { moved = Dvk().dvk_optimizeforsize(doc, nullptr, 0); });
  if (moved < 0 || Dvk().dvk_get_fragmentsize(doc) != 0) std::abort();
  Dvk().dvk_close(doc);
  return seconds;
}

// Each repetition runs both, in alternating order, so a busy or warm
// machine weighs on both alike. Time: the command; counters: both in ms
// and their ratio.
void BM_CommandBesideFloor(benchmark::State& state) {
  Form();
  ConfigOptions.DataSafe.BackupOnOptimize = false;
  ConfigOptions.DataSafe.ForceFlush = false;
  static int round = 0;
  for (auto _ : state) {
    double command = 0, floor = 0;
    if (round++ % 2 == 0) {
      command = CommandSeconds();
      floor = FloorSeconds();
    } else {
      floor = FloorSeconds();
      command = CommandSeconds();
    }
    state.SetIterationTime(command);
    state.counters["command_ms"] = command * 1000;
    state.counters["floor_ms"] = floor * 1000;
    state.counters["ratio"] = command / floor;
  }
}

void Register() {
  benchmark::RegisterBenchmark("optimize/command_beside_floor", BM_CommandBesideFloor)
      ->UseManualTime()
      ->Iterations(1)
      ->Repetitions(Reps())
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
