/*
 * Keeps a C string in a heap buffer that TMyString owns, and offers compare, search and cut
 * routines as free functions that the members call on that buffer. No length or capacity is
 * stored: the length is measured by strlen each time, so a zero byte ends the text wherever it
 * stands. Changes that need more room fill a fresh buffer and hand it to _SetBuffer, which frees
 * the old one only then, so the source text may lie in the string itself. The stream form puts a
 * key byte and the length ahead of the text.
 */
#include "common/my_string.h"

#include <charconv>
#include <cstring>
#include <random>

#include "common/ascii_case.h"
#include "common/my_stream.h"

namespace {

const char kEmptyText[1] = {0};

int Len(const char* s) { return s ? int(std::strlen(s)) : 0; }

// Scramble keys only need to vary; any generator does (the key is stored).
unsigned NextScrambleRandom() {
  // One generator per thread, seeded on the thread's first call, so no lock is needed.
  thread_local std::minstd_rand gen{std::random_device{}()};
  return unsigned(gen());
}

}  // namespace

// ---------------------------------------------------------------- TMyString

TMyString::TMyString(const char* text) { Assign(text); }

TMyString::TMyString(const TMyString& other) { Assign(other.c_str()); }

TMyString::TMyString(TMyString&& other) noexcept : buffer_(other.buffer_) { other.buffer_ = nullptr; }

TMyString::TMyString(int value, int radix) {
  if (radix < 2 || radix > 36) radix = 10;
  // Radix 2 needs the most room, 32 digits and a minus, so 64 characters hold every result and
  // to_chars can't run out.
  SetLength(64);
  // A negative value gets a leading minus in any radix.
  auto r = std::to_chars(buffer_, buffer_ + 64, value, radix);
  *r.ptr = 0;
}

TMyString::~TMyString() { _FreeBuffer(true); }

const char* TMyString::c_str() const { return buffer_ ? buffer_ : kEmptyText; }

int TMyString::Length() const { return Len(buffer_); }

void TMyString::Assign(const char* text) {
  if (text == buffer_) return;
  const int n = Len(text);
  if (n <= 0) {
    Clear();
    return;
  }
  if (Length() < n) {
    char* fresh = _AllocBuffer(n + 1);
    std::memcpy(fresh, text, size_t(n) + 1);
    _SetBuffer(fresh);  // the old buffer goes only after the copy
  } else {
    // text may point into this very buffer, as when the tail "cd" of "abcd" is assigned, so the
    // copy must allow overlap.
    std::memmove(buffer_, text, size_t(n) + 1);
  }
}

TMyString& TMyString::operator=(const char* text) {
  Assign(text);
  return *this;
}

TMyString& TMyString::operator=(const TMyString& other) {
  if (&other != this) Assign(other.c_str());
  return *this;
}

TMyString& TMyString::operator=(TMyString&& other) noexcept {
  if (&other != this) {
    delete[] buffer_;
    buffer_ = other.buffer_;
    other.buffer_ = nullptr;
  }
  return *this;
}

void TMyString::Append(const char* text) {
  const int add = Len(text);
  if (add <= 0) return;
  const int own = Length();
  char* fresh = _AllocBuffer(own + add + 1);
  if (own) std::memcpy(fresh, buffer_, size_t(own));
  std::memcpy(fresh + own, text, size_t(add));  // text may be our own buffer: still alive
  _SetBuffer(fresh);
}

void TMyString::Append(const TMyString& other) { Append(other.c_str()); }

TMyString& TMyString::operator+=(const char* text) {
  Append(text);
  return *this;
}

TMyString& TMyString::operator+=(const TMyString& other) {
  Append(other.c_str());
  return *this;
}

void TMyString::SetLength(int n) {
  const int len = Length();
  if (n <= 0) {
    Clear();
  } else if (n > len) {
    // Growing doesn't change Length(), since the added bytes are zero; they count once the caller
    // has written non-zero bytes there.
    char* fresh = _AllocBuffer(n + 1);
    if (len) std::memcpy(fresh, buffer_, size_t(len));
    _SetBuffer(fresh);
  } else if (n < len) {
    std::memset(buffer_ + n, 0, size_t(len - n));
  }
}

