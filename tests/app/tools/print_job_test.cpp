// Print jobs into real PDF files, read back with poppler: pages as counted,
// every title and note once and in order, expanded bands; ranges that draw
// nothing, and compositions cut short, leave no file; the open document is
// never the output; the export of the print text.
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QTest>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextList>
#include <algorithm>
#include <climits>
#include <fstream>
#include <optional>

#include "content/text_viewer.h"
#include "controls/my_rich_edit.h"
#include "platform/escape_poller.h"
#include "platform/exception.h"
#include "support/escape_poller_double.h"
#include "support/print_fixture.h"
#include "support/widget_shots.h"
#include "tools/print_compose.h"
#include "tools/user_cancel.h"

namespace {

class PrintJobTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    // The header names neither an item nor a topic, so each title shows once.
    ConfigOptions.print.header.left = "Orlune print";
    ConfigOptions.print.PrintSel = kPrintBranch;
    path_ = MakeBranch("generated.ozt", 20, 8);
    OpenWith(path_);
    pdf_ = QString::fromStdString(folder_ + "out.pdf");
  }
  void PrintInto(const QString& file) { GlobalPrinter().setOutputFileName(file); }

  std::string path_;
  QString pdf_;
};

TEST_F(PrintJobTest, GeneratedBranchPrintsIntoAPdfAsCounted) {
  const int count = PrinterPageCount();
  ASSERT_GE(count, 3);
  PrintInto(pdf_);
  ASSERT_TRUE(Dialog().RunPrintJob(1, INT_MAX));
  EXPECT_EQ(PdfPages(pdf_), count);
  EXPECT_EQ(PdfTitle(pdf_), "Orlune");

  const QStringList pages = PdfPageTexts(pdf_);
  ASSERT_EQ(pages.size(), count);
  for (int i = 0; i < count; ++i) {
    EXPECT_TRUE(pages[i].contains(QStringLiteral("%1/%2").arg(i + 1).arg(count))) << "page " << i + 1;
    EXPECT_TRUE(pages[i].contains("generated.ozt")) << "page " << i + 1;
    EXPECT_TRUE(pages[i].contains(QString::fromStdString(folder_))) << "page " << i + 1;
  }
  // Every title and note paragraph exactly once, in outline order.
  const QString all = pages.join(QString());
  qsizetype last = -1;
  for (int item = 0; item < 20; ++item) {
    QStringList tokens = {QString::fromStdString(GeneratedTitle(item))};
    for (int p = 0; p <= 8; ++p) tokens << QStringLiteral("N%1p%2").arg(item, 2, 10, QChar('0')).arg(p);
    for (const QString& token : tokens) {
      EXPECT_EQ(all.count(token), 1) << token.toStdString();
      const qsizetype at = all.indexOf(token);
      EXPECT_GT(at, last) << token.toStdString();
      last = at;
    }
  }
  QProcess::execute("pdftoppm",
                    {"-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf_, ScreenshotPath("print_pdf_page1")});
}

TEST_F(PrintJobTest, PortionsAndRangesThatDrawNothing) {
  const int count = PrinterPageCount();
  ASSERT_GE(count, 3);
  PrintInto(pdf_);
  ASSERT_TRUE(Dialog().RunPrintJob(2, 3));
  EXPECT_EQ(PdfPages(pdf_), 2);
  const QStringList pages = PdfPageTexts(pdf_);
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("2/%1").arg(count)));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("3/%1").arg(count)));

  // Ranges that draw no page start no job and leave no file.
  for (auto [from, to] : {std::pair{3, 2}, std::pair{count + 1, count + 5}}) {
    const QString none = QString::fromStdString(folder_ + "none.pdf");
    PrintInto(none);
    EXPECT_FALSE(Dialog().RunPrintJob(from, to)) << from << ".." << to;
    EXPECT_FALSE(QFileInfo::exists(none)) << from << ".." << to;
  }
}

TEST_F(PrintJobTest, CompositionCutShortStartsNoJob) {
  const QString cut = QString::fromStdString(folder_ + "cut.pdf");
  PrintInto(cut);
  TEscapeAfterPolls esc(5);
  TScopedEscapePoller scoped(esc);
  EXPECT_THROW(Dialog().RunPrintJob(1, INT_MAX), EUserCancel);
  EXPECT_FALSE(QFileInfo::exists(cut));
  EXPECT_EQ(Dialog().StagingEdit()->GetTextLen(), 0);
}

