#include "storage/plain_scan_storage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "common/check_sum.h"
#include "common/my_exception.h"
#include "common/my_stream.h"
#include "storage/memory_reader.h"
#include "storage/record_writer.h"

namespace {

[[noreturn]] void ThrowFatal() {
  throw EMyLocaleException("MyLinearStorage.FatalErr", "Internal Errors!", "MyLinearStorage::*()", "", "");
}

[[noreturn]] void ThrowLaterVersion(int version) {
  throw EMyLocaleException(".MeetLaterVerStream", "A later version required for loading from the stream !",
                           "MyLinearStorage::_NeedLaterVersion()", MyFormatText("StreamVer = %d", version).c_str(),
                           "The later version program could load old version data file,\nbut old program could "
                           "not load new version data file.\nYou maybe need to download a new program.");
}

// Chain copies and checksums go through one reusable buffer per thread, in
// checked pieces: no per-call buffer to allocate and clear, and no size
// query of the source (the table already says how many bytes there are).
constexpr int kPiece = 65536;

char* Scratch() {
  static thread_local std::unique_ptr<char[]> buffer(new char[kPiece]);
  return buffer.get();
}

void CopyExactly(TMyStream& from, TMyStream& to, int len) {
  char* buf = Scratch();
  for (int done = 0; done < len;) {
    const int k = std::min(kPiece, len - done);
    from.read(buf, k);
    to.write(buf, k);
    done += k;
  }
}

void StoreInt32(char* p, int32_t v) {
  const uint32_t u = uint32_t(v);
  p[0] = char(u);
  p[1] = char(u >> 8);
  p[2] = char(u >> 16);
  p[3] = char(u >> 24);
}

int32_t GetInt32(const unsigned char* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

TPlainScanStorage::TPlainScanStorage(TMyStream* stream, bool readOnly, int dataStart)
    : readOnly_(readOnly), stream_(stream), dataStart_(dataStart) {}

TPlainScanStorage::~TPlainScanStorage() = default;

// ---- table upkeep ----

void TPlainScanStorage::_RecountIdle() {
  idleCount_ = int(std::count_if(blocks_.begin(), blocks_.end(), [](const auto& b) { return b.idle; }));
}

void TPlainScanStorage::_Reindex() {
  byId_.clear();
  byId_.reserve(blocks_.size());
  for (size_t i = 0; i < blocks_.size(); ++i) byId_.try_emplace(blocks_[i].id, int32_t(i));
}

void TPlainScanStorage::_MoveID(int32_t id, int32_t from, int32_t to) {
  const auto found = byId_.find(id);
  if (found != byId_.end() && found->second == from) found->second = to;
}

void TPlainScanStorage::_ForgetID(int32_t id, int32_t index) {
  const auto found = byId_.find(id);
  if (found != byId_.end() && found->second == index) byId_.erase(found);
}

void TPlainScanStorage::_Insert(int at, const TBlockIndexEntry& block) {
  if (block.idle) ++idleCount_;
  blocks_.insert(blocks_.begin() + at, block);
  // Blocks behind move one place up; from the back, so that a moved entry
  // is never mistaken for the one behind it.
  for (size_t k = blocks_.size() - 1; k > size_t(at); --k) _MoveID(blocks_[k].id, int32_t(k - 1), int32_t(k));
  byId_.insert_or_assign(block.id, at);
}

void TPlainScanStorage::_Erase(int at) {
  const TBlockIndexEntry& b = blocks_[size_t(at)];
  if (b.idle) --idleCount_;
  _ForgetID(b.id, at);
  blocks_.erase(blocks_.begin() + at);
  for (size_t k = size_t(at); k < blocks_.size(); ++k) _MoveID(blocks_[k].id, int32_t(k + 1), int32_t(k));
}

void TPlainScanStorage::_Rekey(int index, int newId) {
  TBlockIndexEntry& b = blocks_[size_t(index)];
  _ForgetID(b.id, index);
  b.id = newId;
  byId_.insert_or_assign(newId, index);
}

int TPlainScanStorage::_IndexOfID(int id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? -1 : found->second;
}

TBlockIndexEntry* TPlainScanStorage::_FindBlock(int id) const {
  const int index = _IndexOfID(id);
  return index < 0 ? nullptr : const_cast<TBlockIndexEntry*>(&blocks_[size_t(index)]);
}

void TPlainScanStorage::_CheckReadonly() const {
  if (readOnly_)
    throw EMyLocaleException("TPlainScanStorage.ReadOnlyStorage", "Can not modify readonly storage!",
                             "TPlainScanStorage::_CheckReadonly()", "", "");
}

// ---- identifiers ----

int TPlainScanStorage::_GetUniqueID() {
  int id = nextID_;
  if (nextID_ != INT_MAX) {
    ++nextID_;
  } else {
    nextID_ = INT_MIN;  // the counter has passed the largest value: search from now on
  }
  if (id < 0) id = _FindFreeID();
  if (id < 0)
    throw EMyLocaleException("TPlainScanStorage.OutOfID", "Fatal error: Run out of ID-values!",
                             "TPlainScanStorage::_GetUniqueID()", "", "");
  return id;
}

int TPlainScanStorage::_FindFreeID() const {
  if (blocks_.size() >= 2147483638u)
    throw EMyLocaleException("TPlainScanStorage.OutOfID", "Fatal error: Run out of ID-values!",
                             "TPlainScanStorage::_GetUniqueID()", "", "");
  // The lowest free identifier from 100 up; the id index makes each probe
  // constant time instead of a rescan of the table.
  for (int64_t candidate = 100; candidate <= INT_MAX; ++candidate) {
    if (!byId_.contains(int32_t(candidate))) return int(candidate);
  }
  return -1;
}

// ---- block index in the package format ----

void TPlainScanStorage::_SaveToStream(TRecordWriter& to) const {
  char* p = to.Grow(9 + blocks_.size() * kRecordSize);
  p[0] = char(1);
  StoreInt32(p + 1, nextID_);
  StoreInt32(p + 5, int32_t(blocks_.size()));
  p += 9;
  for (const TBlockIndexEntry& b : blocks_) {
    p[0] = char(1);
    p[1] = char(b.idle ? 1 : 0);
    StoreInt32(p + 2, b.start);
    StoreInt32(p + 6, b.end);
    StoreInt32(p + 10, b.prev);
    StoreInt32(p + 14, b.id);
    StoreInt32(p + 18, b.next);
    StoreInt32(p + 22, b.reserved);
    p += kRecordSize;
  }
}

void TPlainScanStorage::_SaveToStream(TMyStream& to) const {
  TRecordWriter w;
  _SaveToStream(w);
  to.write(w.Data(), w.Size());
}

void TPlainScanStorage::_LoadFromStream(TMyStream& from) {
  unsigned char version = 0;
  from.read(&version, 1);
  if (version != 1) ThrowLaterVersion(version);
  int32_t storedNext = ReadInt32(from);
  const int32_t n = ReadInt32(from);
  // A count from a damaged file must not turn into a huge allocation.
  if (n > 0 && int64_t(n) * kRecordSize > int64_t(from.GetRemaining()))
    from.ThrowReadErr(int(std::min<int64_t>(int64_t(n) * kRecordSize, INT_MAX)));

  blocks_.clear();
  byId_.clear();
  idleCount_ = 0;
  int32_t maxId = 0;
  if (n > 0) {
    // Records held in memory already (a package's table region) are read
    // in place; any other stream is read into one buffer first.
    const int bytes = n * kRecordSize;
    std::vector<unsigned char> copy;
    const unsigned char* raw = nullptr;
    if (auto* reader = dynamic_cast<TMemoryReader*>(&from)) {
      reader->Need(bytes);
      raw = reader->Take(bytes);
    } else {
      copy.resize(size_t(bytes));
      from.read(copy.data(), bytes);
      raw = copy.data();
    }
    for (int32_t i = 0; i < n; ++i)
      if (raw[size_t(i) * kRecordSize] != 1) ThrowLaterVersion(raw[size_t(i) * kRecordSize]);
    blocks_.resize(size_t(n));
    byId_.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
      const unsigned char* p = raw + size_t(i) * kRecordSize;
      TBlockIndexEntry& b = blocks_[size_t(i)];
      b.idle = p[1] != 0;
      b.start = GetInt32(p + 2);
      b.end = GetInt32(p + 6);
      b.prev = GetInt32(p + 10);
      b.id = GetInt32(p + 14);
      b.next = GetInt32(p + 18);
      b.reserved = GetInt32(p + 22);
      maxId = std::max(maxId, b.id);
      // A duplicate identifier keeps its first block in the id index;
      // CheckLayout reports it.
      byId_.try_emplace(b.id, i);
    }
  }
  _RecountIdle();
  if (n >= 1) {
    const int64_t m = int64_t(maxId) + 1;
    if (storedNext < m) {
      throw EMyLocaleException(
          "TPlainScanStorage.StreamLogicErr", "Linear Storage Stream logic errors!",
          "TPlainScanStorage::_LoadFromStream()",
          MyFormatText("MaxID = %lld\nIdCount = %d", static_cast<long long>(m), storedNext).c_str(), "");
    }
    if (storedNext > m) storedNext = int32_t(m > INT_MAX ? INT_MAX : m);
    nextID_ = storedNext;
  } else {
    nextID_ = 100;
  }
  MarkSaved();
}

void TPlainScanStorage::CheckLayout(int32_t limit) const {
  auto fail = [&](size_t index, const char* problem) {
    throw EMyLocaleException("TPlainScanStorage.DamagedBlockTable", "The block table of the package is damaged!",
                             "TPlainScanStorage::CheckLayout()",
                             MyFormatText("BlockIndex = %d\nProblem = %s\nStorageName = %s", int(index), problem,
                                          stream_ ? stream_->GetName() : "")
                                 .c_str(),
                             "The file has probably been corrupted. Open a backup copy of the document.");
  };
  if (byId_.size() != blocks_.size()) {
    // Find the first duplicate to name it.
    for (size_t i = 0; i < blocks_.size(); ++i)
      if (_IndexOfID(blocks_[i].id) != int(i)) fail(i, "duplicate block identifier");
  }
  int32_t expectedStart = dataStart_;
  size_t used = 0;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const TBlockIndexEntry& b = blocks_[i];
    if (b.start != expectedStart) fail(i, "blocks are not contiguous");
    if (b.end <= b.start) fail(i, "empty or reversed block");
    if (b.end > limit) fail(i, "block reaches beyond the data area");
    if (b.id <= 0) fail(i, "invalid block identifier");
    if (b.idle) {
      if (b.prev != -1 || b.next != -1) fail(i, "idle block with links");
      if (i > 0 && blocks_[i - 1].idle) fail(i, "two idle blocks side by side");
      if (i + 1 == blocks_.size()) fail(i, "idle block at the end");
    } else {
      ++used;
      if (b.next != -1) {
        const TBlockIndexEntry* n = _FindBlock(b.next);
        if (!n || n->idle || n->prev != b.id) fail(i, "broken chain link");
      }
      if (b.prev != -1) {
        const TBlockIndexEntry* p = _FindBlock(b.prev);
        if (!p || p->idle || p->next != b.id) fail(i, "broken chain link");
      }
    }
    expectedStart = b.end;
  }
  // Links agree both ways, so every chain walked from a head is a simple
  // path; a used block no head reaches sits on a circle.
  size_t reached = 0;
  for (const TBlockIndexEntry& b : blocks_) {
    if (b.idle || b.prev != -1) continue;
    for (const TBlockIndexEntry* c = &b; c; c = c->next == -1 ? nullptr : _FindBlock(c->next)) {
      if (++reached > used) break;
    }
  }
  if (reached != used) fail(0, "chain runs in a circle");
}

