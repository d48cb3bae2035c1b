#pragma once
// Printing tests: a generated branch of items with formatted notes, the
// window with it open, the print dialog over it, PDF output of the
// program's printer into the test's folder, and poppler's pdfinfo,
// pdftotext and pdftoppm to read what was printed.

#include <QPrinter>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTreeWidgetItem>
#include <memory>
#include <vector>

#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "platform/printer.h"
#include "tools/page_setup_dialog.h"
#include "tools/print_pages.h"

// The note of generated item i: a formatted first paragraph and `paragraphs`
// short ones after it, each naming the item and its number.
inline std::string GeneratedNote(int item, int paragraphs) {
  char id[16];
  std::snprintf(id, sizeof id, "%02d", item);
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red200\\green0\\blue0;}\\f0\\fs20 ";
  rtf += "\\b Bold\\b0 , \\i italic\\i0 , \\cf1 red\\cf0  start N" + std::string(id) + "p0\\par ";
  for (int p = 1; p <= paragraphs; ++p) rtf += "Note N" + std::string(id) + "p" + std::to_string(p) + " text\\par ";
  return rtf + "}";
}

inline std::string GeneratedTitle(int item) {
  char title[32];
  std::snprintf(title, sizeof title, "Item-T%02d", item);
  return title;
}

class PrintTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    ClearPrintLayoutCache();
    GlobalPrinter().setOutputFormat(QPrinter::PdfFormat);
    GlobalPrinter().setResolution(300);
    GlobalPrinter().setOutputFileName(QString());
  }
  void TearDown() override {
    dialog.reset();
    ClearPrintLayoutCache();
    GlobalPrinter().setOutputFileName(QString());
    DocumentsTest::TearDown();
  }

  // Item "00" and `count` - 1 items below it, three levels deep, in tree
  // order 00, 01, 02, 03, ...: every third item starts a child of "00", the
  // next two are its child and grandchild. Each has a note of `paragraphs`
  // paragraphs after its first.
  std::string MakeBranch(const std::string& name, int count, int paragraphs) {
    const std::string path = folder_ + name;
    TDocBuilder doc(Dvk(), path);
    doc.Item("00").Title(GeneratedTitle(0)).Notes(GeneratedNote(0, paragraphs));
    std::string level1, level2;
    for (int i = 1; i < count; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "%02d", i);
      std::string item;
      if (i % 3 == 1)
        item = level1 = "00\\" + std::string(id);
      else if (i % 3 == 2)
        item = level2 = level1 + "\\" + id;
      else
        item = level2 + "\\" + id;
      doc.Item(item).Title(GeneratedTitle(i)).Notes(GeneratedNote(i, paragraphs));
    }
    doc.Save();
    return path;
  }

  // The window with the document open and its first item selected.
  TMainForm& OpenWith(const std::string& path) {
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false)) << path;
    if (form.MyTreeView1->topLevelItemCount() > 0) form.SelectNode(form.MyTreeView1->topLevelItem(0));
    return form;
  }

  TDlgBox_PageSetup& Dialog() {
    if (!dialog) dialog = std::make_unique<TDlgBox_PageSetup>(form_.get());
    return *dialog;
  }

  // The page count of the print document on the program's printer.
  int PrinterPageCount() {
    QPrinter& printer = GlobalPrinter();
    return Dialog().PrintOrRenderPages(printer, nullptr, {0, 0, printer.width(), printer.height()}, -1, -1, nullptr);
  }

  static QString Run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  static int PdfPages(const QString& file) {
    const QString info = Run("pdfinfo", {file});
    for (const QString& line : info.split('\n'))
      if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
  }
  static QString PdfTitle(const QString& file) {
    const QString info = Run("pdfinfo", {file});
    for (const QString& line : info.split('\n'))
      if (line.startsWith("Title:")) return line.mid(6).trimmed();
    return QString();
  }
  // The text of each page, without blanks and line breaks (small glyphs
  // are set closer than a blank).
  static QStringList PdfPageTexts(const QString& file) {
    QStringList pages = Run("pdftotext", {"-layout", file, "-"}).split(QChar('\f'), Qt::SkipEmptyParts);
    for (QString& page : pages) {
      page.remove(QRegularExpression(QStringLiteral("\\s")));
      // Fonts draw "fi", "ffl" and their kind as one glyph, which comes back
      // as a ligature character: a file path printed with them is read as
      // it was written.
      for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature)
        page.replace(QChar(ligature), QString(QChar(ligature)).normalized(QString::NormalizationForm_KC));
    }
    pages.removeAll(QString());
    return pages;
  }

  // A printed word and its box, in points from the paper's top left.
  struct TPdfWord {
    QRectF box;
    QString text;
  };
  // The words of each page of the PDF, in pdftotext's order; a page
  // without words is an empty list.
  static std::vector<std::vector<TPdfWord>> PdfPageWords(const QString& file) {
    const QString html = Run("pdftotext", {"-bbox", file, "-"});
    static const QRegularExpression item(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    std::vector<std::vector<TPdfWord>> pages;
    for (auto it = item.globalMatch(html); it.hasNext();) {
      const auto m = it.next();
      if (m.captured(0) == QStringLiteral("<page ")) {
        pages.emplace_back();
      } else if (!pages.empty()) {
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        pages.back().push_back({QRectF(topLeft, bottomRight), m.captured(5)});
      }
    }
    return pages;
  }

  std::unique_ptr<TDlgBox_PageSetup> dialog;
};
