#include "common/user_file_places.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "common/kernel_file_system.h"
#include "common/my_tools.h"
#include "common/scoped_fd.h"

namespace {

TUserFileError Failure(int err, TUserFileRefusal refusal = TUserFileRefusal::kNone) {
  TUserFileError error;
  error.err = err ? err : EIO;
  error.refusal = refusal;
  return error;
}

TUserFileError KernelRefusal(const char* fileSystem) {
  TUserFileError error = Failure(EPERM, TUserFileRefusal::kKernelFileSystem);
  error.fileSystem = fileSystem;
  return error;
}

// The refusal for what fd holds when it lies on a kernel file system, or
// the error of asking; none otherwise.
TUserFileError CheckFileSystem(int fd) {
  int err = 0;
  if (const char* kernel = KernelFileSystemOf(fd, &err)) return KernelRefusal(kernel);
  return err ? Failure(err) : TUserFileError();
}

// The folder opened for making names in it, checked on its descriptor.
TUserFileError OpenFolder(const char* folder, bool mayBeLink, int* fd) {
  *fd = ::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC | (mayBeLink ? 0 : O_NOFOLLOW));
  if (*fd < 0) {
    // O_NOFOLLOW on a link, and O_DIRECTORY on a link to a folder, say so.
    struct stat st {};
    if ((errno == ELOOP || errno == ENOTDIR) && ::lstat(folder, &st) == 0 && S_ISLNK(st.st_mode))
      return Failure(ELOOP, TUserFileRefusal::kLink);
    return Failure(errno);
  }
  return CheckFileSystem(*fd);
}

}  // namespace

TUserFileError MakeFolderIn(const std::string& parent, const std::string& name, unsigned options) {
  if (!MyTools::IsValidDiskName(name.c_str())) return Failure(EINVAL);
  int fd = -1;
  const TUserFileError opened = OpenFolder(parent.c_str(), (options & kParentMayBeLink) != 0, &fd);
  const TScopedFd folder(fd);
  if (opened.Failed()) return opened;
  if (::mkdirat(folder.get(), name.c_str(), 0777) != 0) return Failure(errno);
  return TUserFileError();
}

TUserFileError SetUserFileReadOnly(const char* path, bool readOnly) {
  // O_PATH opens nothing: a device is not woken, a link is held itself.
  const TScopedFd file(::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0) return Failure(errno);
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return Failure(errno);
  if (S_ISLNK(st.st_mode)) return Failure(ELOOP, TUserFileRefusal::kLink);
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return Failure(EINVAL, TUserFileRefusal::kNotRegular);
  const TUserFileError where = CheckFileSystem(file.get());
  if (where.Failed()) return where;
  mode_t mode = st.st_mode & 07777;
  if (readOnly)
    mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  else if (!(mode & S_IWUSR))
    mode |= S_IWUSR;
  if (mode == (st.st_mode & 07777)) return TUserFileError();
  // The mode goes onto the very file checked above, whatever took its name
  // meanwhile: through the descriptor's entry in /proc.
  char held[40];
  std::snprintf(held, sizeof held, "/proc/self/fd/%d", file.get());
  if (::chmod(held, mode) != 0) return Failure(errno);
  return TUserFileError();
}

TUserFileError ProbeCreateIn(const char* folder) {
  int fd = -1;
  const TUserFileError opened = OpenFolder(folder, true, &fd);
  const TScopedFd dir(fd);
  if (opened.Failed()) return opened;
  thread_local std::mt19937 gen{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "~$~$~$~$.~$~%06x", unsigned(gen() & 0xFFFFFF));
    const int made = ::openat(dir.get(), name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (made >= 0) {
      ::close(made);
      ::unlinkat(dir.get(), name, 0);
      return TUserFileError();
    }
    if (errno != EEXIST) return Failure(errno);
  }
  return Failure(EEXIST);
}

TUserFileError RemoveMadeFile(const char* path) {
  struct stat st {};
  if (::lstat(path, &st) != 0) return Failure(errno);
  if (S_ISDIR(st.st_mode)) return Failure(EISDIR, TUserFileRefusal::kNotRegular);
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return Failure(EINVAL, TUserFileRefusal::kNotRegular);
  std::string folder(path);
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : folder.substr(0, slash);
  int err = 0;
  if (const char* kernel = KernelFileSystemOf(folder, &err)) return KernelRefusal(kernel);
  if (::unlink(path) != 0) return Failure(errno);
  return TUserFileError();
}
