/*
 * Opens a file once, checks it through its descriptor and reads it into the caller's memory. Open
 * has to succeed first; the read calls and the lock probe refuse to work without a descriptor or
 * after an error. Reading goes in layers: ReadToEnd and ReadHead ask Fill for a full buffer, and
 * Fill repeats Read until it has that or the file ends. A failure lands in error_ through Fail and
 * stays there. The free functions at the end each use a reader of their own, whose destructor
 * closes the file.
 */
#include "common/user_file_reader.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/kernel_file_system.h"
#include "common/my_file_stream.h"

std::string UserFileReadReason(const TUserFileReadError& error) {
  switch (error.kind) {
    case TUserFileReadError::kNone: return std::string();
    case TUserFileReadError::kNotRegular:
      if (S_ISDIR(error.mode)) return "it is a folder, not a file";
      if (S_ISFIFO(error.mode)) return "it is a named pipe, not a regular file";
      if (S_ISCHR(error.mode) || S_ISBLK(error.mode)) return "it is a device, not a regular file";
      if (S_ISSOCK(error.mode)) return "it is a socket, not a regular file";
      return "it is not a regular file";
    case TUserFileReadError::kKernelFileSystem:
      return "it lies on the kernel file system '" + error.fileSystem + "', which holds no user's files";
    case TUserFileReadError::kTooLarge:
      return "it holds " + std::to_string(error.size) + " bytes, more than the " + std::to_string(error.limit) +
             " that are read";
    case TUserFileReadError::kMissing:
    case TUserFileReadError::kFailed: break;
  }
  // An err of 0 is shown as EIO, since the system's text for 0 would speak of success.
  return std::strerror(error.err ? error.err : EIO);
}

TUserFileReader::~TUserFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

// Keeps the first failure: a later call that stumbles over it still returns false, but its EBADF
// does not hide the real cause. Returning false lets callers fail in one statement.
bool TUserFileReader::Fail(TUserFileReadError::TKind kind, int err) {
  if (!error_.Failed()) {
    error_.kind = kind;
    error_.err = err;
  }
  return false;
}