// ---- storing ----

std::vector<int> TPlainScanStorage::_CollectIdleBlocks_Index() const {
  std::vector<int> out;
  if (idleCount_ == 0) return out;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const TBlockIndexEntry& b = blocks_[i];
    if (!b.idle) continue;
    if (b.prev != -1 || b.next != -1) ThrowFatal();
    out.push_back(int(i));
  }
  return out;
}

int TPlainScanStorage::_FillIdleBlock_Index(int index, TMyStream& src, int len) {
  stream_->SetPosition(blocks_[size_t(index)].start);
  CopyExactly(src, *stream_, len);
  TBlockIndexEntry& b = blocks_[size_t(index)];
  const int32_t oldEnd = b.end;
  b.end = b.start + len;
  b.idle = true;
  b.prev = b.next = -1;
  if (oldEnd <= b.end) return -1;
  TBlockIndexEntry rest;
  rest.id = _GetUniqueID();
  rest.start = b.end;
  rest.end = oldEnd;
  _Insert(index + 1, rest);
  return index + 1;
}

bool TPlainScanStorage::_FirstWritable(int32_t from, int32_t to, int32_t* s, int32_t* e) const {
  // The first saved run that ends behind from.
  auto it = std::upper_bound(saved_.begin(), saved_.end(), from,
                             [](int32_t v, const std::pair<int32_t, int32_t>& r) { return v < r.second; });
  int32_t at = from;
  for (; it != saved_.end() && it->first <= at; ++it) at = std::max(at, it->second);
  if (at >= to) return false;
  *s = at;
  *e = it == saved_.end() ? to : std::min(to, it->first);
  return true;
}

