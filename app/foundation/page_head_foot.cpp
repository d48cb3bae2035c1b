/*
 * Draws one header or footer text on a QPainter, with the face, size, colour and styles read from
 * a font text and the placement from Win32 DrawText flags. Font and pen go in through scoped
 * selectors, which put the painter's previous object back when they are destroyed, so they must
 * not outlive the painter.
 */
#include "foundation/page_head_foot.h"

#include <QPaintDevice>
#include <QPainter>
#include <cstdlib>
#include <string>

#include "foundation/config_options.h"
#include "foundation/font_text.h"
#include "platform/color.h"
#include "platform/font.h"

// Left and top have zero-valued flags in Win32, so they are the fallbacks; centre wins when a
// conflicting flag is set too.
int DrawTextFlagsToQt(unsigned format) {
  int flags = 0;
  if (format & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  if (format & DT_VCENTER)
    flags |= Qt::AlignVCenter;
  else if (format & DT_BOTTOM)
    flags |= Qt::AlignBottom;
  else
    flags |= Qt::AlignTop;
  // Single line beats word wrap when both are set.
  if (format & DT_SINGLELINE)
    flags |= Qt::TextSingleLine;
  else if (format & DT_WORDBREAK)
    flags |= Qt::TextWordWrap;
  return flags;
}

void DrawHeaderFooter(QPainter* dc, const QRect& rect, const char* text, const char* fontText, unsigned format,
                      bool draft) {
  if (!dc || !text || !*text) return;
  const std::string face = FontNameFromText(fontText, "Verdana");
  const int size = FontSizeFromText(fontText, 8);
  const int color = FontColorFromText(fontText, 0);
  TFontStyles styles = 0;
  FontStylesFromText(fontText, styles);
  // Without a device 96 dpi is assumed: 8 points then give (768 + 36) / 72 = 11, so height is -11.
  const int dpi = dc->device() ? dc->device()->logicalDpiY() : 96;
  // MulDiv rounds to the nearest integer.
  const int height = -int((int64_t(size) * dpi + (size >= 0 ? 36 : -36)) / 72);

  __TSelectFont font(dc, face.c_str(), height, styles & fsBold, styles & fsItalic, styles & fsUnderline,
                     styles & fsStrikeOut);
  // A draft is drawn in black whatever colour the font text asks for.
  __TSelectGDIObject pen(dc, QPen(draft ? QColor(Qt::black) : ToQColor(TColor(ColorToRGB(color)))));
  // No selector covers the background mode, so it is saved and restored by hand.
  const Qt::BGMode oldMode = dc->backgroundMode();
  dc->setBackgroundMode(Qt::TransparentMode);
  dc->drawText(QRect(rect), DrawTextFlagsToQt(format), QString::fromUtf8(text));
  dc->setBackgroundMode(oldMode);
}

void DrawHeaderFooter(QPainter* dc, const QRect& rect, const char* text, const char* fontText, unsigned format) {
  DrawHeaderFooter(dc, rect, text, fontText, format, ConfigOptions.preview.UseMemoryDC);
}

__TSelectGDIObject::__TSelectGDIObject(QPainter* dc, const Object& object) : dc_(dc) { Select(object); }

__TSelectGDIObject::~__TSelectGDIObject() { Restore(); }

void __TSelectGDIObject::Select(const Object& object) {
  // Undoing the earlier selection first keeps previous_ the painter's own object, not one selected
  // here.
  Restore();
  if (!dc_) return;
  if (const auto* f = std::get_if<QFont>(&object)) {
    previous_ = dc_->font();
    dc_->setFont(*f);
  } else if (const auto* p = std::get_if<QPen>(&object)) {
    previous_ = dc_->pen();
    dc_->setPen(*p);
  } else if (const auto* b = std::get_if<QBrush>(&object)) {
    previous_ = dc_->brush();
    dc_->setBrush(*b);
  }
}

void __TSelectGDIObject::Restore() {
  if (dc_) {
    if (const auto* f = std::get_if<QFont>(&previous_))
      dc_->setFont(*f);
    else if (const auto* p = std::get_if<QPen>(&previous_))
      dc_->setPen(*p);
    else if (const auto* b = std::get_if<QBrush>(&previous_))
      dc_->setBrush(*b);
  }
  // Emptying previous_ makes a repeated Restore do nothing.
  previous_ = std::monostate();
}

namespace {

QFont MakeFont(const char* faceName, int height, bool bold, bool italic, bool underline, bool strikeOut) {
  QFont font(QString::fromUtf8(faceName ? faceName : "").left(31));
  // Qt needs a positive pixel size, so the sign is dropped; zero keeps the default size.
  if (height != 0) font.setPixelSize(std::abs(height));
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setItalic(italic);
  font.setUnderline(underline);
  font.setStrikeOut(strikeOut);
  return font;
}

}  // namespace

__TSelectFont::__TSelectFont(QPainter* dc, const char* faceName, int height, bool bold, bool italic, bool underline,
                             bool strikeOut)
    : __TSelectGDIObject(dc) {
  Select(MakeFont(faceName, height, bold, italic, underline, strikeOut));
}
