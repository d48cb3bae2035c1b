/*
 * Linear probing over a power-of-two slot array: the hash picks where a search starts, and Find
 * settles a match by the entry's own name. Add keeps at least half the slots empty, and those
 * empty slots end the probe loops. Remove hashes the name the entry has now, so a rename needs
 * Remove before it and Add after.
 */
#include "storage/name_index.h"

#include "common/ascii_case.h"
#include "storage/entry_base.h"

uint32_t TNameIndex::_Hash(const char* name) {
  // FNV-1a over the folded bytes, then a final mix so that the low bits the
  // table uses depend on every byte.
  uint32_t h = 2166136261u;
  for (const char* p = name; *p; ++p) h = (h ^ uint8_t(ascii::ToLower(*p))) * 16777619u;
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  return h;
}

void TNameIndex::Reserve(size_t n) {
  size_t want = 8;
  while (want < 2 * n) want <<= 1;
  if (want > slots_.size()) _Rehash(want);
}

void TNameIndex::Clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  count_ = 0;
}

void TNameIndex::_Place(Slot s) {
  const size_t mask = slots_.size() - 1;
  size_t i = s.hash & mask;
  while (slots_[i].entry) i = (i + 1) & mask;
  slots_[i] = s;
}

// Re-places entries by their stored hashes without reading names; capacity must be a power of two
// for the masks to work.
void TNameIndex::_Rehash(size_t capacity) {
  std::vector<Slot> old(capacity);
  old.swap(slots_);
  for (const Slot& s : old)
    if (s.entry) _Place(s);
}

void TNameIndex::Add(_TEntryBase* entry) {
  if (2 * (count_ + 1) > slots_.size()) _Rehash(slots_.empty() ? 8 : 2 * slots_.size());
  _Place(Slot{entry, _Hash(entry->GetName())});
  ++count_;
}

void TNameIndex::_EraseAt(size_t i) {
  // Backward-shift deletion keeps every probe run unbroken without
  // tombstones.
  const size_t mask = slots_.size() - 1;
  for (size_t j = (i + 1) & mask; slots_[j].entry; j = (j + 1) & mask) {
    const size_t home = slots_[j].hash & mask;
    // Moves only an entry whose home is not past the hole. With mask 7, hole 6 and j 0, home 7
    // gives 1 >= 2 and stays; home 6 gives 2 >= 2 and moves.
    if (((j - home) & mask) >= ((j - i) & mask)) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{};
  --count_;
}

void TNameIndex::Remove(_TEntryBase* entry) {
  if (slots_.empty()) return;
  const size_t mask = slots_.size() - 1;
  const uint32_t h = _Hash(entry->GetName());
  for (size_t i = h & mask; slots_[i].entry; i = (i + 1) & mask) {
    // Compared by pointer, so others sharing the name stay indexed.
    if (slots_[i].entry == entry) {
      _EraseAt(i);
      return;
    }
  }
}

_TEntryBase* TNameIndex::Find(const char* name) const {
  if (slots_.empty()) return nullptr;
  if (!name) name = "";
  const size_t mask = slots_.size() - 1;
  const uint32_t h = _Hash(name);
  _TEntryBase* found = nullptr;
  for (size_t i = h & mask; slots_[i].entry; i = (i + 1) & mask) {
    if (slots_[i].hash != h || !ascii::EqualNoCase(slots_[i].entry->GetName(), name)) continue;
    if (found) return Shared();
    found = slots_[i].entry;
  }
  return found;
}
