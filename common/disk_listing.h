#pragma once
// One disk folder listed the way the imports read it: names sorted ignoring
// case (ASCII folded, then byte order), only regular files as files, only
// real folders as sub-folders (a link to a folder is never entered, so a
// link loop ends), everything else (FIFOs, devices, sockets, dangling
// links) left out and named for the caller to say so.

#include <cstdint>
#include <string>
#include <vector>

namespace MyTools {

struct TDiskListing {
  std::vector<std::string> files;    // names of regular files (links to them too)
  std::vector<std::string> folders;  // names of sub-folders, "." and ".." left out
  // Names of named pipes, devices and sockets (links to them too): left
  // out, for the caller to say so.
  std::vector<std::string> unreadable;
  std::vector<std::string> folderLinks;  // links to folders, not entered
  std::vector<std::string> brokenLinks;  // links that lead nowhere
};

// False, with the system's reason in *error, when the folder cannot be read.
bool ListDiskFolder(const std::string& folder, TDiskListing* out, std::string* error);

// Opens the file for reading, without waiting on it, to take its size.
// False, with the system's reason in *error, when it cannot be opened.
bool MeasureDiskFile(const std::string& path, int64_t* size, std::string* error);

// Test seam: the folder or file at path is refused with err when it is
// listed or measured here, as the system refuses an entry of mode 000 to a
// user who is not the superuser. Process-wide; GUI thread only.
namespace DiskReadFaults {
void Refuse(const std::string& path, int err);
void Clear();
struct TScope {
  TScope(const std::string& path, int err) { Refuse(path, err); }
  ~TScope() { Clear(); }
  TScope(const TScope&) = delete;
  TScope& operator=(const TScope&) = delete;
};
}  // namespace DiskReadFaults

// The names that match mask (Windows wildcards, "*.*" all, case ignored); an
// empty mask matches nothing.
std::vector<std::string> MatchingNames(const std::vector<std::string>& names, const std::string& mask);

// A disk name made a valid entry name: control characters removed and each
// character that entry names forbid replaced by "_".
std::string DiskNameToEntryName(const std::string& name);

}  // namespace MyTools
