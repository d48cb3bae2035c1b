#pragma once
// TRecordWriter: an append-only stream into one contiguous buffer, with
// inline, non-virtual writes for serialising records; the result is
// written to its destination in one piece.

#include <cstdint>
#include <cstring>
#include <string>

#include "common/my_stream.h"

class TRecordWriter final : public TMyStream {
 public:
  void Reserve(size_t n) { buf_.reserve(n); }
  const char* Data() const { return buf_.data(); }
  int Size() const { return int(buf_.size()); }

  void Byte(unsigned char b) { buf_.push_back(char(b)); }
  void Int32(int32_t v) {
    const uint32_t u = uint32_t(v);
    const char b[4] = {char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
    buf_.append(b, 4);
  }
  void Bytes(const void* p, size_t n) { buf_.append(static_cast<const char*>(p), n); }
  // Room for n more bytes at the end, to be filled by the caller.
  char* Grow(size_t n) {
    const size_t at = buf_.size();
    buf_.resize(at + n);
    return buf_.data() + at;
  }

  // TMyStream: writes always append.
  const char* GetName() const override { return "TMyMemoryStream Instance"; }
  int _read(void*, int) override { return 0; }
  int _write(const void* buffer, int count) override {
    if (!buffer || count <= 0) return 0;
    buf_.append(static_cast<const char*>(buffer), size_t(count));
    return count;
  }
  int _SetSize(int) override { return -1; }
  int seek(int, int) override { return int(buf_.size()); }

 private:
  std::string buf_;
};
