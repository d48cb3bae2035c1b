#pragma once
// TBlockNodeIndex: block identifier -> node of a block table, in one
// open-addressing array of node numbers. The identifier is read from the
// node itself (through idOf), so a slot takes 4 bytes: a table of a million
// blocks keeps an index of 8 MB instead of 16. -1 marks an empty slot.
//
// A node is put under the identifier it holds, and must leave the index
// before that identifier changes or the node is reused.

#include <cstddef>
#include <cstdint>
#include <vector>

template <class IdOf>
class TBlockNodeIndex {
 public:
  explicit TBlockNodeIndex(IdOf idOf) : idOf_(idOf) {}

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
  // The node holding id, or -1.
  int32_t Find(int32_t id) const {
    if (slots_.empty()) return -1;
    const size_t mask = slots_.size() - 1;
    for (size_t i = _Hash(id) & mask;; i = (i + 1) & mask) {
      if (slots_[i] < 0) return -1;
      if (idOf_(slots_[i]) == id) return slots_[i];
    }
  }
  // Adds node under its identifier; with overwrite false a node already
  // found under it is kept.
  void Put(int32_t node, bool overwrite) {
    if (2 * (count_ + 1) > slots_.size()) _Rehash(slots_.empty() ? 16 : 2 * slots_.size());
    const int32_t id = idOf_(node);
    const size_t mask = slots_.size() - 1;
    for (size_t i = _Hash(id) & mask;; i = (i + 1) & mask) {
      if (slots_[i] < 0) {
        slots_[i] = node;
        ++count_;
        return;
      }
      if (idOf_(slots_[i]) == id) {
        if (overwrite) slots_[i] = node;
        return;
      }
    }
  }
  // Removes node when it is the one found under its identifier.
  void Erase(int32_t node) {
    if (slots_.empty()) return;
    const int32_t id = idOf_(node);
    const size_t mask = slots_.size() - 1;
    size_t i = _Hash(id) & mask;
    for (;; i = (i + 1) & mask) {
      if (slots_[i] < 0) return;
      if (idOf_(slots_[i]) == id) break;
    }
    if (slots_[i] != node) return;
    // Backward-shift deletion: later entries of the probe run move up, so
    // no tombstones are left behind.
    for (size_t j = (i + 1) & mask; slots_[j] >= 0; j = (j + 1) & mask) {
      const size_t home = _Hash(idOf_(slots_[j])) & mask;
      if (((j - home) & mask) >= ((j - i) & mask)) {
        slots_[i] = slots_[j];
        i = j;
      }
    }
    slots_[i] = -1;
    --count_;
  }

 private:
  static size_t _Hash(int32_t id) {
    uint64_t k = uint32_t(id);
    k *= 0x9E3779B97F4A7C15ULL;
    return size_t(k >> 32);
  }
  void _Rehash(size_t capacity) {
    std::vector<int32_t> old(capacity, -1);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (int32_t node : old) {
      if (node < 0) continue;
      size_t i = _Hash(idOf_(node)) & mask;
      while (slots_[i] >= 0) i = (i + 1) & mask;
      slots_[i] = node;
    }
  }

  IdOf idOf_;
  std::vector<int32_t> slots_;
  size_t count_ = 0;
};
