#pragma once
// The page header and footer of the print settings, the drawing of one of
// their parts, and scope guards that put a font, pen or brush into a
// painter and give the painter back its previous one.

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QRect>
#include <variant>

#include "common/my_string.h"

class QPainter;

// A page header or footer: three texts that may hold the macros "&topic",
// "&page", "&total", "&path", "&file", "&date" and "&time", a font text
// (foundation/font_text.h) and the distance from the page text in mm.
struct __TPageHeadFoot {
  TMyString left;
  TMyString center;
  TMyString right;
  TMyString font;
  int distance = 0;
};

// Text-drawing flags of the header and footer parts; they map to Qt
// alignment. Text is always drawn without mnemonic prefixes.
enum : unsigned {
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_NOPREFIX = 0x800,
};
int DrawTextFlagsToQt(unsigned format);

// Draws one part of a header or footer: nothing for an empty text; else in
// the font of fontText (defaults Verdana, 8 pt, black, no styles), scaled
// to the device's vertical resolution, transparently, in the font's colour
// or in black when draft is set. The painter's state is restored after.
void DrawHeaderFooter(QPainter* dc, const QRect& rect, const char* text, const char* fontText, unsigned format,
                      bool draft);
// The same with draft taken from the configuration (preview.UseMemoryDC).
void DrawHeaderFooter(QPainter* dc, const QRect& rect, const char* text, const char* fontText, unsigned format);

// Puts an object into a painter and remembers what it replaced; Select
// first restores, the destructor restores. A guard without painter does
// nothing.
class __TSelectGDIObject {
 public:
  using Object = std::variant<std::monostate, QFont, QPen, QBrush>;

  explicit __TSelectGDIObject(QPainter* dc, const Object& object = std::monostate());
  __TSelectGDIObject(const __TSelectGDIObject&) = delete;
  __TSelectGDIObject& operator=(const __TSelectGDIObject&) = delete;
  virtual ~__TSelectGDIObject();

  void Select(const Object& object);
  void Restore();

 protected:
  QPainter* dc_;
  Object previous_;  // what the selection replaced; monostate when none
};

// Selects a font made of its parts: height is in device pixels, negative
// for a character height as the drawing code computes it; the face is cut
// to 31 characters.
class __TSelectFont : public __TSelectGDIObject {
 public:
  __TSelectFont(QPainter* dc, const char* faceName, int height, bool bold, bool italic, bool underline, bool strikeOut);
};
