#include "platform/local_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

namespace {
struct TFd {
  int fd;
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
};
}  // namespace

TLocalFileKind LocalFileKindOf(const QString& path) {
  struct stat st;
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return TLocalFileKind::kMissing;
  if (S_ISDIR(st.st_mode)) return TLocalFileKind::kFolder;
  return S_ISREG(st.st_mode) ? TLocalFileKind::kRegular : TLocalFileKind::kNotRegular;
}

TLocalFileRead ReadLocalFile(const QString& path, qint64 limit) {
  TLocalFileRead read;
  // Without O_NONBLOCK the open of a pipe would wait for a writer; the check
  // after the open holds for the file that was opened, whatever the path
  // names by now.
  const TFd file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) {
    read.result = errno == ENOENT || errno == ENOTDIR ? TLocalFileRead::kMissing : TLocalFileRead::kFailed;
    return read;
  }
  struct stat st;
  if (::fstat(file.fd, &st) != 0) return read;
  if (!S_ISREG(st.st_mode)) {
    read.result = TLocalFileRead::kNotRegular;
    return read;
  }
  read.size = st.st_size;
  if (st.st_size > limit) {
    read.result = TLocalFileRead::kTooLarge;
    return read;
  }
  // A file that grows while it is read is cut at the limit.
  read.bytes.resize(qsizetype(st.st_size));
  qint64 done = 0;
  for (;;) {
    if (done == read.bytes.size()) {
      if (done >= limit) break;
      read.bytes.resize(qsizetype(std::min<qint64>(limit, done + 4096)));
    }
    const ssize_t n = ::read(file.fd, read.bytes.data() + done, size_t(read.bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return TLocalFileRead{};
    if (n == 0) break;
    done += n;
  }
  read.bytes.truncate(qsizetype(done));
  read.result = TLocalFileRead::kRead;
  return read;
}
