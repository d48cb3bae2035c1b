#include "common/user_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include "common/kernel_file_system.h"
#include "common/my_file_stream.h"

namespace {

std::atomic<TUserFileWriter::TOpenDocumentCheck> gOpenDocumentCheck{nullptr};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the user may not write the existing file. The superuser passes
// every permission check, so for them a file that no one may write counts as
// protected, as it does for the file streams.
bool IsWriteProtected(const char* path, const struct stat& st, int* err) {
  if (::geteuid() == 0) return (st.st_mode & 0222) == 0;
  if (::faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) == 0) return false;
  if (errno == EACCES || errno == EPERM) return true;
  *err = errno;  // a read-only file system, say: the call's own answer
  return false;
}

}  // namespace

std::string UserFileReason(const TUserFileError& error) {
  switch (error.refusal) {
    case TUserFileRefusal::kNotRegular: return "it is not a regular file";
    case TUserFileRefusal::kLink: return "it is a symbolic link";
    case TUserFileRefusal::kKernelFileSystem: return "it lies on the kernel file system '" + error.fileSystem + "'";
    case TUserFileRefusal::kOpenDocument: return "it is a document open in a window of the program";
    case TUserFileRefusal::kWriteProtected: return "it is write-protected";
    case TUserFileRefusal::kNone: break;
  }
  if (error.err == ENOSPC || error.err == EDQUOT) return "the disk is full";
  return std::strerror(error.err);
}

void TUserFileWriter::SetOpenDocumentCheck(TOpenDocumentCheck check) { gOpenDocumentCheck.store(check); }

TUserFileWriter::~TUserFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !writing_.empty()) ::unlink(writing_.c_str());
}

bool TUserFileWriter::Fail(int err, TUserFileRefusal refusal) {
  if (!error_.Failed()) {
    error_.err = err ? err : EIO;
    error_.refusal = refusal;
  }
  return false;
}

bool TUserFileWriter::Begin(const char* target, unsigned options) {
  if (!target || !*target) return Fail(ENOENT);
  target_ = target;
  if (FileFaults::ShouldFail(FileFaults::kCreate, target)) return Fail(EACCES);
  if (options & kMayCreate) {
    // The usual case, a name nothing has yet, costs what writing a new file
    // costs: created exclusively (a file that appears meanwhile is not
    // written over), and the file system it landed on asked through it.
    fd_ = ::open(target, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd_ >= 0) {
      writing_ = target_;
      int err = 0;
      if (const char* kernel = KernelFileSystemOf(fd_, &err)) {
        error_.fileSystem = kernel;
        return Fail(EPERM, TUserFileRefusal::kKernelFileSystem);
      }
      return err ? Fail(err) : true;
    }
    if (errno != EEXIST) {
      // Named after the file system, where that is the reason.
      const int err = errno;
      int ignored = 0;
      if (const char* kernel = KernelFileSystemOf(FolderOf(target_), &ignored)) {
        error_.fileSystem = kernel;
        return Fail(EPERM, TUserFileRefusal::kKernelFileSystem);
      }
      return Fail(err);
    }
  }
  struct stat st {};
  const bool exists = ::lstat(target, &st) == 0;
  if (!exists && errno != ENOENT) return Fail(errno);
  if (!exists && !(options & kMayCreate)) return Fail(ENOENT);
  const bool link = exists && S_ISLNK(st.st_mode);
  if (link && !(options & kReplaceLink)) return Fail(ELOOP, TUserFileRefusal::kLink);
  if (exists && !link && !S_ISREG(st.st_mode))
    return Fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, TUserFileRefusal::kNotRegular);

  const std::string folder = FolderOf(target_);
  int err = 0;
  if (const char* kernel = KernelFileSystemOf(folder, &err)) {
    error_.fileSystem = kernel;
    return Fail(EPERM, TUserFileRefusal::kKernelFileSystem);
  }
  if (err) return Fail(err);
  if (exists && !link) {
    if (!(options & kOverrideProtection) && IsWriteProtected(target, st, &err))
      return Fail(EACCES, TUserFileRefusal::kWriteProtected);
    if (err) return Fail(err);
    const TOpenDocumentCheck isOpen = gOpenDocumentCheck.load();
    if (isOpen && isOpen(target)) return Fail(EBUSY, TUserFileRefusal::kOpenDocument);
  }

  replacing_ = exists;
  if (!exists) {
    // O_EXCL: a file that appeared meanwhile is not written over.
    fd_ = ::open(target, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd_ < 0) return Fail(errno);
    writing_ = target_;
    return true;
  }
  // A short name in the same folder: the rename stays on one file system,
  // and a long target name cannot make it too long.
  thread_local std::mt19937 gen{std::random_device{}()};
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "/.~or%06x", unsigned(gen() & 0xFFFFFF));
    const std::string temp = folder + name;
    // The target's own mode from the start, where the umask allows: a
    // change afterwards is one more journal entry.
    fd_ = ::open(temp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                 link ? 0666 : st.st_mode & 0777);
    if (fd_ >= 0) writing_ = temp;
    else if (errno != EEXIST) return Fail(errno);
  }
  if (fd_ < 0) return Fail(EEXIST);
  if (link) return true;  // a new file where the link was, with the mode any new file gets
  // The owner's choice of who may read it stays. Each change is a journal
  // entry, so only what differs is changed.
  struct stat made {};
  if (::fstat(fd_, &made) != 0) return Fail(errno);
  if (made.st_uid != st.st_uid || made.st_gid != st.st_gid) {
    if (::geteuid() == 0)
      (void)!::fchown(fd_, st.st_uid, st.st_gid);
    else
      (void)!::fchown(fd_, uid_t(-1), st.st_gid);
  }
  if ((made.st_mode & 07777) != (st.st_mode & 07777) && ::fchmod(fd_, st.st_mode & 07777) != 0) return Fail(errno);
  return true;
}

