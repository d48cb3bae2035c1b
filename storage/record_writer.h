#pragma once
// TRecordWriter: an append-only stream into one contiguous buffer, with
// inline, non-virtual writes for serialising records; the result is
// written to its destination in one piece. Reserve the expected size first
// and the writes only copy bytes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "common/my_stream.h"

class TRecordWriter final : public TMyStream {
 public:
  void Reserve(size_t n) {
    if (n > cap_) _Realloc(n);
  }
  const char* Data() const { return buf_.get(); }
  // Empties the buffer and keeps its room for the next use.
  void Clear() { size_ = 0; }
  int Size() const { return int(size_); }

  void Byte(unsigned char b) { *Grow(1) = char(b); }
  void Int32(int32_t v) {
    const uint32_t u = uint32_t(v);
    char* p = Grow(4);
    p[0] = char(u);
    p[1] = char(u >> 8);
    p[2] = char(u >> 16);
    p[3] = char(u >> 24);
  }
  void Bytes(const void* p, size_t n) {
    if (n) std::memcpy(Grow(n), p, n);
  }
  // Room for n more bytes at the end, to be filled by the caller.
  char* Grow(size_t n) {
    if (cap_ - size_ < n) _Realloc(std::max(2 * cap_, size_ + n));
    char* p = buf_.get() + size_;
    size_ += n;
    return p;
  }

  // TMyStream: writes always append.
  const char* GetName() const override { return "TMyMemoryStream Instance"; }
  int _read(void*, int) override { return 0; }
  int _write(const void* buffer, int count) override {
    if (!buffer || count <= 0) return 0;
    Bytes(buffer, size_t(count));
    return count;
  }
  int _SetSize(int) override { return -1; }
  int seek(int, int) override { return int(size_); }

 private:
  void _Realloc(size_t capacity) {
    if (capacity < 256) capacity = 256;
    std::unique_ptr<char[]> bigger(new char[capacity]);  // not cleared: every byte is written before use
    if (size_) std::memcpy(bigger.get(), buf_.get(), size_);
    buf_ = std::move(bigger);
    cap_ = capacity;
  }

  std::unique_ptr<char[]> buf_;
  size_t size_ = 0;
  size_t cap_ = 0;
};
