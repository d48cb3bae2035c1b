#include "common/my_file_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "common/kernel_file_system.h"
#include "common/my_exception.h"

// ------------------------------------------------------------ fault seam

namespace FileFaults {
namespace {

std::atomic<bool> gArmed{false};
std::mutex gMutex;
int gNth = 0;
unsigned gMask = 0;
bool gSticky = false;
bool gFired = false;
int gSeen = 0;
std::string gOnlyPath;

}  // namespace

void Arm(int nth, unsigned mask, bool sticky, const char* onlyPath) {
  std::lock_guard<std::mutex> lock(gMutex);
  gNth = nth;
  gMask = mask;
  gSticky = sticky;
  gFired = false;
  gSeen = 0;
  gOnlyPath = onlyPath ? onlyPath : "";
  gArmed.store(true, std::memory_order_release);
}

void Disarm() {
  std::lock_guard<std::mutex> lock(gMutex);
  gArmed.store(false, std::memory_order_release);
  gNth = 0;
  gMask = 0;
}

int Seen() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gSeen;
}

bool Fired() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gFired;
}

static bool TornWrites() {
  std::lock_guard<std::mutex> lock(gMutex);
  return (gMask & kTorn) != 0;
}

// Whether this operation is to fail.
bool ShouldFail(unsigned kind, const char* name) {
  if (!gArmed.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(gMutex);
  if (!(gMask & kind)) return false;
  if (!gOnlyPath.empty() && (!name || gOnlyPath != name)) return false;
  ++gSeen;
  if (gFired && gSticky) return true;
  if (gNth > 0 && gSeen == gNth) {
    gFired = true;
    return true;
  }
  return false;
}

}  // namespace FileFaults

// ------------------------------------------------------------ TMyFileStream

namespace {

[[noreturn]] void ThrowOpenErr(const char* name) {
  const TMyString params = MyFormatText("FileName = %s", name ? name : "");
  throw EMyLocaleException("TMyFileStream.OpenFileErr", "Fails to open file!", "TMyFileStream::TMyFileStream()",
                           params.c_str(),
                           "Check the filename / file path / disk / file attributes / network connections / "
                           "access limitations / file in use or not ...");
}


int NameBytes(const char* name) { return name && *name ? int(std::strlen(name)) + 1 : 0; }

}  // namespace

[[noreturn]] void ThrowKernelFileErr(const char* name, const char* fileSystem, const char* where) {
  const TMyString params = MyFormatText("FileName = %s\nFileSystem = %s", name, fileSystem);
  throw EMyLocaleException("TMyFileStream.KernelFileErr", "The file belongs to the system's kernel, not to a user!",
                           where, params.c_str(),
                           "Files of proc, sysfs, /dev and the other file systems of the kernel show and change the "
                           "running system: they are never read as documents or written as files.");
}

TMyFileStream::TMyFileStream(const char* fileName, int flags) : name_(NameBytes(fileName), 32) {
  if (NameBytes(fileName)) std::memcpy(name_.GetBuffer(), fileName, size_t(NameBytes(fileName)));
  if (!fileName || !*fileName) ThrowOpenErr(fileName);

  const bool create = (flags & kCreate) != 0;
  const bool wantWrite = create || (flags & kWrite);
  const bool wantRead = create || (flags & kRead);
  int mode = O_RDONLY;
  if (wantWrite) mode = wantRead ? O_RDWR : O_WRONLY;
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  int oflags = mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (create) oflags |= O_CREAT;

  int fd;
  do fd = ::open(fileName, oflags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowOpenErr(fileName);

  struct stat st;
  // A read-only file refuses every writing open, also for the superuser,
  // who would otherwise pass any permission check.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (wantWrite && !(st.st_mode & S_IWUSR))) {
    ::close(fd);
    ThrowOpenErr(fileName);
  }
  if (const char* kernel = KernelFileSystemOf(fd)) {
    ::close(fd);
    ThrowKernelFileErr(fileName, kernel, "TMyFileStream::TMyFileStream()");
  }
  // O_NONBLOCK stays: it changes nothing for a regular file.
  if (!wantWrite) {
    readOnlySize_ = st.st_size;
    openedWriteTime_ = TimespecToFileTime(st.st_mtim);
  }

  // Share-mode emulation (see the header). Sharing both ways needs no lock.
  const bool shareRead = flags & kShareRead;
  const bool shareWrite = flags & kShareWrite;
  int lockOp = -1;
  if (!(shareRead && shareWrite)) lockOp = (wantWrite || !shareRead) ? LOCK_EX : LOCK_SH;
  if (lockOp != -1) {
    int r;
    do r = ::flock(fd, lockOp | LOCK_NB);
    while (r != 0 && errno == EINTR);
    // Only a conflict refuses the open; a file system without locks
    // (some network mounts) still opens, unguarded.
    if (r != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      ThrowOpenErr(fileName);
    }
  }
  // Truncate only once the lock is ours, so a file open elsewhere survives.
  if (create && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    ThrowOpenErr(fileName);
  }
  fd_ = fd;
}

TMyFileStream::~TMyFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

const char* TMyFileStream::GetName() const {
  const char* n = name_.GetBuffer();
  return n ? n : "";
}

bool TMyFileStream::_flush() {
  if (FileFaults::ShouldFail(FileFaults::kFlush, GetName())) return Failed(EIO, 0);
  // The bytes and whatever is needed to read them back (size, allocation):
  // a lost modification time is no loss, and leaving it out spares a
  // journal commit on every flush of bytes written in place.
  return ::fdatasync(fd_) == 0 || Failed(errno, 0);
}

