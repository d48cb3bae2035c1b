/*
 * Turns a package described in memory into the bytes of its file: a 128-byte header, the data
 * area, then the FAT with the block index and the folder tree. Layout drives the work and builds
 * the FAT before the header, which has to state where the FAT ends. WriteFolder walks the tree
 * through WriteEntry, and Count walks it again for the header's totals. Contradictory values are
 * written as they stand, which is how a fixture gets its defect.
 */
#pragma once
// The package layout written byte by byte: the records of a package before it
// is laid out, and the writer that turns them into the file.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "fixture_package_codecs.h"

namespace fixture_package {

constexpr int32_t kMagic = 20010101;
constexpr int32_t kMarker = 20010208;
constexpr int32_t kDataStart = 128;

struct Writer {
  Bytes b;
  void u8(uint8_t v) { b.push_back(v); }
  void i32(int32_t v) {
    // Lowest byte first. The unsigned cast keeps the shift well defined for negative values: 128
    // gives 80 00 00 00 and -1 gives FF FF FF FF.
    for (int k = 0; k < 4; ++k) b.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  }
  void u64(uint64_t v) {
    for (int k = 0; k < 8; ++k) b.push_back(uint8_t(v >> (8 * k)));
  }
  void raw(const Bytes& v) { b.insert(b.end(), v.begin(), v.end()); }
  // String field: key byte, int32 length, bytes XOR key.
  void str(const std::string& s, uint8_t key) {
    u8(key);
    i32(int32_t(s.size()));
    for (char c : s) u8(uint8_t(c) ^ key);
  }
};

// Offsets count from the start of the file and end is exclusive: five bytes at the head of the
// data area run from 128 to 133. prev and next are block ids, -1 for none.
struct Block {
  bool idle;
  int32_t start, end, prev, id, next, reserved;
};

struct Entry {
  std::string name, hint;
  uint8_t nameKey = 0x2a, hintKey = 0x11;
  int32_t attr = 0, appAttr = 0;
  uint64_t ctime = FileTime(1577934245), mtime = FileTime(1577934245);
  std::vector<int32_t> extras;
};

// streamId is the id of the content's first block, -1 for none. The checksum is written as given,
// so whoever fills the record computes it.
struct FileRec : Entry {
  int32_t streamId = -1, originalSize = 0, method = -1, level = 6;
  uint32_t checksum = 0;
  uint8_t version = 1;
};

struct FolderRec : Entry {
  int32_t pwdHash = 0;
  std::vector<FolderRec> folders;
  std::vector<FileRec> files;
};

// The whole package before it is laid out; each fixture edits one of these.
struct Package {
  int32_t magic = kMagic;
  uint8_t headerVersion = 1;
  int32_t method = 0, level = 6, pwdHash = 0, lockHash = 0;
  uint8_t lockFlag = 0;
  Bytes data;  // the data area, from offset 128
  std::vector<Block> blocks;
  int32_t nextId = 0;
  int32_t markers[3] = {kMarker, kMarker, kMarker};
  FolderRec root;
  int32_t cutTo = -1;          // truncate the file to this size
  int32_t fatOffsetDelta = 0;  // shift the FAT offset in the header
  int32_t fatEndDelta = 0;
  uint8_t entryVersion = 1;          // version byte of the first sub-folder's entry record
  int32_t rootSubCount = INT32_MIN;  // overrides the root's sub-folder count
  int32_t firstNameLength = -1;      // overrides the first sub-folder's name length
  int32_t firstExtrasCount = -1;
  uint8_t blockIndexVersion = 1;
};

// A negative nameLength or extrasCount stands for the true count. An override changes only the
// number written: "Alpha" with length 1000 is still followed by five bytes.
inline void WriteEntry(Writer& w, const Entry& e, uint8_t version, int32_t nameLength, int32_t extrasCount) {
  w.u8(version);
  if (nameLength >= 0) {
    w.u8(e.nameKey);
    w.i32(nameLength);
    for (char c : e.name) w.u8(uint8_t(c) ^ e.nameKey);
  } else {
    w.str(e.name, e.nameKey);
  }
  w.str(e.hint, e.hintKey);
  w.i32(e.attr);
  w.i32(e.appAttr);
  w.u64(e.ctime);
  w.u64(e.mtime);
  w.i32(extrasCount >= 0 ? extrasCount : int32_t(e.extras.size()));
  for (int32_t x : e.extras) w.i32(x);
}

inline void WriteFolder(Writer& w, const FolderRec& f, const Package& p, bool isRoot, bool& firstSub) {
  w.u8(1);
  // The whole recursion shares one firstSub, cleared before descending, so only the first folder
  // below the root takes the overrides.
  bool special = !isRoot && firstSub;
  if (!isRoot) firstSub = false;
  WriteEntry(w, f, special ? p.entryVersion : 1, special ? p.firstNameLength : -1, special ? p.firstExtrasCount : -1);
  w.i32(f.pwdHash);
  w.i32(isRoot && p.rootSubCount != INT32_MIN ? p.rootSubCount : int32_t(f.folders.size()));
  for (const FolderRec& s : f.folders) WriteFolder(w, s, p, false, firstSub);
  w.i32(int32_t(f.files.size()));
  for (const FileRec& e : f.files) {
    w.u8(e.version);
    WriteEntry(w, e, 1, -1, -1);
    w.i32(e.streamId);
    w.i32(e.originalSize);
    w.i32(e.method);
    w.i32(e.level);
    w.i32(int32_t(e.checksum));
  }
}

// Adds to c, in order, folders below the root, files, removed folders and removed files. Bit 4 of
// attr marks removal, and a file also counts as removed when the folder holding it is: an unmarked
// file there raises both c[1] and c[3].
inline void Count(const FolderRec& f, bool removed, int32_t* c) {
  for (const FileRec& e : f.files) {
    ++c[1];
    if (removed || (e.attr & 4)) ++c[3];
  }
  for (const FolderRec& s : f.folders) {
    ++c[0];
    if (s.attr & 4) ++c[2];
    Count(s, (s.attr & 4) != 0, c);
  }
}

inline Bytes Layout(const Package& p) {
  Writer fat;
  fat.i32(p.markers[0]);
  fat.u8(p.blockIndexVersion);
  fat.i32(p.nextId);
  fat.i32(int32_t(p.blocks.size()));
  for (const Block& b : p.blocks) {
    fat.u8(1);
    fat.u8(b.idle ? 1 : 0);
    fat.i32(b.start);
    fat.i32(b.end);
    fat.i32(b.prev);
    fat.i32(b.id);
    fat.i32(b.next);
    fat.i32(b.reserved);
  }
  fat.i32(p.markers[1]);
  bool firstSub = true;
  WriteFolder(fat, p.root, p, true, firstSub);
  fat.i32(p.markers[2]);

  int32_t fatOffset = kDataStart + int32_t(p.data.size());
  int32_t fatEnd = fatOffset + int32_t(fat.b.size());
  int32_t total = 0, fragment = 0;
  for (const Block& b : p.blocks) {
    total += b.end - b.start;
    if (b.idle) fragment += b.end - b.start;
  }
  int32_t counts[4] = {0, 0, 0, 0};
  Count(p.root, false, counts);

  Writer h;
  h.i32(p.magic);
  h.u8(p.headerVersion);
  h.i32(kDataStart);
  // The deltas alter only what the header claims; the FAT itself stays right behind the data.
  h.i32(fatOffset + p.fatOffsetDelta);
  h.i32(fatEnd + p.fatEndDelta);
  h.i32(p.method);
  h.i32(p.level);
  h.i32(p.pwdHash);
  h.u8(p.lockFlag);
  h.i32(p.lockHash);
  h.i32(int32_t(p.blocks.size()));
  h.i32(total);
  h.i32(fragment);
  for (int32_t c : counts) h.i32(c);
  // The fields above take 62 bytes; zeros fill the rest so that the data starts at kDataStart.
  h.b.resize(kDataStart, 0);

  Bytes out = h.b;
  out.insert(out.end(), p.data.begin(), p.data.end());
  out.insert(out.end(), fat.b.begin(), fat.b.end());
  // Cutting comes last, so the header still describes the full length. A size at or past the end
  // changes nothing.
  if (p.cutTo >= 0 && size_t(p.cutTo) < out.size()) out.resize(size_t(p.cutTo));
  return out;
}

}  // namespace fixture_package
