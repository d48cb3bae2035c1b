// Loading and saving a note of about 1 MB of formatted rich text, beside
// Qt's own HTML import and export of the same content.
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <benchmark/benchmark.h>

#include "controls/rich_text_properties.h"
#include "controls/rtf/rtf_reader.h"
#include "controls/rtf/rtf_writer.h"

namespace {

// A note the way people write them: paragraphs of mixed formatting, bullet
// and numbered lists, a few fonts and colours, some non-Latin text.
QByteArray MakeNote(qsizetype atLeast) {
  QTextDocument doc;
  QTextCursor c(&doc);
  const QColor colors[] = {QColor(192, 0, 0), QColor(0, 112, 192), QColor(0, 128, 0)};
  const QString fonts[] = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                           QStringLiteral("DejaVu Sans Mono")};
  QByteArray rtf;
  // The size is known only once the document is written, so each round appends 200 more paragraphs
  // and writes the whole document again. The result can pass atLeast by up to a round; an atLeast
  // of zero or less gives an empty note.
  for (int round = 0; rtf.size() < atLeast; ++round) {
    for (int p = 0; p < 200; ++p) {
      QTextBlockFormat block;
      if (p % 7 == 3) block.setAlignment(Qt::AlignHCenter);
      block.setBottomMargin(richtext::TwipsToPx(60));
      c.insertBlock(block);
      // The last four of every ten paragraphs become list items: 6 and 8 numbered, 7 and 9
      // bulleted. createList starts a new list each time, so these are one-item lists.
      if (p % 10 >= 6) {
        QTextListFormat list;
        list.setStyle(p % 2 ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        list.setIndent(0);
        c.createList(list);
      }
      for (int r = 0; r < 6; ++r) {
        QTextCharFormat f;
        f.setFontFamilies({fonts[(p + r) % 3]});
        f.setFontPointSize(10 + (r % 3) * 2);
        if (r % 2) f.setFontWeight(QFont::Bold);
        if (r % 3 == 2) f.setFontItalic(true);
        // Every fifth p + r is coloured, and since 5 and 3 share no factor all three colours
        // occur: sums 0, 5 and 10 pick indexes 0, 2 and 1.
        if ((p + r) % 5 == 0) f.setForeground(colors[(p + r) % 3]);
        c.insertText(r == 4 ? QStringLiteral("Grüße, café, 日本語のテキスト and more words ")
                            : QStringLiteral("The quick brown fox jumps over the lazy dog, again and again. "),
                     f);
      }
    }
    rtf = rtf::WriteDocument(doc);
  }
  return rtf;
}

struct Fixture {
  QByteArray rtf;
  QString html;
  QTextDocument loaded;
  Fixture() {
    rtf = MakeNote(1 << 20);
    // The order matters: the HTML is exported from the loaded document, so both formats carry what
    // the RTF reader produced.
    rtf::LoadDocument(&loaded, rtf);
    html = loaded.toHtml();
  }
  static Fixture& Get() {
    // Built on the first call, which each benchmark makes before its loop, so building is not
    // timed.
    static Fixture f;
    return f;
  }
};

void BM_LoadRtf(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    QTextDocument doc;
    rtf::LoadDocument(&doc, f.rtf);
    benchmark::DoNotOptimize(doc.characterCount());
  }
  state.SetBytesProcessed(state.iterations() * f.rtf.size());
  state.counters["rtf_bytes"] = double(f.rtf.size());
}

void BM_SetHtml(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    QTextDocument doc;
    doc.setHtml(f.html);
    benchmark::DoNotOptimize(doc.characterCount());
  }
  // Counted in UTF-8, as QString's own size counts UTF-16 units; converted after the timed loop.
  state.counters["html_bytes"] = double(f.html.toUtf8().size());
}

void BM_SaveRtf(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) benchmark::DoNotOptimize(rtf::WriteDocument(f.loaded));
}

void BM_ToHtml(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) benchmark::DoNotOptimize(f.loaded.toHtml());
}

BENCHMARK(BM_LoadRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetHtml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRtf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToHtml)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform plugin when constructed;
  // offscreen needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
