// A key typed into a note of 1,000,000 paragraphs of 14 points, taller than
// Qt's text view counts in its scroll range, shown in the window: at the
// note's end (after Ctrl+End took the caret there and the view to the last
// paragraph) and at its start, until the window has painted it. Its floor,
// in the same iteration: a bare QTextEdit of the same size holding the same
// paragraphs, the same key at the same place. "typed" counts the characters
// the keys added; "end_shown" is 1 when the view shows the last paragraph
// after the key.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (ORLUNE_MANY_PARAGRAPHS_SCALE=0.1 for a quick look: then no longer taller
// than the view's range).
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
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
constexpr qreal kPoints = 14;

const QString& Text() {
  static const QString text = NumberedLines(int(1000000 * EnvNumber("ORLUNE_MANY_PARAGRAPHS_SCALE", 1.0)));
  return text;
}

const std::string& Document() {
  static const std::string path = [] {
    QTextDocument note;
    QTextCharFormat f;
    f.setFontPointSize(kPoints);
    QTextCursor(&note).insertText(Text(), f);
    return OneNoteDocument("many_paragraphs.ozt", kItem, "Many", note);
  }();
  return path;
}


void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// The caret to the note's end or start as the keys take it there.
void ToPlace(QTextEdit* edit, bool atEnd) {
  Key(edit, atEnd ? Qt::Key_End : Qt::Key_Home, Qt::ControlModifier);
  PaintNow(edit);
}

bool EndShown(QTextEdit* edit) {
  return edit->cursorForPosition(QPoint(40, edit->viewport()->height() - 12)).blockNumber() ==
         edit->document()->blockCount() - 1;
}

void BM_KeyInManyParagraphs(benchmark::State& state) {
  const bool atEnd = state.range(0) != 0;
  static TScriptedPrompts prompts;
  TMainForm& form = QuietMainForm(prompts);
  TMyRichEdit* edit = ShowOnlyNote(form, Document());
  QTextEdit bare;
  bare.resize(edit->size());
  QFont font = bare.font();
  font.setPointSizeF(kPoints);
  bare.setFont(font);
  bare.show();
  bare.setPlainText(Text());
  PaintNow(&bare);
  double floorSeconds = 0;
  int typed = 0;
  bool endShown = true;
  for (auto _ : state) {
    ToPlace(&bare, atEnd);
    QElapsedTimer timer;
    timer.start();
    Key(&bare, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    PaintNow(&bare);
    floorSeconds += timer.nsecsElapsed() / 1e9;

    ToPlace(edit, atEnd);
    const int before = edit->GetTextLen();
    timer.restart();
    Key(edit, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    PaintNow(edit);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    typed += edit->GetTextLen() - before;
    if (atEnd) endShown = endShown && EndShown(edit);
  }
  state.counters["paragraphs"] = double(edit->document()->blockCount());
  state.counters["typed"] = typed;
  state.counters["end_shown"] = endShown;
  state.counters["floor_ms"] = floorSeconds * 1e3 / double(state.iterations());
  edit->SetModified(false);
  form.CloseDocument();
}

// at_end:1 types at the note's end, at_end:0 at its start.
void Register() {
  benchmark::RegisterBenchmark("BM_KeyInManyParagraphs/1M", BM_KeyInManyParagraphs)
      ->ArgName("at_end")
      ->Arg(1)
      ->Arg(0)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
