// Notes that stall a text view: one very long paragraph, and very many
// paragraphs. Each is a note stored in a document and shown by selecting its
// item in the shown window, as a user does.
//
// BM_ShowLongParagraph: selecting an item whose note is one paragraph of
// words (a pasted title), or of 2,000,000 characters without a blank, until
// the window has painted it, beside its floor measured in the same
// iteration: a bare QTextEdit of the same size given the same text with
// setPlainText and painted (for the text without blanks, wrapping anywhere:
// wrapping at words, Qt takes minutes over it). The row reports floor_ms
// and ratio (showing over floor).
// BM_FirstKey: the first key typed into a note of 1,000,000 short paragraphs
// after its item was selected, at the note's start and at its end, until the
// window has painted it; its floor is the same key in a bare QTextEdit
// holding the same paragraphs. "typed" counts the characters the keys added.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// (ORLUNE_LONG_NOTE_SCALE=0.1 for a quick look).
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <map>
#include <string>

#include "bench_support.h"
#include "controls/my_rich_edit.h"
#include "controls/my_tree_view.h"
#include "controls/rtf/rtf_writer.h"
#include "mainform/main_form.h"
#include "one_note_document.h"
#include "quiet_main_form.h"
#include "storage/dvk_api.h"

namespace {

// Words with blanks, as a long title has them.
QString Words(int length) {
  static const char* const kWords[] = {"orchard", "river", "lantern", "quiet", "meadow,", "harbour", "stone", "ember."};
  QString text;
  text.reserve(length + 16);
  for (int i = 0; text.size() < length; ++i) {
    text += QLatin1String(kWords[(i * 7 + i / 3) % 8]);
    text += QLatin1Char(' ');
  }
  text.truncate(length);
  return text;
}

QString Paragraphs(int count) {
  QString text;
  text.reserve(qsizetype(count) * 16);
  for (int i = 0; i < count; ++i) {
    if (i) text += QChar::ParagraphSeparator;
    text += QLatin1String("Line ") + QString::number(i % 1000);
  }
  return text;
}

// The note as the program stores it: its rich-text writer's output.
QByteArray StoredNote(const QString& text) {
  QTextDocument doc;
  QTextCursor(&doc).insertText(text);
  return rtf::WriteDocument(doc);
}

struct TNoteItem {
  std::string path;
  QString text;
};

// The items: "\0\" an empty one to come from, then one per note size.
std::map<std::string, TNoteItem>& Items() {
  static std::map<std::string, TNoteItem> items;
  return items;
}

const std::string& Document() {
  static const std::string path = [] {
    const double scale = EnvNumber("ORLUNE_LONG_NOTE_SCALE", 1.0);
    Items()["para100k"] = {"\\Ventrel\\data\\1\\", Words(int(100000 * scale))};
    Items()["para2m"] = {"\\Ventrel\\data\\2\\", Words(int(2000000 * scale))};
    Items()["paras1m"] = {"\\Ventrel\\data\\3\\", Paragraphs(int(1000000 * scale))};
    Items()["para2m_noblanks"] = {"\\Ventrel\\data\\4\\", QString(int(2000000 * scale), QLatin1Char('x'))};
    const std::string p = InBenchFolder("long_notes.ozt");
    QFile(QString::fromStdString(p)).open(QIODevice::WriteOnly);
    TStructStorageDocument* doc = dvk_open(p.c_str(), false, nullptr);
    dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(dvk_get_folder(doc, "\\Ventrel\\data\\0\\", true)), "Empty");
    const std::string disk = InBenchFolder("note.rtf");
    for (const auto& [name, item] : Items()) {
      dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(dvk_get_folder(doc, item.path.c_str(), true)), name.c_str());
      QFile f(QString::fromStdString(disk));
      f.open(QIODevice::WriteOnly | QIODevice::Truncate);
      f.write(StoredNote(item.text));
      f.close();
      dvk_import_file(doc, (item.path + "_~_~_notes.rtf").c_str(), disk.c_str());
    }
    dvk_save(doc);
    dvk_close(doc);
    return p;
  }();
  return path;
}

TMainForm& Form() {
  static TScriptedPrompts prompts;
  static TMainForm& form = []() -> TMainForm& {
    TMainForm& f = QuietMainForm(prompts);
    f.OpenDocument(Document(), false, false, false);
    ShowAtBenchSize(f);
    return f;
  }();
  return form;
}

