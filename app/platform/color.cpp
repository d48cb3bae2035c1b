#include "platform/color.h"

#include <QApplication>
#include <QPalette>
#include <iterator>

namespace {

struct SystemRole {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// Index -> palette role. Captions and borders have no palette role of their
// own in Qt; the closest roles keep contrast right under any style.
constexpr SystemRole kSystemRoles[] = {
    {QPalette::Active, QPalette::Mid},              // 0 scroll bar
    {QPalette::Active, QPalette::Dark},             // 1 desktop background
    {QPalette::Active, QPalette::Highlight},        // 2 active caption
    {QPalette::Inactive, QPalette::Mid},            // 3 inactive caption
    {QPalette::Active, QPalette::Window},           // 4 menu
    {QPalette::Active, QPalette::Base},             // 5 window
    {QPalette::Active, QPalette::Shadow},           // 6 window frame
    {QPalette::Active, QPalette::WindowText},       // 7 menu text
    {QPalette::Active, QPalette::Text},             // 8 window text
    {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
    {QPalette::Active, QPalette::Window},           // 10 active border
    {QPalette::Inactive, QPalette::Window},         // 11 inactive border
    {QPalette::Active, QPalette::Dark},             // 12 application work space
    {QPalette::Active, QPalette::Highlight},        // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},  // 14 highlight text
    {QPalette::Active, QPalette::Button},           // 15 button face
    {QPalette::Active, QPalette::Dark},             // 16 button shadow
    {QPalette::Disabled, QPalette::Text},           // 17 grey text
    {QPalette::Active, QPalette::ButtonText},       // 18 button text
    {QPalette::Inactive, QPalette::WindowText},     // 19 inactive caption text
    {QPalette::Active, QPalette::Light},            // 20 button highlight
    {QPalette::Active, QPalette::Shadow},           // 21 3D dark shadow
    {QPalette::Active, QPalette::Midlight},         // 22 3D light
    {QPalette::Active, QPalette::ToolTipText},      // 23 info text
    {QPalette::Active, QPalette::ToolTipBase},      // 24 info background
};

QPalette CurrentPalette() {
  return QCoreApplication::instance() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())
             ? QGuiApplication::palette()
             : QPalette();
}

}  // namespace

uint32_t ColorToRGB(TColor color) {
  if (IsSystemColor(color)) {
    const uint32_t index = uint32_t(color) & 0xFF;
    // Unknown indexes resolve to the window colour rather than to black.
    const SystemRole r = index < std::size(kSystemRoles) ? kSystemRoles[index] : kSystemRoles[5];
    const QColor c = CurrentPalette().color(r.group, r.role);
    return uint32_t(RGBColor(c.red(), c.green(), c.blue()));
  }
  return uint32_t(color) & 0x00FFFFFFu;
}

QColor ToQColor(TColor color) {
  const uint32_t rgb = ColorToRGB(color);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor FromQColor(const QColor& color) {
  const QColor c = color.toRgb();
  return RGBColor(c.red(), c.green(), c.blue());
}
