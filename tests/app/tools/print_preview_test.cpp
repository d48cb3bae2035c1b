// The print preview shown non-modally and driven with keys and the wheel:
// page numbers held in range, scrolling, printing a range from its menu,
// pixel probes of the sheet, draft mode, and the remembered window.
#include "tools/print_preview.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>

#include "controls/win_paint_box.h"
#include "support/print_fixture.h"
#include "support/widget_shots.h"
#include "tools/print_compose.h"

namespace {

// Each test starts from a forgotten window state and the same document, and holds at most one
// preview form, which Show builds over the print dialog. Wheel and Sheet work on the paint box of
// that form, so they need a Show before them.
class PrintPreviewTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    // The remembered window is static and outlives the forms, so a size left by one test would
    // otherwise open the next one's preview.
    TDlgBox_PreviewForm::Remembered() = {};
    ConfigOptions.print.PrintSel = kPrintBranch;
    OpenWith(MakeBranch("preview.ozt", 20, 8));
  }
  // The form was given a pointer to the dialog, so it goes before the base fixture is taken down.
  void TearDown() override {
    preview.reset();
    PrintTest::TearDown();
  }
  // The new form is built before the assignment destroys the old one. A test that depends on the
  // old form being gone resets preview first. The exposure check is an EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  TDlgBox_PreviewForm& Show(int startPage) {
    preview = std::make_unique<TDlgBox_PreviewForm>(&Dialog(), startPage);
    preview->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    return *preview;
  }
  // Sends one wheel event straight to the paint box and returns after it was handled. 120 is one
  // notch, and a negative dy turns the wheel down.
  void Wheel(int dy, Qt::KeyboardModifiers mods) {
    QWidget* target = preview->PaintBox1;
    const QPointF at(10, 10);
    QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
  }
  // The grab takes the whole paint box, including what is scrolled out of view. RGB32 makes each
  // pixel opaque, so it compares directly with qRgb values.
  QImage Sheet() { return preview->PaintBox1->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  std::unique_ptr<TDlgBox_PreviewForm> preview;
};

