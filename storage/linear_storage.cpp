#include "storage/linear_storage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "common/check_sum.h"
#include "common/my_exception.h"
#include "common/my_stream.h"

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

void PutInt32(std::string& out, int32_t v) {
  const uint32_t u = uint32_t(v);
  const char bytes[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
  out.append(bytes, 4);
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

int32_t GetInt32(const unsigned char* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

}  // namespace

TLinearStorage::TLinearStorage(TMyStream* stream, bool readOnly, int dataStart)
    : readOnly_(readOnly), stream_(stream), dataStart_(dataStart) {}

TLinearStorage::~TLinearStorage() = default;

// ---- table upkeep ----

void TLinearStorage::_Renumber(int from) {
  for (size_t i = size_t(std::max(from, 0)); i < blocks_.size(); ++i) blocks_[i]->index_ = int32_t(i);
}

void TLinearStorage::_RecountIdle() {
  idleCount_ = int(std::count_if(blocks_.begin(), blocks_.end(), [](const auto& b) { return b->idle; }));
}

void TLinearStorage::_Insert(int at, std::unique_ptr<TBlockIndexEntry> block) {
  TBlockIndexEntry* raw = block.get();
  if (raw->idle) ++idleCount_;
  blocks_.insert(blocks_.begin() + at, std::move(block));
  byId_[raw->id] = raw;
  _Renumber(at);
}

void TLinearStorage::_Erase(int at) {
  TBlockIndexEntry* raw = blocks_[size_t(at)].get();
  if (raw->idle) --idleCount_;
  auto it = byId_.find(raw->id);
  if (it != byId_.end() && it->second == raw) byId_.erase(it);
  blocks_.erase(blocks_.begin() + at);
  _Renumber(at);
}

void TLinearStorage::_Rekey(TBlockIndexEntry* block, int newId) {
  auto it = byId_.find(block->id);
  if (it != byId_.end() && it->second == block) byId_.erase(it);
  block->id = newId;
  byId_[newId] = block;
}

int TLinearStorage::_IndexOfID(int id) const {
  const TBlockIndexEntry* b = _FindBlock(id);
  return b ? b->index_ : -1;
}

TBlockIndexEntry* TLinearStorage::_FindBlock(int id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

void TLinearStorage::_CheckReadonly() const {
  if (readOnly_)
    throw EMyLocaleException("TLinearStorage.ReadOnlyStorage", "Can not modify readonly storage!",
                             "TLinearStorage::_CheckReadonly()", "", "");
}

// ---- identifiers ----

int TLinearStorage::_GetUniqueID() {
  int id = nextID_;
  if (nextID_ != INT_MAX) {
    ++nextID_;
  } else {
    nextID_ = INT_MIN;  // the counter has passed the largest value: search from now on
  }
  if (id < 0) id = _FindFreeID();
  if (id < 0)
    throw EMyLocaleException("TLinearStorage.OutOfID", "Fatal error: Run out of ID-values!",
                             "TLinearStorage::_GetUniqueID()", "", "");
  return id;
}

int TLinearStorage::_FindFreeID() const {
  if (blocks_.size() >= 2147483638u)
    throw EMyLocaleException("TLinearStorage.OutOfID", "Fatal error: Run out of ID-values!",
                             "TLinearStorage::_GetUniqueID()", "", "");
  // The lowest free identifier from 100 up; the id index makes each probe
  // constant time instead of a rescan of the table.
  for (int64_t candidate = 100; candidate <= INT_MAX; ++candidate) {
    if (!byId_.count(int32_t(candidate))) return int(candidate);
  }
  return -1;
}

// ---- block index in the package format ----

void TLinearStorage::_SaveToStream(TMyStream& to) const {
  std::string out;
  out.reserve(9 + blocks_.size() * kRecordSize);
  out.push_back(char(1));
  PutInt32(out, nextID_);
  PutInt32(out, int32_t(blocks_.size()));
  for (const auto& b : blocks_) {
    out.push_back(char(1));
    out.push_back(char(b->idle ? 1 : 0));
    PutInt32(out, b->start);
    PutInt32(out, b->end);
    PutInt32(out, b->prev);
    PutInt32(out, b->id);
    PutInt32(out, b->next);
    PutInt32(out, b->reserved);
  }
  to.write(out.data(), int(out.size()));
}

void TLinearStorage::_LoadFromStream(TMyStream& from) {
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
    std::vector<unsigned char> raw(size_t(n) * kRecordSize);
    from.read(raw.data(), int(raw.size()));
    blocks_.reserve(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
      const unsigned char* p = raw.data() + size_t(i) * kRecordSize;
      if (p[0] != 1) ThrowLaterVersion(p[0]);
      auto b = std::make_unique<TBlockIndexEntry>();
      b->idle = p[1] != 0;
      b->start = GetInt32(p + 2);
      b->end = GetInt32(p + 6);
      b->prev = GetInt32(p + 10);
      b->id = GetInt32(p + 14);
      b->next = GetInt32(p + 18);
      b->reserved = GetInt32(p + 22);
      b->index_ = i;
      maxId = std::max(maxId, b->id);
      // A duplicate identifier keeps its first block in the id index;
      // CheckLayout reports it.
      byId_.emplace(b->id, b.get());
      blocks_.push_back(std::move(b));
    }
  }
  _RecountIdle();
  if (n >= 1) {
    const int64_t m = int64_t(maxId) + 1;
    if (storedNext < m) {
      throw EMyLocaleException(
          "TLinearStorage.StreamLogicErr", "Linear Storage Stream logic errors!", "TLinearStorage::_LoadFromStream()",
          MyFormatText("MaxID = %lld\nIdCount = %d", static_cast<long long>(m), storedNext).c_str(), "");
    }
    if (storedNext > m) storedNext = int32_t(m > INT_MAX ? INT_MAX : m);
    nextID_ = storedNext;
  } else {
    nextID_ = 100;
  }
  MarkSaved();
}

void TLinearStorage::CheckLayout(int32_t limit) const {
  auto fail = [&](size_t index, const char* problem) {
    throw EMyLocaleException(
        "TLinearStorage.DamagedBlockTable", "The block table of the package is damaged!",
        "TLinearStorage::CheckLayout()",
        MyFormatText("BlockIndex = %d\nProblem = %s\nStorageName = %s", int(index), problem,
                     stream_ ? stream_->GetName() : "")
            .c_str(),
        "The file has probably been corrupted. Open a backup copy of the document.");
  };
  if (byId_.size() != blocks_.size()) {
    // Find the first duplicate to name it.
    for (size_t i = 0; i < blocks_.size(); ++i)
      if (_FindBlock(blocks_[i]->id) != blocks_[i].get()) fail(i, "duplicate block identifier");
  }
  int32_t expectedStart = dataStart_;
  size_t used = 0;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const TBlockIndexEntry& b = *blocks_[i];
    if (b.start != expectedStart) fail(i, "blocks are not contiguous");
    if (b.end <= b.start) fail(i, "empty or reversed block");
    if (b.end > limit) fail(i, "block reaches beyond the data area");
    if (b.id <= 0) fail(i, "invalid block identifier");
    if (b.idle) {
      if (b.prev != -1 || b.next != -1) fail(i, "idle block with links");
      if (i > 0 && blocks_[i - 1]->idle) fail(i, "two idle blocks side by side");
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
  for (const auto& b : blocks_) {
    if (b->idle || b->prev != -1) continue;
    for (const TBlockIndexEntry* c = b.get(); c; c = c->next == -1 ? nullptr : _FindBlock(c->next)) {
      if (++reached > used) break;
    }
  }
  if (reached != used) fail(0, "chain runs in a circle");
}

// ---- storing ----

std::vector<int> TLinearStorage::_CollectIdleBlocks_Index() const {
  std::vector<int> out;
  if (idleCount_ == 0) return out;
  for (const auto& b : blocks_) {
    if (!b->idle) continue;
    if (b->prev != -1 || b->next != -1) ThrowFatal();
    out.push_back(b->index_);
  }
  return out;
}

TBlockIndexEntry* TLinearStorage::_FillIdleBlock_Index(int index, TMyStream& src, int len) {
  TBlockIndexEntry* b = blocks_[size_t(index)].get();
  stream_->SetPosition(b->start);
  CopyExactly(src, *stream_, len);
  const int32_t oldEnd = b->end;
  b->end = b->start + len;
  b->idle = true;
  b->prev = b->next = -1;
  if (oldEnd <= b->end) return nullptr;
  auto rest = std::make_unique<TBlockIndexEntry>();
  rest->id = _GetUniqueID();
  rest->start = b->end;
  rest->end = oldEnd;
  TBlockIndexEntry* raw = rest.get();
  _Insert(index + 1, std::move(rest));
  return raw;
}

bool TLinearStorage::_FirstWritable(int32_t from, int32_t to, int32_t* s, int32_t* e) const {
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

TBlockIndexEntry* TLinearStorage::_SplitIdle(TBlockIndexEntry* b, int32_t offset) {
  auto right = std::make_unique<TBlockIndexEntry>();
  right->id = _GetUniqueID();
  right->start = offset;
  right->end = b->end;
  b->end = offset;
  TBlockIndexEntry* raw = right.get();
  _Insert(b->index_ + 1, std::move(right));
  return raw;
}

bool TLinearStorage::IsWritable(int32_t offset) const {
  int32_t s = 0, e = 0;
  return offset < INT32_MAX && _FirstWritable(offset, offset + 1, &s, &e);
}

void TLinearStorage::MarkSaved() {
  saved_.clear();
  for (const auto& b : blocks_) {
    if (b->idle) continue;
    if (!saved_.empty() && saved_.back().second >= b->start)
      saved_.back().second = std::max(saved_.back().second, b->end);
    else
      saved_.emplace_back(b->start, b->end);
  }
}

int TLinearStorage::_AppendStreamData_Index(TMyStream& src, int len) {
  const int32_t dataEnd = GetDataEnd();
  auto outOfCapacity = [&] {
    return EMyLocaleException(
        "TLinearStorage.AppendOutOfStorageCapacity",
        "Out of storage capacity while appending data.\nAlso maybe network connection errors, or other file I/O "
        "errors !",
        "TLinearStorage::_AppendStreamData_Index()",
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
    auto gap = std::make_unique<TBlockIndexEntry>();
    gap->id = _GetUniqueID();
    gap->start = dataEnd;
    gap->end = at;
    _Insert(int(blocks_.size()), std::move(gap));
  }
  auto b = std::make_unique<TBlockIndexEntry>();
  b->id = _GetUniqueID();
  b->start = at;
  b->end = at + len;
  const int index = int(blocks_.size());
  _Insert(index, std::move(b));
  return index;
}

void TLinearStorage::_LinkChain_Index(const std::vector<int>& indexes) {
  if (indexes.empty()) ThrowFatal();
  TBlockIndexEntry* prev = nullptr;
  for (int i : indexes) {
    TBlockIndexEntry* b = blocks_[size_t(i)].get();
    if (b->idle) --idleCount_;
    b->idle = false;
    b->prev = prev ? prev->id : -1;
    b->next = -1;
    if (prev) prev->next = b->id;
    prev = b;
  }
}

int TLinearStorage::_AppendStream_Index(TMyStream& src, int count) {
  _CheckReadonly();
  int64_t available = int64_t(src.GetSize()) - src.GetPosition();
  if (count >= 0) available = std::min<int64_t>(available, count);
  if (available < 1) return -1;
  int remaining = int(available);

  // Blocks are noted by identity: filling may insert a remainder block
  // behind the filled one, which shifts the indexes behind it.
  std::vector<TBlockIndexEntry*> noted;
  try {
    // First fit in file order: the stream spreads over every idle block from
    // the start of the file until it fits. Bytes the table on disk still
    // holds are skipped: the block is split around them and only its other
    // runs are filled.
    std::vector<TBlockIndexEntry*> idle;
    for (int i : _CollectIdleBlocks_Index()) idle.push_back(blocks_[size_t(i)].get());
    for (TBlockIndexEntry* b : idle) {
      while (b && remaining > 0) {
        int32_t s = 0, e = 0;
        if (!_FirstWritable(b->start, b->end, &s, &e)) break;
        if (s > b->start) b = _SplitIdle(b, s);
        const int len = std::min(int(e - s), remaining);
        TBlockIndexEntry* rest = _FillIdleBlock_Index(b->index_, src, len);
        noted.push_back(b);
        remaining -= len;
        b = rest;
      }
      if (remaining == 0) break;
    }
    if (remaining > 0) noted.push_back(blocks_[size_t(_AppendStreamData_Index(src, remaining))].get());
  } catch (...) {
    // Blocks filled so far stay idle; put the idle invariants back.
    try {
      _NormalizeIdle();
    } catch (...) {
    }
    throw;
  }
  std::vector<int> indexes;
  for (TBlockIndexEntry* b : noted) indexes.push_back(b->index_);
  _LinkChain_Index(indexes);
  return indexes.front();
}

int TLinearStorage::AppendStream(TMyStream& src, int count) {
  const int index = _AppendStream_Index(src, count);
  return index < 0 ? -1 : blocks_[size_t(index)]->id;
}

void TLinearStorage::_NormalizeIdle() {
  for (size_t i = 0; i + 1 < blocks_.size();) {
    if (blocks_[i]->idle && blocks_[i + 1]->idle) {
      blocks_[i]->end = blocks_[i + 1]->end;
      _Erase(int(i + 1));
    } else {
      ++i;
    }
  }
  if (!blocks_.empty() && blocks_.back()->idle) _MergeIdleBlock_Index(int(blocks_.size()) - 1);
}

// ---- reading ----

std::vector<int> TLinearStorage::_CollectChainIDs(int id) const {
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

std::vector<int> TLinearStorage::_CollectChainIndexes(int id) const {
  std::vector<int> out;
  const TBlockIndexEntry* b = _FindBlock(id);
  while (b && out.size() < blocks_.size()) {
    out.push_back(b->index_);
    b = b->next < 0 ? nullptr : _FindBlock(b->next);
  }
  return out;
}

bool TLinearStorage::ReadStream(int id, TMyStream& dest) const {
  if (_IndexOfID(id) < 0) return false;
  for (int i : _CollectChainIndexes(id)) {
    const TBlockIndexEntry& b = *blocks_[size_t(i)];
    stream_->SetPosition(b.start);
    CopyExactly(*stream_, dest, b.Size());
  }
  return true;
}

int TLinearStorage::GetStreamSize(int id) const {
  int64_t total = 0;
  for (int i : _CollectChainIndexes(id)) total += blocks_[size_t(i)]->Size();
  return int(std::min<int64_t>(total, INT32_MAX));
}

unsigned TLinearStorage::GetStreamCheckSum(int id) const {
  unsigned value = 0;
  for (int i : _CollectChainIndexes(id)) {
    const TBlockIndexEntry& b = *blocks_[size_t(i)];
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

void TLinearStorage::_FreeBlock_Index(int index) {
  TBlockIndexEntry* b = blocks_[size_t(index)].get();
  if (!b->idle) ++idleCount_;
  b->idle = true;
  b->prev = b->next = -1;
  _MergeIdleBlock_Index(index);
}

int TLinearStorage::FreeStream(int id) {
  _CheckReadonly();
  if (id < 0) return 0;
  const std::vector<int> ids = _CollectChainIDs(id);
  for (int each : ids) {
    if (each < 0) break;
    const int index = _IndexOfID(each);
    if (index < 0) continue;
    // A block already idle was freed before (a damaged, shared chain):
    // freeing it again would merge it twice.
    if (blocks_[size_t(index)]->idle) continue;
    _FreeBlock_Index(index);
  }
  return int(ids.size());
}

int TLinearStorage::_MergeIdleBlock_Index(int index) {
  if (index < 0 || size_t(index) >= blocks_.size()) return -1;
  int r = 0;
  int i = index;
  TBlockIndexEntry* b = blocks_[size_t(i)].get();
  if (size_t(i + 1) < blocks_.size() && blocks_[size_t(i + 1)]->idle) {
    b->end += blocks_[size_t(i + 1)]->Size();
    _Erase(i + 1);
    r |= 1;
  }
  if (i > 0 && blocks_[size_t(i - 1)]->idle) {
    blocks_[size_t(i - 1)]->end += b->Size();
    _Erase(i);
    --i;
    b = blocks_[size_t(i)].get();
    r |= 2;
  }
  if (size_t(i + 1) == blocks_.size()) {
    // Cut the file at the block's start rather than "size minus the block's
    // size": the same when the file ends at the data end, and still right
    // when something (a block table) lies behind it.
    // Nor below what the table on disk holds: without the FAT's block behind
    // the data (a bare storage), the last saved chain may be the one freed.
    const int32_t start = b->start;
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

int TLinearStorage::_FillFirstIdleBlock_Index(int from) {
  int i = -1;
  for (size_t k = size_t(std::max(from, 0)); k < blocks_.size(); ++k) {
    if (blocks_[k]->idle) {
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
  TBlockIndexEntry* r = blocks_[size_t(i)].get();
  TBlockIndexEntry* s = blocks_[size_t(i + 1)].get();
  const int d = r->Size();
  const int moved = MoveStreamData(*stream_, s->start, s->Size(), d);
  if (moved != s->Size()) {
    throw EMyLocaleException(
        "TLinearStorage.MoveDataFailure", "Move stream data block failure!",
        "TLinearStorage::_FillFirstIdleBlock_Index()", MyFormatText("FreeBlock = %d\nOffsetMove = %d", i, d).c_str(),
        "Unfortunately, if you see this, I bet the package would have been corrupted very probably.");
  }
  const int sSize = s->Size();
  s->start -= d;
  s->end -= d;
  r->start += sSize;
  r->end += sSize;
  std::swap(blocks_[size_t(i)], blocks_[size_t(i + 1)]);
  blocks_[size_t(i)]->index_ = i;
  blocks_[size_t(i + 1)]->index_ = i + 1;
  _MergeIdleBlock_Index(i + 1);
  return i;
}

int TLinearStorage::OptimizeForSize(OptimizeProgressCallback callback, intptr_t userValue) {
  _CheckReadonly();
  const int c = GetBlockCount();
  int steps = 0;
  bool stop = false;
  // Everything before the block just filled is used, so the next search for
  // an idle block may start there.
  int from = 0;
  for (;;) {
    const int i = _FillFirstIdleBlock_Index(from);
    if (i < 0) break;
    from = i;
    ++steps;
    if (callback) {
      callback(c, steps, i, userValue, &stop);
      if (stop) break;
    }
  }
  return steps;
}

// ---- the block of the FAT region ----

bool TLinearStorage::AddZeroID(int start, int end) {
  if (_FindBlock(0)) return false;
  auto b = std::make_unique<TBlockIndexEntry>();
  b->idle = false;
  b->id = 0;
  b->start = start;
  b->end = end;
  _Insert(int(blocks_.size()), std::move(b));
  return true;
}

bool TLinearStorage::ReleaseZeroID() {
  TBlockIndexEntry* b = _FindBlock(0);
  if (!b) return false;
  _CheckReadonly();
  _Rekey(b, _GetUniqueID());
  _FreeBlock_Index(b->index_);
  return true;
}

// ---- sizes ----

int TLinearStorage::GetDataEnd() const { return blocks_.empty() ? dataStart_ : blocks_.back()->end; }

int TLinearStorage::GetTotalSize() const {
  int64_t total = 0;
  for (const auto& b : blocks_) total += b->Size();
  return int(std::min<int64_t>(total, INT32_MAX));
}

int TLinearStorage::GetFragmentSize() const {
  int64_t total = 0;
  for (const auto& b : blocks_)
    if (b->idle) total += b->Size();
  return int(std::min<int64_t>(total, INT32_MAX));
}

// ---- snapshots ----

TLinearStorage::Snapshot TLinearStorage::TakeSnapshot() const {
  Snapshot s;
  s.nextID = nextID_;
  s.blocks.reserve(blocks_.size());
  for (const auto& b : blocks_) s.blocks.push_back(*b);
  return s;
}

void TLinearStorage::RestoreSnapshot(const Snapshot& snapshot) {
  blocks_.clear();
  byId_.clear();
  blocks_.reserve(snapshot.blocks.size());
  for (const TBlockIndexEntry& b : snapshot.blocks) {
    auto copy = std::make_unique<TBlockIndexEntry>(b);
    copy->index_ = int32_t(blocks_.size());
    byId_[copy->id] = copy.get();
    blocks_.push_back(std::move(copy));
  }
  nextID_ = snapshot.nextID;
  _RecountIdle();
}