int TPlainScanStorage::_SplitIdle(int index, int32_t offset) {
  TBlockIndexEntry right;
  right.id = _GetUniqueID();
  right.start = offset;
  right.end = blocks_[size_t(index)].end;
  blocks_[size_t(index)].end = offset;
  _Insert(index + 1, right);
  return index + 1;
}

bool TPlainScanStorage::IsWritable(int32_t offset) const {
  int32_t s = 0, e = 0;
  return offset < INT32_MAX && _FirstWritable(offset, offset + 1, &s, &e);
}

void TPlainScanStorage::MarkSaved() {
  saved_.clear();
  for (const TBlockIndexEntry& b : blocks_) {
    if (b.idle) continue;
    if (!saved_.empty() && saved_.back().second >= b.start)
      saved_.back().second = std::max(saved_.back().second, b.end);
    else
      saved_.emplace_back(b.start, b.end);
  }
}

int TPlainScanStorage::_AppendStreamData_Index(TMyStream& src, int len) {
  const int32_t dataEnd = GetDataEnd();
  auto outOfCapacity = [&] {
    return EMyLocaleException(
        "TPlainScanStorage.AppendOutOfStorageCapacity",
        "Out of storage capacity while appending data.\nAlso maybe network connection errors, or other file I/O "
        "errors !",
        "TPlainScanStorage::_AppendStreamData_Index()",
        MyFormatText("RequiredSpace = %d\nCurStreamSize = %d\nStorageName = %s", len, stream_->GetSize(),
                     stream_->GetName())
            .c_str(),
        "To ensure your information stored stably & safely, a reliable hard disk with enough free space is very "
        "necessary.");
  };
  // Bytes behind the data end that the table on disk still holds are
  // skipped: they become an idle block in front of the new one.
  const int32_t at = std::max(dataEnd, _SavedEnd());
  // The format's offsets are 32-bit: refuse instead of wrapping.
  if (int64_t(at) + len > INT32_MAX) throw outOfCapacity();
  // No separate extend-then-write: growing a file by its size does not
  // reserve disk space here, so the write itself is the test of room, and
  // a failing write is reported as the storage being out of capacity. The
  // block enters the table only once all of it is written.
  stream_->SetPosition(at);
  char* buf = Scratch();
  for (int done = 0; done < len;) {
    const int k = std::min(kPiece, len - done);
    src.read(buf, k);
    try {
      stream_->write(buf, k);
    } catch (const EMyLocaleException&) {
      throw outOfCapacity();
    }
    done += k;
  }
  if (at > dataEnd) {
    TBlockIndexEntry gap;
    gap.id = _GetUniqueID();
    gap.start = dataEnd;
    gap.end = at;
    _Insert(int(blocks_.size()), gap);
  }
  TBlockIndexEntry b;
  b.id = _GetUniqueID();
  b.start = at;
  b.end = at + len;
  const int index = int(blocks_.size());
  _Insert(index, b);
  return index;
}

