#pragma once
// What an outside file was when a note was read from it: device, inode,
// size and modify time. A note is written back over the file only while it
// is still that file; another window or program that wrote it meanwhile
// changed at least one of them (a file saved whole is a new inode; one
// rewritten in place has a new time or size).

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

struct TOutsideFileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const TOutsideFileIdentity&) const = default;
};

// The identity of the file at path (links followed); nothing when it is not
// there.
std::optional<TOutsideFileIdentity> OutsideFileIdentityOf(const std::string& path);

// Whether the file at path is no longer the one identified by shown: it was
// replaced, rewritten or removed. A file never identified counts as changed.
bool OutsideFileChanged(const std::string& path, const std::optional<TOutsideFileIdentity>& shown);
