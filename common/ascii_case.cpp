/*
 * Every comparison here runs through CompareNoCaseN, which folds and compares byte by byte.
 */
#include "common/ascii_case.h"

namespace ascii {

int CompareNoCaseN(std::string_view a, std::string_view b, std::size_t n) {
  const std::size_t la = a.size() < n ? a.size() : n;
  const std::size_t lb = b.size() < n ? b.size() : n;
  const std::size_t common = la < lb ? la : lb;
  for (std::size_t i = 0; i < common; ++i) {
    const auto ca = static_cast<unsigned char>(ToLower(a[i]));
    const auto cb = static_cast<unsigned char>(ToLower(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  // Lengths clipped to n break ties: "ab" against "ABC" gives 0 for n = 2, -1 for n = 3.
  if (la == lb) return 0;
  return la < lb ? -1 : 1;
}

int CompareNoCase(std::string_view a, std::string_view b) {
  // The longer length as n clips neither string.
  return CompareNoCaseN(a, b, a.size() > b.size() ? a.size() : b.size());
}

bool EqualNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareNoCase(a, b) == 0; }

}  // namespace ascii
