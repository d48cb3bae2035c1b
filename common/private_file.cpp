#include "common/private_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

int WritePrivateFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int err = 0;
  for (size_t done = 0; done < bytes.size() && !err;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += size_t(n);
    else if (n == 0)
      err = ENOSPC;  // no progress and no error: a full device
    else if (errno != EINTR)
      err = errno;
  }
  // Delayed allocation and network file systems tell a full disk only here.
  if (!err && ::fsync(fd) != 0 && errno != EINVAL) err = errno;
  if (::close(fd) != 0 && !err && errno != EINTR) err = errno;
  if (err) ::unlink(path.c_str());
  return err;
}
