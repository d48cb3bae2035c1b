#include "common/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "common/my_file_stream.h"

namespace FileReplace {
namespace {

// Closes a descriptor at the end of a scope.
struct TFd {
  int fd = -1;
  explicit TFd(int f) : fd(f) {}
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
};

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes all bytes at offset 0 on; 0 or errno. An armed write fault (named by
// the target) stands in for a full disk.
int WriteAll(int fd, const char* target, const void* data, size_t size) {
  if (FileFaults::ShouldFail(FileFaults::kWrite, target)) return ENOSPC;
  const char* p = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, p + done, size - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += size_t(n);
  }
  return 0;
}

int Sync(int fd, const char* target) {
  if (FileFaults::ShouldFail(FileFaults::kFlush, target)) return EIO;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// The file keeps its inode: room first, so that a full disk fails before
// the old content is touched.
int RewriteInPlace(const char* path, const void* data, size_t size) {
  TFd file(::open(path, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
  if (file.fd < 0) return errno;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  // Blocks, not size: until the write the file reads as it did.
  if (off_t(size) > st.st_size && ::fallocate(file.fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) != 0 &&
      errno != EOPNOTSUPP && errno != EINVAL)
    return errno;
  if (const int err = WriteAll(file.fd, path, data, size)) return err;
  if (::ftruncate(file.fd, off_t(size)) != 0) return errno;
  return Sync(file.fd, path);
}

}  // namespace

int CommitTemporary(int fd, const char* temp, const char* target) {
  if (fd >= 0)
    if (const int err = Sync(fd, target)) return err;
  if (::rename(temp, target) != 0) return errno;
  // The rename itself lives in the folder.
  TFd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd >= 0) ::fsync(folder.fd);
  return 0;
}

int ReplaceContent(const char* path, const void* data, size_t size, bool create) {
  if (!path || !*path) return ENOENT;
  struct stat st {};
  const bool exists = ::lstat(path, &st) == 0;
  if (!exists && (errno != ENOENT || !create)) return errno;
  if (exists && S_ISLNK(st.st_mode)) return ELOOP;
  if (exists && !S_ISREG(st.st_mode)) return EINVAL;
  const bool renameKeepsFile = !exists || (st.st_nlink == 1 && (st.st_uid == ::geteuid() || ::geteuid() == 0));
  if (!renameKeepsFile) return RewriteInPlace(path, data, size);

  thread_local std::mt19937 gen{std::random_device{}()};
  const std::string folder = FolderOf(path);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, "/.~or%06x", unsigned(gen() & 0xFFFFFF));
    temp = folder + name;
    fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, exists ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) {
      // A folder we may not write in: an existing file can still be
      // rewritten where it is.
      if (exists && (errno == EACCES || errno == EPERM)) return RewriteInPlace(path, data, size);
      return errno;
    }
  }
  if (fd < 0) return EEXIST;
  TFd file(fd);
  int err = 0;
  if (exists) {
    // The owner's choice of who may read it stays.
    if (::geteuid() == 0)
      (void)!::fchown(fd, st.st_uid, st.st_gid);
    else
      (void)!::fchown(fd, uid_t(-1), st.st_gid);
    if (::fchmod(fd, st.st_mode & 07777) != 0) err = errno;
  }
  if (!err) err = WriteAll(fd, path, data, size);
  if (!err) err = CommitTemporary(fd, temp.c_str(), path);
  if (err) ::unlink(temp.c_str());
  return err;
}

}  // namespace FileReplace
