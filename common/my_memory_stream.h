#pragma once
// TMyMemoryStream: a TMyStream in memory. Its capacity is not visible to
// callers, so it grows geometrically whatever step the caller asked for;
// building a large table in small steps stays linear.

#include "common/auto_buffer.h"
#include "common/my_stream.h"

class TMyMemoryStream : public TMyStream {
 public:
  explicit TMyMemoryStream(int growBy = 4096);
  ~TMyMemoryStream() override { Clear(); }

  // Frees the buffer; position and size 0.
  void Clear();
  // The stream's bytes (GetSize() of them); null when empty.
  const char* GetMemory() const { return data_.GetBuffer(); }

  const char* GetName() const override { return "TMyMemoryStream Instance"; }
  int _read(void* buffer, int count) override;
  int _write(const void* buffer, int count) override;
  int _SetSize(int size) override;
  // Origin 2 counts offset back from the end (size - offset); the result is
  // clamped into 0..size.
  int seek(int offset, int origin) override;

 private:
  TAutoBytes data_;
  int position_ = 0;
  int size_ = 0;
};
