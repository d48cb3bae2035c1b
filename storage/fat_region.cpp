/*
 * Writes and reads the part of a package that holds the block index and the folder tree. Writing
 * and reading keep one order: marker, block table, marker, tree, marker. The table has to be
 * loaded before the tree, because each file record with content looks up the first block of its
 * chain in the linear storage through the load context.
 */
#include "storage/fat_region.h"

#include "common/my_stream.h"
#include "storage/entry_base.h"
#include "storage/folder_entry.h"
#include "storage/linear_storage.h"
#include "storage/memory_reader.h"
#include "storage/record_writer.h"

void WriteFatRegion(TMyStream& to, const TLinearStorage& linear, const TFolderEntry& root) {
  TRecordWriter w;
  BuildFatRegion(w, linear, root);
  to.write(w.Data(), w.Size());
}

// Bytes: "FAT region" in storage/package_format.h.
void BuildFatRegion(TRecordWriter& w, const TLinearStorage& linear, const TFolderEntry& root) {
  w.Reserve(size_t(4 + 9 + size_t(linear.GetBlockCount()) * TLinearStorage::kRecordSize + 4) + root._TreeSize() + 4);
  w.Int32(kFatMarker);
  linear._SaveToStream(w);
  w.Int32(kFatMarker);
  root._WriteTree(w);
  w.Int32(kFatMarker);
}

// Bytes: "FAT region" in storage/package_format.h.
void BuildFatRegion(TRecordWriter& w, const TLinearStorage& linear, const TFolderEntry& root, TFatStats& stats) {
  // Counts from w.Size() because the region is appended to what w already holds. The tree's bytes
  // are not part of this reservation.
  w.Reserve(size_t(w.Size()) + 4 + 9 + size_t(linear.GetBlockCount()) * TLinearStorage::kRecordSize + 4);
  w.Int32(kFatMarker);
  TLinearStorage::Totals totals;
  linear._SaveToStream(w, totals);
  w.Int32(kFatMarker);
  TFolderEntry::TEntryCounts counts;
  root._WriteTree(w, counts);
  w.Int32(kFatMarker);
  stats.blockCount = totals.blockCount;
  stats.totalSize = totals.totalSize;
  stats.fragmentSize = totals.fragmentSize;
  stats.folderCount = counts.folders;
  stats.fileCount = counts.files;
  stats.removedFolderCount = counts.removedFolders;
  stats.removedFileCount = counts.removedFiles;
}

// Bytes: "FAT region" in storage/package_format.h.
void ReadFatRegion(TMemoryReader& from, TLinearStorage& linear, TFolderEntry& root, int32_t fatOffset) {
  from.Int32();  // marker
  linear._LoadFromStream(from);
  linear.CheckLayout(fatOffset);
  from.Int32();  // marker
  TEntryLoadContext context;
  context.linear = &linear;
  // A block can start at most one chain, so the block count bounds the identifiers inserted. For
  // 100 blocks the set takes 256 slots and never rehashes during the load.
  context.streamIds.Reserve(size_t(linear.GetBlockCount()));
  root._ReadTree(from, context);
  from.Int32();  // marker
}