void TPlainScanStorage::_LinkChain_Index(const std::vector<int>& indexes) {
  if (indexes.empty()) ThrowFatal();
  TBlockIndexEntry* prev = nullptr;
  for (int i : indexes) {
    TBlockIndexEntry* b = &blocks_[size_t(i)];
    if (b->idle) --idleCount_;
    b->idle = false;
    b->prev = prev ? prev->id : -1;
    b->next = -1;
    if (prev) prev->next = b->id;
    prev = b;
  }
}

int TPlainScanStorage::_AppendStream_Index(TMyStream& src, int count) {
  _CheckReadonly();
  int64_t available = int64_t(src.GetSize()) - src.GetPosition();
  if (count >= 0) available = std::min<int64_t>(available, count);
  if (available < 1) return -1;
  int remaining = int(available);

  // Every block inserted while filling lands right behind the block being
  // filled: in front of the idle blocks still to come, behind every block
  // noted so far. So noted indexes stay right, and the idle blocks still
  // to come move up by the number of blocks inserted.
  std::vector<int> noted;
  try {
    // First fit in file order: the stream spreads over every idle block from
    // the start of the file until it fits. Bytes the table on disk still
    // holds are skipped: the block is split around them and only its other
    // runs are filled.
    const std::vector<int> idle = _CollectIdleBlocks_Index();
    int inserted = 0;
    for (int first : idle) {
      int i = first + inserted;
      while (i >= 0 && remaining > 0) {
        int32_t s = 0, e = 0;
        if (!_FirstWritable(blocks_[size_t(i)].start, blocks_[size_t(i)].end, &s, &e)) break;
        if (s > blocks_[size_t(i)].start) {
          i = _SplitIdle(i, s);
          ++inserted;
        }
        const int len = std::min(int(e - s), remaining);
        const int rest = _FillIdleBlock_Index(i, src, len);
        if (rest >= 0) ++inserted;
        noted.push_back(i);
        remaining -= len;
        i = rest;
      }
      if (remaining == 0) break;
    }
    if (remaining > 0) noted.push_back(_AppendStreamData_Index(src, remaining));
  } catch (...) {
    // Blocks filled so far stay idle; put the idle invariants back.
    try {
      _NormalizeIdle();
    } catch (...) {
    }
    throw;
  }
  _LinkChain_Index(noted);
  return noted.front();
}

