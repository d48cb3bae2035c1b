#pragma once
// TMyString: the base library's heap text. The buffer is always zero-filled
// at allocation, so the text is NUL-terminated; its length is the C-string
// length of the buffer. Texts are byte strings in any code page.

#include <cstddef>

class TMyStream;

class TMyString {
 public:
  TMyString() = default;
  TMyString(const char* text);  // NOLINT: converting on purpose, like a C string
  TMyString(const TMyString& other);
  TMyString(TMyString&& other) noexcept;
  // Decimal text of value (only radix 10 is used; other radixes 2..36 work too).
  TMyString(int value, int radix);
  virtual ~TMyString();

  // Never null: a string without buffer answers one shared empty text.
  const char* c_str() const;
  int Length() const;
  bool IsEmpty() const { return Length() <= 0; }
  void Clear() { _FreeBuffer(true); }

  void Assign(const char* text);
  TMyString& operator=(const char* text);
  TMyString& operator=(const TMyString& other);
  TMyString& operator=(TMyString&& other) noexcept;

  void Append(const char* text);
  void Append(const TMyString& other);
  TMyString& operator+=(const char* text);
  TMyString& operator+=(const TMyString& other);

  // Grows with zero bytes, or cuts by zeroing the tail without reallocating.
  void SetLength(int n);
  // Copies count characters of src from start; returns the number copied.
  int AssignPart(const char* src, int start, int count);

  int Compare(const char* text, bool caseSensitive) const;
  bool operator==(const TMyString& other) const;
  bool operator!=(const TMyString& other) const { return !(*this == other); }

  int Find(const char* sub, bool caseSensitive, int start) const;
  int FindLast(const char* sub, bool caseSensitive) const;
  int CutHead(const char* sub, bool caseSensitive, bool all);
  int CutTail(const char* sub, bool caseSensitive, bool all);
  int CutFromLast(const char* sub, bool caseSensitive);

  // Stream form: key byte, int32 length (little-endian), the bytes XORed
  // with the key. Reading checks the length against the stream before it
  // allocates anything.
  void WriteToStream(TMyStream& stream, bool scramble) const;
  void ReadFromStream(TMyStream& stream);

  // The writable buffer; null for an empty string without buffer. Callers
  // that write into it stay within Length() (or what SetLength sized).
  char* GetBuffer() { return buffer_; }

  // Low-level buffer handling.
  static char* _AllocBuffer(int n);
  void _FreeBuffer(bool deleteIt);
  // Takes ownership of buffer (allocated with _AllocBuffer / new[]). Handing
  // in the current buffer throws the plain integer failure 1.
  void _SetBuffer(char* buffer);

  // ---- Text helpers, added by their own source file (my_string_text.cpp).
  // ---- Declarations for them go in this block only.
  // Text of value formatted by FormatFloat.
  TMyString(double value, int precision, bool trimZeros);
  // StrTrimLeft / StrTrimRight on the buffer (mask: see text_helpers.h).
  int TrimLeft(int mask);
  int TrimRight(int mask);
  // StrCutThrough on the buffer.
  int CutThroughFirst(const char* pattern, bool caseSensitive);
  // Replaces the first (or every) occurrence of from at or after start; the
  // search goes on behind each inserted text. Returns the replacements.
  int Replace(int start, const char* from, const char* to, bool all, bool caseSensitive);
  int Replace(const char* from, const char* to, bool all, bool caseSensitive);
  // First / last position not before from where pattern matches, "?"
  // standing for any one character; -1 when none.
  int FindPattern(int from, const char* pattern, bool caseSensitive) const;
  int FindPatternBack(int from, const char* pattern, bool caseSensitive) const;
  // Whole-text match of a pattern with "*" and "?".
  bool MatchWildcard(const char* pattern, bool caseSensitive) const;
  // Replaces the text by value with precision decimals ("%f" for a negative
  // precision), always with a "." (C locale); trimZeros cuts trailing zeros.
  void FormatFloat(double value, int precision, bool trimZeros);
  // ---- End of text helpers.

 private:
  char* buffer_ = nullptr;
};

// Position of sub in text (see TMyString::Find / FindLast).
int FindTextPos(TMyString& text, const char* sub, bool caseSensitive, bool fromEnd);

// Free functions on C strings; a null pointer counts as an empty text. The
// case-insensitive forms fold the 26 ASCII letters only.
int StrCompare(const char* a, const char* b, bool caseSensitive);
int StrNCompare(const char* a, const char* b, int n, bool caseSensitive);
int StrFind(const char* text, const char* sub, bool caseSensitive, int start);
int StrFindLast(const char* text, const char* sub, bool caseSensitive);
int StrFindEx(const char* text, const char* sub, bool caseSensitive, bool fromEnd);
int StrCutHead(char* buf, const char* sub, bool caseSensitive, bool all);
int StrCutTail(char* buf, const char* sub, bool caseSensitive, bool all);
int StrCutFromLast(char* buf, const char* sub, bool caseSensitive);
int StrSearch(const char* text, const char* sub);
int StrSearchNoCase(const char* text, const char* sub);
