// A note of 1,000,000 paragraphs, taller than the text view can count in
// its scroll range, shown in the window: scrolling to the end and Ctrl+End
// both show its last paragraph, and typing there and at its start is
// answered without a new layout of the whole note.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "controls/my_rich_edit.h"
#include "controls/rtf/rtf_writer.h"
#include "platform/tall_text_layout.h"
#include "support/documents_fixture.h"
#include "support/hang_watchdog.h"
#include "support/huge_texts.h"
#include "support/widget_shots.h"

namespace {

using namespace std::chrono_literals;

constexpr int kParagraphs = 1000000;

// Numbered lines in 14 points: over 22 pixels each, so the note is taller
// than the view's range can count.
QByteArray ManyParagraphs() {
  QTextDocument doc;
  QTextCharFormat f;
  f.setFontPointSize(14);
  QTextCursor(&doc).insertText(NumberedLines(kParagraphs), f);
  return rtf::WriteDocument(doc);
}

class ManyParagraphsTest : public DocumentsTest {
 protected:
  TMyRichEdit& ShowNote() {
    const std::string path = MakeDocument("many.ozt", {{"0\\", "Many", ManyParagraphs().toStdString()}});
    THangWatchdog watchdog(120s, "showing a note of 1,000,000 paragraphs");
    TMainForm& form = StartOnFirstItem(path);
    form.MyRichEdit1->setFocus();
    QApplication::processEvents();
    return *form.MyRichEdit1;
  }

  // The paragraph drawn at the foot of the view.
  static int BottomParagraph(TMyRichEdit& edit) {
    edit.viewport()->repaint();
    QApplication::processEvents();
    return edit.cursorForPosition(QPoint(40, edit.viewport()->height() - 12)).blockNumber();
  }
};

TEST_F(ManyParagraphsTest, EndReachedByScrollingAndByCtrlEnd) {
  TMyRichEdit& edit = ShowNote();
  ASSERT_EQ(edit.document()->blockCount(), kParagraphs);
  THangWatchdog watchdog(120s, "reaching the end of 1,000,000 paragraphs");
  // Laid out whole, the note is taller than the view counts in its range.
  ASSERT_GT(edit.document()->documentLayout()->documentSize().height(), kViewRangeHeight);
  QApplication::processEvents();
  QScrollBar* bar = edit.verticalScrollBar();
  EXPECT_TRUE(bar->isVisible());
  bar->setValue(bar->maximum());
  EXPECT_EQ(BottomParagraph(edit), kParagraphs - 1);

  bar->setValue(0);
  QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(edit.textCursor().blockNumber(), kParagraphs - 1);
  EXPECT_EQ(BottomParagraph(edit), kParagraphs - 1);
  QImage shot = edit.grab().toImage();
  shot.save(ScreenshotPath("many_paragraphs_end.png"));
  EXPECT_EQ(edit.document()->lastBlock().text(), "Line 1000000");
}

TEST_F(ManyParagraphsTest, KeysAtEndAndStartAnswered) {
  TMyRichEdit& edit = ShowNote();
  QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
  QApplication::processEvents();
  {
    // A whole new layout costs seconds at every key.
    THangWatchdog watchdog(30s, "ten keys at the end of 1,000,000 paragraphs");
    for (int i = 0; i < 10; ++i) {
      QTest::keyClick(&edit, Qt::Key_X);
      QApplication::processEvents();
    }
  }
  EXPECT_EQ(edit.document()->lastBlock().text(), "Line 1000000xxxxxxxxxx");
  EXPECT_EQ(BottomParagraph(edit), kParagraphs - 1);
  QTest::keyClick(&edit, Qt::Key_Home, Qt::ControlModifier);
  {
    THangWatchdog watchdog(30s, "a key at the start of 1,000,000 paragraphs");
    QTest::keyClick(&edit, Qt::Key_X);
    QApplication::processEvents();
  }
  EXPECT_EQ(edit.document()->firstBlock().text(), "xLine 1");
}

}  // namespace
