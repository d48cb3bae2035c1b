// New names for exported files.
#include "tools/fresh_temp_names.h"

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "common/my_tools.h"

namespace {
bool OnTmpfs(const char* path) {
  struct statfs info {};
  return ::statfs(path, &info) == 0 && info.f_type == TMPFS_MAGIC;
}

// Files that are read once and removed at once cost least in memory: on
// tmpfs a file is made and dropped without the disk file system's inode
// bookkeeping, which grows slow under many files made and deleted in a row.
// The private temporary folder is on tmpfs in a desktop session; else a
// folder of our own (0700, made by mkdtemp) in /dev/shm serves.
bool MakeReadBackFolder(TMyString& out) {
  TMyString base;
  if (MyTools::GetTempFolder(base) && OnTmpfs(base.c_str())) return MyTools::MakeTempSubfolder(out);
  if (OnTmpfs("/dev/shm") && ::access("/dev/shm", W_OK | X_OK) == 0) {
    std::string folder = "/dev/shm/orlune-" + std::to_string(::geteuid()) + "-XXXXXX";
    if (::mkdtemp(folder.data())) {
      out = (folder + "/").c_str();
      return true;
    }
  }
  return MyTools::MakeTempSubfolder(out);
}
}  // namespace

TFreshTempNames::~TFreshTempNames() {
  if (!folder_.IsEmpty()) MyTools::RemoveTree(folder_.c_str());
}

std::string TFreshTempNames::Next() {
  if (!tried_) {
    tried_ = true;
    if (!MakeReadBackFolder(folder_)) folder_.Clear();
  }
  if (folder_.IsEmpty()) return {};
  return MyTools::CombinePath(folder_.c_str(), "~zv" + std::to_string(count_++));
}
