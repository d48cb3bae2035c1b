#include "common/kernel_file_system.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// File systems whose files are the kernel's settings and views, by their
// statfs type: writing a "file" there changes the system, not a document.
struct TKernelFileSystem {
  unsigned long type;
  const char* name;
};
constexpr TKernelFileSystem kKernelFileSystems[] = {
    {0x9fa0, "proc"},           {0x62656572, "sysfs"},     {0x1cd1, "devpts"},     {0x64626720, "debugfs"},
    {0x74726163, "tracefs"},    {0x73636673, "securityfs"}, {0x27e0eb, "cgroup"},   {0x63677270, "cgroup2"},
    {0x62656570, "configfs"},   {0xcafe4a11, "bpf"},       {0x6165676c, "pstore"}, {0xde5e81e4, "efivarfs"},
    {0xf97cff8c, "selinuxfs"},  {0x43415d53, "smackfs"},   {0x42494e4d, "binfmt_misc"},
    {0x19800202, "mqueue"},     {0x65735543, "fusectl"},   {0x6e736673, "nsfs"},
};
constexpr unsigned long kTmpfsType = 0x01021994;

// devtmpfs says it is tmpfs: it is told apart by its device, read once from
// the mount table (it is mounted at boot and stays).
dev_t DevtmpfsDevice() {
  static const dev_t device = [] {
    dev_t found = dev_t(-1);
    if (std::FILE* f = std::fopen("/proc/self/mountinfo", "re")) {
      char line[4096];
      while (std::fgets(line, sizeof line, f)) {
        unsigned major = 0, minor = 0;
        const char* dash = std::strstr(line, " - ");
        if (!dash || std::sscanf(line, "%*u %*u %u:%u", &major, &minor) != 2) continue;
        if (std::strncmp(dash + 3, "devtmpfs ", 9) == 0) {
          found = makedev(major, minor);
          break;
        }
      }
      std::fclose(f);
    }
    return found;
  }();
  return device;
}

const char* KernelFileSystemNamed(const struct statfs& fs, dev_t device) {
  for (const TKernelFileSystem& k : kKernelFileSystems)
    if (static_cast<unsigned long>(fs.f_type) == k.type) return k.name;
  if (static_cast<unsigned long>(fs.f_type) == kTmpfsType && device == DevtmpfsDevice()) return "devtmpfs";
  return nullptr;
}

}  // namespace

const char* KernelFileSystemOf(const std::string& folder, int* err) {
  struct statfs fs {};
  struct stat st {};
  if (::statfs(folder.c_str(), &fs) != 0) {
    if (err) *err = errno;
    return nullptr;
  }
  // The device is asked only where the type cannot tell.
  if (static_cast<unsigned long>(fs.f_type) == kTmpfsType && ::stat(folder.c_str(), &st) != 0) return nullptr;
  return KernelFileSystemNamed(fs, st.st_dev);
}

const char* KernelFileSystemOf(int fd, int* err) {
  struct statfs fs {};
  struct stat st {};
  if (::fstatfs(fd, &fs) != 0) {
    if (err) *err = errno;
    return nullptr;
  }
  if (static_cast<unsigned long>(fs.f_type) == kTmpfsType && ::fstat(fd, &st) != 0) return nullptr;
  return KernelFileSystemNamed(fs, st.st_dev);
}