int TMyString::AssignPart(const char* src, int start, int count) {
  const bool own = src && src == buffer_;
  // A pointer into the middle of the own text must outlive the copy.
  const bool inside = src && buffer_ && src > buffer_ && src <= buffer_ + Length();
  if (!own && !inside) Clear();
  const int len = Len(src);
  if (!src || start < 0 || count < 0 || start >= len) {
    if (inside) Clear();
    return 0;
  }
  // A count past the end is clipped: start 4 and count 5 on "abcdef" copy the 2 characters "ef".
  const int r = (len - start) < count ? (len - start) : count;
  char* fresh = _AllocBuffer(r + 1);
  std::memcpy(fresh, src + start, size_t(r));
  _SetBuffer(fresh);
  return r;
}

int TMyString::Compare(const char* text, bool caseSensitive) const {
  // A null text ranks below every string here, even an empty one, whereas StrCompare takes null as
  // empty.
  if (!text) return 1;
  return StrCompare(c_str(), text, caseSensitive);
}

bool TMyString::operator==(const TMyString& other) const { return Compare(other.c_str(), true) == 0; }

int TMyString::Find(const char* sub, bool caseSensitive, int start) const {
  return StrFind(c_str(), sub, caseSensitive, start);
}

int TMyString::FindLast(const char* sub, bool caseSensitive) const { return StrFindLast(c_str(), sub, caseSensitive); }

int TMyString::CutHead(const char* sub, bool caseSensitive, bool all) {
  return StrCutHead(buffer_, sub, caseSensitive, all);
}

int TMyString::CutTail(const char* sub, bool caseSensitive, bool all) {
  return StrCutTail(buffer_, sub, caseSensitive, all);
}

int TMyString::CutFromLast(const char* sub, bool caseSensitive) { return StrCutFromLast(buffer_, sub, caseSensitive); }

void TMyString::WriteToStream(TMyStream& stream, bool scramble) const {
  unsigned char key = 0;
  if (scramble) {
    // The remainder runs from 0 to 126, and 0 is turned into 255, because a stored key of 0 marks
    // plain text.
    key = static_cast<unsigned char>(NextScrambleRandom() % 127);
    if (key == 0) key = 255;
  }
  const int n = Length();
  // The length goes out low byte first, as ReadInt32 expects it: 300 becomes 44, 1, 0, 0.
  unsigned char head[5] = {key, static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                           static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)};
  stream.write(head, 5);
  if (n <= 0) return;
  if (key == 0) {
    stream.write(buffer_, n);
    return;
  }
  TMyString copy(*this);  // the string itself stays as it is
  for (int i = 0; i < n; ++i) copy.buffer_[i] = char(copy.buffer_[i] ^ key);
  // A byte equal to the key has become zero, so the write must go by n and not by the copy's own
  // length.
  stream.write(copy.buffer_, n);
}

void TMyString::ReadFromStream(TMyStream& stream) {
  Clear();
  unsigned char key = 0;
  stream.read(&key, 1);
  const int n = ReadInt32(stream);
  if (n <= 0) return;
  // The length comes from the file: never allocate more than it can hold.
  if (n > stream.GetRemaining()) stream.ThrowReadErr(n);
  // This allocates n + 1 zero bytes, so the text stays terminated after n bytes are read over the
  // front.
  SetLength(n);
  stream.read(buffer_, n);
  if (key)
    for (int i = 0; i < n; ++i) buffer_[i] = char(buffer_[i] ^ key);
}

// The empty parentheses zero the array; Append, SetLength and AssignPart copy text without its
// terminator and rely on that.
char* TMyString::_AllocBuffer(int n) { return new char[n > 0 ? size_t(n) : 1](); }

// With false the pointer is only dropped, and whoever still holds the buffer has to delete it.
void TMyString::_FreeBuffer(bool deleteIt) {
  if (deleteIt) delete[] buffer_;
  buffer_ = nullptr;
}

void TMyString::_SetBuffer(char* buffer) {
  // Without this test the delete below would free the very buffer being handed in.
  if (buffer && buffer == buffer_) throw 1;
  delete[] buffer_;
  buffer_ = buffer;
}

int FindTextPos(TMyString& text, const char* sub, bool caseSensitive, bool fromEnd) {
  return fromEnd ? text.FindLast(sub, caseSensitive) : text.Find(sub, caseSensitive, 0);
}

// ----------------------------------------------------------- free functions

int StrCompare(const char* a, const char* b, bool caseSensitive) {
  if (!a) a = kEmptyText;
  if (!b) b = kEmptyText;
  if (!caseSensitive) {
    const int r = ascii::CompareNoCase(a, b);
    return (r > 0) - (r < 0);
  }
  const int r = std::strcmp(a, b);  // strcmp compares as unsigned char
  return (r > 0) - (r < 0);
}

