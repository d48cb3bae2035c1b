#pragma once
// The font text of the print settings: one string of comma-separated
// fields, face name, size in points, colour, styles:
//
//   Verdana,8,0x808080,Italic
//
// The colour is "0x" and at least six lowercase hexadecimal digits of the
// 0x00BBGGRR value (readers also take a decimal number); the styles are
// "Bold", "Italic", "Underline", "StrikeOut" joined by "|". A missing or
// empty field reads as the caller's default.

#include <string>

#include "platform/color.h"
#include "platform/font.h"

// name,size,0x%06x,Bold|Italic|Underline|StrikeOut (system colours resolved
// to their current RGB value).
std::string FontToText(const char* name, int size, TColor color, TFontStyles styles);
std::string FontNameFromText(const char* text, const char* defaultName);
int FontSizeFromText(const char* text, int defaultSize);
int FontColorFromText(const char* text, int defaultColor);
// Adds the styles named in the fourth field to styles (case ignored, no
// trimming; unknown words ignored). The set is not cleared first.
void FontStylesFromText(const char* text, TFontStyles& styles);
// The styles named in the fourth field.
TFontStyles FontStylesFromText(const char* text);
