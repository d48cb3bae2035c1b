#pragma once
// TLinearStorage: byte streams kept inside one TMyStream as chains of
// blocks, with a block table (the block index) that is written into the
// package's FAT region.
//
// Invariants the table keeps after every public operation (and that a
// loaded table must meet, see CheckLayout):
//  - blocks are in file order and contiguous: the first starts at dataStart,
//    each next one starts where the one before ends, and every block is
//    non-empty;
//  - identifiers are unique and positive;
//  - an idle block has no links, never follows another idle block and is
//    never the last block;
//  - used blocks form chains linked both ways by prev and next, each chain
//    starting at a block whose prev is -1, with no cycles;
//  - the stream is never shorter than the data end.
//
// Bytes the table on disk still gives to chains (or to itself) stay
// untouched until a save replaces that table: once freed they are idle in
// memory like any other free space, but stores skip them (see MarkSaved).

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "storage/block_node_index.h"
#include "storage/dvk_api.h"

class TMyStream;
class TRecordWriter;

class TBlockIndexEntry {
 public:
  int32_t Size() const { return end - start; }

  bool idle = true;
  int32_t start = 0;
  int32_t end = 0;
  int32_t prev = -1;
  int32_t id = 0;
  int32_t next = -1;
  int32_t reserved = 0;  // kept as read, written back unchanged
};

class TLinearStorage {
 public:
  static constexpr int kRecordSize = 26;  // bytes of one block record

  TLinearStorage(TMyStream* stream, bool readOnly, int dataStart);
  virtual ~TLinearStorage();
  TLinearStorage(const TLinearStorage&) = delete;
  TLinearStorage& operator=(const TLinearStorage&) = delete;

  // Block index in the package format: version, nextID, count, records.
  void _SaveToStream(TMyStream& to) const;
  // The same, appended straight to a record buffer.
  void _SaveToStream(TRecordWriter& to) const;
  // The same, also giving the table's statistics, from the one walk.
  struct Totals {
    int32_t blockCount = 0;
    int32_t totalSize = 0;
    int32_t fragmentSize = 0;
  };
  void _SaveToStream(TRecordWriter& to, Totals& totals) const;
  // Reads a block index into the empty table. Checks versions, counts
  // against the bytes left and the identifier counter.
  void _LoadFromStream(TMyStream& from);
  // Checks the loaded table against the invariants above, with every block
  // ending at or before limit. Fails with "TLinearStorage.DamagedBlockTable".
  void CheckLayout(int32_t limit) const;

  // Stores count bytes of src (the rest when negative) as a new chain and
  // returns its identifier; -1 when there was nothing to store.
  int AppendStream(TMyStream& src, int count);
  // Reads may run on several threads at once while nothing changes the
  // storage: each holds the stream's position only for its own copy.
  bool ReadStream(int id, TMyStream& dest) const;
  int FreeStream(int id);
  int GetStreamSize(int id) const;
  unsigned GetStreamCheckSum(int id) const;

  int GetDataEnd() const;
  int GetTotalSize() const;
  int GetBlockCount() const { return count_; }
  int GetFragmentSize() const;
  int GetDataStart() const { return dataStart_; }
  int GetNextID() const { return nextID_; }
  bool IsReadOnly() const { return readOnly_; }

  // The whole compaction where the table on disk holds no bytes (a bare
  // storage); otherwise one pass of it, as CompactPass.
  int OptimizeForSize(OptimizeProgressCallback callback, intptr_t userValue);
  // One pass of the compaction that never writes a byte the table on disk
  // holds (see MarkSaved): a block slides down into the first idle block
  // only when its new place is free on disk; the first block too large for
  // the gap in front of it (and, within a budget, later ones) is copied
  // behind everything instead, which makes the gap grow. Between passes a
  // save must make the moves durable and release the places they left.
  // Counts the moves in *steps and calls callback with blockCount as the
  // block count at the start; returns the moves of this pass. *compact
  // tells whether any idle block is left.
  int CompactPass(OptimizeProgressCallback callback, intptr_t userValue, int blockCount, int* steps, bool* stop,
                  bool* compact);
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
  // The same into a snapshot kept by the caller, reusing its room.
  void TakeSnapshot(Snapshot& into) const;
  // Whether no byte of [from, to) is held by the table on disk.
  bool IsRangeWritable(int32_t from, int32_t to) const;
  void RestoreSnapshot(const Snapshot& snapshot);

