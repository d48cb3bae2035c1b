/*
 * Reads one folder, sorts its entries by kind into five name lists and orders each list; it also
 * measures single files, filters names by mask and turns disk names into entry names. Listing and
 * measuring first ask a process-wide table of refused paths and, on a match, fail with the stored
 * error before touching the disk. The lists hold bare names, without the folder.
 */
#include "common/disk_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "common/ascii_case.h"
#include "common/my_tools.h"
#include "common/user_file_reader.h"

namespace MyTools {

namespace {

bool NoCaseLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = ascii::ToLower(a[i]), y = ascii::ToLower(b[i]);
    // Compared as unsigned, so bytes of 0x80 and above sort after ASCII whether or not char is
    // signed.
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // names that differ only in case keep one order
}

std::vector<std::pair<std::string, int>>& Refused() {
  static std::vector<std::pair<std::string, int>> refused;
  return refused;
}

// The error a test has the system give for path; 0 for none.
int RefusedError(const std::string& path) {
  // The first error added for a path wins over later ones until Clear.
  for (const auto& [refusedPath, err] : Refused())
    if (refusedPath == path) return err;
  return 0;
}

}  // namespace

namespace DiskReadFaults {
void Refuse(const std::string& path, int err) { Refused().emplace_back(path, err); }
void Clear() { Refused().clear(); }
}  // namespace DiskReadFaults

bool ListDiskFolder(const std::string& folder, TDiskListing* out, std::string* error) {
  out->files.clear();
  out->folders.clear();
  out->unreadable.clear();
  out->folderLinks.clear();
  out->brokenLinks.clear();
  if (const int refused = RefusedError(folder)) {
    if (error) *error = std::strerror(refused);
    return false;
  }
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  const int dirFd = ::dirfd(dir);
  // readdir returns null both at the end and on a failure, and only errno tells them apart, so it
  // must be 0 before the call.
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    if (IsDotEntry(e->d_name)) continue;
    struct stat st;
    // Looks at the entry itself, not at a link's target, so a link to a folder never lands in
    // folders.
    if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      out->folders.emplace_back(e->d_name);
    } else if (S_ISREG(st.st_mode)) {
      out->files.emplace_back(e->d_name);
    } else if (!S_ISLNK(st.st_mode)) {
      out->unreadable.emplace_back(e->d_name);
    } else if (::fstatat(dirFd, e->d_name, &st, 0) == 0) {  // a link, and what it leads to
      if (S_ISREG(st.st_mode))
        out->files.emplace_back(e->d_name);
      else if (S_ISDIR(st.st_mode))
        out->folderLinks.emplace_back(e->d_name);
      else
        out->unreadable.emplace_back(e->d_name);
    } else {
      out->brokenLinks.emplace_back(e->d_name);
    }
    // The failed look-up of a broken link leaves errno set; if that were the last entry, the end
    // of the folder would pass for a read error.
    errno = 0;
  }
  // Saved before closedir, which may change errno.
  const int readError = errno;
  ::closedir(dir);
  // On this failure the lists keep what was read so far, unsorted.
  if (readError != 0) {
    if (error) *error = std::strerror(readError);
    return false;
  }
  for (auto* names : {&out->files, &out->folders, &out->unreadable, &out->folderLinks, &out->brokenLinks})
    std::sort(names->begin(), names->end(), NoCaseLess);
  return true;
}

// *size is written only on success.
bool MeasureDiskFile(const std::string& path, int64_t* size, std::string* error) {
  if (const int refused = RefusedError(path)) {
    if (error) *error = std::strerror(refused);
    return false;
  }
  TUserFileReader reader;
  if (!reader.Open(path.c_str())) {
    if (error) *error = UserFileReadReason(reader.Error());
    return false;
  }
  *size = int64_t(reader.Size());
  return true;
}

std::vector<std::string> MatchingNames(const std::vector<std::string>& names, const std::string& mask) {
  std::vector<std::string> matching;
  if (mask.empty()) return matching;
  for (const std::string& name : names)
    if (MatchFileMask(name, mask)) matching.push_back(name);
  return matching;
}

std::string DiskNameToEntryName(const std::string& name) {
  TMyString valid(name.c_str());
  MakeValidFileName(valid, "_");
  return valid.c_str();
}

}  // namespace MyTools
