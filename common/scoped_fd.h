#pragma once
// A file descriptor that closes with its scope.

#include <unistd.h>

class TScopedFd {
 public:
  explicit TScopedFd(int fd) : fd_(fd) {}
  ~TScopedFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  TScopedFd(const TScopedFd&) = delete;
  TScopedFd& operator=(const TScopedFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};
