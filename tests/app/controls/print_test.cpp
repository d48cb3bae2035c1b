// Page-by-page formatting of the editor's text on a PDF writer and an image.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include "controls/my_rich_edit.h"
#include "controls/rich_edit_print.h"
#include "support/rich_edit_fixture.h"

namespace {

int PdfPageCount(const QByteArray& pdf) {
  static const QRegularExpression page(R"(/Type\s*/Page[^s])");
  return int(QString::fromLatin1(pdf).count(page));
}

QString NumberedLines(int count) {
  QString text;
  for (int i = 0; i < count; ++i)
    text += QString("Line %1 of the long note, with some words to wrap.\r").arg(i, 3, 10, QChar('0'));
  return text;
}

// Formats the whole text page after page into an A6-sized rectangle and
// returns the ranges each page took.
std::vector<std::pair<int, int>> Paginate(TMyRichEdit& e, QPainter* painter, const QRect& rc) {
  std::vector<std::pair<int, int>> pages;
  e.ClearFormatCache();
  int last = 0;
  const int len = e.GetTextLen();
  do {
    const int next = e.FormatRange(painter, rc, rc, last, -1, painter != nullptr);
    pages.emplace_back(last, next);
    if (next <= last) break;
    last = next;
  } while (last < len);
  e.ClearFormatCache();
  return pages;
}

TEST(Print, LongNoteToPdfLosesAndRepeatsNothing) {
  EditorFixture f;
  f->WideSetText(NumberedLines(120));
  f->SetSelection(0, 40, false);
  f->SelAttributes().SetSize(20);

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&out);
  pdf.setPageSize(QPageSize(QPageSize::A5));
  pdf.setResolution(300);
  const int pages = f->PrintTo(pdf);
  out.close();
  const QString outDir = QString(ORLUNE_PROGRAM_DIR) + "/test-output";
  QDir().mkpath(outDir);
  QFile saved(outDir + "/richedit_print.pdf");
  if (saved.open(QIODevice::WriteOnly)) saved.write(out.data());
  EXPECT_GT(pages, 2);
  EXPECT_EQ(PdfPageCount(out.data()), pages);

  // The ranges of the pages follow each other without gap or overlap, and
  // every page ends at a line start.
  QImage image(600, 800, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  const QRect rc(0, 0, 1440 * 4, 1440 * 3);
  const auto ranges = Paginate(*f, &painter, rc);
  ASSERT_FALSE(ranges.empty());
  EXPECT_EQ(ranges.front().first, 0);
  EXPECT_EQ(ranges.back().second, f->GetTextLen());
  QString joined;
  for (size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(ranges[i].first, ranges[i - 1].second);
    }
    EXPECT_LT(ranges[i].first, ranges[i].second);
    joined += f->GetTextRange(ranges[i].first, ranges[i].second);
  }
  EXPECT_EQ(joined, f->WideGetText());
  // Measuring gives the same breaks as drawing.
  EXPECT_EQ(Paginate(*f, nullptr, rc), ranges);

  // The second page drawn on an image, for a person to look at.
  QImage second(600, 460, QImage::Format_RGB32);
  second.fill(Qt::white);
  QPainter p2(&second);
  f->ClearFormatCache();
  f->FormatRange(&p2, QRect(0, 0, 1440 * 4, 1440 * 3), rc, ranges[1].first, -1, true);
  p2.end();
  const QString dir = QString(ORLUNE_PROGRAM_DIR) + "/test-output";
  QDir().mkpath(dir);
  second.save(dir + "/richedit_print_page2.png");
}

TEST(Print, PageCountsAndRanges) {
  EditorFixture f;
  const QRect page(0, 0, 1440 * 4, 1440 * 2);
  f->WideSetText("");
  EXPECT_EQ(Paginate(*f, nullptr, page).size(), 1u);  // empty text: one page

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&out);
  EXPECT_EQ(f->PrintTo(pdf), 1);

  // The text of exactly three pages counts three.
  f->WideSetText(NumberedLines(200));
  const auto ranges = Paginate(*f, nullptr, page);
  ASSERT_GE(ranges.size(), 4u);
  QString threePages = f->GetTextRange(0, ranges[2].second);
  threePages.chop(1);  // its last paragraph end
  f->WideSetText(threePages);
  EXPECT_EQ(Paginate(*f, nullptr, page).size(), 3u);

  // A range in the middle: from the second page's start to the end of the
  // third page's text draws exactly those two pages.
  f->WideSetText(NumberedLines(200));
  const auto all = Paginate(*f, nullptr, page);
  int last = all[1].first, count = 0;
  f->ClearFormatCache();
  while (last < all[2].second) {
    last = f->FormatRange(nullptr, page, page, last, all[2].second, false);
    ++count;
  }
  EXPECT_EQ(count, 2);
  EXPECT_EQ(last, all[2].second);
}

