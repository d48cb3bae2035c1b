/*
 * Turns stream calls into reads and writes at explicit offsets, so the descriptor's own position
 * plays no part. position_ and size_ are kept here, starting from an empty file, and change only
 * after the writer has succeeded. Writes and size changes go through the writer, while reads use
 * its descriptor directly.
 */
#include "common/user_file_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "common/my_exception.h"

int TUserFileStream::_read(void* buffer, int count) {
  if (!buffer || count < 1) return 0;
  // After a seek past the end this is negative, so the loop is skipped and 0 is returned.
  count = std::min(count, size_ - position_);
  int done = 0;
  while (done < count) {
    const ssize_t n = ::pread(writer_.Descriptor(), static_cast<char*>(buffer) + done, size_t(count - done),
                              off_t(position_) + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += int(n);
  }
  position_ += done;
  return done;
}

int TUserFileStream::_write(const void* buffer, int count) {
  if (!buffer || count < 1) return 0;
  // The format is 32-bit: never let a file grow past INT_MAX.
  if ((long long)position_ + count > INT_MAX) return Failed(EFBIG, 0);
  if (!writer_.WriteAt(position_, buffer, size_t(count))) return Failed(writer_.Error().err, 0);
  position_ += count;
  // Overwriting does not grow the file: 30 bytes at 40 in a file of 100 leave size_ at 100 and
  // position_ at 70.
  size_ = std::max(size_, position_);
  return count;
}

int TUserFileStream::_SetSize(int size) {
  if (size < 0) return Failed(EINVAL, -1);
  if (!writer_.Resize(size)) return Failed(writer_.Error().err, -1);
  size_ = size;
  position_ = std::min(position_, size_);
  return position_;
}

int TUserFileStream::seek(int offset, int origin) {
  long long at;
  switch (origin) {
    case 0: at = offset; break;
    case 1: at = (long long)position_ + offset; break;
    case 2: at = (long long)size_ + offset; break;
    default: throw 1;
  }
  if (at < 0 || at > INT_MAX)
    throw EMyLocaleException("TMyFileStream.SeekErr", "Fails to seek file!", "TUserFileStream::seek()",
                             MyFormatText("SeekOffset = %d\nCurStreamSize=%d\nFileName = %s", offset, size_, name_)
                                 .c_str(),
                             "");
  // A position past the end is allowed and leaves size_ alone until something is written there.
  position_ = int(at);
  return position_;
}