int TMyFileStream::_read(void* buffer, int count) {
  if (!buffer || count < 1) return 0;
  // An armed read fault stands in for a failing disk: nothing comes, and
  // the stream keeps why, as a disk's failing read would.
  if (FileFaults::ShouldFail(FileFaults::kRead, GetName())) return Failed(EIO, 0);
  // A stream that cannot write reads the file as the open found it, so the
  // end costs no call that reads nothing.
  if (readOnlySize_ >= 0) {
    if (pos_ >= readOnlySize_) return 0;
    if (off_t(count) > readOnlySize_ - pos_) count = int(readOnlySize_ - pos_);
  }
  char* p = static_cast<char*>(buffer);
  int done = 0;
  while (done < count) {
    const ssize_t r = ::pread(fd_, p + done, size_t(count - done), pos_ + done);
    if (r < 0 && errno == EINTR) continue;
    // A failing read keeps its errno: a disk that fails is no short file.
    if (r < 0) Failed(errno, 0);
    if (r <= 0) break;
    done += int(r);
  }
  pos_ += done;
  return done;
}

int TMyFileStream::_write(const void* buffer, int count) {
  if (!buffer || count < 1) return 0;
  int limit = count;
  // An injected fault stands in for a full disk.
  if (FileFaults::ShouldFail(FileFaults::kWrite, GetName())) {
    if (!FileFaults::TornWrites()) return Failed(ENOSPC, 0);
    limit = count / 2;
  }
  // The format is 32-bit: never let a file grow past INT_MAX.
  if (pos_ + off_t(count) > off_t(INT_MAX)) return Failed(EFBIG, 0);
  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  while (done < limit) {
    const ssize_t r = ::pwrite(fd_, p + done, size_t(limit - done), pos_ + done);
    if (r < 0 && errno == EINTR) continue;
    // A write that takes nothing has found no room.
    if (r <= 0) {
      Failed(r < 0 ? errno : ENOSPC, 0);
      break;
    }
    done += int(r);
  }
  if (done < count && !LastError()) Failed(ENOSPC, 0);  // a torn write
  pos_ += done;
  return done;
}

int TMyFileStream::_SetSize(int size) {
  if (FileFaults::ShouldFail(FileFaults::kSetSize, GetName())) return Failed(ENOSPC, -1);
  if (size < 0) return Failed(EINVAL, -1);
  int r;
  do r = ::ftruncate(fd_, size);
  while (r != 0 && errno == EINTR);
  if (r != 0) return Failed(errno, -1);
  // A position behind the new end moves to it.
  if (pos_ > off_t(size)) pos_ = size;
  return int(pos_);
}

int TMyFileStream::seek(int offset, int origin) {
  int whence;
  switch (origin) {
    case 0: whence = SEEK_SET; break;
    case 1: whence = SEEK_CUR; break;
    case 2: whence = SEEK_END; break;
    default: throw 1;
  }
  // The position is the stream's own (reads and writes give it to the
  // kernel with each call), so only a seek from the end asks the file.
  off_t r;
  if (whence == SEEK_SET)
    r = offset;
  else if (whence == SEEK_CUR)
    r = pos_ + offset;
  else if (readOnlySize_ >= 0)
    r = readOnlySize_ + offset;
  else
    r = ::lseek(fd_, offset, SEEK_END);
  if (r < 0 || r > off_t(INT_MAX)) {
    struct stat st;
    const long long size = ::fstat(fd_, &st) == 0 ? (long long)st.st_size : -1;
    const TMyString params =
        MyFormatText("SeekOffset = %d\nCurStreamSize=%lld\nFileName = %s", offset, size, GetName());
    throw EMyLocaleException("TMyFileStream.SeekErr", "Fails to seek file!", "TMyFileStream::seek()", params.c_str(),
                             "");
  }
  pos_ = r;
  return int(r);
}

bool TMyFileStream::GetFileTime(FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) const {
  struct statx sx;
  if (::statx(fd_, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  if (lastAccess) *lastAccess = StatxToFileTime(sx.stx_atime);
  if (lastWrite) *lastWrite = StatxToFileTime(sx.stx_mtime);
  if (creation) *creation = StatxToFileTime((sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime);
  return true;
}

bool TMyFileStream::SetFileTime(const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1] = times[0];
  if (lastAccess) times[0] = FileTimeToTimespec(*lastAccess);
  if (lastWrite) times[1] = FileTimeToTimespec(*lastWrite);
  return ::futimens(fd_, times) == 0;
}

// ------------------------------------------------------------ file times

FILETIME TimespecToFileTime(const timespec& ts) {
  const long long secs = (long long)ts.tv_sec + kFileTimeUnixEpochSeconds;
  if (secs < 0) return FILETIME{};
  return U64ToFileTime(uint64_t(secs) * 10000000ULL + uint64_t(ts.tv_nsec) / 100ULL);
}

FILETIME StatxToFileTime(const statx_timestamp& t) {
  timespec ts;
  ts.tv_sec = t.tv_sec;
  ts.tv_nsec = t.tv_nsec;
  return TimespecToFileTime(ts);
}

timespec FileTimeToTimespec(FILETIME t) {
  const uint64_t v = FileTimeToU64(t);
  timespec ts;
  ts.tv_sec = time_t(int64_t(v / 10000000ULL) - kFileTimeUnixEpochSeconds);
  ts.tv_nsec = long((v % 10000000ULL) * 100ULL);
  return ts;
}
