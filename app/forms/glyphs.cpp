/*
 * Makes button icons from two sources: built-in ones chosen by button name, and bitmaps read from
 * files or passed in as strips. A built-in name is tried as a drawn shape, then as an icon of the
 * current style, then as a text symbol, and a name found nowhere gives a null icon. Bitmaps carry
 * no transparency of their own here: the colour of the bottom-left pixel is cleared wherever it
 * occurs in the image, inside the picture as well as around it.
 */
#include "forms/glyphs.h"

#include <QApplication>
#include <QBitmap>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

namespace {

struct DrawnGlyph {
  const char* name;
  const char* symbol;
  int weight;
  bool italic;
  bool underline;
};

// Buttons whose meaning a letter or sign says best.
const DrawnGlyph kDrawn[] = {
    {"Btn_FontBold", "B", QFont::Bold, false, false},
    {"Btn_FontItalic", "I", QFont::Normal, true, false},
    {"Btn_FontUnderline", "U", QFont::Normal, false, true},
    {"Btn_FontColor", "A", QFont::Bold, false, false},
    {"Btn_Bullet", "\u2022", QFont::Bold, false, false},
    {"Btn_Arabic", "1.", QFont::Normal, false, false},
    {"Btn_Indent", "\u21E5", QFont::Normal, false, false},
    {"Btn_Dedent", "\u21E4", QFont::Normal, false, false},
    {"Btn_LineSpace1", "1", QFont::Normal, false, false},
    {"Btn_LineSpace15", "1\u00BD", QFont::Normal, false, false},
    {"Btn_LineSpace2", "2", QFont::Normal, false, false},
    {"Btn_EditorCut", "\u2702", QFont::Normal, false, false},
    {"Btn_EditorUndo", "\u21B6", QFont::Bold, false, false},
    {"Btn_EditorRedo", "\u21B7", QFont::Bold, false, false},
    {"Btn_NewChild", "+\u21B3", QFont::Bold, false, false},
    {"Btn_NewSibling", "+\u2193", QFont::Bold, false, false},
    {"Btn_MoveNodeUp", "\u2191", QFont::Bold, false, false},
    {"Btn_MoveNodeDown", "\u2193", QFont::Bold, false, false},
    {"Btn_MoveNodeLeft", "\u2190", QFont::Bold, false, false},
    {"Btn_MoveNodeRight", "\u2192", QFont::Bold, false, false},
    {"Btn_HideTree", "\u00D7", QFont::Bold, false, false},
    {"Btn_HideLink", "\u00D7", QFont::Bold, false, false},
    {"Btn_HideAttachments", "\u00D7", QFont::Bold, false, false},
    {"Btn_CloseFoundList", "\u00D7", QFont::Bold, false, false},
    {"Btn_AddAttachments", "+", QFont::Bold, false, false},
    {"Btn_NewAttachment", "*", QFont::Bold, false, false},
    {"Btn_AddShortcuts", "\u2197", QFont::Bold, false, false},
    {"Btn_OpenAttachments", "\u25B6", QFont::Normal, false, false},
    {"Btn_ExportAttachments", "\u21E9", QFont::Bold, false, false},
    {"Btn_SeekPrevFound", "\u25B2", QFont::Normal, false, false},
    {"Btn_SeekNextFound", "\u25BC", QFont::Normal, false, false},
    {"Btn_GoUp", "\u25B4", QFont::Normal, false, false},
    {"Btn_GoDown", "\u25BE", QFont::Normal, false, false},
    {"Btn_FindNext", "\u2193?", QFont::Bold, false, false},
    {"Btn_FindPrev", "\u2191?", QFont::Bold, false, false},
    {"Btn_SaveSleep", "\u2193", QFont::Bold, false, false},
    {"Btn_ShowWebBrowser", "www", QFont::Bold, false, false},
    {"Btn_ShowRTFEditor", "\u00B6", QFont::Bold, false, false},
    {"Btn_NavigateBack", "\u25C0", QFont::Normal, false, false},
    {"Btn_NavigateForward", "\u25B6", QFont::Normal, false, false},
};

struct StyleGlyph {
  const char* name;
  QStyle::StandardPixmap pixmap;
};

// Searched before kDrawn, so a name entered in both tables would get the style's icon.
const StyleGlyph kStyle[] = {
    {"Btn_NewDoc", QStyle::SP_FileIcon},
    {"Btn_OpenDoc", QStyle::SP_DialogOpenButton},
    {"Btn_SaveDoc", QStyle::SP_DialogSaveButton},
    {"Btn_CloseDoc", QStyle::SP_DialogCloseButton},
    {"Btn_Find", QStyle::SP_FileDialogContentsView},
    {"Btn_About", QStyle::SP_MessageBoxInformation},
    {"Btn_MainDelete", QStyle::SP_TrashIcon},
    {"Btn_Print", QStyle::SP_FileDialogDetailedView},
};

QIcon DrawSymbol(const DrawnGlyph& g) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont f = QApplication::font();
  // The size counts UTF-16 units after decoding, not bytes: "www" has 3 and is drawn at 13 pixels
  // to fit the 32-pixel square, while an arrow of several UTF-8 bytes counts as 1 and gets 20.
  f.setPixelSize(QString(g.symbol).size() > 2 ? 13 : 20);
  f.setWeight(QFont::Weight(g.weight));
  f.setItalic(g.italic);
  f.setUnderline(g.underline);
  p.setFont(f);
  p.setPen(QColor(40, 40, 40));
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString::fromUtf8(g.symbol));
  // The painter must let go of the pixmap before the icon takes it over.
  p.end();
  QIcon icon(pm);
  return icon;
}