TEST_F(PrintJobTest, NeverPrintsOntoTheOpenDocument) {
  const QByteArray before = [&] {
    QFile f(QString::fromStdString(path_));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  PrintInto(QString::fromStdString(path_));
  prompts_.AnswerMessageBox(IDOK);
  EXPECT_FALSE(Dialog().RunPrintJob(1, INT_MAX));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.contains("open document")) << prompts_.asked[0].text.toStdString();
  QFile f(QString::fromStdString(path_));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

// A file is printed into beside the chosen one and takes its name only once
// the job has ended: another window's document is refused, naming it, and
// stays the file that window has open.
TEST_F(PrintJobTest, NeverPrintsOntoADocumentAnotherWindowHasOpen) {
  const std::string theirs = MakeBranch("theirs.ozt", 2, 1);
  TStructStorageDocument* other = Dvk().dvk_open(theirs.c_str(), false, nullptr);
  ASSERT_NE(other, nullptr);
  const auto bytes = [](const std::string& file) {
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  };
  const QByteArray before = bytes(theirs);
  PrintInto(QString::fromStdString(theirs));
  prompts_.AnswerMessageBox(IDYES);  // overwrite it?
  try {
    Dialog().RunPrintJob(1, INT_MAX);
    ADD_FAILURE() << "printed into another window's document";
  } catch (const EFileError& e) {
    EXPECT_TRUE(QString::fromStdString(e.what())
                    .startsWith("The file ' " + QString::fromStdString(theirs) +
                                " ' is a document open in a window of the program"))
        << e.what();
  }
  EXPECT_EQ(bytes(theirs), before);
  EXPECT_EQ(GlobalPrinter().outputFileName(), QString::fromStdString(theirs));
  EXPECT_TRUE(Dvk().dvk_close(other));
  // With room and a file of the user's, the job replaces it whole.
  PrintInto(pdf_);
  { QFile(pdf_).open(QIODevice::WriteOnly); }
  prompts_.AnswerMessageBox(IDYES);
  ASSERT_TRUE(Dialog().RunPrintJob(1, 1));
  EXPECT_EQ(PdfPages(pdf_), 1);
  EXPECT_EQ(GlobalPrinter().outputFileName(), pdf_);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(PrintJobTest, WithoutAFileTheJobAsksForOne) {
  prompts_.AnswerSaveFile(pdf_);
  ASSERT_TRUE(Dialog().RunPrintJob(1, 1));
  EXPECT_EQ(PdfPages(pdf_), 1);
  // Cancelled: no job.
  GlobalPrinter().setOutputFileName(QString());
  prompts_.AnswerSaveFile(QString());
  EXPECT_FALSE(Dialog().RunPrintJob(1, 1));
  EXPECT_TRUE(prompts_.failures.empty());
}

// A second job into the file of the first asks before replacing it: Yes
// replaces, No asks for another name, Cancel prints nothing.
TEST_F(PrintJobTest, ASecondJobIntoTheSameFileAsksBeforeReplacingIt) {
  const auto bytes = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  };
  prompts_.AnswerSaveFile(pdf_);
  ASSERT_TRUE(Dialog().RunPrintJob(1, 1));
  ASSERT_TRUE(prompts_.asked.size() == 1u && prompts_.asked[0].kind == TPromptKind::SaveFile);
  const QByteArray first = bytes(pdf_);
  ASSERT_EQ(PdfPages(pdf_), 1);

  // Cancel: no job, the first file as it was.
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDCANCEL);
  EXPECT_FALSE(Dialog().RunPrintJob(1, 2));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "The file ' " + pdf_ + " ' already exists. Do you want to overwrite it?");
  EXPECT_EQ(prompts_.asked[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) << "No is the default";
  EXPECT_EQ(bytes(pdf_), first);

  // No: the file dialog proposes the earlier name; the job goes to the new one.
  const QString other = QString::fromStdString(folder_ + "other.pdf");
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDNO).AnswerSaveFile(other);
  ASSERT_TRUE(Dialog().RunPrintJob(1, 2));
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[1].text, "out.pdf");
  EXPECT_EQ(bytes(pdf_), first);
  EXPECT_EQ(PdfPages(other), 2);

  // Yes: replaced.
  prompts_.AnswerMessageBox(IDYES);
  ASSERT_TRUE(Dialog().RunPrintJob(1, 3));
  EXPECT_EQ(PdfPages(other), 3);
  EXPECT_EQ(bytes(pdf_), first);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(PrintJobTest, ExportWritesThePrintTextOrTheEditorsText) {
  const QString branch = QString::fromStdString(folder_ + "branch.txt");
  prompts_.AnswerSaveFile(branch, 2).AnswerMessageBox(IDYES);  // plain text, without formats
  Dialog().Btn_ExportClick();
  QFile f(branch);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray text = f.readAll();
  EXPECT_TRUE(text.contains("Item-T00"));
  EXPECT_TRUE(text.contains("N19p8"));

  // The editor's text range: the editor's own export, nothing composed.
  Dialog().ClearStagingDocument();
  ConfigOptions.print.PrintSel = kPrintEditorText;
  const QString editor = QString::fromStdString(folder_ + "editor.txt");
  prompts_.AnswerSaveFile(editor, 2).AnswerMessageBox(IDYES);
  Dialog().Btn_ExportClick();
  QFile e(editor);
  ASSERT_TRUE(e.open(QIODevice::ReadOnly));
  const QByteArray note = e.readAll();
  EXPECT_TRUE(note.contains("N00p1"));
  EXPECT_FALSE(note.contains("Item-T01"));
  EXPECT_EQ(Dialog().StagingEdit()->GetTextLen(), 0);
  EXPECT_TRUE(prompts_.failures.empty());
}

