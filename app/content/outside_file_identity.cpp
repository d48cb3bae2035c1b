/*
 * Fingerprints a file through stat, without opening it, and compares a later fingerprint with it.
 */
#include "content/outside_file_identity.h"

#include <sys/stat.h>

std::optional<TOutsideFileIdentity> OutsideFileIdentityOf(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  TOutsideFileIdentity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

bool OutsideFileChanged(const std::string& path, const std::optional<TOutsideFileIdentity>& shown) {
  // Any failed stat gives nullopt, unequal to a filled shown, so an unreachable file counts as
  // changed.
  return !shown || OutsideFileIdentityOf(path) != shown;
}
