#pragma once
// TPlainScanStorage: the block storage as it was before the free-block
// index: every store scans the whole table for idle blocks, and every
// insertion or removal shifts the table. Kept only as the model the
// property test compares TPlainScanStorage's choices with.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "storage/linear_storage.h"

class TPlainScanStorage {
 public:
  static constexpr int kRecordSize = 26;  // bytes of one block record

  TPlainScanStorage(TMyStream* stream, bool readOnly, int dataStart);
  virtual ~TPlainScanStorage();
  TPlainScanStorage(const TPlainScanStorage&) = delete;
  TPlainScanStorage& operator=(const TPlainScanStorage&) = delete;

  // Block index in the package format: version, nextID, count, records.
  void _SaveToStream(TMyStream& to) const;
  // The same, appended straight to a record buffer.
  void _SaveToStream(TRecordWriter& to) const;
  // Reads a block index into the empty table. Checks versions, counts
  // against the bytes left and the identifier counter.
  void _LoadFromStream(TMyStream& from);
  // Checks the loaded table against the invariants above, with every block
  // ending at or before limit. Fails with "TPlainScanStorage.DamagedBlockTable".
  void CheckLayout(int32_t limit) const;

  // Stores count bytes of src (the rest when negative) as a new chain and
  // returns its identifier; -1 when there was nothing to store.
  int AppendStream(TMyStream& src, int count);
  bool ReadStream(int id, TMyStream& dest) const;
  int FreeStream(int id);
  int GetStreamSize(int id) const;
  unsigned GetStreamCheckSum(int id) const;

  int GetDataEnd() const;
  int GetTotalSize() const;
  int GetBlockCount() const { return int(blocks_.size()); }
  int GetFragmentSize() const;
  int GetDataStart() const { return dataStart_; }
  int GetNextID() const { return nextID_; }
  bool IsReadOnly() const { return readOnly_; }

  int OptimizeForSize(OptimizeProgressCallback callback, intptr_t userValue);
  bool AddZeroID(int start, int end);
  bool ReleaseZeroID();

  // While set, freeing the last block drops it from the table without
  // shortening the stream: a save keeps the old block table's bytes on disk
  // until the new one is durable.
  void SetKeepStreamSize(bool keep) { keepStreamSize_ = keep; }

  // The table in memory is now the one on disk: the bytes of its used
  // blocks (the FAT region's block 0 among them) are kept from stores until
  // the next call, however often they are freed in between. A loaded table
  // is marked at once. Compaction moves blocks regardless.
  void MarkSaved();
  // Whether a store may write the byte at offset.
  bool IsWritable(int32_t offset) const;

  // A copy of the table, to put back when a multi-step change fails.
  struct Snapshot {
    std::vector<TBlockIndexEntry> blocks;
    int32_t nextID = 100;
  };
  Snapshot TakeSnapshot() const;
  void RestoreSnapshot(const Snapshot& snapshot);

  // The table in file order (read access for statistics, checks and tests).
  const TBlockIndexEntry& BlockAt(int index) const { return blocks_[size_t(index)]; }
  const TBlockIndexEntry* FindBlock(int id) const { return _FindBlock(id); }

 private:
  void _CheckReadonly() const;
  int _GetUniqueID();
  int _FindFreeID() const;
  int _IndexOfID(int id) const;
  TBlockIndexEntry* _FindBlock(int id) const;
  // Chain walks stop at a missing block, and after as many steps as there
  // are blocks, so a damaged chain that runs in a circle still ends.
  std::vector<int> _CollectChainIDs(int id) const;
  std::vector<int> _CollectChainIndexes(int id) const;
  std::vector<int> _CollectIdleBlocks_Index() const;
  // Fills the first len bytes of the idle block; returns the index of the
  // idle remainder inserted behind it, or -1 when it was filled whole.
  int _FillIdleBlock_Index(int index, TMyStream& src, int len);
  // The first run of [from, to) that no saved block holds, into *s and *e;
  // false when there is none.
  bool _FirstWritable(int32_t from, int32_t to, int32_t* s, int32_t* e) const;
  // Splits an idle block at offset; returns the index of the new idle block
  // from offset (the one behind it).
  int _SplitIdle(int index, int32_t offset);
  int _AppendStreamData_Index(TMyStream& src, int len);
  void _LinkChain_Index(const std::vector<int>& indexes);
  void _FreeBlock_Index(int index);
  int _MergeIdleBlock_Index(int index);
  int _FillFirstIdleBlock_Index(int from);
  int _FirstIdle_Index(int from) const;
  void _RelocateToEnd_Index(int index);
  int CompactPass(OptimizeProgressCallback callback, intptr_t userValue, int blockCount, int* steps, bool* stop,
                  bool* compact);
  int _AppendStream_Index(TMyStream& src, int count);
  // Merges every run of idle blocks and drops a trailing idle block: puts
  // the invariants back after a store that failed half-way.
  void _NormalizeIdle();

  void _Insert(int at, const TBlockIndexEntry& block);
  void _Erase(int at);
  void _Rekey(int index, int newId);
  void _Reindex();
  // Points id at position to when it names position from; an id that names
  // another position (a second block with the same identifier) is left alone.
  void _MoveID(int32_t id, int32_t from, int32_t to);
  // Drops id when it names position index.
  void _ForgetID(int32_t id, int32_t index);

  bool readOnly_;
  std::vector<TBlockIndexEntry> blocks_;
  // Block identifier -> position in blocks_. A duplicate identifier (only in
  // a damaged table) names its first block.
  std::unordered_map<int32_t, int32_t> byId_;
  TMyStream* stream_;
  int dataStart_;
  int nextID_ = 100;
  bool keepStreamSize_ = false;
  // Idle blocks in the table: a store into a table without free space
  // skips the search for idle blocks.
  int idleCount_ = 0;
  void _RecountIdle();
  // Sorted, disjoint, non-touching [start, end) runs of the used blocks of
  // the table on disk (see MarkSaved).
  std::vector<std::pair<int32_t, int32_t>> saved_;
  int32_t _SavedEnd() const { return saved_.empty() ? 0 : saved_.back().second; }
};
