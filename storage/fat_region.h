#pragma once
// The FAT region of a package, at [FAT offset, FAT end): the block index and
// the root folder record between markers ("FAT region" in
// storage/package_format.h).

#include <cstdint>

class TMyStream;
class TMemoryReader;
class TRecordWriter;
class TLinearStorage;
class TFolderEntry;

constexpr int32_t kFatMarker = 20010208;

// Serialises the region into one buffer and writes it to `to` in one piece.
void WriteFatRegion(TMyStream& to, const TLinearStorage& linear, const TFolderEntry& root);
// Serialises the region into w, for a caller that writes the bytes itself.
void BuildFatRegion(TRecordWriter& w, const TLinearStorage& linear, const TFolderEntry& root);

// The header's statistics, gathered while the region is serialised.
struct TFatStats {
  int32_t blockCount = 0;
  int32_t totalSize = 0;
  int32_t fragmentSize = 0;
  int32_t folderCount = 0;
  int32_t fileCount = 0;
  int32_t removedFolderCount = 0;
  int32_t removedFileCount = 0;
};
// Appends the region to w (whose room is reused from save to save) in one
// walk of the table and one of the tree, and fills stats on the way.
void BuildFatRegion(TRecordWriter& w, const TLinearStorage& linear, const TFolderEntry& root, TFatStats& stats);

// Reads the block index into the empty linear storage and the tree into the
// empty root. The reader holds exactly the region, since every count and
// length is checked against the bytes left. The block table is checked
// against its invariants with blocks ending at or before fatOffset, and
// every file's stream identifier must start a chain of its own. Damage
// fails with a library error; nothing is repaired.
void ReadFatRegion(TMemoryReader& from, TLinearStorage& linear, TFolderEntry& root, int32_t fatOffset);
