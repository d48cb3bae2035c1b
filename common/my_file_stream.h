#pragma once
// TMyFileStream: a TMyStream over a POSIX file descriptor.
//
// Windows share modes are emulated with flock(): an open that may write, or
// that shares nothing, takes an exclusive lock; a read-only open that lets
// others read takes a shared one; a conflict fails to open. flock locks
// belong to the open file description, so two opens in one process exclude
// each other just as two processes do. Creating a file takes the lock
// before truncating, so creating over a file another stream holds open
// fails and leaves it intact. Only regular files open.

#include <sys/types.h>

#include <cstdint>

#include "common/auto_buffer.h"
#include "common/file_time.h"
#include "common/my_stream.h"

// Throws "TMyFileStream.KernelFileErr": name lies on the kernel file system
// fileSystem ("proc", "sysfs", ...), so it is neither read nor written.
[[noreturn]] void ThrowKernelFileErr(const char* name, const char* fileSystem, const char* where);

class TMyFileStream : public TMyStream {
 public:
  // Open flags.
  static constexpr int kCreate = 1;            // read and write, create or truncate
  static constexpr int kRead = 2;              // open an existing file for reading
  static constexpr int kWrite = 4;             // ... for writing
  static constexpr int kShareRead = 0x20000;   // others may read
  static constexpr int kShareWrite = 0x40000;  // others may write

  // Fails with "TMyFileStream.OpenFileErr".
  TMyFileStream(const char* fileName, int flags);
  TMyFileStream(const TMyFileStream&) = delete;
  TMyFileStream& operator=(const TMyFileStream&) = delete;
  ~TMyFileStream() override;

  int GetHandle() const { return fd_; }
  // The size the open found, for a stream that cannot write; -1 else.
  int64_t OpenedSize() const { return readOnlySize_; }
  // The last-write time the open found, for a stream that cannot write:
  // the time of the content read from it. False for a writing stream.
  bool OpenedWriteTime(FILETIME* lastWrite) const {
    if (readOnlySize_ < 0) return false;
    *lastWrite = openedWriteTime_;
    return true;
  }

  bool _flush() override;
  const char* GetName() const override;
  int _read(void* buffer, int count) override;
  int _write(const void* buffer, int count) override;
  int _SetSize(int size) override;
  // Origin 2 adds offset to the end. "TMyFileStream.SeekErr" on failure or
  // for a position beyond the 32-bit range.
  int seek(int offset, int origin) override;

  // The file's times; creation is the birth time where the file system
  // keeps one, else the last-write time. False when they cannot be read.
  bool GetFileTime(FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) const;
  // Sets access and write times (null leaves one unchanged). Linux cannot
  // set a birth time, so creation is ignored.
  bool SetFileTime(const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

 private:
  int fd_ = -1;
  // The stream's position; reads and writes go through pread and pwrite at
  // it, so moving it costs no system call.
  off_t pos_ = 0;
  // For a stream that cannot write, its size as the open found it: reading
  // takes the file as it was then (a file cut meanwhile fails to read).
  // -1 for a writing stream, whose size is asked of the file.
  off_t readOnlySize_ = -1;
  FILETIME openedWriteTime_{};
  TAutoBytes name_;
};

class TMyCreateFile : public TMyFileStream {
 public:
  explicit TMyCreateFile(const char* name) : TMyFileStream(name, kCreate) {}
};

class TMyOpenReadFile : public TMyFileStream {
 public:
  explicit TMyOpenReadFile(const char* name) : TMyFileStream(name, kRead | kShareRead) {}
};

class TMyOpenReadWriteFile : public TMyFileStream {
 public:
  explicit TMyOpenReadWriteFile(const char* name) : TMyFileStream(name, kRead | kWrite) {}
};

// Test seam: makes file-stream operations fail on purpose, so a test can
// prove that a failure at any write loses nothing. Process-wide; costs one
// relaxed atomic load per operation while disarmed.
namespace FileFaults {

enum : unsigned {
  kWrite = 1,
  kSetSize = 2,
  kFlush = 4,
  kAll = 7,
  kTorn = 8,     // add to the mask: a failing write first writes half its bytes
  kCreate = 16,  // a user file's writer cannot make its file (EACCES)
  kRead = 32,    // a read of a user's file, after a good open, fails (EIO)
  kRename = 64,  // a user file's writer cannot rename its file into place (EIO)
};

// Counts the operations of the kinds in mask (on files whose name equals
// onlyPath, or on every file stream for null) and fails the nth one
// (1-based); when sticky, every later one fails too, as after a crash or a
// full disk. A failing operation transfers nothing (unless kTorn).
void Arm(int nth, unsigned mask, bool sticky, const char* onlyPath = nullptr);
void Disarm();
// Operations of the armed kinds seen since Arm (also while nth is 0, which
// only counts: arm with 0 to learn how many writes an operation makes).
int Seen();
// Whether an injected failure has happened since Arm.
bool Fired();

// Whether this operation (of one kind, on the named file) is to fail: for
// writers outside the file stream that fail with the same faults.
bool ShouldFail(unsigned kind, const char* name);

// Disarms at the end of a scope.
struct TScope {
  TScope(int nth, unsigned mask, bool sticky, const char* onlyPath = nullptr) { Arm(nth, mask, sticky, onlyPath); }
  ~TScope() { Disarm(); }
  TScope(const TScope&) = delete;
  TScope& operator=(const TScope&) = delete;
};

}  // namespace FileFaults
