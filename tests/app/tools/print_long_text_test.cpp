// Long print documents wrap at the margin on every page: a composed note of
// any length printed into a PDF and read back with poppler, every word
// once, inside the text rectangle, right-aligned lines ending at the right
// margin, on as many pages as were counted, none of them blank; the preview
// draws a long note's pages at the same width.
#include <QHash>
#include <QPrinter>
#include <QStyle>
#include <QTest>
#include <climits>
#include <cmath>
#include <map>

#include "controls/win_paint_box.h"
#include "support/print_fixture.h"
#include "support/widget_shots.h"
#include "tools/print_compose.h"
#include "tools/print_preview.h"

namespace {

constexpr double kPointsPerInch = 72.0;

// The word w of paragraph p, once in the whole note.
QString NoteWord(int p, int w) { return QStringLiteral("q%1w%2").arg(p).arg(w); }

// A note of about `chars` characters in paragraphs of some 185, each two or
// three printed lines long, aligned left, centred and right in turn; words
// as NoteWord. Returns the paragraphs' word counts through `words`.
std::string AlignedNote(int chars, std::vector<int>* words) {
  static const char* const align[] = {"\\ql", "\\qc", "\\qr"};
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ";
  int length = 0;
  for (int p = 0; length < chars; ++p) {
    std::string text;
    int n = 0;
    for (; text.size() < 180; ++n) text += (n ? " " : "") + NoteWord(p, n).toStdString();
    words->push_back(n);
    rtf += std::string("\\pard") + align[p % 3] + " " + text + "\\par\n";
    length += int(text.size()) + 1;
  }
  return rtf + "}";
}

class PrintLongTextTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    ConfigOptions.print.PrintSel = kPrintBranch;
    ConfigOptions.print.header.left = "Long print";
  }
  // A document of one item with that note, open with the item selected.
  void OpenNote(int chars) {
    words_.clear();
    const std::string path = folder_ + "long" + std::to_string(chars) + ".ozt";
    {
      TDocBuilder doc(Dvk(), path);
      doc.Item("0").Title("T").Notes(AlignedNote(chars, &words_));
      doc.Save();
    }
    OpenWith(path);
  }
  // The text rectangle of the program's printer in PDF points.
  static QRectF TextRectPoints() {
    QPrinter& printer = GlobalPrinter();
    const auto& m = ConfigOptions.print.PageMargin;
    const TPageRect rc =
        MarginsToPageRect(printer, {0, 0, printer.width(), printer.height()}, m.left, m.top, m.right, m.bottom, false);
    const QPointF origin = printer.pageRect(QPrinter::Point).topLeft();
    const double k = kPointsPerInch / printer.resolution();
    return QRectF(origin + QPointF(rc.left * k, rc.top * k), QSizeF(rc.Width() * k, rc.Height() * k));
  }

  std::vector<int> words_;  // words of each paragraph of the note
};

TEST_F(PrintLongTextTest, EveryLineWrapsAtTheMarginAtAnyLength) {
  // Either side of where a long print stopped wrapping after its first
  // page (some 8,000 characters), and a long branch.
  for (const int chars : {7900, 8300, 100000}) {
    SCOPED_TRACE(chars);
    dialog.reset();
    ClearPrintLayoutCache();
    OpenNote(chars);
    const QString pdf = QString::fromStdString(folder_) + QStringLiteral("long%1.pdf").arg(chars);
    GlobalPrinter().setOutputFileName(pdf);
    const int count = PrinterPageCount();
    ASSERT_TRUE(Dialog().RunPrintJob(1, INT_MAX));
    QProcess::execute("pdftoppm", {"-png", "-r", "50", "-f", "2", "-l", "2", "-singlefile", pdf,
                                   ScreenshotPath(QStringLiteral("print_long_%1_page2").arg(chars))});

    EXPECT_EQ(PdfPages(pdf), count);
    const auto pages = PdfPageWords(pdf);
    ASSERT_EQ(int(pages.size()), count);
    const QRectF text = TextRectPoints();
    constexpr double slack = 1.5;  // pixel rounding and glyph boxes, in points
    // Faults are counted, each kind with its first example.
    std::map<std::string, std::pair<int, std::string>> faults;
    const auto fault = [&faults](const char* kind, const QString& example) {
      auto& f = faults[kind];
      if (f.first++ == 0) f.second = example.toStdString();
    };
    QHash<QString, QRectF> printed;
    for (int i = 0; i < count; ++i) {
      int body = 0;
      for (const TPdfWord& w : pages[size_t(i)]) {
        if (w.box.left() < text.left() - slack || w.box.right() > text.right() + slack)
          fault("outside the text rectangle", w.text);
        if (!w.text.startsWith('q')) continue;
        ++body;
        if (printed.contains(w.text)) fault("printed twice", w.text);
        printed.insert(w.text, w.box);
      }
      if (body == 0) fault("pages without text", QString::number(i + 1));
    }
    // Every word is on paper; a left-aligned paragraph starts at the left
    // margin, a right-aligned one ends at the right.
    for (int p = 0; p < int(words_.size()); ++p) {
      for (int w = 0; w < words_[size_t(p)]; ++w)
        if (!printed.contains(NoteWord(p, w))) fault("not on paper", NoteWord(p, w));
      const QRectF first = printed.value(NoteWord(p, 0)), last = printed.value(NoteWord(p, words_[size_t(p)] - 1));
      if (p % 3 == 0 && std::abs(first.left() - text.left()) > slack)
        fault("left-aligned not at the margin", NoteWord(p, 0));
      if (p % 3 == 2 && std::abs(last.right() - text.right()) > 2 * slack)
        fault("right-aligned not at the margin", NoteWord(p, words_[size_t(p)] - 1));
    }
    for (const auto& [kind, f] : faults) ADD_FAILURE() << f.first << " words " << kind << ", first " << f.second;
  }
}

TEST_F(PrintLongTextTest, ThePreviewDrawsALongNoteAtThePageWidth) {
  OpenNote(8300);
  TDlgBox_PreviewForm preview(&Dialog(), 2);
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  ASSERT_EQ(preview.CurrentPage(), 2);
  // The sheet is painted after the page count, from the event loop.
  const QImage sheet = preview.PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(sheet.save(ScreenshotPath("print_long_preview_page2.png")));
  const int w = preview.PageSize().width(), h = preview.PageSize().height();
  const auto& mg = ConfigOptions.print.PageMargin;
  const TPageRect m = MarginsToPageRect(*preview.PaintBox1, {0, 0, w, h}, mg.left, mg.top, mg.right, mg.bottom, false);
  // Rows of the text rectangle by where their ink ends: right-aligned
  // lines end at the right margin, the last lines of the other paragraphs
  // well before it.
  int atMargin = 0, endingShort = 0, inked = 0;
  for (int y = m.top + 2; y < m.bottom - 2; ++y) {
    int right = -1;
    for (int x = 3; x < w - 3; ++x)
      if (qGray(sheet.pixel(x, y)) < 128) right = x;
    if (right < 0) continue;
    ++inked;
    EXPECT_LE(right, m.right + 1) << "row " << y;
    if (right >= m.right - 4) ++atMargin;
    if (right < m.right - m.Width() / 5) ++endingShort;
  }
  EXPECT_GT(inked, m.Height() / 4);
  EXPECT_GT(atMargin, 0);
  EXPECT_GT(endingShort, 0);
}

}  // namespace
