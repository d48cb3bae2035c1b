#include "common/held_scratch_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <vector>

#include "common/my_tools.h"
#include "common/scoped_fd.h"

namespace {

constexpr std::string_view kPrefix = "scratch-";
constexpr std::string_view kSuffix = ".tmp";

}  // namespace

bool IsHeldScratchName(const std::string& name) {
  return name.size() > kPrefix.size() + kSuffix.size() && name.compare(0, kPrefix.size(), kPrefix) == 0 &&
         name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

THeldScratchFile::THeldScratchFile() {
  TMyString folder;
  if (!MyTools::GetTempFolder(folder)) throw 1;
  // Made under a name the start's clean-up passes over, and locked before
  // it takes its own: a held scratch file is never seen unheld while its
  // copy runs. A hidden leftover of a copy killed in between goes by age.
  const std::string base = folder.c_str();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string making = base + "." + std::string(kPrefix) + "XXXXXX" + std::string(kSuffix);
    const int fd = ::mkostemps(making.data(), int(kSuffix.size()), O_CLOEXEC);
    if (fd < 0) throw 1;
    const std::string made = base + making.substr(base.size() + 1);  // the same name without the dot
    if (::flock(fd, LOCK_SH) != 0) {
      ::close(fd);
      ::unlink(making.c_str());
      throw 1;
    }
    // Never over a scratch file of the same name: that one is held.
    if (::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, made.c_str(), RENAME_NOREPLACE) == 0) {
      name_ = made.c_str();
      hold_ = fd;
      return;
    }
    const int err = errno;
    ::close(fd);
    ::unlink(making.c_str());
    if (err != EEXIST) throw 1;
  }
  throw 1;
}

THeldScratchFile::~THeldScratchFile() {
  ::unlink(name_.c_str());
  ::close(hold_);  // the lock goes with the descriptor
}

int RemoveUnheldScratchFiles() {
  TMyString folder;
  if (!MyTools::GetTempFolder(folder)) return 0;
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder.c_str(), ec)) {
    if (!IsHeldScratchName(entry.path().filename().string())) continue;
    const TScopedFd fd(::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) continue;
    struct stat st;
    // Taken here: nobody holds it. Removed while the probe holds it, so no
    // one takes it in between.
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::unlink(entry.path().c_str()) == 0)
      ++removed;
  }
  return removed;
}