// The dialog's plain-text export ends a line at a line break inside a
// paragraph, as the editor's own export does.
TEST_F(PrintJobTest, ExportAsPlainTextEndsALineAtALineBreak) {
  ConfigOptions.print.PrintSel = kPrintEditorText;
  form_->MyRichEdit1->setFocus();
  form_->MyRichEdit1->moveCursor(QTextCursor::End);
  QTest::keyClicks(form_->MyRichEdit1, "two");
  QTest::keyClick(form_->MyRichEdit1, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(form_->MyRichEdit1, "after a line break");
  const QString editor = QString::fromStdString(folder_ + "editor.txt");
  prompts_.AnswerSaveFile(editor, 2).AnswerMessageBox(IDYES);
  Dialog().Btn_ExportClick();
  QFile e(editor);
  ASSERT_TRUE(e.open(QIODevice::ReadOnly));
  const QByteArray text = e.readAll();
  EXPECT_TRUE(text.endsWith("two\r\nafter a line break")) << text.right(40).toStdString();
  EXPECT_FALSE(text.contains('\x0B'));
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(PrintJobTest, PrintTextCommandPrintsTheEditorTitledByTheItem) {
  PrintInto(pdf_);
  form_->Menu_PrintRTFClick(nullptr);
  EXPECT_EQ(PdfTitle(pdf_), "Item-T00");
  const QStringList pages = PdfPageTexts(pdf_);
  ASSERT_FALSE(pages.isEmpty());
  EXPECT_TRUE(pages[0].contains("N00p8"));
}

// The text viewer's Print (the macro list's) prints on the program's
// printer as the editor's text does: into a file the user names.
TEST_F(PrintJobTest, TheTextViewerPrintsIntoAFileItAsksFor) {
  const std::string text = folder_ + "viewed.txt";
  { std::ofstream(text) << "First viewed line\nSecond viewed line\n"; }
  TDlgBox_TextViewer viewer(form_.get());
  viewer.setWindowTitle("Viewed text");
  ASSERT_TRUE(viewer.LoadFile(text));
  prompts_.AnswerSaveFile(pdf_);
  viewer.Btn_PrintRTF->click();
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::SaveFile);
  EXPECT_EQ(PdfTitle(pdf_), "Viewed text");
  const QStringList pages = PdfPageTexts(pdf_);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains("Firstviewedline")) << pages[0].toStdString();
  EXPECT_TRUE(pages[0].contains("Secondviewedline")) << pages[0].toStdString();
  EXPECT_TRUE(prompts_.failures.empty());
}

