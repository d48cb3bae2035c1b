#pragma once
// Scratch buffers whose storage is reserved at construction. Users leave the
// count at 0 and write into GetBuffer(), up to GetCapacity().

#include "common/dyna_data_array.h"

template <typename T>
class TAutoBuffer : public TDynaDataArrayBase<T> {
 public:
  TAutoBuffer(const T* nullValue, int size, int growBy) : TDynaDataArrayBase<T>(nullValue, growBy) {
    this->Reserve(size, true);
  }
  T* GetBuffer() const { return this->data_; }
};

class TAutoBytes : public TAutoBuffer<char> {
 public:
  TAutoBytes(int size, int growBy) : TAutoBuffer<char>(nullptr, size, growBy) {}
};

// TAutoArray: a plain owned array; growing fills the new tail with 0xFF bytes.
template <typename T>
class TAutoArray {
 public:
  explicit TAutoArray(int n) {
    if (n > 0) Grow(n);
  }
  TAutoArray(const TAutoArray&) = delete;
  TAutoArray& operator=(const TAutoArray&) = delete;
  ~TAutoArray() {
    delete[] data_;
    size_ = 0;
  }

  void Grow(int n) {
    if (n == 0 || size_ < 0) return;
    const int newSize = size_ + n;
    if (newSize <= 0) return;
    T* fresh = new T[newSize];
    std::memset(static_cast<void*>(fresh), 0xFF, sizeof(T) * newSize);
    if (size_ > 0) std::memcpy(static_cast<void*>(fresh), data_, sizeof(T) * (size_ < newSize ? size_ : newSize));
    delete[] data_;
    data_ = fresh;
    size_ = newSize;
  }

  T* GetData() const { return data_; }
  int GetSize() const { return size_; }

 private:
  int size_ = 0;
  T* data_ = nullptr;
};
