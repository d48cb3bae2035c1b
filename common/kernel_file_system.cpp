#include "common/kernel_file_system.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <cerrno>

namespace {

struct TKernelFileSystem {
  decltype(statfs::f_type) type;
  const char* name;
};

// By the type statfs reports.
constexpr TKernelFileSystem kKernelFileSystems[] = {
    {PROC_SUPER_MAGIC, "proc"},       {SYSFS_MAGIC, "sysfs"},
    {DEBUGFS_MAGIC, "debugfs"},       {TRACEFS_MAGIC, "tracefs"},
    {SECURITYFS_MAGIC, "securityfs"}, {CGROUP_SUPER_MAGIC, "cgroup"},
    {CGROUP2_SUPER_MAGIC, "cgroup2"}, {BPF_FS_MAGIC, "bpf"},
    {PSTOREFS_MAGIC, "pstore"},       {EFIVARFS_MAGIC, "efivarfs"},
    {SELINUX_MAGIC, "selinuxfs"},     {SMACK_MAGIC, "smackfs"},
    {BINFMTFS_MAGIC, "binfmt_misc"},  {0x65735543, "fusectl"},
    {DEVPTS_SUPER_MAGIC, "devpts"},   {0x62656570, "configfs"},
};

}  // namespace

const char* KernelFileSystemOf(int fd) {
  struct statfs fs;
  int r;
  do r = ::fstatfs(fd, &fs);
  while (r != 0 && errno == EINTR);
  if (r != 0) return nullptr;
  for (const TKernelFileSystem& k : kKernelFileSystems)
    if (fs.f_type == k.type) return k.name;
  // devtmpfs reports the type of tmpfs: it is told by being the file system
  // mounted on /dev itself (/dev/shm, a tmpfs of the user's, is a mount of
  // its own; a /dev that is a plain folder of the root is no mount).
  if (fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC) return nullptr;
  struct stat file, dev, root;
  if (::fstat(fd, &file) == 0 && ::stat("/dev", &dev) == 0 && ::stat("/", &root) == 0 && dev.st_dev != root.st_dev &&
      file.st_dev == dev.st_dev)
    return "devtmpfs";
  return nullptr;
}