// Notes that other writers wrote print as the editor shows them: every
// list paragraph with its bullet or number before it, and every paragraph
// as far in, relative to the note's first, as on screen (PDF points are
// 72 to the inch, the editor's pixels 96).
class PrintLayoutTest : public PrintTest {
 protected:
  // Prints the print range into a PDF named after the note, renders its
  // first page to look at, and returns the PDF's path.
  QString PrintRange(const std::string& name, int range) {
    ConfigOptions.print.PrintSel = range;
    dialog.reset();
    const QString pdf = QString::fromStdString(folder_ + name) + QString::number(range) + ".pdf";
    GlobalPrinter().setOutputFileName(pdf);
    EXPECT_TRUE(Dialog().RunPrintJob(1, INT_MAX));
    QProcess::execute(
        "pdftoppm",
        {"-png", "-r", "70", "-f", "1", "-l", "1", "-singlefile", pdf,
         ScreenshotPath(QStringLiteral("print_layout_%1_range%2").arg(QString::fromStdString(name)).arg(range))});
    return pdf;
  }
  struct TWord {
    qreal x, y, right;  // y: the middle of the word's box
    QString text;
  };
  // The PDF's first page as lines of words, top to bottom. A word's box is
  // its font's height, so a marker drawn from another face than the text
  // after it (a fallback for the bullet) has another top; the middles of
  // the boxes on one baseline stay within a point or so. pdftotext gives
  // the words of each face as a run of their own, so they are sorted first.
  static std::vector<std::vector<TWord>> PdfLines(const QString& file) {
    const QString html = Run("pdftotext", {"-bbox", "-f", "1", "-l", "1", file, "-"});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<TWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
      const auto m = it.next();
      const qreal middle = (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2;
      words.push_back({m.captured(1).toDouble(), middle, m.captured(3).toDouble(), m.captured(5)});
    }
    std::stable_sort(words.begin(), words.end(), [](const TWord& a, const TWord& b) { return a.y < b.y; });
    std::vector<std::vector<TWord>> lines;
    for (const TWord& w : words) {
      if (lines.empty() || std::abs(lines.back().front().y - w.y) > 3) lines.emplace_back();
      lines.back().push_back(w);
    }
    for (auto& line : lines) std::sort(line.begin(), line.end(), [](auto& a, auto& b) { return a.x < b.x; });
    return lines;
  }
  static QString Unescaped(QString text) {
    return text.replace("&amp;", "&").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
  }
};

TEST_F(PrintLayoutTest, ListsFromOtherWritersPrintWithTheirMarkersAndIndents) {
  const std::string writers = ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/writers/";
  const auto read = [](const std::string& path) {
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
    return f.readAll().toStdString();
  };
  ConfigOptions.print.header.left = "Orlune print";
  for (const char* writer : {"libreoffice", "abiword", "pandoc"}) {
    for (const char* note : {"nested_numbers", "mixed_note"}) {
      const std::string name = std::string(note) + "." + writer;
      const std::string path = folder_ + name + ".ozt";
      {
        TDocBuilder doc(Dvk(), path);
        doc.Item("0").Title("Printed " + name).Notes(read(writers + name + ".rtf"));
        doc.Save();
      }
      TMainForm& form = OpenWith(path);
      form.resize(900, 700);
      form.show();
      QApplication::processEvents();
      TMyRichEdit* editor = form.MyRichEdit1;
      // Where the editor shows each paragraph's text and marker.
      struct TShown {
        QString text, marker;
        qreal x;
        bool left;  // aligned left: as far in on every page width
      };
      std::vector<TShown> shown;
      for (QTextBlock b = editor->document()->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text().simplified();
        if (text.isEmpty()) continue;
        QTextCursor at(b);
        shown.push_back({text, b.textList() ? b.textList()->itemText(b).trimmed() : QString(),
                         qreal(editor->cursorRect(at).x()),
                         !(b.blockFormat().alignment() & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify))});
      }
      ASSERT_GE(shown.size(), 4u) << name;
      editor->grab().save(
          ScreenshotPath(QStringLiteral("print_layout_%1_editor.png").arg(QString::fromStdString(name))));
      for (const int range : {int(kPrintBranch), int(kPrintEditorText)}) {
        SCOPED_TRACE(name + (range == kPrintBranch ? " composed" : " editor's text"));
        const QString pdf = PrintRange(name, range);
        const auto lines = PdfLines(pdf);
        size_t next = 0;
        std::optional<qreal> firstPdf, firstShown;
        for (const TShown& p : shown) {
          // The first line from here that ends with the paragraph's words.
          const QStringList words = p.text.split(' ', Qt::SkipEmptyParts);
          bool found = false;
          for (; next < lines.size() && !found; ++next) {
            const auto& line = lines[next];
            if (line.size() < size_t(words.size())) continue;
            const size_t start = line.size() - size_t(words.size());
            bool same = true;
            for (qsizetype k = 0; k < words.size() && same; ++k)
              same = Unescaped(line[start + size_t(k)].text) == words[k];
            if (!same) continue;
            found = true;
            const qreal x = line[start].x;
            if (p.left && !firstPdf) firstPdf = x, firstShown = p.x;
            if (p.left) {
              EXPECT_NEAR(x - *firstPdf, (p.x - *firstShown) * 72.0 / 96.0, 3.0) << p.text.toStdString();
            }
            QString marker;
            for (size_t k = 0; k < start; ++k) marker += Unescaped(line[k].text);
            EXPECT_EQ(marker, p.marker) << p.text.toStdString();
          }
          EXPECT_TRUE(found) << p.text.toStdString();
        }
      }
      dialog.reset();
      form_.reset();
    }
  }
}

