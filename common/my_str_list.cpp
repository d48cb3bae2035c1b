/*
 * Keeps C strings as heap copies and converts between such a list and one delimited text. Split
 * cuts the text with _FindStr and stores each piece through AddText, which ends in InsertAt, where
 * the copy is made. JoinStrList does the reverse, and the two stream functions wrap these for a
 * TMyStream. The list's case flag governs comparisons and also the search for the delimiter.
 */
#include "common/my_str_list.h"

#include <cstring>
#include <memory>
#include <string>

#include "common/my_stream.h"

namespace {

// The trailing () zero-fills the array, which supplies the terminator after n bytes. It must be
// array new, because DeleteItem uses delete[].
char* HeapCopy(const char* text, std::size_t n) {
  char* copy = new char[n + 1]();
  std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

TMyStrList::TMyStrList(bool caseSensitive) : TArrayList<char*>(nullptr, true, 32), caseSensitive(caseSensitive) {}

TMyStrList::TMyStrList(const char* text, const char* delimiter, bool caseSensitive) : TMyStrList(caseSensitive) {
  Split(text, delimiter);
}

int TMyStrList::Compare(char* const* a, char* const* b) const { return StrCompare(*a, *b, caseSensitive); }

char** TMyStrList::GetAt(int index) { return TArrayList<char*>::GetAt(index); }

bool TMyStrList::SetAt(int index, char* const* value) {
  // The index is checked before copying, so a bad one leaves no copy without an owner.
  if (!*value || !_GetPtr(index)) return false;
  char* copy = HeapCopy(*value, std::strlen(*value));
  return TArrayList<char*>::SetAt(index, &copy);
}

int TMyStrList::InsertAt(int index, char* const* value) {
  if (!*value) return -1;
  // Holds the copy until the base insert has returned, so an exception there frees it.
  std::unique_ptr<char[]> copy(HeapCopy(*value, std::strlen(*value)));
  char* raw = copy.get();
  const int at = TArrayList<char*>::InsertAt(index, &raw);
  copy.release();  // the list owns it now
  return at;
}

int TMyStrList::IndexOf(char* const* value) const {
  for (int i = 0; i < count_; ++i)
    if (StrCompare(data_[i], *value, caseSensitive) == 0) return i;
  return -1;
}

const char* TMyStrList::Text(int index) const {
  char** p = _GetPtr(index);
  return (p && *p) ? *p : "";
}

int TMyStrList::_FindStr(const char* text, const char* pattern, bool caseSensitive, int start) {
  if (!text || !*text || !pattern || !*pattern) return -1;
  if (start < 0) start = 0;
  const int L = static_cast<int>(std::strlen(text));
  const int P = static_cast<int>(std::strlen(pattern));
  // For text "abc", start 2 and pattern "cd", P is 2 but only 1 character remains, so the result
  // is -1.
  if (start > L || P > L - start) return -1;
  for (int pos = start; pos <= L - P; ++pos)
    if (StrNCompare(text + pos, pattern, P, caseSensitive) == 0) return pos;
  return -1;
}

void TMyStrList::Split(const char* text, const char* delimiter) {
  Clear();
  if (!text || !*text) return;
  const std::size_t D = delimiter ? std::strlen(delimiter) : 0;
  const char* rest = text;
  while (*rest) {
    // "a,,b," split at "," gives "a", "" and "b", then rest is empty and the loop ends. A null or
    // empty delimiter is never found, so the whole text becomes one item and the loop cannot stall
    // on D = 0.
    const int p = _FindStr(rest, delimiter, caseSensitive, 0);
    if (p < 0) {
      AddText(rest);
      return;
    }
    std::unique_ptr<char[]> piece(HeapCopy(rest, p));
    AddText(piece.get());
    rest += p + D;
  }
}

void JoinStrList(TMyStrList& list, TMyString& out, const char* separator, bool trailing) {
  if (!separator) separator = "";
  std::string joined;
  const int n = list.Count();
  for (int i = 0; i < n; ++i) {
    const char* item = *list.GetAt(i);
    if (!item) continue;
    joined += item;
    if (i < n - 1 || trailing) joined += separator;
  }
  out.Assign(joined.c_str());
}

void WriteStrListToStream(TMyStrList& list, TMyStream* stream, const char* separator) {
  TMyString joined;
  JoinStrList(list, joined, separator, false);
  // The terminating zero is not written; ReadStrListFromStream takes its length from what remains
  // in the stream.
  if (!joined.IsEmpty()) stream->write(joined.c_str(), joined.Length());
}

void ReadStrListFromStream(TMyStrList& list, TMyStream* stream, const char* separator) {
  const int n = stream->GetRemaining();
  // With nothing remaining the text is empty, and Split then just clears the list.
  std::string text(n > 0 ? n : 0, '\0');
  if (n > 0) stream->read(text.data(), n);
  // A zero byte inside the text would end the C-string pieces early; keep
  // the text up to the first one, as a C string would.
  list.Split(text.c_str(), separator);
}
