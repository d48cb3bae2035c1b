#include "common/disk_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/ascii_case.h"
#include "common/my_tools.h"

namespace MyTools {

namespace {

bool NoCaseLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = ascii::ToLower(a[i]), y = ascii::ToLower(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // names that differ only in case keep one order
}

}  // namespace

bool ListDiskFolder(const std::string& folder, TDiskListing* out, std::string* error) {
  out->files.clear();
  out->folders.clear();
  out->unreadable.clear();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  const int dirFd = ::dirfd(dir);
  errno = 0;
  while (dirent* e = ::readdir(dir)) {
    if (IsDotEntry(e->d_name)) continue;
    struct stat st;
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
      else if (!S_ISDIR(st.st_mode))
        out->unreadable.emplace_back(e->d_name);
    }
    errno = 0;
  }
  const int readError = errno;
  ::closedir(dir);
  if (readError != 0) {
    if (error) *error = std::strerror(readError);
    return false;
  }
  std::sort(out->files.begin(), out->files.end(), NoCaseLess);
  std::sort(out->folders.begin(), out->folders.end(), NoCaseLess);
  std::sort(out->unreadable.begin(), out->unreadable.end(), NoCaseLess);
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