int TPlainScanStorage::AppendStream(TMyStream& src, int count) {
  const int index = _AppendStream_Index(src, count);
  return index < 0 ? -1 : blocks_[size_t(index)].id;
}

void TPlainScanStorage::_NormalizeIdle() {
  for (size_t i = 0; i + 1 < blocks_.size();) {
    if (blocks_[i].idle && blocks_[i + 1].idle) {
      blocks_[i].end = blocks_[i + 1].end;
      _Erase(int(i + 1));
    } else {
      ++i;
    }
  }
  if (!blocks_.empty() && blocks_.back().idle) _MergeIdleBlock_Index(int(blocks_.size()) - 1);
}

// ---- reading ----

std::vector<int> TPlainScanStorage::_CollectChainIDs(int id) const {
  std::vector<int> ids;
  const size_t bound = blocks_.size() + 1;
  while (ids.size() < bound) {
    ids.push_back(id);
    const TBlockIndexEntry* b = _FindBlock(id);
    if (!b || b->next < 0) break;
    id = b->next;
  }
  return ids;
}

std::vector<int> TPlainScanStorage::_CollectChainIndexes(int id) const {
  std::vector<int> out;
  int index = _IndexOfID(id);
  while (index >= 0 && out.size() < blocks_.size()) {
    out.push_back(index);
    const int32_t next = blocks_[size_t(index)].next;
    index = next < 0 ? -1 : _IndexOfID(next);
  }
  return out;
}

