#pragma once
// Counts every open and read of one file, by anyone, as the kernel reports
// them (inotify): a test shows that no byte of a file was read without any
// counting in the program's own code.

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

class TFileAccessWatch {
 public:
  explicit TFileAccessWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~TFileAccessWatch() {
    if (fd_ >= 0) close(fd_);
  }
  TFileAccessWatch(const TFileAccessWatch&) = delete;
  TFileAccessWatch& operator=(const TFileAccessWatch&) = delete;

  bool Watching() const { return watch_ >= 0; }

  struct TCounts {
    int opens = 0, reads = 0;
  };
  // What happened to the file since the last call. The kernel queues an
  // event before the call that caused it returns, so nothing is missed.
  TCounts Take() {
    TCounts counts;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->mask & IN_OPEN) ++counts.opens;
        if (event->mask & IN_ACCESS) ++counts.reads;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return counts;
  }

 private:
  int fd_;
  int watch_ = -1;
};
