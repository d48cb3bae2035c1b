/*
 * Checks the one-line text form of a font, with name, size, colour and styles between commas, and
 * the header and footer drawing that takes its font from such a text. Colours hold red in the low
 * byte, so clRed is written as 0x0000ff. The drawing tests paint on small white images and judge
 * the pixels, and they also require that the painter gets back the pen and font it had.
 */
#include "foundation/font_text.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "foundation/page_head_foot.h"

namespace {

TEST(FontText, Write) {
  // Each style is written with a bar behind it, so the text ends in one; the reader accepts it
  // with or without that last bar.
  EXPECT_EQ(FontToText("Arial", 12, clRed, fsBold | fsUnderline), "Arial,12,0x0000ff,Bold|Underline|");
  EXPECT_EQ(FontToText("Verdana", 8, clGray, fsItalic), "Verdana,8,0x808080,Italic|");
  EXPECT_EQ(FontToText("V", 9, clBlack, fsBold | fsItalic | fsUnderline | fsStrikeOut),
            "V,9,0x000000,Bold|Italic|Underline|StrikeOut");
}

TEST(FontText, Read) {
  struct {
    const char* text;
    const char* name;
    int size;
    int color;
    TFontStyles styles;
  } cases[] = {
      {"Arial,,0x0000ff,bold", "Arial", 8, 255, fsBold},
      {"Arial", "Arial", 8, 0, 0},
      {"Verdana,8,0x808080,Italic", "Verdana", 8, 0x808080, fsItalic},
      {"Verdana,8,0x808080,Italic|", "Verdana", 8, 0x808080, fsItalic},
      {",12,255,Bold|Underline|StrikeOut", "Default", 12, 255, fsBold | fsUnderline | fsStrikeOut},
      {"X, 10 ,0x,Bold | Italic|unknown", "X", 10, 0, 0},  // pieces are not trimmed
      {"", "Default", 8, 0, 0},
  };
  for (const auto& c : cases) {
    // Each reader picks its own piece from the whole text, and a missing or empty piece gives the
    // default passed in: "Arial,,0x0000ff,bold" has no size and reads as 8.
    EXPECT_EQ(FontNameFromText(c.text, "Default"), c.name) << c.text;
    // The blanks in " 10 " do not disturb the number, but "Bold " and " Italic" with their blanks
    // match no style.
    EXPECT_EQ(FontSizeFromText(c.text, 8), c.size) << c.text;
    EXPECT_EQ(FontColorFromText(c.text, 0), c.color) << c.text;
    TFontStyles styles = 0;
    FontStylesFromText(c.text, styles);
    EXPECT_EQ(styles, c.styles) << c.text;
  }
  EXPECT_EQ(FontStylesFromText("a,1,2,italic|StrikeOut"), fsItalic | fsStrikeOut);
  TFontStyles kept = fsItalic;  // the set is not cleared first
  FontStylesFromText("a,1,2,Bold", kept);
  EXPECT_EQ(kept, fsItalic | fsBold);
}

QImage Blank() {
  QImage image(200, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

// Pixels that are not white, and whether all of them are grey.
void Inspect(const QImage& image, int& inked, bool& allGrey) {
  inked = 0;
  allGrey = true;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c == QColor(Qt::white)) continue;
      ++inked;
      if (c.red() != c.green() || c.green() != c.blue()) allGrey = false;
    }
}

TEST(HeaderFooter, DrawsInTheFontColourOrBlackInDraft) {
  const QRect rect(0, 0, 200, 40);
  QImage empty = Blank();
  {
    // The inner block ends the painter before the image is compared, so that all drawing has
    // reached it.
    QPainter p(&empty);
    const QFont before = p.font();
    DrawHeaderFooter(&p, rect, "", "Verdana,20,0x0000ff", DT_LEFT, false);
    DrawHeaderFooter(&p, rect, nullptr, "Verdana,20,0x0000ff", DT_LEFT, false);
    EXPECT_EQ(p.font(), before);
  }
  EXPECT_EQ(empty, Blank());  // an empty text draws nothing

  int inked = 0;
  bool grey = true;
  QImage red = Blank();
  {
    QPainter p(&red);
    const QPen pen = p.pen();
    const QFont font = p.font();
    DrawHeaderFooter(&p, rect, "Page 1 / 3", "Verdana,20,0x0000ff,Bold", DT_CENTER | DT_VCENTER | DT_SINGLELINE, false);
    EXPECT_EQ(p.pen(), pen);  // the painter gets its own pen and font back
    EXPECT_EQ(p.font(), font);
  }
  Inspect(red, inked, grey);
  // The limit is low because the number of inked pixels depends on the fonts installed.
  EXPECT_GT(inked, 20);
  EXPECT_FALSE(grey);

  QImage draft = Blank();
  {
    QPainter p(&draft);
    DrawHeaderFooter(&p, rect, "Page 1 / 3", "Verdana,20,0x0000ff,Bold", DT_CENTER | DT_VCENTER | DT_SINGLELINE, true);
  }
  Inspect(draft, inked, grey);
  // A blank image would also count as all grey, so the ink has to be checked first.
  EXPECT_GT(inked, 20);
  EXPECT_TRUE(grey);  // black text: only shades of grey where it meets white
}

TEST(HeaderFooter, FlagsAndGuards) {
  // DT_LEFT and DT_TOP are both 0 in the Windows flags, so left and top are what remains when no
  // other alignment is set.
  EXPECT_EQ(DrawTextFlagsToQt(DT_LEFT), int(Qt::AlignLeft | Qt::AlignTop));
  EXPECT_EQ(DrawTextFlagsToQt(DT_RIGHT | DT_BOTTOM | DT_SINGLELINE),
            int(Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine));
  EXPECT_EQ(DrawTextFlagsToQt(DT_CENTER | DT_VCENTER | DT_WORDBREAK),
            int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap));

  QImage image = Blank();
  QPainter p(&image);
  const QFont original = p.font();
  {
    // A negative size is a height in pixels, so -30 gives 30, and the face name is cut to 31
    // characters.
    __TSelectFont font(&p, "A face name longer than thirty-one characters", -30, true, true, false, true);
    EXPECT_EQ(p.font().family().size(), 31);
    EXPECT_EQ(p.font().pixelSize(), 30);
    EXPECT_TRUE(p.font().bold());
    EXPECT_TRUE(p.font().strikeOut());
    font.Select(QPen(Qt::red));  // reselecting restores the font first
    EXPECT_EQ(p.font(), original);
    EXPECT_EQ(p.pen().color(), QColor(Qt::red));
  }
  // Leaving the block destroyed the guard, which by then held the pen and gave that back as well.
  EXPECT_EQ(p.font(), original);
  EXPECT_NE(p.pen().color(), QColor(Qt::red));
  __TSelectGDIObject none(nullptr, QFont("x"));  // a guard without painter does nothing
}

}  // namespace