bool TPlainScanStorage::ReadStream(int id, TMyStream& dest) const {
  if (_IndexOfID(id) < 0) return false;
  for (int i : _CollectChainIndexes(id)) {
    const TBlockIndexEntry& b = blocks_[size_t(i)];
    stream_->SetPosition(b.start);
    CopyExactly(*stream_, dest, b.Size());
  }
  return true;
}

int TPlainScanStorage::GetStreamSize(int id) const {
  int64_t total = 0;
  for (int i : _CollectChainIndexes(id)) total += blocks_[size_t(i)].Size();
  return int(std::min<int64_t>(total, INT32_MAX));
}

unsigned TPlainScanStorage::GetStreamCheckSum(int id) const {
  unsigned value = 0;
  for (int i : _CollectChainIndexes(id)) {
    const TBlockIndexEntry& b = blocks_[size_t(i)];
    stream_->SetPosition(b.start);
    char* buf = Scratch();
    for (int done = 0; done < b.Size();) {
      const int k = std::min(kPiece, b.Size() - done);
      stream_->read(buf, k);
      CalcCheckSum(buf, k, &value);
      done += k;
    }
  }
  return value;
}

// ---- freeing ----

void TPlainScanStorage::_FreeBlock_Index(int index) {
  TBlockIndexEntry& b = blocks_[size_t(index)];
  if (!b.idle) ++idleCount_;
  b.idle = true;
  b.prev = b.next = -1;
  _MergeIdleBlock_Index(index);
}

int TPlainScanStorage::FreeStream(int id) {
  _CheckReadonly();
  if (id < 0) return 0;
  const std::vector<int> ids = _CollectChainIDs(id);
  for (int each : ids) {
    if (each < 0) break;
    const int index = _IndexOfID(each);
    if (index < 0) continue;
    // A block already idle was freed before (a damaged, shared chain):
    // freeing it again would merge it twice.
    if (blocks_[size_t(index)].idle) continue;
    _FreeBlock_Index(index);
  }
  return int(ids.size());
}

int TPlainScanStorage::_MergeIdleBlock_Index(int index) {
  if (index < 0 || size_t(index) >= blocks_.size()) return -1;
  int r = 0;
  int i = index;
  if (size_t(i + 1) < blocks_.size() && blocks_[size_t(i + 1)].idle) {
    blocks_[size_t(i)].end += blocks_[size_t(i + 1)].Size();
    _Erase(i + 1);
    r |= 1;
  }
  if (i > 0 && blocks_[size_t(i - 1)].idle) {
    blocks_[size_t(i - 1)].end += blocks_[size_t(i)].Size();
    _Erase(i);
    --i;
    r |= 2;
  }
  if (size_t(i + 1) == blocks_.size()) {
    // Cut the file at the block's start rather than "size minus the block's
    // size": the same when the file ends at the data end, and still right
    // when something (a block table) lies behind it.
    // Nor below what the table on disk holds: without the FAT's block behind
    // the data (a bare storage), the last saved chain may be the one freed.
    const int32_t start = blocks_[size_t(i)].start;
    _Erase(i);
    if (!keepStreamSize_) {
      const int32_t savedEnd = _SavedEnd();
      stream_->SetSize(savedEnd > start ? std::max(start, std::min(savedEnd, stream_->GetSize())) : start);
    }
    r |= 4;
  }
  return r;
}

// ---- compaction ----

