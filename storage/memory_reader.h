#pragma once
// TMemoryReader: a read-only stream over bytes already in memory, with
// inline, non-virtual reads for parsing records. Every read is checked
// against the bytes left and fails with the stream's usual "TMyStream.ReadErr"
// (through ThrowReadErr), so a damaged record fails the same way as when it
// is read from any other stream.
//
// The bytes stand for the positions [base, base + size) of a stream named
// name: positions and sizes, also in error messages, are those of that
// stream.

#include <cstdint>
#include <cstring>

#include "common/my_stream.h"

class TMemoryReader final : public TMyStream {
 public:
  TMemoryReader(const void* data, int size, int base, const char* name)
      : data_(static_cast<const unsigned char*>(data)), size_(size), base_(base), name_(name) {}

  int Remaining() const { return size_ - pos_; }
  int Offset() const { return pos_; }  // bytes consumed

  // Fails unless n bytes are left.
  void Need(int n) {
    if (n > size_ - pos_) ThrowReadErr(n);
  }
  unsigned char Byte() {
    Need(1);
    return data_[pos_++];
  }
  int32_t Int32() {
    Need(4);
    const unsigned char* p = data_ + pos_;
    pos_ += 4;
    return int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
  }
  // The next n bytes (n already checked with Need).
  const unsigned char* Take(int n) {
    const unsigned char* p = data_ + pos_;
    pos_ += n;
    return p;
  }

  // TMyStream
  const char* GetName() const override { return name_; }
  int _read(void* buffer, int count) override {
    if (!buffer || count <= 0) return 0;
    const int n = count < size_ - pos_ ? count : size_ - pos_;
    if (n <= 0) return 0;
    std::memcpy(buffer, data_ + pos_, size_t(n));
    pos_ += n;
    return n;
  }
  int _write(const void*, int) override { return 0; }
  int _SetSize(int) override { return -1; }
  int seek(int offset, int origin) override {
    long long p;
    switch (origin) {
      case 0: p = (long long)offset - base_; break;
      case 1: p = (long long)pos_ + offset; break;
      case 2: p = (long long)size_ - offset; break;
      default: throw 1;
    }
    if (p < 0) p = 0;
    if (p > size_) p = size_;
    pos_ = int(p);
    return base_ + pos_;
  }

 private:
  const unsigned char* data_;
  int size_;
  int base_;
  int pos_ = 0;
  const char* name_;
};
