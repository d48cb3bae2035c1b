/*
 * Writes a font as one comma-separated text and reads its parts back. Each reader picks its own
 * field by position through Field, so the readers can be called in any order and a short text
 * affects only the fields it lacks.
 */
#include "foundation/font_text.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "common/ascii_case.h"
#include "common/my_tools.h"

namespace {

// The field at index, empty when the text has fewer fields. Empty fields
// between two commas count.
std::string Field(const char* text, int index) {
  std::string_view rest = text ? text : "";
  for (int i = 0;; ++i) {
    const auto comma = rest.find(',');
    // With no comma left, comma is npos and substr takes the whole rest, which is how the last
    // field is read.
    if (i == index) return std::string(rest.substr(0, comma));
    if (comma == std::string_view::npos) return std::string();
    rest.remove_prefix(comma + 1);
  }
}

}  // namespace

// The name must hold no comma, as that would shift the later fields. Verdana, 8, 0x808080 and
// italic give "Verdana,8,0x808080,Italic|"; the closing bar is harmless, since the reader matches
// the empty piece after it to no style.
std::string FontToText(const char* name, int size, TColor color, TFontStyles styles) {
  // Six digits are the minimum, not the limit: even eight hexadecimal digits with "0x", two commas
  // and the end mark take 13 bytes.
  char colour[16];
  std::snprintf(colour, sizeof colour, ",0x%06x,", static_cast<unsigned>(ColorToRGB(color)));
  std::string out = name ? name : "";
  out += ',';
  out += std::to_string(size);
  out += colour;
  if (styles & fsBold) out += "Bold|";
  if (styles & fsItalic) out += "Italic|";
  if (styles & fsUnderline) out += "Underline|";
  if (styles & fsStrikeOut) out += "StrikeOut";
  return out;
}

std::string FontNameFromText(const char* text, const char* defaultName) {
  std::string name = Field(text, 0);
  return name.empty() ? std::string(defaultName ? defaultName : "") : name;
}

int FontSizeFromText(const char* text, int defaultSize) {
  return MyTools::TextToInt(Field(text, 1).c_str(), defaultSize);
}

int FontColorFromText(const char* text, int defaultColor) {
  return MyTools::TextToInt(Field(text, 2).c_str(), defaultColor);
}

// "bold||Wide|Italic" adds bold and italic: the empty piece and the unknown word match nothing.
void FontStylesFromText(const char* text, TFontStyles& styles) {
  static const struct {
    const char* word;
    TFontStyles style;
  } kWords[] = {{"Bold", fsBold}, {"Italic", fsItalic}, {"Underline", fsUnderline}, {"StrikeOut", fsStrikeOut}};
  const std::string field = Field(text, 3);
  std::string_view rest = field;
  for (;;) {
    const auto bar = rest.find('|');
    const std::string_view piece = rest.substr(0, bar);
    for (const auto& w : kWords)
      if (ascii::EqualNoCase(piece, w.word)) styles |= w.style;
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
}

TFontStyles FontStylesFromText(const char* text) {
  // Must start at zero, because the call below only adds bits.
  TFontStyles styles = 0;
  FontStylesFromText(text, styles);
  return styles;
}