// A footnote's text prints after its note, behind the number its mark
// prints as; the note itself, in the editor and stored, stays as it was.
TEST_F(PrintLayoutTest, FootnotesPrintTheirTextsAfterTheNote) {
  const std::string writers = ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/writers/";
  ConfigOptions.print.header.left = "Orlune print";
  for (const char* writer : {"libreoffice", "abiword", "pandoc"}) {
    const std::string name = std::string("footnotes.") + writer;
    QFile source(QString::fromStdString(writers + name + ".rtf"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const std::string note = source.readAll().toStdString();
    const std::string path = folder_ + name + ".ozt";
    {
      TDocBuilder doc(Dvk(), path);
      doc.Item("0").Title("Printed " + name).Notes(note);
      doc.Save();
    }
    TMainForm& form = OpenWith(path);
    const QString shown = form.MyRichEdit1->WideGetText();
    for (const int range : {int(kPrintBranch), int(kPrintEditorText)}) {
      SCOPED_TRACE(name + (range == kPrintBranch ? " composed" : " editor's text"));
      const QString pdf = PrintRange(name, range);
      // Ligatures (the "fi" of "first") come back as the letters they join.
      const QString all = PdfPageTexts(pdf).join(QString()).normalized(QString::NormalizationForm_KC);
      const qsizetype after = all.indexOf("Afterthenotes.");
      const qsizetype first = all.indexOf("1Thefirstfootnotetext.");
      const qsizetype second = all.indexOf("2Thesecondfootnote,withbold.");
      EXPECT_GE(after, 0) << all.toStdString();
      EXPECT_GT(first, after) << all.toStdString();
      EXPECT_GT(second, first) << all.toStdString();
      EXPECT_EQ(all.count("Thefirstfootnotetext."), 1) << all.toStdString();
    }
    EXPECT_EQ(form.MyRichEdit1->WideGetText(), shown);
    EXPECT_FALSE(form.MyRichEdit1->WideGetText().contains("footnote text"));
    EXPECT_FALSE(form.MyRichEdit1->Modified());
    dialog.reset();
    form_.reset();
    EXPECT_EQ(ReadEntry(path, "\\Ventrel\\data\\0\\_~_~_notes.rtf"), note);
  }
}

// A right-to-left paragraph that names no alignment prints from the right,
// as the editor shows it; one that names the left prints at the left.
TEST_F(PrintLayoutTest, RightToLeftParagraphsPrintOnTheSideTheyAreShownOn) {
  const std::string hebrew = "\\u1513?\\u1500?\\u1493?\\u1501? ";
  const std::string note = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 \\pard\\rtlpar " + hebrew +
                           "Unaligned\\par \\pard\\rtlpar\\ql " + hebrew + "Leftward\\par \\pard Latin\\par }";
  const std::string path = folder_ + "right_to_left.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Printed right to left").Notes(note);
    doc.Save();
  }
  ConfigOptions.print.header.left = "Orlune print";
  TMainForm& form = OpenWith(path);
  form.resize(900, 700);
  form.show();
  QApplication::processEvents();
  for (const int range : {int(kPrintBranch), int(kPrintEditorText)}) {
    SCOPED_TRACE(range == kPrintBranch ? "composed" : "editor's text");
    const QString pdf = PrintRange("right_to_left", range);
    const qreal middle = GlobalPrinter().paperRect(QPrinter::Point).width() / 2;
    // The leftmost and rightmost ink of the line with the word.
    auto sides = [&](const QString& word) -> std::pair<qreal, qreal> {
      for (const auto& line : PdfLines(pdf))
        for (const TWord& w : line)
          if (w.text == word) return {line.front().x, line.back().right};
      ADD_FAILURE() << word.toStdString() << " is not printed";
      return {0, 0};
    };
    EXPECT_GT(sides("Unaligned").first, middle);
    EXPECT_LT(sides("Leftward").second, middle);
    EXPECT_LT(sides("Latin").second, middle);
  }
}

}  // namespace

