/*
 * Serves reads and writes from one buffer whose capacity is tracked apart from the stream's size.
 * Writes overwrite at the position and call _SetSize only when they run past the end, while reads
 * stop at size_. Between calls position_ stays within 0..size_, which the subtractions in both
 * rely on.
 */
#include "common/my_memory_stream.h"

#include <cstring>
#include <new>

TMyMemoryStream::TMyMemoryStream(int growBy) : data_(0, growBy) {}

void TMyMemoryStream::Clear() {
  data_.Clear();
  position_ = 0;
  size_ = 0;
}

int TMyMemoryStream::_read(void* buffer, int count) {
  if (!buffer || count <= 0 || size_ <= 0) return 0;
  int n = size_ - position_;
  if (count < n) n = count;
  if (n <= 0) return 0;
  std::memcpy(buffer, data_.GetBuffer() + position_, size_t(n));
  position_ += n;
  return n;
}

int TMyMemoryStream::_write(const void* buffer, int count) {
  if (!buffer || count <= 0) return 0;
  if (size_ - position_ < count) {
    // Tested by subtraction so that position_ + count cannot overflow an int. A refused write
    // returns 0 and leaves position and size as they were.
    if (position_ > 0x7FFFFFFF - count) return 0;
    try {
      if (_SetSize(position_ + count) < 0) return 0;
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }
  std::memcpy(data_.GetBuffer() + position_, buffer, size_t(count));
  position_ += count;
  return count;
}

int TMyMemoryStream::_SetSize(int size) {
  if (size <= 0) {
    Clear();
    return 0;
  }
  const int capacity = data_.GetCapacity();
  if (size > capacity) {
    // Grow by at least the current capacity, so that many small writes
    // cost linear time in total.
    int more = size - capacity;
    // With capacity 4096 and size 5000, more rises from 904 to 4096; the other branch keeps the
    // sum within an int.
    if (more < capacity) more = capacity < 0x7FFFFFFF - capacity ? capacity : 0x7FFFFFFF - capacity;
    data_.Reserve(more, true);
  }
  if (size < size_) position_ = size;  // shrinking puts the position at the new end
  size_ = size;
  return size;
}

int TMyMemoryStream::seek(int offset, int origin) {
  long long p;
  switch (origin) {
    case 0: p = offset; break;
    case 1: p = (long long)position_ + offset; break;
    case 2: p = (long long)size_ - offset; break;
    default: throw 1;
  }
  if (p < 0) p = 0;
  if (p > size_) p = size_;
  position_ = int(p);
  return position_;
}
