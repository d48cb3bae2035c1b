// What the notes editor's commands cost on about 1 MB of text: inserting a
// text file (the command's own steps: read by a stage editor, handed over
// at the caret), removing
// blanks and line breaks, and bringing the toolbar's readings up to date on
// a selection change, early and late in the note. The floor is Qt's
// setPlainText of the same text.
#include <QApplication>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

#include "content/editor_text_files.h"
#include "controls/rich_text_properties.h"
#include "platform/local_file_read.h"
#include "content/remove_space_return.h"
#include "controls/my_rich_edit.h"

namespace {

QString MakeText() {
  QString text;
  for (int i = 0; text.size() < (1 << 20); ++i)
    text += QStringLiteral("  Line %1 of the note,   with  some   blanks\r\r").arg(i);
  return text;
}

const QString& Text() {
  static const QString text = MakeText();
  return text;
}

void BM_Floor_SetPlainText(benchmark::State& state) {
  for (auto _ : state) {
    QTextDocument doc;
    doc.setPlainText(Text());
    benchmark::DoNotOptimize(doc.characterCount());
  }
}
BENCHMARK(BM_Floor_SetPlainText)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_InsertTextFile(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.txt");
  {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QString t = Text();
    f.write(t.replace('\r', '\n').toUtf8());
  }
  for (auto _ : state) {
    TMyRichEdit target;
    // The command's path: the file read once through the reader, then put in.
    const TLocalFileRead read = ReadLocalFile(path, richtext::kMaxTextFileBytes);
    InsertTextFile(&target, path.toStdString(), read.bytes);
    benchmark::DoNotOptimize(target.GetTextLen());
  }
}
BENCHMARK(BM_InsertTextFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_RemoveSpaceReturn(benchmark::State& state) {
  TRemoveSpaceReturnOptions all{false, true, true, true, false, true};
  for (auto _ : state) benchmark::DoNotOptimize(RemoveSpaceReturn(Text(), all).size());
}
BENCHMARK(BM_RemoveSpaceReturn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();

// The readings of the toolbar's refresh at position `at` (0 = start, 1 = end).
void BM_ToolbarReadings(benchmark::State& state) {
  TMyRichEdit edit;
  edit.resize(800, 600);
  edit.WideSetText(Text());
  const int pos = state.range(0) == 0 ? 10 : edit.GetTextLen() - 10;
  for (auto _ : state) {
    edit.SetSelection(pos, pos + 5, false);
    TCharFormat2 cf;
    edit.SelAttributes().GetAttributes(cf);
    benchmark::DoNotOptimize(edit.SelAttributes().Name());
    benchmark::DoNotOptimize(edit.Paragraph().Alignment());
    benchmark::DoNotOptimize(edit.Paragraph().Numbering());
    const int line = edit.LineFromChar(pos + 5);
    benchmark::DoNotOptimize(edit.GetLineIndex(line));
  }
}
BENCHMARK(BM_ToolbarReadings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
