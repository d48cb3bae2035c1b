#pragma once
// A small disk of a test's own: a 512 KB tmpfs mounted on a folder, unmounted
// at the end. mounted() is false where the test may not mount (not root, no
// mount rights, or ORLUNE_NO_MOUNT set); the test then injects the failure.

#include <QDir>
#include <QString>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class TSmallDisk {
 public:
  explicit TSmallDisk(const std::string& folder) : folder_(folder) {
    QDir().mkpath(QString::fromStdString(folder));
    if (std::getenv("ORLUNE_NO_MOUNT")) return;
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k,mode=0700") == 0;
  }
  ~TSmallDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& folder() const { return folder_; }
  // Takes every free block.
  void Fill() {
    if (!mounted_) return;
    const int fd = ::open(Filler().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string chunk(4096, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    while (::write(fd, chunk.data(), 1) > 0) {
    }
    ::close(fd);
  }
  // Gives the blocks Fill took back.
  void Free() {
    if (mounted_) ::unlink(Filler().c_str());
  }

 private:
  std::string Filler() const { return folder_ + "/filler"; }
  std::string folder_;
  bool mounted_ = false;
};