TTreeNode* ItemOf(TMainForm& form, const std::string& path) {
  for (int i = 0; i < form.MyTreeView1->topLevelItemCount(); ++i)
    if (form.GetNodePath(form.MyTreeView1->topLevelItem(i)) == path) return form.MyTreeView1->topLevelItem(i);
  return nullptr;
}

// Outside the time: the empty item selected, an unchanged editor left.
void ToEmptyItem(TMainForm& form) {
  form.MyRichEdit1->SetModified(false);
  form.SelectNode(ItemOf(form, "\\Ventrel\\data\\0\\"));
  QApplication::processEvents();
}

struct TBareEdit {
  QTextEdit edit;
  TBareEdit() {
    edit.resize(800, 600);
    edit.show();
  }
};

void BM_ShowLongParagraph(benchmark::State& state, const char* name) {
  TMainForm& form = Form();
  const TNoteItem& item = Items()[name];
  TTreeNode* node = ItemOf(form, item.path);
  double floorSeconds = 0, showSeconds = 0;
  for (auto _ : state) {
    ToEmptyItem(form);
    QElapsedTimer timer;
    timer.start();
    {
      TBareEdit bare;
      if (std::string(name).ends_with("noblanks")) bare.edit.setWordWrapMode(QTextOption::WrapAnywhere);
      timer.restart();
      bare.edit.setPlainText(item.text);
      PaintNow(&bare.edit);
      floorSeconds += timer.nsecsElapsed() / 1e9;
    }
    QApplication::processEvents();
    timer.restart();
    form.SelectNode(node);
    PaintNow(form.MyRichEdit1);
    const double seconds = timer.nsecsElapsed() / 1e9;
    state.SetIterationTime(seconds);
    showSeconds += seconds;
  }
  const double n = double(state.iterations());
  state.counters["chars"] = double(form.MyRichEdit1->GetTextLen());
  state.counters["floor_ms"] = floorSeconds * 1e3 / n;
  state.counters["ratio"] = showSeconds / floorSeconds;
}

void TypeKey(QWidget* target) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// The caret at the note's start or at its end, as a click puts it.
void PutCaret(QTextEdit* edit, bool atEnd) {
  QTextCursor c = edit->textCursor();
  c.movePosition(atEnd ? QTextCursor::End : QTextCursor::Start);
  edit->setTextCursor(c);
  PaintNow(edit);
}

void BM_FirstKey(benchmark::State& state) {
  const bool atEnd = state.range(0) != 0;
  TMainForm& form = Form();
  const TNoteItem& item = Items()["paras1m"];
  TTreeNode* node = ItemOf(form, item.path);
  TBareEdit bare;
  bare.edit.setPlainText(item.text);
  PaintNow(&bare.edit);
  double floorSeconds = 0;
  int typed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ToEmptyItem(form);
    form.SelectNode(node);
    form.MyRichEdit1->setFocus();
    PaintNow(form.MyRichEdit1);
    PutCaret(form.MyRichEdit1, atEnd);
    bare.edit.document()->undo();
    PutCaret(&bare.edit, atEnd);
    QElapsedTimer timer;
    timer.start();
    TypeKey(&bare.edit);
    PaintNow(&bare.edit);
    floorSeconds += timer.nsecsElapsed() / 1e9;
    const int before = form.MyRichEdit1->GetTextLen();
    timer.restart();
    TypeKey(form.MyRichEdit1);
    PaintNow(form.MyRichEdit1);
    state.SetIterationTime(timer.nsecsElapsed() / 1e9);
    typed += form.MyRichEdit1->GetTextLen() - before;
    state.ResumeTiming();
  }
  state.counters["paragraphs"] = double(form.MyRichEdit1->document()->blockCount());
  state.counters["typed"] = typed;
  state.counters["floor_ms"] = floorSeconds * 1e3 / double(state.iterations());
}

void Register() {
  for (const char* name : {"para100k", "para2m", "para2m_noblanks"})
    benchmark::RegisterBenchmark((std::string("BM_ShowLongParagraph/") + name).c_str(), BM_ShowLongParagraph, name)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
  for (const int atEnd : {0, 1})
    benchmark::RegisterBenchmark(atEnd ? "BM_FirstKey/paras1m/at_end" : "BM_FirstKey/paras1m/at_start", BM_FirstKey)
        ->Arg(atEnd)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
}

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv, Register); }
