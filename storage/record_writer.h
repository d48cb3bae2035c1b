#pragma once
// TRecordWriter: an append-only stream into one contiguous buffer, with
// inline, non-virtual writes for serialising records; the result is
// written to its destination in one piece. Reserve the expected size first
// and the writes only copy bytes. A drain, when set, is handed the bytes
// gathered so far each time another stretch of them is complete, so a
// large result can go out while it is still being built.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "common/my_stream.h"

class TRecordWriter final : public TMyStream {
 public:
  void Reserve(size_t n) {
    if (n > cap_) _Realloc(n);
  }
  const char* Data() const { return buf_.get(); }
  // Empties the buffer and keeps its room for the next use; drops the drain.
  void Clear() {
    size_ = 0;
    SetDrain(nullptr, 0);
  }
  // Empties the buffer and gives its room back.
  void Release() {
    Clear();
    buf_.reset();
    cap_ = 0;
    _SetLimit();
  }
  // drain(data, from, to) gets bytes [from, to) of the buffer at the first
  // write after at least `every` bytes have gathered since the last call;
  // the bytes stay in the buffer. What is left at the end is the caller's
  // (see Drained). A null drain stops the calls.
  using Drain = std::function<void(const char* data, size_t from, size_t to)>;
  void SetDrain(Drain drain, size_t every) {
    drain_ = std::move(drain);
    drainEvery_ = std::max<size_t>(every, 1);
    drained_ = size_;
    nextDrain_ = size_ + drainEvery_;
    _SetLimit();
  }
  // Bytes already handed to the drain.
  size_t Drained() const { return drained_; }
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
  // Several int32 values with one check for room.
  template <typename... T>
  void Int32s(T... v) {
    char* p = Grow(4 * sizeof...(v));
    ((Put32(p, int32_t(v)), p += 4), ...);
  }
  static void Put32(char* p, int32_t v) {
    const uint32_t u = uint32_t(v);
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
    if (size_ + n > limit_) _GrowSlow(n);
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
  void _GrowSlow(size_t n) {
    if (drain_ && size_ >= nextDrain_) {
      drain_(buf_.get(), drained_, size_);
      drained_ = size_;
      nextDrain_ = size_ + drainEvery_;
    }
    if (cap_ - size_ < n) _Realloc(std::max(2 * cap_, size_ + n));
    _SetLimit();
  }
  // Writes up to limit_ take the fast path: the room, or the next drain.
  void _SetLimit() { limit_ = drain_ ? std::min(cap_, std::max(nextDrain_, size_)) : cap_; }
  void _Realloc(size_t capacity) {
    if (capacity < 256) capacity = 256;
    std::unique_ptr<char[]> bigger(new char[capacity]);  // not cleared: every byte is written before use
    if (size_) std::memcpy(bigger.get(), buf_.get(), size_);
    buf_ = std::move(bigger);
    cap_ = capacity;
    _SetLimit();
  }

  std::unique_ptr<char[]> buf_;
  size_t size_ = 0;
  size_t cap_ = 0;
  size_t limit_ = 0;
  Drain drain_;
  size_t drainEvery_ = 1;
  size_t drained_ = 0;
  size_t nextDrain_ = 0;
};
