#pragma once
// One disk folder listed the way the imports read it: names sorted ignoring
// case (ASCII folded, then byte order), only regular files as files, only
// real folders as sub-folders (a link to a folder is never entered, so a
// link loop ends), everything else (FIFOs, devices, sockets, dangling
// links) left out.

#include <string>
#include <vector>

namespace MyTools {

struct TDiskListing {
  std::vector<std::string> files;    // names of regular files (links to them too)
  std::vector<std::string> folders;  // names of sub-folders, "." and ".." left out
  // Names of named pipes, devices and sockets (links to them too): left
  // out, for the caller to say so.
  std::vector<std::string> unreadable;
};

// False, with the system's reason in *error, when the folder cannot be read.
bool ListDiskFolder(const std::string& folder, TDiskListing* out, std::string* error);

// The names that match mask (Windows wildcards, "*.*" all, case ignored); an
// empty mask matches nothing.
std::vector<std::string> MatchingNames(const std::vector<std::string>& names, const std::string& mask);

// A disk name made a valid entry name: control characters removed and each
// character that entry names forbid replaced by "_".
std::string DiskNameToEntryName(const std::string& name);

}  // namespace MyTools
