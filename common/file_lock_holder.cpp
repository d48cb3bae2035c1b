/*
 * Tells whether a file is locked and by whom. The file is opened and probed first, and only a lock
 * found there leads to a search of /proc/locks, where a holder's process id is traced to its
 * executable. When the search finds no sign of this program, the answer is another program.
 */
#include "common/file_lock_holder.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/user_file_reader.h"

namespace {

std::string ProgramOf(const std::string& pid) {
  char target[PATH_MAX];
  const ssize_t n = ::readlink(("/proc/" + pid + "/exe").c_str(), target, sizeof target - 1);
  // readlink adds no terminating zero, so the length comes from n.
  return n > 0 ? std::string(target, size_t(n)) : std::string();
}

// The holders of flocks on the file (device and inode) in /proc/locks.
TLockHolder HolderInLockList(const struct stat& st) {
  std::FILE* list = std::fopen("/proc/locks", "re");
  if (!list) return TLockHolder::kOtherProgram;
  const std::string self = ProgramOf("self");
  const std::string ownPid = std::to_string(::getpid());
  TLockHolder holder = TLockHolder::kOtherProgram;
  char line[256];
  // A shared lock can have several holders, so another program's line does not end the search.
  while (holder != TLockHolder::kThisProgram && std::fgets(line, sizeof line, list)) {
    // "1: FLOCK  ADVISORY  WRITE 1234 fd:01:5678 0 EOF"; "->" marks a waiter.
    char kind[16], pid[16];
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    if (std::strstr(line, "->") ||
        std::sscanf(line, "%*s %15s %*s %*s %15s %x:%x:%lu", kind, pid, &major, &minor, &inode) != 5)
      continue;
    // The device numbers were read as hexadecimal: fd:01 is major 253, minor 1.
    if (std::strcmp(kind, "FLOCK") != 0 || major != ::major(st.st_dev) || minor != ::minor(st.st_dev) ||
        inode != (unsigned long)st.st_ino)
      continue;
    // Without the check for an empty self, two unreadable links would compare equal and name this
    // program.
    if (pid == ownPid || (!self.empty() && ProgramOf(pid) == self)) holder = TLockHolder::kThisProgram;
  }
  std::fclose(list);
  return holder;
}

}  // namespace

TLockHolder LockHolderOf(const char* path) {
  if (!path || !*path) return TLockHolder::kNone;
  TUserFileReader reader;
  bool locked = false;
  if (!reader.Open(path) || !reader.HeldElsewhere(true, &locked)) return TLockHolder::kNone;
  return locked ? HolderInLockList(reader.Status()) : TLockHolder::kNone;
}
