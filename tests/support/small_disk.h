#pragma once
// A small disk of the test's own: a tmpfs mounted on a folder and unmounted
// at the end, where the machine lets the test mount (as root, outside
// containers that forbid it, and not with ORLUNE_NO_MOUNT set). Where
// mounted() is false the test injects the failure a full disk gives instead.

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TSmallDisk {
 public:
  explicit TSmallDisk(const std::string& folder, const char* size = "512k") : folder_(folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (std::getenv("ORLUNE_NO_MOUNT")) return;
    const std::string options = std::string("size=") + size + ",mode=0700";
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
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
    const int fd = ::open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string chunk(4096, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    while (::write(fd, chunk.data(), 1) > 0) {
    }
    ::close(fd);
  }
  // Takes every free block but about `room` bytes.
  void FillLeaving(off_t room) {
    Fill();
    struct stat st {};
    const std::string filler = folder_ + "/filler";
    if (mounted_ && ::stat(filler.c_str(), &st) == 0)
      (void)!::truncate(filler.c_str(), st.st_size > room ? st.st_size - room : 0);
  }
  // Gives the blocks Fill took back.
  void Free() {
    if (mounted_) ::unlink((folder_ + "/filler").c_str());
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};
