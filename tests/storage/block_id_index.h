#pragma once
// The old block storage's identifier index, kept for the reference model of
// the free-block property test (plain_scan_storage.h): the library itself
// indexes nodes (storage/block_node_index.h).

#include <cstddef>
#include <cstdint>
#include <vector>

// Block identifier -> position in the table, in one open-addressing array:
// no allocation per block, so tables of a hundred thousand blocks load and
// go quickly. A position of -1 marks an empty slot.
class TBlockIdIndex {
 public:
  size_t Size() const { return count_; }
  void Clear() {
    slots_.clear();
    count_ = 0;
  }
  void Reserve(size_t n) {
    size_t want = 16;
    while (want < 2 * n) want <<= 1;
    if (want > slots_.size()) _Rehash(want);
  }
  // The position of id, or -1.
  int32_t Find(int32_t id) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = _Hash(id) & mask;; i = (i + 1) & mask) {
      if (slots_[i].index < 0) return -1;
      if (slots_[i].id == id) return slots_[i].index;
    }
  }
  // Adds id at index; with overwrite false an existing entry is kept.
  void Put(int32_t id, int32_t index, bool overwrite) {
    if (2 * (count_ + 1) > slots_.size()) _Rehash(slots_.empty() ? 16 : 2 * slots_.size());
    const size_t mask = slots_.size() - 1;
    for (size_t i = _Hash(id) & mask;; i = (i + 1) & mask) {
      if (slots_[i].index < 0) {
        slots_[i] = {id, index};
        ++count_;
        return;
      }
      if (slots_[i].id == id) {
        if (overwrite) slots_[i].index = index;
        return;
      }
    }
  }
  // Moves id from position from to position to; an id that names another
  // position (a second block with the same identifier) is left alone.
  void Move(int32_t id, int32_t from, int32_t to) {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    for (size_t i = _Hash(id) & mask;; i = (i + 1) & mask) {
      if (slots_[i].index < 0) return;
      if (slots_[i].id == id) {
        if (slots_[i].index == from) slots_[i].index = to;
        return;
      }
    }
  }
  // Removes id when it names position index.
  void Erase(int32_t id, int32_t index) {
    if (slots_.empty()) return;
    const size_t mask = slots_.size() - 1;
    size_t i = _Hash(id) & mask;
    for (;; i = (i + 1) & mask) {
      if (slots_[i].index < 0) return;
      if (slots_[i].id == id) break;
    }
    if (slots_[i].index != index) return;
    // Backward-shift deletion: later entries of the probe run move up, so
    // no tombstones are left behind.
    for (size_t j = (i + 1) & mask; slots_[j].index >= 0; j = (j + 1) & mask) {
      const size_t home = _Hash(slots_[j].id) & mask;
      if (((j - home) & mask) >= ((j - i) & mask)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i].index = -1;
    --count_;
  }

 private:
  struct Slot {
    int32_t id = 0;
    int32_t index = -1;
  };
  static size_t _Hash(int32_t id) {
    uint64_t k = uint32_t(id);
    k *= 0x9E3779B97F4A7C15ULL;
    return size_t(k >> 32);
  }
  void _Rehash(size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const Slot& s : old) {
      if (s.index < 0) continue;
      size_t i = _Hash(s.id) & mask;
      while (slots_[i].index >= 0) i = (i + 1) & mask;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};
