// Sorting a folder's sub-folders by caption or time, stably, counting the
// exchanges a bubble sort would make.
#include "storage/folder_entry.h"

#include <vector>

#include "common/ascii_case.h"

namespace {

uint64_t Ft(FILETIME t) { return FileTimeToU64(t); }

int CompareHintCase(const TFolderEntry* a, const TFolderEntry* b, bool caseSensitive) {
  return StrCompare(a->GetHint(), b->GetHint(), caseSensitive);
}
int CompareCreate(const TFolderEntry* a, const TFolderEntry* b, bool) {
  uint64_t x = Ft(a->GetCreateTime()), y = Ft(b->GetCreateTime());
  return x < y ? -1 : x > y ? 1 : 0;
}
int CompareModify(const TFolderEntry* a, const TFolderEntry* b, bool) {
  uint64_t x = Ft(a->GetModifyTime()), y = Ft(b->GetModifyTime());
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

namespace {

// Stable merge sort that counts the pairs a bubble sort would exchange
// (i < j with cmp(a[i], a[j]) > 0): the same order and the same count as
// the bubble sort, in n log n.
template <typename T, typename Cmp>
int64_t MergeSortCount(std::vector<T>& v, std::vector<T>& tmp, size_t lo, size_t hi, Cmp& cmp) {
  if (hi - lo < 2) return 0;
  size_t mid = lo + (hi - lo) / 2;
  int64_t swaps = MergeSortCount(v, tmp, lo, mid, cmp) + MergeSortCount(v, tmp, mid, hi, cmp);
  size_t i = lo, j = mid, k = lo;
  while (i < mid && j < hi) {
    if (cmp(v[i], v[j]) > 0) {
      swaps += int64_t(mid - i);
      tmp[k++] = std::move(v[j++]);
    } else {
      tmp[k++] = std::move(v[i++]);
    }
  }
  while (i < mid) tmp[k++] = std::move(v[i++]);
  while (j < hi) tmp[k++] = std::move(v[j++]);
  for (size_t x = lo; x < hi; ++x) v[x] = std::move(tmp[x]);
  return swaps;
}

}  // namespace

int TFolderEntry::_SortBy(int (*compare)(const TFolderEntry*, const TFolderEntry*, bool), bool ascending,
                          bool caseSensitive, bool recursive) {
  _CheckReadonly();
  auto cmp = [&](const std::unique_ptr<TFolderEntry>& a, const std::unique_ptr<TFolderEntry>& b) {
    int r = compare(a.get(), b.get(), caseSensitive);
    return ascending ? r : -r;
  };
  std::vector<std::unique_ptr<TFolderEntry>> tmp(folders_.size());
  int64_t swaps = MergeSortCount(folders_, tmp, 0, folders_.size(), cmp);
  if (swaps > 0) _MarkStorageModified();
  if (recursive)
    for (auto& f : folders_) swaps += f->_SortBy(compare, ascending, caseSensitive, true);
  return int(std::min<int64_t>(swaps, INT32_MAX));
}

int TFolderEntry::SortByHint(bool ascending, bool caseSensitive, bool recursive) {
  return _SortBy(CompareHintCase, ascending, caseSensitive, recursive);
}
int TFolderEntry::SortByCreateTime(bool ascending, bool recursive) {
  return _SortBy(CompareCreate, ascending, false, recursive);
}
int TFolderEntry::SortByModifyTime(bool ascending, bool recursive) {
  return _SortBy(CompareModify, ascending, false, recursive);
}