TEST(Print, PictureTallerThanThePageStillMovesOn) {
  EditorFixture f;
  f->WideSetText("before\rafter");
  QImage tall(50, 2000, QImage::Format_RGB32);
  tall.fill(Qt::green);
  f->document()->addResource(QTextDocument::ImageResource, QUrl("picture:tall"), tall);
  QTextCursor c(f->document());
  c.setPosition(7);
  c.insertImage("picture:tall");
  const auto ranges = Paginate(*f, nullptr, QRect(0, 0, 1440 * 4, 1440 * 2));
  // "before" fills the first page; the picture's line the second, clipped.
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[1], std::make_pair(7, f->GetTextLen()));
}

// A note taller than Qt's layout places without a page height (some 8.4
// million pixels) is laid out for print to its end, and the last page holds
// its last line.
TEST(Print, NoteTallerThanMillionsOfPixelsPaginatesToItsEnd) {
  QByteArray rtf = "{\\rtf1\\ansi\\sa20000 ";
  for (int i = 0; i < 7000; ++i) rtf += "x\\par ";
  rtf += "last\\par}";
  EditorFixture f;
  f->SetStreamFormat(sfRichText);
  QBuffer in;
  in.setData(rtf);
  in.open(QIODevice::ReadOnly);
  f->Lines().LoadFromStream(in);
  const QRect page(0, 0, 4 * 1440, 6 * 1440);  // 4 by 6 inches, in twips
  const auto pages = Paginate(*f, nullptr, page);
  ASSERT_GT(pages.size(), 7000u / 2);
  EXPECT_EQ(pages.back().second, f->GetTextLen());
}

// A print-only document (the print dialog's staging document) is laid out
// where it is; its hidden editor must not pull the text width back to its
// own meanwhile, so its pages are those of a copy at every width, one width
// after another.
TEST(Print, PrintOnlyDocumentPaginatesAsACopy) {
  QWidget dialog;
  auto* copied = new TMyRichEdit(&dialog);
  auto* inPlace = new TMyRichEdit(&dialog);
  for (TMyRichEdit* e : {copied, inPlace}) {
    e->hide();
    e->SetSelectionBar(false);
    e->WideSetText(NumberedLines(150));
  }
  dialog.show();
  MakePrintOnlyDocument(inPlace->document());
  for (const qreal width : {300.0, 578.2, 200.0}) {
    SCOPED_TRACE(width);
    TRichEditPrintLayout a(*copied->document(), width), b(*inPlace->document(), width);
    std::vector<int> pagesA, pagesB;
    for (auto [layout, pages] : {std::pair{&a, &pagesA}, std::pair{&b, &pagesB}})
      for (int at = 0; at < layout->Length();) {
        const int next = layout->Format(nullptr, QRectF(), 400, at, -1);
        pages->push_back(next);
        if (next <= at) break;
        at = next;
      }
    EXPECT_GT(pagesA.size(), 2u);
    EXPECT_EQ(pagesA, pagesB);
    EXPECT_EQ(inPlace->document()->textWidth(), width);
  }
  EXPECT_EQ(inPlace->WideGetText(), copied->WideGetText());
}

}  // namespace

namespace {

// On paper too, a list that starts at 5 shows 5, not Qt's 1.
TEST(Print, AListThatStartsAtFiveIsPrintedWithFive) {
  QFile file(QStringLiteral(ORLUNE_SOURCE_DIR "/tests/app/controls/rtf/corpus/list_start_five.rtf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray five = file.readAll();
  QByteArray one = five;
  one.replace("\\pnstart5", "\\pnstart1");
  auto numberStrip = [](const QByteArray& rtf) {
    EditorFixture f;
    LoadNote(*f, rtf);
    QImage page(600, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    const QRect rc(0, 0, 1440 * 4, 1440 * 2);
    f->ClearFormatCache();
    f->FormatRange(&painter, rc, rc, 0, -1, true);
    painter.end();
    // Left of the first item's text (720 twips in), on its line.
    return page.copy(0, 0, 44, 20);
  };
  const QImage fromFive = numberStrip(five), fromOne = numberStrip(one);
  bool inked = false;
  for (int y = 0; y < fromFive.height(); ++y)
    for (int x = 0; x < fromFive.width(); ++x) inked |= qGray(fromFive.pixel(x, y)) < 128;
  EXPECT_TRUE(inked) << "no number is printed";
  EXPECT_NE(fromFive, fromOne);
}

}  // namespace
