// TMyString members for trimming, replacing, pattern search, wildcard
// matching and formatting of floating-point values.

#include <charconv>
#include <cstring>
#include <string>

#include "common/ascii_case.h"
#include "common/my_string.h"
#include "common/text_helpers.h"

TMyString::TMyString(double value, int precision, bool trimZeros) { FormatFloat(value, precision, trimZeros); }

int TMyString::TrimLeft(int mask) { return StrTrimLeft(GetBuffer(), mask); }

int TMyString::TrimRight(int mask) { return StrTrimRight(GetBuffer(), mask); }

int TMyString::CutThroughFirst(const char* pattern, bool caseSensitive) {
  return StrCutThrough(GetBuffer(), pattern, caseSensitive);
}

int TMyString::Replace(const char* from, const char* to, bool all, bool caseSensitive) {
  return Replace(0, from, to, all, caseSensitive);
}

int TMyString::Replace(int start, const char* from, const char* to, bool all, bool caseSensitive) {
  if (start < 0) start = 0;
  const int F = from ? static_cast<int>(std::strlen(from)) : 0;
  const int T = to ? static_cast<int>(std::strlen(to)) : 0;
  if (F < 1 || Length() - start < F) return 0;
  // from and to may point into our own buffer, which is replaced below.
  const std::string fromText(from, F);
  const std::string toText(to ? to : "", T);
  int count = 0;
  for (;;) {
    const int p = Find(fromText.c_str(), caseSensitive, start);
    if (p < 0) break;
    const int L = Length();
    char* buf = GetBuffer();
    if (T == F) {
      std::memcpy(buf + p, toText.data(), T);
    } else if (T > F) {
      char* fresh = _AllocBuffer(L - F + T + 1);
      std::memcpy(fresh, buf, p);
      std::memcpy(fresh + p, toText.data(), T);
      std::memcpy(fresh + p + T, buf + p + F, L - p - F);
      _SetBuffer(fresh);
    } else {
      std::memcpy(buf + p, toText.data(), T);
      std::memmove(buf + p + T, buf + p + F, L - p - F);
      std::memset(buf + L - (F - T), 0, F - T);
    }
    ++count;
    start = p + T;  // the inserted text is never searched again
    if (!all) break;
  }
  return count;
}

namespace {

// Whether pattern (P characters, "?" for any one) matches text at pos.
bool PatternMatchesAt(const char* text, int pos, const char* pattern, int P, bool caseSensitive) {
  for (int i = 0; i < P; ++i) {
    char pc = pattern[i];
    if (pc == '?') continue;
    char tc = text[pos + i];
    if (!caseSensitive) {
      pc = ascii::ToUpper(pc);
      tc = ascii::ToUpper(tc);
    }
    if (pc != tc) return false;
  }
  return true;
}

// First (or, searching back, last) position not before from where pattern
// matches the L characters of text; -1 when none does.
int FindPatternIn(const char* text, int L, int from, const char* pattern, bool caseSensitive, bool back) {
  if (!pattern) return -1;
  if (from < 0) from = 0;
  const int P = static_cast<int>(std::strlen(pattern));
  if (P == 0) return 0;
  if (L < 1 || P > L - from) return -1;
  const int first = back ? L - P : from, last = back ? from : L - P, step = back ? -1 : 1;
  for (int pos = first; pos != last + step; pos += step)
    if (PatternMatchesAt(text, pos, pattern, P, caseSensitive)) return pos;
  return -1;
}

}  // namespace

int TMyString::FindPattern(int from, const char* pattern, bool caseSensitive) const {
  return FindPatternIn(c_str(), Length(), from, pattern, caseSensitive, false);
}

int TMyString::FindPatternBack(int from, const char* pattern, bool caseSensitive) const {
  return FindPatternIn(c_str(), Length(), from, pattern, caseSensitive, true);
}

bool TMyString::MatchWildcard(const char* patternText, bool caseSensitive) const {
  if (IsEmpty() || IsEmptyStr(patternText)) return false;
  // A run of "*" stands for one "*": an empty piece between two stars would
  // send the text position back to 0 (the empty search answers 0).
  std::string pattern;
  for (const char* c = patternText; *c; ++c)
    if (!(*c == '*' && !pattern.empty() && pattern.back() == '*')) pattern.push_back(*c);
  const int textLen = Length();
  const int patLen = static_cast<int>(pattern.size());
  const bool leadingStar = pattern.front() == '*';
  const bool trailingStar = pattern.back() == '*';
  int f = 0;
  int t = 0;
  do {
    std::size_t star = pattern.find('*', f);
    const int s = star == std::string::npos ? patLen : static_cast<int>(star);
    const std::string piece = pattern.substr(f, s - f);
    const int found =
        s == patLen ? FindPatternBack(t, piece.c_str(), caseSensitive) : FindPattern(t, piece.c_str(), caseSensitive);
    if (found < 0) return false;
    // The first piece is anchored at the start of the text.
    if (!leadingStar && t == 0 && !piece.empty() && found > 0) return false;
    t = found + static_cast<int>(piece.size());
    f = s + 1;
  } while (t < textLen && f < patLen);
  return trailingStar || textLen - t == patLen - f + 1;
}

void TMyString::FormatFloat(double value, int precision, bool trimZeros) {
  // std::to_chars never looks at the locale, so the decimal point is always
  // "."; a fixed-format double needs at most ~330 characters plus decimals.
  const int digits = precision < 0 ? 6 : precision;
  std::string out(400 + digits, '\0');
  const auto r = std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, digits);
  out.resize(r.ec == std::errc() ? r.ptr - out.data() : 0);
  if (trimZeros && precision >= 1 && out.find('.') != std::string::npos) {
    // Trailing zeros go, then the point itself; the first character stays.
    while (out.size() > 1 && out.back() == '0') out.pop_back();
    if (out.size() > 1 && out.back() == '.') out.pop_back();
  }
  Assign(out.c_str());
}