int TPlainScanStorage::_FillFirstIdleBlock_Index(int from) {
  int i = -1;
  for (size_t k = size_t(std::max(from, 0)); k < blocks_.size(); ++k) {
    if (blocks_[k].idle) {
      i = int(k);
      break;
    }
  }
  if (i < 0) return -1;
  if (size_t(i + 1) >= blocks_.size()) {
    // Only a damaged table ends with an idle block: drop it and stop.
    _MergeIdleBlock_Index(i);
    return -1;
  }
  TBlockIndexEntry& r = blocks_[size_t(i)];
  TBlockIndexEntry& s = blocks_[size_t(i + 1)];
  const int d = r.Size();
  const int moved = MoveStreamData(*stream_, s.start, s.Size(), d);
  if (moved != s.Size()) {
    throw EMyLocaleException(
        "TPlainScanStorage.MoveDataFailure", "Move stream data block failure!",
        "TPlainScanStorage::_FillFirstIdleBlock_Index()", MyFormatText("FreeBlock = %d\nOffsetMove = %d", i, d).c_str(),
        "Unfortunately, if you see this, I bet the package would have been corrupted very probably.");
  }
  const int sSize = s.Size();
  s.start -= d;
  s.end -= d;
  r.start += sSize;
  r.end += sSize;
  // The two trade places; each identifier follows its block (looked up
  // first, so two blocks with one identifier cannot confuse the moves).
  const int32_t rId = r.id, sId = s.id;
  const int32_t rAt = _IndexOfID(rId), sAt = _IndexOfID(sId);
  std::swap(r, s);
  if (rId == sId) {
    if (rAt == i)
      _MoveID(rId, i, i + 1);
    else if (rAt == i + 1)
      _MoveID(rId, i + 1, i);
  } else {
    if (rAt == i) _MoveID(rId, i, i + 1);
    if (sAt == i + 1) _MoveID(sId, i + 1, i);
  }
  _MergeIdleBlock_Index(i + 1);
  return i;
}

int TPlainScanStorage::_FirstIdle_Index(int from) const {
  for (size_t k = size_t(std::max(from, 0)); k < blocks_.size(); ++k)
    if (blocks_[k].idle) return int(k);
  return -1;
}

void TPlainScanStorage::_RelocateToEnd_Index(int index) {
  const TBlockIndexEntry block = blocks_[size_t(index)];
  const int32_t dataEnd = GetDataEnd();
  const int32_t at = std::max(dataEnd, _SavedEnd());
  if (int64_t(at) + block.Size() > INT32_MAX) {
    throw EMyLocaleException(
        "TPlainScanStorage.AppendOutOfStorageCapacity",
        "Out of storage capacity while appending data.\nAlso maybe network connection errors, or other file I/O "
        "errors !",
        "TPlainScanStorage::_AppendStreamData_Index()",
        MyFormatText("RequiredSpace = %d\nCurStreamSize = %d\nStorageName = %s", block.Size(), stream_->GetSize(),
                     stream_->GetName())
            .c_str(),
        "To ensure your information stored stably & safely, a reliable hard disk with enough free space is very "
        "necessary.");
  }
  // The bytes go first; the table changes only once all of them are there.
  char* buf = Scratch();
  for (int done = 0; done < block.Size();) {
    const int k = std::min(kPiece, block.Size() - done);
    stream_->SetPosition(block.start + done);
    stream_->read(buf, k);
    stream_->SetPosition(at + done);
    stream_->write(buf, k);
    done += k;
  }
  // The old place keeps a fresh identifier and becomes idle; the block
  // keeps its own at the end of the table.
  _Rekey(index, _GetUniqueID());
  TBlockIndexEntry& old = blocks_[size_t(index)];
  old.idle = true;
  old.prev = old.next = -1;
  ++idleCount_;
  if (at > dataEnd) {
    TBlockIndexEntry gap;
    gap.id = _GetUniqueID();
    gap.start = dataEnd;
    gap.end = at;
    _Insert(int(blocks_.size()), gap);
  }
  TBlockIndexEntry moved = block;
  moved.start = at;
  moved.end = at + block.Size();
  _Insert(int(blocks_.size()), moved);
  _MergeIdleBlock_Index(index);
}

