#pragma once
// TFlatSet: a set of non-zero 64-bit keys (identifiers, pointers) in one
// open-addressing table: no allocation per key, so sets of a hundred
// thousand keys fill and empty quickly. Key 0 marks an empty slot.

#include <cstddef>
#include <cstdint>
#include <vector>

class TFlatSet {
 public:
  size_t Size() const { return count_; }
  void Reserve(size_t n) {
    size_t want = 16;
    while (want < 2 * n) want <<= 1;
    if (want > slots_.size()) _Rehash(want);
  }
  // False when the key was there already.
  bool Insert(uint64_t key) {
    if (2 * (count_ + 1) > slots_.size()) _Rehash(slots_.empty() ? 16 : 2 * slots_.size());
    const size_t mask = slots_.size() - 1;
    for (size_t i = _Hash(key) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == key) return false;
      if (slots_[i] == 0) {
        slots_[i] = key;
        ++count_;
        return true;
      }
    }
  }
  bool Contains(uint64_t key) const {
    if (slots_.empty() || key == 0) return false;
    const size_t mask = slots_.size() - 1;
    for (size_t i = _Hash(key) & mask;; i = (i + 1) & mask) {
      if (slots_[i] == key) return true;
      if (slots_[i] == 0) return false;
    }
  }
  // Gives memory back after many keys were erased.
  void ShrinkIfSparse() {
    if (slots_.size() > 64 && 8 * count_ < slots_.size()) {
      size_t want = 16;
      while (want < 2 * count_ + 2) want <<= 1;
      _Rehash(want);
    }
  }
  // False when the key was not there.
  bool Erase(uint64_t key) {
    if (slots_.empty() || key == 0) return false;
    const size_t mask = slots_.size() - 1;
    size_t i = _Hash(key) & mask;
    for (;; i = (i + 1) & mask) {
      if (slots_[i] == key) break;
      if (slots_[i] == 0) return false;
    }
    // Backward-shift deletion: later keys of the probe run move up, so no
    // tombstones are left behind.
    for (size_t j = (i + 1) & mask; slots_[j] != 0; j = (j + 1) & mask) {
      const size_t home = _Hash(slots_[j]) & mask;
      // Move slots_[j] into the hole at i unless its home lies in (i, j].
      if (((j - home) & mask) >= ((j - i) & mask)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = 0;
    --count_;
    return true;
  }

 private:
  static size_t _Hash(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return size_t(k);
  }
  void _Rehash(size_t capacity) {
    if (capacity < 16) capacity = 16;
    std::vector<uint64_t> old(capacity, 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (uint64_t k : old) {
      if (k == 0) continue;
      size_t i = _Hash(k) & mask;
      while (slots_[i] != 0) i = (i + 1) & mask;
      slots_[i] = k;
    }
  }

  std::vector<uint64_t> slots_;
  size_t count_ = 0;
};
