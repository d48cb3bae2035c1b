/*
 * Edits C strings inside their own buffer, so a text keeps its length or gets shorter. The mask
 * functions rest on IsMaskChar, for which the terminator belongs to no class, so a scan stops at
 * the end of the text. Trimming on the left leaves the null check to StrSkipCount.
 */
#include "common/text_helpers.h"

#include <cstring>

#include "common/my_string.h"

bool IsMaskChar(char c, int mask) {
  const auto u = static_cast<unsigned char>(c);
  if ((mask & CharBlank) && u == 32) return true;
  if ((mask & CharTab) && u == 9) return true;
  if ((mask & CharCR) && u == 13) return true;
  if ((mask & CharLF) && u == 10) return true;
  if ((mask & CharControl) && u >= 1 && u <= 31) return true;
  return false;
}

char* StrReverse(char* text) {
  if (!text) return text;
  const std::size_t n = std::strlen(text);
  // j is one past the right-hand character, so an empty text gives 1 < 0 and no index drops below
  // zero. "abcd" swaps 0 with 3 and 1 with 2, then stops at i = 2, j = 2.
  for (std::size_t i = 0, j = n; i + 1 < j; ++i, --j) {
    const char t = text[i];
    text[i] = text[j - 1];
    text[j - 1] = t;
  }
  return text;
}

int StrRemoveChars(char* text, int mask) {
  if (!text) return 0;
  // One pass that keeps the characters outside the classes; same result as
  // moving the tail left at every removed character.
  char* out = text;
  int removed = 0;
  for (const char* in = text; *in; ++in) {
    if (IsMaskChar(*in, mask))
      ++removed;
    else
      *out++ = *in;
  }
  *out = '\0';
  return removed;
}

int StrTrimRight(char* text, int mask) {
  if (!text) return 0;
  int n = static_cast<int>(std::strlen(text));
  int cut = 0;
  while (n > 0 && IsMaskChar(text[n - 1], mask)) {
    text[--n] = '\0';
    ++cut;
  }
  return cut;
}

int StrTrimLeft(char* text, int mask) {
  const int skip = StrSkipCount(text, mask);
  // Source and target overlap, hence memmove; the + 1 brings the terminator along.
  if (skip > 0) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
  return skip;
}

int StrSkipCount(const char* text, int mask) {
  if (!text) return 0;
  int n = 0;
  while (text[n] && IsMaskChar(text[n], mask)) ++n;
  return n;
}

const char* StrSkipChars(const char* text, int mask) {
  if (!text) return nullptr;
  return text + StrSkipCount(text, mask);
}

int StrCutThrough(char* text, const char* pattern, bool caseSensitive) {
  if (IsEmptyStr(text) || IsEmptyStr(pattern)) return -1;
  const int p = StrFind(text, pattern, caseSensitive, 0);
  if (p < 0) return -1;
  // For "key=val" and "=", p is 3 and end is 4: "val" stays and 4 is returned.
  const int end = p + static_cast<int>(std::strlen(pattern));
  std::memmove(text, text + end, std::strlen(text + end) + 1);
  return end;
}

bool IsEmptyStr(const char* text) { return !text || !*text; }
