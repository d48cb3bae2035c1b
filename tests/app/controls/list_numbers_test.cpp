// The numbers the editor draws itself (lists that start elsewhere than 1)
// look like the item's text: drawn on the real editor and read back from
// its pixels.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "controls/my_rich_edit.h"
#include "platform/color.h"
#include "support/rich_edit_fixture.h"
#include "support/widget_shots.h"

namespace {

// The colour of the darkest pixel in the columns [left, right) of the shot,
// and the width of the ink there.
struct Ink {
  QColor darkest;
  int from = -1, to = -1;
};

Ink InkOf(const QImage& shot, int left, int right, int top, int bottom) {
  Ink ink;
  int best = 256 * 3;
  for (int x = std::max(left, 0); x < std::min(right, shot.width()); ++x)
    for (int y = std::max(top, 0); y < std::min(bottom, shot.height()); ++y) {
      const QColor c = shot.pixelColor(x, y);
      const int sum = c.red() + c.green() + c.blue();
      if (sum > 600) continue;
      if (ink.from < 0) ink.from = x;
      ink.to = x + 1;
      if (sum < best) best = sum, ink.darkest = c;
    }
  return ink;
}

// A note of another program names no colour (the automatic one) and no
// font; the editor's default text is green in a serif face, which the
// program's own font is not. The number of a list that starts at 5 is
// drawn as its text is: black and in the serif face.
TEST(ListNumbers, ANumberIsDrawnInTheColourAndFontOfItsText) {
  EditorFixture f;
  f->DefAttributes().SetName("DejaVu Serif");
  f->DefAttributes().SetSize(20);
  f->DefAttributes().SetColor(clGreen);
  LoadNote(*f,
           "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;}"
           "\\pard{\\pntext 5.\\tab}{\\*\\pn\\pnlvlbody\\pnindent360\\pnstart5\\pndec{\\pntxta.}}"
           "\\fi-360\\li1440\\cf0\\fs40 WWW\\par}");
  QApplication::processEvents();
  const QImage shot = f->viewport()->grab().toImage();
  ASSERT_TRUE(shot.save(ScreenshotPath(QStringLiteral("list_number_look.png"))));

  const QTextBlock block = f->document()->begin();
  const QRect text = f->cursorRect(QTextCursor(block));
  const Ink word = InkOf(shot, text.right() + 2, shot.width(), text.top(), text.bottom());  // past the caret
  const Ink number = InkOf(shot, 0, text.left() - 1, text.top(), text.bottom());
  ASSERT_GE(number.from, 0) << "no number drawn";
  ASSERT_TRUE(word.darkest.isValid());
  EXPECT_EQ(number.darkest.name().toStdString(), word.darkest.name().toStdString());

  // The face: "5." is as wide as the serif face draws it at the text's size.
  QFont serif(QStringLiteral("DejaVu Serif"));
  serif.setPointSizeF(20);
  const QImage alone = [&] {
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(QFont(serif, f->viewport()));
    p.setPen(Qt::black);
    p.drawText(QPointF(10, 60), QStringLiteral("5."));
    return image;
  }();
  const Ink expected = InkOf(alone, 0, alone.width(), 0, alone.height());
  EXPECT_NEAR(number.to - number.from, expected.to - expected.from, 1);
}

}  // namespace