int StrNCompare(const char* a, const char* b, int n, bool caseSensitive) {
  if (n <= 0) return 0;
  if (!a) a = kEmptyText;
  if (!b) b = kEmptyText;
  int r;
  if (caseSensitive) {
    r = std::strncmp(a, b, size_t(n));
  } else {
    const size_t la = strnlen(a, size_t(n));
    const size_t lb = strnlen(b, size_t(n));
    r = ascii::CompareNoCaseN(std::string_view(a, la), std::string_view(b, lb), size_t(n));
  }
  return (r > 0) - (r < 0);
}

int StrFind(const char* text, const char* sub, bool caseSensitive, int start) {
  if (start < 0) start = 0;
  const int lt = Len(text);
  const int ls = Len(sub);
  // A start behind the end makes the difference negative and ends here too, before text + i is
  // formed.
  if (lt == 0 || ls == 0 || lt - start < ls) return -1;
  for (int i = start; i <= lt - ls; ++i)
    if (StrNCompare(text + i, sub, ls, caseSensitive) == 0) return i;
  return -1;
}

int StrFindLast(const char* text, const char* sub, bool caseSensitive) {
  const int lt = Len(text);
  const int ls = Len(sub);
  if (lt == 0 || ls == 0 || lt < ls) return -1;
  for (int i = lt - ls; i >= 0; --i)
    if (StrNCompare(text + i, sub, ls, caseSensitive) == 0) return i;
  return -1;
}

int StrFindEx(const char* text, const char* sub, bool caseSensitive, bool fromEnd) {
  return fromEnd ? StrFindLast(text, sub, caseSensitive) : StrFind(text, sub, caseSensitive, 0);
}

int StrCutHead(char* buf, const char* sub, bool caseSensitive, bool all) {
  const int ls = Len(sub);
  int lb = Len(buf);
  // -1 means that sub or the buffer is empty or that sub is the longer one; 0 means that the text
  // doesn't begin with sub.
  if (ls == 0 || lb == 0 || lb < ls) return -1;
  int count = 0;
  while (lb > 0 && StrFind(buf, sub, caseSensitive, 0) == 0) {
    std::memmove(buf, buf + ls, size_t(lb - ls) + 1);
    lb -= ls;
    ++count;
    if (!all) break;
  }
  return count;
}

int StrCutTail(char* buf, const char* sub, bool caseSensitive, bool all) {
  const int ls = Len(sub);
  int lb = Len(buf);
  if (ls == 0 || lb == 0 || lb < ls) return -1;
  int count = 0;
  for (;;) {
    if (lb < ls) break;
    const int at = StrFindLast(buf, sub, caseSensitive);
    // Only a last occurrence that touches the end is a tail: with "." the text "a.b." loses its
    // final dot, and the dot before b then stops the loop.
    if (at < 0 || at + ls != lb) break;
    buf[at] = 0;
    lb = at;
    ++count;
    if (!all || lb == 0) break;
  }
  return count;
}

int StrCutFromLast(char* buf, const char* sub, bool caseSensitive) {
  const int lb = Len(buf);
  if (Len(sub) == 0 || lb == 0) return -1;
  const int at = StrFindLast(buf, sub, caseSensitive);
  if (at < 0) return -1;
  buf[at] = 0;
  // The answer is the number of characters removed, sub included: cutting "a.b.c" at "." leaves
  // "a.b" and gives 2.
  return lb - at;
}

namespace {

// One forward pass; on a mismatch the scan restarts one past where the
// partial match began.
template <typename Fold>
int SearchForward(const char* text, const char* sub, Fold fold) {
  const int lt = Len(text);
  const int ls = Len(sub);
  if (lt == 0 || ls == 0 || lt < ls) return -1;
  int i = 0;
  for (int p = 0; p < lt;) {
    if (fold(text[p]) == fold(sub[i])) {
      ++p;
      if (++i == ls) return p - ls;
    } else {
      // Looking for "ab" in "aab", the mismatch at p = 1 with i = 1 sets p to 1 again, and the
      // match is then found at 1.
      p = p - i + 1;
      i = 0;
    }
  }
  return -1;
}

}  // namespace

int StrSearch(const char* text, const char* sub) {
  return SearchForward(text, sub, [](char c) { return c; });
}

int StrSearchNoCase(const char* text, const char* sub) {
  return SearchForward(text, sub, [](char c) { return ascii::ToUpper(c); });
}
