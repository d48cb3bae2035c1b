#pragma once
// A TMyStream over the new file of a TUserFileWriter, for the writers that
// write streams: the library's exports, mirrors and packed files. The writer
// still decides where the file goes and commits it; a write or size change
// that fails leaves its Error() saying why.

#include "common/my_stream.h"
#include "common/user_file_writer.h"

class TUserFileStream final : public TMyStream {
 public:
  TUserFileStream(TUserFileWriter& writer, const char* name) : writer_(writer), name_(name) {}

  const char* GetName() const override { return name_; }
  int _read(void* buffer, int count) override;
  int _write(const void* buffer, int count) override;
  // The position moves back to a new end before it.
  int _SetSize(int size) override;
  // The stream knows its position and size (nothing else writes the file),
  // so asking for them costs no system call. "TMyFileStream.SeekErr" outside
  // the file's 32-bit range.
  int seek(int offset, int origin) override;

 private:
  TUserFileWriter& writer_;
  const char* name_;
  int position_ = 0;
  int size_ = 0;
};