int TPlainScanStorage::CompactPass(OptimizeProgressCallback callback, intptr_t userValue, int blockCount, int* steps,
                                   bool* stop, bool* compact) {
  _CheckReadonly();
  *compact = false;
  int moves = 0;
  // Bytes this pass may copy behind the data: at least the gap it starts
  // with, so the gap grows at least twofold from pass to pass.
  int64_t budget = -1;
  // Blocks this pass copied behind the data lie from here on; they are not
  // copied again.
  const int32_t passEnd = GetDataEnd();
  // Everything before the block just filled is used, so the next search for
  // an idle block may start there.
  int from = 0;
  while (!*stop) {
    const int i = _FirstIdle_Index(from);
    if (i < 0 || size_t(i + 1) >= blocks_.size()) {
      // Only a damaged table ends with an idle block: drop it.
      if (i >= 0) _MergeIdleBlock_Index(i);
      *compact = true;
      break;
    }
    const TBlockIndexEntry& r = blocks_[size_t(i)];
    const int32_t size = blocks_[size_t(i + 1)].Size();
    // The free bytes at the front of the idle block: those the table on
    // disk gives to nothing. Places that blocks left in this pass lie
    // behind them and stay held until the next save.
    int32_t freeStart = 0, freeEnd = 0;
    const bool front = _FirstWritable(r.start, r.end, &freeStart, &freeEnd) && freeStart == r.start;
    if (budget < 0) budget = std::max<int64_t>(1 << 20, front ? freeEnd - freeStart : 0);
    // The new place must be free on disk: in a saved block's own old place
    // too, so a block never slides over itself there.
    int32_t s = 0, e = 0;
    const bool fits = _FirstWritable(r.start, r.start + size, &s, &e) && s == r.start && e == r.start + size;
    if (fits) {
      _FillFirstIdleBlock_Index(i);
    } else if (blocks_[size_t(i + 1)].start < passEnd && (moves == 0 || budget >= size)) {
      _RelocateToEnd_Index(i + 1);
      budget -= size;
    } else {
      break;
    }
    from = i;
    ++moves;
    ++*steps;
    if (callback) callback(blockCount, *steps, i, userValue, stop);
  }
  return moves;
}

int TPlainScanStorage::OptimizeForSize(OptimizeProgressCallback callback, intptr_t userValue) {
  _CheckReadonly();
  int steps = 0;
  bool stop = false, compact = false;
  CompactPass(callback, userValue, GetBlockCount(), &steps, &stop, &compact);
  return steps;
}

// ---- the block of the FAT region ----

bool TPlainScanStorage::AddZeroID(int start, int end) {
  if (_FindBlock(0)) return false;
  TBlockIndexEntry b;
  b.idle = false;
  b.id = 0;
  b.start = start;
  b.end = end;
  _Insert(int(blocks_.size()), b);
  return true;
}

bool TPlainScanStorage::ReleaseZeroID() {
  const int index = _IndexOfID(0);
  if (index < 0) return false;
  _CheckReadonly();
  _Rekey(index, _GetUniqueID());
  _FreeBlock_Index(index);
  return true;
}

// ---- sizes ----

int TPlainScanStorage::GetDataEnd() const { return blocks_.empty() ? dataStart_ : blocks_.back().end; }

int TPlainScanStorage::GetTotalSize() const {
  int64_t total = 0;
  for (const TBlockIndexEntry& b : blocks_) total += b.Size();
  return int(std::min<int64_t>(total, INT32_MAX));
}

int TPlainScanStorage::GetFragmentSize() const {
  int64_t total = 0;
  for (const TBlockIndexEntry& b : blocks_)
    if (b.idle) total += b.Size();
  return int(std::min<int64_t>(total, INT32_MAX));
}

// ---- snapshots ----

TPlainScanStorage::Snapshot TPlainScanStorage::TakeSnapshot() const {
  Snapshot s;
  s.nextID = nextID_;
  s.blocks = blocks_;
  return s;
}

void TPlainScanStorage::RestoreSnapshot(const Snapshot& snapshot) {
  blocks_ = snapshot.blocks;
  _Reindex();
  nextID_ = snapshot.nextID;
  _RecountIdle();
}
