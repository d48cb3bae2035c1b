#pragma once
// Case folding for names and keys. Only the 26 ASCII letters fold, whatever
// the process locale: entry names are byte strings in any code page, and the
// program's locale (set by Qt at start-up) must not change how they compare.

#include <cstddef>
#include <string_view>

namespace ascii {

constexpr char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
constexpr char ToUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// <0, 0, >0 like strcmp, comparing bytes as unsigned after folding.
int CompareNoCase(std::string_view a, std::string_view b);
// Compares at most n bytes of each.
int CompareNoCaseN(std::string_view a, std::string_view b, std::size_t n);
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace ascii