bool TUserFileWriter::Write(const void* data, size_t size) { return WriteAt(size_, data, size); }

bool TUserFileWriter::WriteAt(off_t offset, const void* data, size_t size) {
  if (fd_ < 0 || error_.Failed()) return Fail(EBADF);
  // An armed write fault (named by the target) stands in for a full disk.
  if (FileFaults::ShouldFail(FileFaults::kWrite, target_.c_str())) return Fail(ENOSPC);
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, p + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    if (n == 0) return Fail(ENOSPC);
    done += size_t(n);
  }
  size_ = std::max(size_, offset + off_t(size));
  return true;
}

bool TUserFileWriter::Resize(off_t size) {
  if (fd_ < 0 || error_.Failed()) return Fail(EBADF);
  if (FileFaults::ShouldFail(FileFaults::kSetSize, target_.c_str())) return Fail(ENOSPC);
  // Blocks too, so that a full disk fails here and not at a later write.
  if (size > size_) {
    const int err = ::posix_fallocate(fd_, size_, size - size_);
    if (err && err != EOPNOTSUPP && err != EINVAL) return Fail(err);
  }
  if (::ftruncate(fd_, size) != 0) return Fail(errno);
  size_ = size;
  return true;
}

bool TUserFileWriter::Commit() {
  if (fd_ < 0 || error_.Failed()) return Fail(EBADF);
  if (replacing_) {
    // Durable before it takes the name: a crash leaves the old file or the
    // whole new one, never an empty one.
    if (FileFaults::ShouldFail(FileFaults::kFlush, target_.c_str())) return Fail(EIO);
    // The bytes and what reading them back needs (size, blocks).
    if (::fdatasync(fd_) != 0) return Fail(errno);
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0 && errno != EINTR) return Fail(errno);
  if (replacing_) {
    if (::rename(writing_.c_str(), target_.c_str()) != 0) return Fail(errno);
    // The rename itself lives in the folder.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
      ::fsync(folder);
      ::close(folder);
    }
  }
  committed_ = true;
  return true;
}

TUserFileError WriteUserFile(const char* target, const void* data, size_t size, unsigned options) {
  TUserFileWriter writer;
  if (writer.Begin(target, options) && writer.Write(data, size)) writer.Commit();
  return writer.Error();
}