// Meant for one call per reader, as neither an earlier descriptor nor an earlier error is reset
// here.
bool TUserFileReader::Open(const char* path, size_t limit) {
  path_ = path ? path : "";
  limit_ = limit;
  if (path_.empty()) return Fail(TUserFileReadError::kMissing, ENOENT);
  // What the name shows is only a first sieve: a device or a pipe is left
  // unopened (an open alone may rewind a tape or take a terminal), and the
  // open file itself is what is checked below.
  struct stat named {};
  // A stat that fails is passed over, because the open below meets the same path and reports its
  // own errno.
  if (::stat(path_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    error_.mode = named.st_mode;
    return Fail(TUserFileReadError::kNotRegular, S_ISDIR(named.st_mode) ? EISDIR : EINVAL);
  }
  // O_NONBLOCK: the open of a named pipe does not wait for a writer, nor
  // that of a device for its carrier.
  fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    const int err = errno;
    // ENOTDIR means that a part of the path before the last is no folder, so nothing can be at the
    // path either.
    return Fail(err == ENOENT || err == ENOTDIR ? TUserFileReadError::kMissing : TUserFileReadError::kFailed, err);
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return Fail(TUserFileReadError::kFailed, errno);
  error_.mode = st.st_mode;
  if (!S_ISREG(st.st_mode)) return Fail(TUserFileReadError::kNotRegular, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  int err = 0;
  if (const char* kernel = KernelFileSystemOf(fd_, &err)) {
    error_.fileSystem = kernel;
    return Fail(TUserFileReadError::kKernelFileSystem, EPERM);
  }
  if (err) return Fail(TUserFileReadError::kFailed, err);
  // Set only after the checks on the kind of file, so Size() stays 0 when one of those refuses it.
  status_ = st;
  if (limit_ != kNoLimit && (unsigned long long)st.st_size > limit_) {
    error_.size = st.st_size;
    error_.limit = (long long)limit_;
    return Fail(TUserFileReadError::kTooLarge, EFBIG);
  }
  // A regular file reads in full without the flag; a file on a network
  // disk might otherwise answer EAGAIN.
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return true;
}

bool TUserFileReader::Read(void* buffer, size_t size, size_t* got) {
  *got = 0;
  if (fd_ < 0 || error_.Failed()) return Fail(TUserFileReadError::kFailed, EBADF);
  // An armed read fault (named by the path) stands in for a failing disk.
  if (FileFaults::ShouldFail(FileFaults::kRead, path_.c_str())) return Fail(TUserFileReadError::kFailed, EIO);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(TUserFileReadError::kFailed, errno);
    *got = size_t(n);
    // Follows the descriptor's position, from which ReadToEnd works out how much is left.
    read_ += n;
    return true;
  }
}

bool TUserFileReader::ReadToEnd(std::string* bytes) {
  bytes->clear();
  if (fd_ < 0 || error_.Failed()) return Fail(TUserFileReadError::kFailed, EBADF);
  // The size it had at the open, and room to find the end behind it.
  const size_t expected = size_t(std::max<long long>(0, Size() - read_));
  // The extra byte tells an exact fit from a longer file. With a limit of 10 and a file of 10 the
  // buffer is 11: Fill brings 10, fewer than asked, and the loop ends. If the file has grown, 11
  // arrive and the check below refuses it.
  bytes->resize(std::min(limit_, expected) + 1);
  size_t done = 0;
  for (;;) {
    if (done == bytes->size()) {
      if (limit_ != kNoLimit && done > limit_) {
        error_.size = (long long)done;
        error_.limit = (long long)limit_;
        bytes->clear();
        return Fail(TUserFileReadError::kTooLarge, EFBIG);
      }
      // Grows by half, at least 65536 bytes, but not beyond limit + 1: 1 becomes 65537, 200000
      // becomes 300000. kNoLimit is handled apart because adding 1 to it would wrap to 0.
      bytes->resize(std::min(limit_ == kNoLimit ? size_t(-1) : limit_ + 1, done + std::max<size_t>(done / 2, 65536)));
    }
    const size_t room = bytes->size() - done;
    size_t got = 0;
    if (!Fill(bytes->data() + done, room, &got)) {
      bytes->clear();
      return false;
    }
    done += got;
    if (got < room) break;  // the end
  }
  bytes->resize(done);
  return true;
}

// Reads on from the current position, so it yields the head only if nothing was read before. The
// buffer takes most bytes at once, however short the file is.
bool TUserFileReader::ReadHead(size_t most, std::string* bytes) {
  bytes->clear();
  if (fd_ < 0 || error_.Failed()) return Fail(TUserFileReadError::kFailed, EBADF);
  bytes->resize(most);
  size_t got = 0;
  if (!Fill(bytes->data(), most, &got)) {
    bytes->clear();
    return false;
  }
  bytes->resize(got);
  return true;
}

// One read may bring less than asked before the end, so only a read of 0 bytes counts as the end.
bool TUserFileReader::Fill(char* into, size_t want, size_t* filled) {
  *filled = 0;
  while (*filled < want) {
    size_t got = 0;
    if (!Read(into + *filled, want - *filled, &got)) return false;
    if (got == 0) break;
    *filled += got;
  }
  return true;
}

// Tests by trying to take the lock without waiting. A shared probe is refused only by an exclusive
// lock, an exclusive probe by either kind. The lock belongs to this open of the file, so one the
// caller had taken on Descriptor() is gone after a successful probe.
bool TUserFileReader::HeldElsewhere(bool exclusive, bool* held) {
  *held = false;
  if (fd_ < 0 || error_.Failed()) return Fail(TUserFileReadError::kFailed, EBADF);
  int r;
  do r = ::flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  while (r != 0 && errno == EINTR);
  if (r == 0) {
    ::flock(fd_, LOCK_UN);
    return true;
  }
  if (errno != EWOULDBLOCK) return Fail(TUserFileReadError::kFailed, errno);
  *held = true;
  return true;
}

TUserFileReadError ReadUserFileHead(const char* path, size_t most, std::string* head) {
  TUserFileReader reader;
  if (reader.Open(path)) reader.ReadHead(most, head);
  // Open may fail before the string is touched, so the caller's old content is cleared here.
  if (reader.Error().Failed()) head->clear();
  return reader.Error();
}

TUserFileReadError ReadUserFile(const char* path, size_t limit, std::string* bytes) {
  TUserFileReader reader;
  if (reader.Open(path, limit)) reader.ReadToEnd(bytes);
  if (reader.Error().Failed()) bytes->clear();
  return reader.Error();
}

// Leaves *size as it was when the file is refused.
TUserFileReadError CheckUserFile(const char* path, long long* size) {
  TUserFileReader reader;
  if (reader.Open(path) && size) *size = reader.Size();
  return reader.Error();
}
