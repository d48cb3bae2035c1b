#pragma once
// The disk names that one operation gives to files named after a document's
// entries, all written into one folder. Each name is first made a valid file
// name, and different entries can end up with the same one ("." and ".."
// both become "_"; names longer than 255 bytes are cut; names that differ
// only in case, which a package takes for one name, meet on file systems
// that ignore case): the later ones then get a number before their
// extension ("_1", "report1.txt"), so no file of the operation writes over
// another, on any file system.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace MyTools {

// name with n put before its extension (the part from the last '.' that is
// not the first character), cut so that it stays within 255 bytes.
std::string NumberedName(const std::string& name, uint64_t n);

// name with its ASCII letters in lower case: names that are one name to a
// package, and to a file system that ignores case, give the same text.
std::string FoldedName(std::string name);

class TDiskNameSet {
 public:
  // The disk name for an entry name: the valid name itself when no earlier
  // name of this operation took it, else the first numbered name that none
  // took, letter case aside. The same entries give the same names in every
  // run; what stands on the disk is the caller's to ask about.
  std::string Take(const std::string& entryName);

 private:
  std::unordered_set<std::string> taken_;            // names taken, case folded
  std::unordered_map<std::string, uint64_t> next_;  // numbering goes on where it stopped
};

// The files one operation wrote, known by device and inode: a disk that
// folds case further than FoldedName (letters beyond ASCII on exFAT) still
// shows a file of the operation as its own, never as somebody's file to ask
// about overwriting.
class TWrittenFiles {
 public:
  void Add(const std::string& path);
  bool Holds(const std::string& path) const;

 private:
  std::unordered_set<std::string> files_;  // "device:inode"
};

}  // namespace MyTools
