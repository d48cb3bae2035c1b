#pragma once
// TArrayList: a TObjList whose items are arrays (freed with delete[]).
// TMyStrList: a list of heap copies of C strings with a case flag, which
// splits texts at a delimiter and joins them again.

#include <type_traits>

#include "common/my_string.h"
#include "common/obj_list.h"

class TMyStream;

// P is the item pointer type, as in TArrayList<char*>.
template <typename P>
class TArrayList : public TObjList<std::remove_pointer_t<P>> {
  using Item = std::remove_pointer_t<P>;
  using Base = TObjList<Item>;

 public:
  TArrayList(Item* const* nullValue, bool ownsItems, int growBy) : Base(nullValue, ownsItems, growBy) {}

  // The TObjList destructor would free the items with a plain delete (its
  // own DeleteItem, since ours is gone by then): free them here with array
  // delete and drop ownership first, so nothing is freed twice.
  ~TArrayList() override {
    if (this->ownsItems_) {
      for (int i = 0; i < this->count_; ++i) TArrayList::DeleteItem(this->data_ + i);
      this->ownsItems_ = false;
    }
  }

  void DeleteItem(Item** slot) override {
    Item* item = *slot;
    *slot = nullptr;
    delete[] item;
  }
};

class TMyStrList : public TArrayList<char*> {
 public:
  explicit TMyStrList(bool caseSensitive = true);
  TMyStrList(const char* text, const char* delimiter, bool caseSensitive);

  bool caseSensitive;

  // StrCompare of the two texts with the list's case flag.
  int Compare(char* const* a, char* const* b) const override;
  // Same result as the base; here so the slot is the list's own.
  char** GetAt(int index) override;
  // False for a null text or a bad index; else stores a copy (the replaced
  // item is freed).
  bool SetAt(int index, char* const* value) override;
  // -1 for a null text; else inserts a copy (index clamped to 0..count).
  // Add reaches this, so every stored item is a copy.
  int InsertAt(int index, char* const* value) override;
  // First index whose item equals *value under the case flag; -1.
  int IndexOf(char* const* value) const override;

  // Convenience forms on plain texts.
  int AddText(const char* text) { return Add(const_cast<char* const*>(&text)); }
  int InsertText(int index, const char* text) { return InsertAt(index, const_cast<char* const*>(&text)); }
  bool SetText(int index, const char* text) { return SetAt(index, const_cast<char* const*>(&text)); }
  int IndexOfText(const char* text) const { return IndexOf(const_cast<char* const*>(&text)); }
  // The item at index; the empty text outside the list.
  const char* Text(int index) const;

  // Clears the list and fills it with the pieces of text between the
  // delimiters: empty pieces before a delimiter stay, an empty rest after
  // the last delimiter adds nothing, an empty delimiter gives one item.
  void Split(const char* text, const char* delimiter);

  // First position at or after start (negative counts as 0) where pattern
  // occurs; -1 when either text is empty or the pattern does not fit.
  static int _FindStr(const char* text, const char* pattern, bool caseSensitive, int start);
};

// out = the items, each followed by separator except the last one, which
// gets it only when trailing is set. Null items are skipped.
void JoinStrList(TMyStrList& list, TMyString& out, const char* separator, bool trailing);
// Writes the joined items (no trailing separator); nothing for an empty
// result. Raises the stream's write error.
void WriteStrListToStream(TMyStrList& list, TMyStream* stream, const char* separator);
// Reads from the stream's position to its end and splits at separator.
void ReadStrListFromStream(TMyStrList& list, TMyStream* stream, const char* separator);
