/*
 * Hands out names that stay distinct within one operation, and separately remembers written files
 * by device and inode. Take cleans a name, claims its case-folded form and, if that is taken,
 * tries numbered names until one is free.
 */
#include "common/disk_name_set.h"

#include <sys/stat.h>

#include <climits>

#include "common/ascii_case.h"
#include "common/my_string.h"
#include "common/my_tools.h"

namespace MyTools {

std::string NumberedName(const std::string& name, uint64_t n) {
  const size_t dot = name.rfind('.');
  // A leading dot starts no extension: ".profile" with 1 becomes ".profile1", while "a.tar.gz"
  // becomes "a.tar1.gz".
  const size_t cut = dot == std::string::npos || dot == 0 ? name.size() : dot;
  const std::string number = std::to_string(n);
  const std::string extension = name.substr(cut);
  std::string stem = name.substr(0, cut);
  // With number 1 and extension ".txt" the stem may keep 255 - 1 - 4 = 250 bytes.
  const size_t room = NAME_MAX > number.size() + extension.size() ? NAME_MAX - number.size() - extension.size() : 0;
  if (stem.size() > room) {
    size_t at = room;
    while (at > 0 && (static_cast<unsigned char>(stem[at]) & 0xC0) == 0x80) --at;  // keep UTF-8 whole
    stem.resize(at);
  }
  return stem + number + extension;
}

std::string FoldedName(std::string name) {
  for (char& c : name) c = ascii::ToLower(c);
  return name;
}

std::string TDiskNameSet::Take(const std::string& entryName) {
  TMyString valid(entryName.c_str());
  MakeValidFileName(valid, "_");
  const std::string name = valid.c_str();
  if (taken_.insert(FoldedName(name)).second) return name;
  // The counter stays with the folded name: a third "a.txt", after "a1.txt" was given, starts at 2
  // and does not try 1 again.
  uint64_t& n = next_[FoldedName(name)];
  for (;;) {
    const std::string candidate = NumberedName(name, ++n);
    if (!taken_.insert(FoldedName(candidate)).second) continue;
    return candidate;
  }
}

namespace {
std::string FileKey(const std::string& path) {
  struct stat st;
  // An empty key means lstat failed; Add then stores nothing and Holds answers false.
  if (::lstat(path.c_str(), &st) != 0) return std::string();
  return std::to_string(uint64_t(st.st_dev)) + ":" + std::to_string(uint64_t(st.st_ino));
}
}  // namespace

void TWrittenFiles::Add(const std::string& path) {
  const std::string key = FileKey(path);
  if (!key.empty()) files_.insert(key);
}

bool TWrittenFiles::Holds(const std::string& path) const {
  const std::string key = FileKey(path);
  return !key.empty() && files_.count(key) > 0;
}

}  // namespace MyTools
