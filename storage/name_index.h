#pragma once
// TNameIndex: one folder's entries by name, ASCII case folded, in one
// open-addressing table keyed by the folded name's hash. An entry is found
// by comparing its own name, so the index holds no copies of names. A name
// that several entries share (only in a damaged package) has one slot per
// entry; lookups report that it is shared.

#include <cstddef>
#include <cstdint>
#include <vector>

class _TEntryBase;

class TNameIndex {
 public:
  // What Find answers for a name several entries share.
  static _TEntryBase* Shared() { return reinterpret_cast<_TEntryBase*>(1); }

  void Reserve(size_t n);
  void Clear();
  // Indexes entry under its current name.
  void Add(_TEntryBase* entry);
  // Drops entry, indexed under its current name; nothing when absent.
  void Remove(_TEntryBase* entry);
  // The one entry with that name, Shared() for several, null for none.
  _TEntryBase* Find(const char* name) const;

 private:
  struct Slot {
    _TEntryBase* entry = nullptr;
    uint32_t hash = 0;
  };
  static uint32_t _Hash(const char* name);
  void _Rehash(size_t capacity);
  void _Place(Slot s);
  void _EraseAt(size_t i);

  std::vector<Slot> slots_;
  size_t count_ = 0;
};