TEST_F(PrintPreviewTest, PageNumbersStayInRange) {
  TDlgBox_PreviewForm& p = Show(99);
  const int count = p.PageCount();
  // With four pages or more, the two steps back at the end still land on page 2 or later and are
  // not held at page 1.
  ASSERT_GE(count, 4);
  EXPECT_EQ(p.CurrentPage(), count);
  EXPECT_EQ(p.Edit_PageNo->text(), QStringLiteral("%1 of %1").arg(count));
  // Typed numbers clamp; the box keeps what was typed.
  p.Edit_PageNo->selectAll();
  QTest::keyClicks(p.Edit_PageNo, "0");
  EXPECT_EQ(p.CurrentPage(), 1);
  EXPECT_EQ(p.Edit_PageNo->text(), "0");
  p.Edit_PageNo->selectAll();
  QTest::keyClicks(p.Edit_PageNo, "999");
  EXPECT_EQ(p.CurrentPage(), count);
  EXPECT_EQ(p.Edit_PageNo->text(), "999");
  // Ctrl+PgDn and Ctrl with the wheel down stay on the last page.
  QTest::keyClick(p.PaintBox1, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(p.CurrentPage(), count);
  Wheel(-120, Qt::ControlModifier);
  EXPECT_EQ(p.CurrentPage(), count);
  QTest::keyClick(p.PaintBox1, Qt::Key_PageUp, Qt::ControlModifier);
  EXPECT_EQ(p.CurrentPage(), count - 1);
  Wheel(120, Qt::ControlModifier);
  EXPECT_EQ(p.CurrentPage(), count - 2);
  // Moving by key or wheel writes the full "n of count" text again, replacing the typed 999.
  EXPECT_EQ(p.Edit_PageNo->text(), QStringLiteral("%1 of %2").arg(count - 2).arg(count));
}

TEST_F(PrintPreviewTest, KeysAndTheWheelScroll) {
  TDlgBox_PreviewForm& p = Show(1);
  p.resize(400, 300);
  // Lets the smaller window settle before the scroll ranges are read.
  QApplication::processEvents();
  QScrollBar* h = p.ScrollBox1->horizontalScrollBar();
  QScrollBar* v = p.ScrollBox1->verticalScrollBar();
  ASSERT_GT(h->maximum(), 0);
  ASSERT_GT(v->maximum(), 0);
  // Shift with the wheel down scrolls right by one line.
  Wheel(-120, Qt::ShiftModifier);
  EXPECT_EQ(h->value(), h->singleStep());
  Wheel(-120, Qt::NoModifier);
  EXPECT_EQ(v->value(), v->singleStep());
  QTest::keyClick(p.PaintBox1, Qt::Key_PageDown);
  EXPECT_EQ(v->value(), v->singleStep() + v->pageStep());
  QTest::keyClick(p.PaintBox1, Qt::Key_PageDown, Qt::ShiftModifier);
  // A line and a page together may pass the end of the horizontal range, where the bar stops.
  EXPECT_EQ(h->value(), std::min(h->maximum(), h->singleStep() + h->pageStep()));
  // Left in the page box moves its caret; with Ctrl it scrolls the view.
  h->setValue(60);
  p.Edit_PageNo->setFocus();
  // The caret goes to the end with nothing selected, so that Left moves it by exactly one.
  p.Edit_PageNo->end(false);
  const int caret = p.Edit_PageNo->cursorPosition();
  QTest::keyClick(p.Edit_PageNo, Qt::Key_Left);
  EXPECT_EQ(p.Edit_PageNo->cursorPosition(), caret - 1);
  EXPECT_EQ(h->value(), 60);
  QTest::keyClick(p.Edit_PageNo, Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(h->value(), 60 - h->singleStep());
  QTest::keyClick(p.Edit_PageNo, Qt::Key_Down);
  // Down scrolls by a line from the page box even without Ctrl: one wheel line, one page, one more
  // line.
  EXPECT_EQ(v->value(), 2 * v->singleStep() + v->pageStep());
}

TEST_F(PrintPreviewTest, CurrentToLastPrintsThatRangeWithoutAQuestion) {
  TDlgBox_PreviewForm& p = Show(3);
  const int count = p.PageCount();
  ASSERT_GE(count, 4);
  ASSERT_EQ(p.CurrentPage(), 3);
  EXPECT_EQ(count, PrinterPageCount());  // the screen paginates as the printer does
  const QString pdf = QString::fromStdString(folder_ + "rest.pdf");
  GlobalPrinter().setOutputFileName(pdf);
  // The answer is queued before the click, since the menu opens during it.
  prompts_.AnswerMenu("Print from current to last page");
  p.Btn_Print->click();
  // Both ends are printed: of 4 pages, 3 and 4, which is 4 - 2 = 2. They keep their numbers in the
  // whole document.
  EXPECT_EQ(PdfPages(pdf), count - 2);
  const QStringList pages = PdfPageTexts(pdf);
  ASSERT_FALSE(pages.isEmpty());
  EXPECT_TRUE(pages.front().contains(QStringLiteral("3/%1").arg(count)));
  EXPECT_TRUE(pages.back().contains(QStringLiteral("%1/%1").arg(count)));
  ASSERT_EQ(prompts_.asked.size(), 1u);  // the menu, no question
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(PrintPreviewTest, PixelProbesOfTheSheet) {
  TDlgBox_PreviewForm& p = Show(1);
  const QImage img = Sheet();
  const int w = p.PageSize().width(), h = p.PageSize().height();
  const int bar = p.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // The paint box is larger than the sheet by a scroll bar's width in both directions, which
  // leaves room for the shadow.
  ASSERT_EQ(img.size(), QSize(w + bar, h + bar));
  const QRgb navy = qRgb(0, 0, 128), white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
  EXPECT_EQ(img.pixel(w / 2, 5), white);
  for (QPoint frame :
       {QPoint(0, h / 2), QPoint(1, h / 2), QPoint(w - 1, h / 2), QPoint(w / 2, 0), QPoint(w / 2, h - 2)})
    EXPECT_EQ(img.pixel(frame), navy) << frame.x() << "," << frame.y();
  // Columns 0 and 1 are frame, so the paper begins at column 2.
  EXPECT_EQ(img.pixel(2, h / 2), white);
  for (QPoint shadow : {QPoint(w, h / 2), QPoint(w + 1, h / 2), QPoint(w / 2, h), QPoint(w / 2, h + 1)})
    EXPECT_EQ(img.pixel(shadow), black) << shadow.x() << "," << shadow.y();
  EXPECT_NE(img.pixel(w + 3, h / 2), black);  // the box around the sheet
  const auto& mg = ConfigOptions.print.PageMargin;
  const TPageRect m = MarginsToPageRect(*p.PaintBox1, {0, 0, w, h}, mg.left, mg.top, mg.right, mg.bottom, false);
  const QRgb mark = p.palette().color(QPalette::Button).rgb();
  // Each point lies 12 pixels outside a corner of the text rectangle, halfway along a mark.
  for (QPoint at : {QPoint(m.left - 12, m.top), QPoint(m.left, m.top - 12), QPoint(m.right + 12, m.bottom),
                    QPoint(m.right, m.bottom + 12)})
    EXPECT_EQ(img.pixel(at), mark) << at.x() << "," << at.y();
  EXPECT_EQ(img.pixel(m.left - 30, m.top), white);  // marks are 24 pixels long
  EXPECT_TRUE(img.save(ScreenshotPath("print_preview_sheet.png")));
  EXPECT_TRUE(p.grab().save(ScreenshotPath("print_preview.png")));
}

TEST_F(PrintPreviewTest, DraftModeDrawsGreyBandsBlack) {
  // Pure black above the text rectangle, inside the frame, comes only from
  // the header.
  auto blackInHeader = [&] {
    const QImage img = Sheet();
    const auto& mg = ConfigOptions.print.PageMargin;
    const TPageRect m =
        MarginsToPageRect(*preview->PaintBox1, {0, 0, preview->PageSize().width(), preview->PageSize().height()},
                          mg.left, mg.top, mg.right, mg.bottom, false);
    int black = 0;
    // Starting at row 3 skips the frame, and staying between the left and right margins leaves out
    // the marks. Each black pixel adds one.
    for (int y = 3; y < m.top - 1; ++y)
      for (int x = m.left; x < m.right; ++x) black += img.pixel(x, y) == qRgb(0, 0, 0);
    return black;
  };
  Show(1);
  // Grey text on white, even with smoothed edges, holds no pure black.
  EXPECT_EQ(blackInHeader(), 0);
  ConfigOptions.preview.UseMemoryDC = true;
  preview.reset();
  Show(1);
  EXPECT_GT(blackInHeader(), 20);
  EXPECT_TRUE(Sheet().save(ScreenshotPath("print_preview_draft.png")));
}

TEST_F(PrintPreviewTest, TheWindowIsRemembered) {
  Show(1).resize(640, 480);
  preview->close();
  preview.reset();
  EXPECT_EQ(TDlgBox_PreviewForm::Remembered().width, 640);
  EXPECT_FALSE(TDlgBox_PreviewForm::Remembered().maximized);
  Show(1);
  EXPECT_EQ(preview->size(), QSize(640, 480));
  preview->showMaximized();
  preview->close();
  preview.reset();
  EXPECT_TRUE(TDlgBox_PreviewForm::Remembered().maximized);
  // Maximizing leaves the remembered normal width as it was.
  EXPECT_EQ(TDlgBox_PreviewForm::Remembered().width, 640);
  Show(1);
  EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
}

TEST_F(PrintPreviewTest, OpensFromThePrintDialog) {
  bool shown = false;
  // Runs while the preview is open. A dialog of another type makes the cast throw, and if none
  // opens, shown stays false.
  prompts_.AnswerDialog(QDialog::Accepted, [&](QDialog& d) {
    auto& p = dynamic_cast<TDlgBox_PreviewForm&>(d);
    shown = p.PageCount() > 0 && p.windowTitle().endsWith(" -- [Preview]");
  });
  Dialog().Btn_Preview->click();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace
