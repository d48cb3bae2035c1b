#pragma once
// TDynaDataArrayBase: a growable array of plain values (integers, bytes,
// pointers) with its element operations as virtual functions. Storage grows
// by fixed steps of growBy elements; the steps are part of the behaviour
// callers see (capacities), so they are kept exactly, never doubled.
// Bad indexes are never failures: they answer false, -1 or the scratch
// default element.

#include <cstring>
#include <type_traits>

template <typename T>
class TDynaDataArrayBase {
  static_assert(std::is_trivially_copyable_v<T>, "elements are copied bitwise");

 public:
  TDynaDataArrayBase(const T* nullValue, int growBy)
      : nullValue_(nullValue ? *nullValue : T{}), growBy_(growBy > 0 ? growBy : 1) {}
  TDynaDataArrayBase(const TDynaDataArrayBase&) = delete;
  TDynaDataArrayBase& operator=(const TDynaDataArrayBase&) = delete;

  // Frees the storage; the growth step becomes 32.
  virtual void Clear() {
    _FreeData();
    count_ = 0;
    capacity_ = 0;
    growBy_ = 32;
  }

  // Capacity grows by max(steps, 1) * growBy; returns the new capacity.
  virtual int Grow(int steps, bool keep) {
    const int n = capacity_ + (steps > 1 ? steps : 1) * growBy_;
    T* fresh = _AllocData(n);
    if (keep && capacity_ >= 1) std::memcpy(static_cast<void*>(fresh), data_, sizeof(T) * capacity_);
    const int keepCount = count_;
    _SetData(fresh, keepCount, n);
    return capacity_;
  }

  virtual void Fill(const T* value) {
    for (int i = 0; i < capacity_; ++i) data_[i] = *value;
  }

  // Not supported by the template; derived classes that sort override it.
  virtual int Compare(const T*, const T*) const { throw 1; }

  virtual int Reset(bool freeMemory) {
    if (freeMemory)
      Clear();
    else
      count_ = 0;
    return capacity_;
  }

  // Outside 0..count-1: a scratch copy of the default element, refreshed at
  // every call; writing through it never changes the array.
  virtual T* GetAt(int index) {
    if (T* p = _GetPtr(index)) return p;
    thread_local T scratch;
    scratch = nullValue_;
    return &scratch;
  }

  virtual bool SetAt(int index, const T* value) {
    T* p = _GetPtr(index);
    if (!p) return false;
    *p = *value;
    return true;
  }

  // Adds ceil(n / growBy) steps on top of the current capacity.
  virtual int Reserve(int n, bool keep) {
    if (n < 1) return 0;
    return Grow((n + growBy_ - 1) / growBy_, keep);
  }

  // Returns the number of slots freed.
  virtual int Shrink() {
    const int freed = capacity_ - count_;
    if (freed <= 0) return 0;
    T* fresh = count_ > 0 ? _AllocData(count_) : nullptr;
    if (fresh) std::memcpy(static_cast<void*>(fresh), data_, sizeof(T) * count_);
    const int keepCount = count_;
    _SetData(fresh, keepCount, keepCount);
    return freed;
  }

  virtual int InsertAt(int index, const T* value) {
    const T v = *value;  // value may point into our own storage
    if (count_ >= capacity_) Grow(1, true);
    if (index < 0) index = 0;
    if (index > count_) index = count_;
    std::memmove(static_cast<void*>(data_ + index + 1), data_ + index, sizeof(T) * (count_ - index));
    data_[index] = v;
    ++count_;
    return index;
  }

  virtual int Add(const T* value) { return InsertAt(count_, value); }

  virtual bool DeleteAt(int index) {
    if (!_GetPtr(index)) return false;
    std::memmove(static_cast<void*>(data_ + index), data_ + index + 1, sizeof(T) * (count_ - index - 1));
    std::memset(static_cast<void*>(data_ + count_ - 1), 0, sizeof(T));
    --count_;
    return true;
  }

  virtual int IndexOf(const T* value) const {
    for (int i = 0; i < count_; ++i)
      if (std::memcmp(&data_[i], value, sizeof(T)) == 0) return i;
    return -1;
  }

  // Both indexes must be valid; otherwise nothing changes.
  virtual void Swap(int i, int j) {
    T* a = _GetPtr(i);
    T* b = _GetPtr(j);
    if (!a || !b || a == b) return;
    const T t = *a;
    *a = *b;
    *b = t;
  }

  // Returns the element's new index, -1 for a bad from; to is clamped.
  virtual int Move(int from, int to) {
    if (!_GetPtr(from)) return -1;
    if (to < 0) to = 0;
    if (to > count_ - 1) to = count_ - 1;
    if (from == to) return to;
    const T v = data_[from];
    if (from < to)
      std::memmove(static_cast<void*>(data_ + from), data_ + from + 1, sizeof(T) * (to - from));
    else
      std::memmove(static_cast<void*>(data_ + to + 1), data_ + to, sizeof(T) * (from - to));
    data_[to] = v;
    return to;
  }

  virtual ~TDynaDataArrayBase() { TDynaDataArrayBase::Clear(); }

  int Count() const { return count_; }
  int GetCapacity() const { return capacity_; }
  T* GetData() const { return data_; }
  T* At(int index) { return GetAt(index); }
  TDynaDataArrayBase& Push(const T& value) {
    Add(&value);
    return *this;
  }

  // Copies other's elements into storage of exactly their number; the
  // growth step becomes 32 and the default element stays ours.
  void Assign(const TDynaDataArrayBase& other) {
    if (&other == this) return;
    Clear();
    if (other.count_ > 0) {
      T* fresh = _AllocData(other.count_);
      std::memcpy(static_cast<void*>(fresh), other.data_, sizeof(T) * other.count_);
      _SetData(fresh, other.count_, other.count_);
    }
  }

 protected:
  static T* _AllocData(int n) { return n > 0 ? new T[n]() : nullptr; }
  void _FreeData() {
    delete[] data_;
    data_ = nullptr;
  }
  T* _GetPtr(int index) const { return (index >= 0 && index < count_) ? data_ + index : nullptr; }
  // Frees the old storage and takes over data; a count above the capacity is
  // the plain integer failure (the array is then empty).
  int _SetData(T* data, int count, int capacity) {
    _FreeData();
    count_ = 0;
    capacity_ = 0;
    if (data) {
      if (count > capacity) {
        delete[] data;
        throw 1;
      }
      data_ = data;
      count_ = count;
      capacity_ = capacity;
    }
    return capacity_;
  }

  T* data_ = nullptr;
  T nullValue_;
  int growBy_;
  int count_ = 0;
  int capacity_ = 0;
};