// Glyphs drawn as shapes: paragraph alignments, copy and paste.
QIcon DrawShape(const QString& name) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 40, 40);
  p.setPen(QPen(ink, 2));
  // Matches by prefix: an alignment name other than the centre and right ones keeps x = 5 and is
  // drawn flush left.
  if (name.startsWith("Btn_Align")) {
    // Five lines, 4 pixels apart from y = 7 to y = 23, inside the span from x = 5 to x = 27. A
    // short line of 14 starts at 5 on the left, at 16 - 7 = 9 when centred and at 27 - 14 = 13 on
    // the right; the long ones of 22 start at 5 in each case.
    const int widths[] = {22, 14, 22, 14, 22};
    for (int i = 0; i < 5; ++i) {
      const int w = widths[i];
      int x = 5;
      if (name == "Btn_AlignCenter") x = 16 - w / 2;
      if (name == "Btn_AlignRight") x = 27 - w;
      p.drawLine(x, 7 + i * 4, x + w, 7 + i * 4);
    }
  } else if (name == "Btn_EditorCopy") {
    p.setBrush(Qt::white);
    p.drawRect(5, 5, 14, 17);
    // Drawn second and filled white, so that this sheet hides the corner of the one behind it.
    p.drawRect(12, 11, 14, 17);
  } else if (name == "Btn_EditorPaste") {
    p.setBrush(QColor(230, 200, 140));
    p.drawRoundedRect(6, 6, 20, 22, 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(11, 3, 10, 6);
  } else {
    // The null icon tells BuiltInGlyph that the name is no shape and that the tables are to be
    // searched.
    return QIcon();
  }
  p.end();
  return QIcon(pm);
}

}  // namespace

QIcon BuiltInGlyph(const QString& buttonName) {
  if (QIcon shape = DrawShape(buttonName); !shape.isNull()) return shape;
  for (const StyleGlyph& g : kStyle)
    if (buttonName == g.name) return QApplication::style()->standardIcon(g.pixmap);
  for (const DrawnGlyph& g : kDrawn)
    if (buttonName == g.name) return DrawSymbol(g);
  return QIcon();
}

// Only the width decides, so a single image 32 pixels wide counts as two of 16.
int GlyphCountOfWidth(int width) { return width >= 48 ? 3 : width >= 32 ? 2 : 1; }

QIcon GlyphStripIcon(const QImage& strip, int* count) {
  const int n = GlyphCountOfWidth(strip.width());
  // The caller may pass null when the number of images is of no interest.
  if (count) *count = n;
  // The format needs an alpha channel, or the cleared pixels below could not become transparent.
  QImage img = strip.convertToFormat(QImage::Format_ARGB32);
  if (img.height() > 0) {
    // Read before the loop because the loop clears this very pixel too. One key serves the whole
    // strip, taken from the corner of its first image; the comparison includes alpha.
    const QRgb key = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (img.pixel(x, y) == key) img.setPixel(x, y, qRgba(0, 0, 0, 0));
  }
  // The division drops a remainder: a strip 50 pixels wide gives three images of 16, and its last
  // 2 columns are unused.
  const int w = img.width() / n;
  QIcon icon;
  icon.addPixmap(QPixmap::fromImage(img.copy(0, 0, w, img.height())), QIcon::Normal);
  // For a mode without an image of its own, QIcon derives one from the normal image.
  if (n >= 2) icon.addPixmap(QPixmap::fromImage(img.copy(w, 0, w, img.height())), QIcon::Disabled);
  if (n >= 3) icon.addPixmap(QPixmap::fromImage(img.copy(2 * w, 0, w, img.height())), QIcon::Active);
  return icon;
}

QPixmap LoadGlyphBitmap(const QString& path) {
  const QImage image(path);
  if (image.isNull()) return QPixmap();
  QPixmap pixmap = QPixmap::fromImage(image);
  // createMaskFromColor by default masks out the pixels of the given colour, which makes them
  // transparent and leaves the others opaque.
  pixmap.setMask(pixmap.createMaskFromColor(image.pixelColor(0, image.height() - 1)));
  return pixmap;
}
