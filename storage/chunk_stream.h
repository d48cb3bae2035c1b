#pragma once
// TChunkStream: a TMyStream in memory made of fixed-size pieces. Growing it
// never moves what it holds, so a stream filled to n bytes takes n bytes
// (and at most one piece more), never the 2n or 3n of a buffer that doubles
// and copies itself; meant for scratch room of one content at a time.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/my_stream.h"

class TChunkStream final : public TMyStream {
 public:
  static constexpr int kChunk = 1 << 20;

  const char* GetName() const override { return "TMyMemoryStream Instance"; }

  int _read(void* buffer, int count) override {
    if (!buffer || count <= 0) return 0;
    const int n = std::min(count, size_ - position_);
    int done = 0;
    while (done < n) {
      const int at = position_ + done;
      const int k = std::min(n - done, kChunk - at % kChunk);
      std::memcpy(static_cast<char*>(buffer) + done, chunks_[size_t(at / kChunk)].get() + at % kChunk, size_t(k));
      done += k;
    }
    position_ += n;
    return n;
  }

  int _write(const void* buffer, int count) override {
    if (!buffer || count <= 0) return 0;
    if (count > 0x7FFFFFFF - position_) return 0;
    _Reserve(position_ + count);
    int done = 0;
    while (done < count) {
      const int at = position_ + done;
      const int k = std::min(count - done, kChunk - at % kChunk);
      std::memcpy(chunks_[size_t(at / kChunk)].get() + at % kChunk, static_cast<const char*>(buffer) + done, size_t(k));
      done += k;
    }
    position_ += count;
    size_ = std::max(size_, position_);
    return count;
  }

  int _SetSize(int size) override {
    if (size < 0) return -1;
    _Reserve(size);
    // Bytes a shrink dropped read as zero when the stream grows again.
    for (int at = size_; at < size;) {
      const int k = std::min(size - at, kChunk - at % kChunk);
      std::memset(chunks_[size_t(at / kChunk)].get() + at % kChunk, 0, size_t(k));
      at += k;
    }
    if (size < size_) position_ = size;  // shrinking puts the position at the new end
    size_ = size;
    return size;
  }

  int seek(int offset, int origin) override {
    if (origin < 0 || origin > 2) throw 1;
    const long long at = origin == 0 ? offset : origin == 1 ? (long long)position_ + offset : (long long)size_ - offset;
    position_ = int(std::clamp<long long>(at, 0, size_));
    return position_;
  }

 private:
  void _Reserve(int size) {
    while (int64_t(chunks_.size()) * kChunk < size) chunks_.emplace_back(new char[kChunk]);
  }

  std::vector<std::unique_ptr<char[]>> chunks_;
  int position_ = 0;
  int size_ = 0;
};