namespace {

// Esc at the n-th poll; at each poll it notes what the status bar's
// progress shows.
class TProgressWatchingEsc : public TEscapePoller {
 public:
  TProgressWatchingEsc(TMainForm& window, int escAt) : window_(window), escAt_(escAt) {}
  bool PeekEscapeKey(QWidget*) override {
    const QProgressBar* bar = window_.ProgressBar1;
    shown.push_back(bar->isVisibleTo(&window_) ? bar->value() : -1);
    maximum = bar->maximum();
    return int(shown.size()) == escAt_;
  }
  std::vector<int> shown;  // the bar's value at each poll, -1 while hidden
  int maximum = 0;

 private:
  TMainForm& window_;
  int escAt_;
};

// A long print shows its progress page by page, and Esc stops it after the
// page being printed, as a long copy stops: the file it was writing goes.
TEST_F(PrintJobTest, ALongPrintShowsItsProgressAndEscStopsIt) {
  ConfigOptions.PromptLine.ProgressBar = true;
  const int count = PrinterPageCount();
  ASSERT_GE(count, 3);
  PrintInto(pdf_);
  {
    // The composition is made: the job polls once per page.
    TProgressWatchingEsc watch(*form_, 0);
    TScopedEscapePoller scoped(watch);
    ASSERT_TRUE(Dialog().RunPrintJob(1, INT_MAX));
    ASSERT_EQ(int(watch.shown.size()), count);
    for (int page = 1; page <= count; ++page) EXPECT_EQ(watch.shown[size_t(page - 1)], page) << page;
    EXPECT_EQ(watch.maximum, count);
    EXPECT_EQ(PdfPages(pdf_), count);
  }
  EXPECT_FALSE(form_->ProgressBar1->isVisibleTo(form_.get())) << "the bar goes with the job";

  const QString cut = QString::fromStdString(folder_ + "cancelled.pdf");
  PrintInto(cut);
  TProgressWatchingEsc esc(*form_, 2);
  TScopedEscapePoller scoped(esc);
  EXPECT_FALSE(Dialog().RunPrintJob(1, INT_MAX));
  EXPECT_EQ(esc.shown, (std::vector<int>{1, 2})) << "stopped after the second page";
  EXPECT_FALSE(QFileInfo::exists(cut)) << "a cancelled print leaves no file that looks whole";
  EXPECT_FALSE(form_->IsBusyOrAsking());
}

// Printing the editor's text is a long print too.
TEST_F(PrintJobTest, TheTextPrintCommandShowsItsProgressAndEscStopsIt) {
  ConfigOptions.PromptLine.ProgressBar = true;
  QString text;
  for (int line = 0; line < 400; ++line) text += QStringLiteral("Line %1 of a long note\n").arg(line);
  form_->MyRichEdit1->WideSetText(text);
  const int length = form_->MyRichEdit1->GetTextLen();
  PrintInto(pdf_);
  {
    TProgressWatchingEsc watch(*form_, 0);
    TScopedEscapePoller scoped(watch);
    form_->Menu_PrintRTFClick(nullptr);
    ASSERT_GE(watch.shown.size(), 3u);
    EXPECT_EQ(int(watch.shown.size()), PdfPages(pdf_)) << "one poll a page";
    EXPECT_TRUE(std::is_sorted(watch.shown.begin(), watch.shown.end()));
    EXPECT_GT(watch.shown.front(), 0);
    EXPECT_EQ(watch.shown.back(), length);
    EXPECT_EQ(watch.maximum, length);
  }
  const QString cut = QString::fromStdString(folder_ + "cancelled.pdf");
  PrintInto(cut);
  TProgressWatchingEsc esc(*form_, 2);
  TScopedEscapePoller scoped(esc);
  form_->Menu_PrintRTFClick(nullptr);
  EXPECT_EQ(esc.shown.size(), 2u) << "stopped after the second page";
  EXPECT_FALSE(QFileInfo::exists(cut));
  EXPECT_FALSE(form_->IsBusyOrAsking());
}

}  // namespace