  // The table in file order (read access for statistics, checks and tests).
  // The first call after a change lays out the order once, in linear time.
  const TBlockIndexEntry& BlockAt(int index) const;
  const TBlockIndexEntry* FindBlock(int id) const { return _FindBlock(id); }

 private:
  // The table is a list in file order over a pool of nodes: a block keeps
  // its node (its "index" below) for as long as it exists, so inserting or
  // removing a block in the middle of the file costs the same as at its
  // end, and the identifier index never has to follow a shift.
  struct TNode {
    TBlockIndexEntry b;
    int32_t before = -1;  // node of the block in front of it, -1 for the first
    int32_t after = -1;   // node of the block behind it, -1 for the last
  };

  void _CheckReadonly() const;
  int _GetUniqueID();
  int _FindFreeID() const;
  int _IndexOfID(int id) const;
  TBlockIndexEntry* _FindBlock(int id) const;
  // Chain walks stop at a missing block, and after as many steps as there
  // are blocks, so a damaged chain that runs in a circle still ends.
  std::vector<int> _CollectChainIDs(int id) const;
  std::vector<int> _CollectChainIndexes(int id) const;
  // The first idle block, in file order, that a store may write to (it
  // holds a byte that the table on disk does not hold); -1 when none.
  int _CollectIdleBlocks_Index() const;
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
  // One compaction step from the node from (at table position fromPos);
  // returns the table position of the step, or -1 when done. *next and
  // *nextPos say where the next step's search may start.
  int _FillFirstIdleBlock_Index(int from, int fromPos, int* next, int* nextPos);
  // Copies the used block at index behind the data end (and behind all
  // the table on disk holds); its old place becomes idle.
  void _RelocateToEnd_Index(int index);
  int _AppendStream_Index(TMyStream& src, int count);
  // Merges every run of idle blocks and drops a trailing idle block: puts
  // the invariants back after a store that failed half-way.
  void _NormalizeIdle();

  TBlockIndexEntry& _At(int index) { return nodes_[size_t(index)].b; }
  const TBlockIndexEntry& _At(int index) const { return nodes_[size_t(index)].b; }
  // Makes a node for block behind the node after (in front of everything
  // for -1); returns it.
  int _InsertAfter(int after, const TBlockIndexEntry& block);
  void _Erase(int index);
  // Takes the node out of the file order, and puts it back in front of the
  // node before.
  void _Unlink(int index);
  void _LinkBefore(int index, int before);
  void _Rekey(int index, int newId);
  // Links nodes_ as the whole table in file order, and indexes it.
  void _RelinkAll();
  // Brings the node's entry in the free-block index in line with the block.
  // A block sits there under its start: take it out (_IdleDrop) before its
  // start changes.
  void _IdleRefresh(int index);
  void _IdleDrop(int index);
  void _IdleRebuild();

  bool readOnly_;
  std::vector<TNode> nodes_;
  std::vector<int32_t> spare_;  // nodes of removed blocks, for reuse
  int32_t first_ = -1;
  int32_t last_ = -1;
  int count_ = 0;
  // Identifier -> node. A duplicate identifier (only in a damaged table)
  // names its first block.
  struct TNodeId {
    const std::vector<TNode>* nodes;
    int32_t operator()(int32_t node) const { return (*nodes)[size_t(node)].b.id; }
  };
  TBlockNodeIndex<TNodeId> byId_{TNodeId{&nodes_}};
  // The free-block index: the idle blocks that hold a writable byte, by
  // start, so first fit takes them in file order without scanning the
  // table. Kept on every free, fill, split, merge and move; rebuilt when
  // what the table on disk holds changes (MarkSaved).
  std::set<std::pair<int32_t, int32_t>> idle_;
  TMyStream* stream_;
  mutable std::mutex readMutex_;  // one reader at a time moves stream_'s position
  int dataStart_;
  int nextID_ = 100;
  bool keepStreamSize_ = false;
  // Nodes in file order, laid out on demand for BlockAt.
  mutable std::vector<int32_t> order_;
  mutable bool orderValid_ = false;
  // Sorted, disjoint, non-touching [start, end) runs of the used blocks of
  // the table on disk (see MarkSaved).
  std::vector<std::pair<int32_t, int32_t>> saved_;
  int32_t _SavedEnd() const { return saved_.empty() ? 0 : saved_.back().second; }
};
