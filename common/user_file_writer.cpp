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

#include "common/file_lock_holder.h"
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
    case TUserFileRefusal::kInUse: return "it is in use by another program";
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

// The steps of Begin, each with one job; each answers false with Error() set.
namespace {

constexpr int kNewFileFlags = O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY;

}  // namespace

bool TUserFileWriter::RefuseKernelFileSystem(const char* kernel) {
  error_.fileSystem = kernel;
  return Fail(EPERM, TUserFileRefusal::kKernelFileSystem);
}

TUserFileWriter::TStep TUserFileWriter::CreateWhereNothingIs() {
  // The folder's file system first: nothing is made on a kernel's one, not
  // even for a moment (a superuser's "/dev/full.html" would be a device
  // node's neighbour until removed). What is there, and the refusal, are
  // the checks' to tell.
  int err = 0;
  if (KernelFileSystemOf(FolderOf(target_), &err)) return kGoOn;
  // The usual case, a name nothing has yet, costs what writing a new file
  // costs: created exclusively, so a file that appears meanwhile is not
  // written over.
  fd_ = ::open(target_.c_str(), kNewFileFlags, 0666);
  if (fd_ >= 0) {
    writing_ = target_;
    return kDone;
  }
  if (errno == EEXIST) return kGoOn;
  Fail(errno);
  return kFailed;
}

bool TUserFileWriter::CheckTarget(const struct stat* st, unsigned options) {
  const bool link = st && S_ISLNK(st->st_mode);
  if (link && !(options & kReplaceLink)) return Fail(ELOOP, TUserFileRefusal::kLink);
  if (st && !link && !S_ISREG(st->st_mode))
    return Fail(S_ISDIR(st->st_mode) ? EISDIR : EINVAL, TUserFileRefusal::kNotRegular);
  int err = 0;
  if (const char* kernel = KernelFileSystemOf(FolderOf(target_), &err)) return RefuseKernelFileSystem(kernel);
  if (err) return Fail(err);
  if (!st || link) return true;
  if (!(options & kOverrideProtection) && IsWriteProtected(target_.c_str(), *st, &err))
    return Fail(EACCES, TUserFileRefusal::kWriteProtected);
  if (err) return Fail(err);
  const TOpenDocumentCheck isOpen = gOpenDocumentCheck.load();
  if (isOpen && isOpen(target_.c_str())) return Fail(EBUSY, TUserFileRefusal::kOpenDocument);
  // Held under a lock all the same: a document of another running copy, or
  // a file another program has open.
  switch (LockHolderOf(target_.c_str())) {
    case TLockHolder::kThisProgram: return Fail(EBUSY, TUserFileRefusal::kOpenDocument);
    case TLockHolder::kOtherProgram: return Fail(EBUSY, TUserFileRefusal::kInUse);
    case TLockHolder::kNone: break;
  }
  return true;
}

bool TUserFileWriter::OpenTemporaryBeside(mode_t mode) {
  // A short name in the same folder: the rename stays on one file system,
  // and a long target name cannot make it too long.
  const std::string folder = FolderOf(target_);
  thread_local std::mt19937 gen{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "/.~or%06x", unsigned(gen() & 0xFFFFFF));
    const std::string temp = folder + name;
    fd_ = ::open(temp.c_str(), kNewFileFlags, mode);
    if (fd_ >= 0) {
      writing_ = temp;
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

bool TUserFileWriter::TakeOwnerAndMode(const struct stat& st) {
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

bool TUserFileWriter::Begin(const char* target, unsigned options) {
  if (!target || !*target) return Fail(ENOENT);
  target_ = target;
  if (FileFaults::ShouldFail(FileFaults::kCreate, target)) {
    struct stat st {};
    error_.hadFile = ::lstat(target, &st) == 0;
    return Fail(EACCES);
  }
  if (options & kMayCreate) {
    const TStep step = CreateWhereNothingIs();
    if (step != kGoOn) return step == kDone;
  }
  struct stat st {};
  const bool exists = ::lstat(target, &st) == 0;
  error_.hadFile = exists;
  if (!exists && errno != ENOENT) return Fail(errno);
  if (!exists && !(options & kMayCreate)) return Fail(ENOENT);
  if (!CheckTarget(exists ? &st : nullptr, options)) return false;

  replacing_ = exists;
  if (!exists) {
    // O_EXCL: a file that appeared meanwhile is not written over.
    fd_ = ::open(target, kNewFileFlags, 0666);
    if (fd_ < 0) return Fail(errno);
    writing_ = target_;
    return true;
  }
  // The target's own mode from the start, where the umask allows: a change
  // afterwards is one more journal entry. A new file where a link was gets
  // the mode any new file gets.
  const bool link = S_ISLNK(st.st_mode);
  if (!OpenTemporaryBeside(link ? 0666 : st.st_mode & 0777)) return false;
  return link || TakeOwnerAndMode(st);
}

bool TUserFileWriter::AdoptMadeFile(const char* madeFile) {
  fd_ = ::open(madeFile, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd_ < 0) return Fail(errno);
  struct stat made {}, folder {};
  if (::fstat(fd_, &made) != 0 || ::stat(FolderOf(target_).c_str(), &folder) != 0) return Fail(errno);
  if (!S_ISREG(made.st_mode)) return Fail(EINVAL, TUserFileRefusal::kNotRegular);
  // The rename must not leave the folder's file system.
  if (made.st_dev != folder.st_dev) return Fail(EXDEV);
  size_ = made.st_size;
  return true;
}

bool TUserFileWriter::BeginReplacingWith(const char* target, unsigned options, const char* madeFile) {
  if (!madeFile || !*madeFile) return Fail(ENOENT);
  writing_ = madeFile;  // removed by an unfinished write from here on
  if (!target || !*target) return Fail(ENOENT);
  target_ = target;
  if (FileFaults::ShouldFail(FileFaults::kCreate, target)) {
    struct stat st {};
    error_.hadFile = ::lstat(target, &st) == 0;
    return Fail(EACCES);
  }
  struct stat st {};
  const bool exists = ::lstat(target, &st) == 0;
  error_.hadFile = exists;
  if (!exists && errno != ENOENT) return Fail(errno);
  if (!exists && !(options & kMayCreate)) return Fail(ENOENT);
  if (!CheckTarget(exists ? &st : nullptr, options) || !AdoptMadeFile(madeFile)) return false;
  replacing_ = true;
  noReplace_ = !exists;
  return !exists || S_ISLNK(st.st_mode) || TakeOwnerAndMode(st);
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

bool TUserFileWriter::TakeTargetName() {
  // A caller's file renamed where nothing was leaves alone what appeared
  // there meanwhile; a file system that cannot tell renames as before.
  if (noReplace_) {
    if (::renameat2(AT_FDCWD, writing_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) error_.hadFile = true;  // the file that came is as it came
    if (errno != EINVAL && errno != ENOSYS) return Fail(errno);
  }
  return ::rename(writing_.c_str(), target_.c_str()) == 0 || Fail(errno);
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
    if (FileFaults::ShouldFail(FileFaults::kRename, target_.c_str())) return Fail(EIO);
    if (!TakeTargetName()) return false;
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
