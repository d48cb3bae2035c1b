#include "storage/linear_storage.h"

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

TLinearStorage::TLinearStorage(TMyStream* stream, bool readOnly, int dataStart)
    : readOnly_(readOnly), stream_(stream), dataStart_(dataStart) {}

TLinearStorage::~TLinearStorage() = default;

// ---- table upkeep ----

int TLinearStorage::_InsertAfter(int after, const TBlockIndexEntry& block) {
  int32_t index;
  if (!spare_.empty()) {
    index = spare_.back();
    spare_.pop_back();
    nodes_[size_t(index)] = TNode{};
  } else {
    index = int32_t(nodes_.size());
    nodes_.emplace_back();
  }
  nodes_[size_t(index)].b = block;
  _LinkBefore(index, after < 0 ? first_ : nodes_[size_t(after)].after);
  ++count_;
  byId_.Put(index, true);
  _IdleRefresh(index);
  return index;
}

void TLinearStorage::_Erase(int index) {
  _IdleDrop(index);
  byId_.Erase(index);
  _Unlink(index);
  --count_;
  spare_.push_back(index);
}

void TLinearStorage::_Unlink(int index) {
  TNode& n = nodes_[size_t(index)];
  (n.before < 0 ? first_ : nodes_[size_t(n.before)].after) = n.after;
  (n.after < 0 ? last_ : nodes_[size_t(n.after)].before) = n.before;
  n.before = n.after = -1;
  orderValid_ = false;
}

void TLinearStorage::_LinkBefore(int index, int before) {
  TNode& n = nodes_[size_t(index)];
  n.after = before;
  n.before = before < 0 ? last_ : nodes_[size_t(before)].before;
  (n.before < 0 ? first_ : nodes_[size_t(n.before)].after) = index;
  (before < 0 ? last_ : nodes_[size_t(before)].before) = index;
  orderValid_ = false;
}

void TLinearStorage::_Rekey(int index, int newId) {
  TBlockIndexEntry& b = _At(index);
  byId_.Erase(index);
  b.id = newId;
  byId_.Put(index, true);
}

void TLinearStorage::_RelinkAll() {
  spare_.clear();
  byId_.Clear();
  byId_.Reserve(nodes_.size());
  const int32_t n = int32_t(nodes_.size());
  for (int32_t i = 0; i < n; ++i) {
    nodes_[size_t(i)].before = i - 1;
    nodes_[size_t(i)].after = i + 1 < n ? i + 1 : -1;
    byId_.Put(i, false);
  }
  count_ = int(n);
  first_ = n > 0 ? 0 : -1;
  last_ = n - 1;
  orderValid_ = false;
  _IdleRebuild();
}

void TLinearStorage::_IdleDrop(int index) { idle_.erase({_At(index).start, index}); }

void TLinearStorage::_IdleRefresh(int index) {
  _IdleDrop(index);
  const TBlockIndexEntry& b = _At(index);
  int32_t s = 0, e = 0;
  if (b.idle && _FirstWritable(b.start, b.end, &s, &e)) idle_.insert({b.start, index});
}

void TLinearStorage::_IdleRebuild() {
  idle_.clear();
  for (int i = first_; i >= 0; i = nodes_[size_t(i)].after)
    if (_At(i).idle) _IdleRefresh(i);
}

const TBlockIndexEntry& TLinearStorage::BlockAt(int index) const {
  if (!orderValid_) {
    order_.clear();
    order_.reserve(size_t(count_));
    for (int i = first_; i >= 0; i = nodes_[size_t(i)].after) order_.push_back(i);
    orderValid_ = true;
  }
  return _At(order_[size_t(index)]);
}

int TLinearStorage::_IndexOfID(int id) const { return byId_.Find(id); }

TBlockIndexEntry* TLinearStorage::_FindBlock(int id) const {
  const int32_t index = byId_.Find(id);
  return index < 0 ? nullptr : const_cast<TBlockIndexEntry*>(&_At(index));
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
  if (count_ >= 2147483638)
    throw EMyLocaleException("TLinearStorage.OutOfID", "Fatal error: Run out of ID-values!",
                             "TLinearStorage::_GetUniqueID()", "", "");
  // The lowest free identifier from 100 up; the id index makes each probe
  // constant time instead of a rescan of the table.
  for (int64_t candidate = 100; candidate <= INT_MAX; ++candidate) {
    if (byId_.Find(int32_t(candidate)) < 0) return int(candidate);
  }
  return -1;
}

// ---- block index in the package format ----

void TLinearStorage::_SaveToStream(TRecordWriter& to) const {
  Totals totals;
  _SaveToStream(to, totals);
}

// Bytes: "Block index, Block record" in storage/package_format.h.
void TLinearStorage::_SaveToStream(TRecordWriter& to, Totals& totals) const {
  int64_t total = 0, fragment = 0;
  char* p = to.Grow(9 + size_t(count_) * kRecordSize);
  p[0] = char(1);
  StoreInt32(p + 1, nextID_);
  StoreInt32(p + 5, int32_t(count_));
  p += 9;
  for (int i = first_; i >= 0; i = nodes_[size_t(i)].after) {
    const TBlockIndexEntry& b = _At(i);
    total += b.Size();
    if (b.idle) fragment += b.Size();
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
  totals.blockCount = int32_t(count_);
  totals.totalSize = int32_t(std::min<int64_t>(total, INT32_MAX));
  totals.fragmentSize = int32_t(std::min<int64_t>(fragment, INT32_MAX));
}

void TLinearStorage::_SaveToStream(TMyStream& to) const {
  TRecordWriter w;
  _SaveToStream(w);
  to.write(w.Data(), w.Size());
}

// Bytes: "Block index, Block record" in storage/package_format.h.
void TLinearStorage::_LoadFromStream(TMyStream& from) {
  unsigned char version = 0;
  from.read(&version, 1);
  if (version != 1) ThrowLaterVersion(version);
  int32_t storedNext = ReadInt32(from);
  const int32_t n = ReadInt32(from);
  // A count from a damaged file must not turn into a huge allocation.
  if (n > 0 && int64_t(n) * kRecordSize > int64_t(from.GetRemaining()))
    from.ThrowReadErr(int(std::min<int64_t>(int64_t(n) * kRecordSize, INT_MAX)));

  nodes_.clear();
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
    // Room for the FAT's block 0 too, which is added right after loading:
    // a full pool would double (and copy) itself for it.
    nodes_.reserve(size_t(n) + 16);
    nodes_.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
      const unsigned char* p = raw + size_t(i) * kRecordSize;
      TBlockIndexEntry& b = nodes_[size_t(i)].b;
      b.idle = p[1] != 0;
      b.start = GetInt32(p + 2);
      b.end = GetInt32(p + 6);
      b.prev = GetInt32(p + 10);
      b.id = GetInt32(p + 14);
      b.next = GetInt32(p + 18);
      b.reserved = GetInt32(p + 22);
      maxId = std::max(maxId, b.id);
    }
  }
  // A duplicate identifier keeps its first block in the id index;
  // CheckLayout reports it.
  _RelinkAll();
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
    throw EMyLocaleException("TLinearStorage.DamagedBlockTable", "The block table of the package is damaged!",
                             "TLinearStorage::CheckLayout()",
                             MyFormatText("BlockIndex = %d\nProblem = %s\nStorageName = %s", int(index), problem,
                                          stream_ ? stream_->GetName() : "")
                                 .c_str(),
                             "The file has probably been corrupted. Open a backup copy of the document.");
  };
  if (byId_.Size() != size_t(count_)) {
    // Find the first duplicate to name it.
    size_t pos = 0;
    for (int i = first_; i >= 0; i = nodes_[size_t(i)].after, ++pos)
      if (_IndexOfID(_At(i).id) != i) fail(pos, "duplicate block identifier");
  }
  int32_t expectedStart = dataStart_;
  size_t used = 0;
  size_t pos = 0;
  for (int i = first_; i >= 0; i = nodes_[size_t(i)].after, ++pos) {
    const TBlockIndexEntry& b = _At(i);
    if (b.start != expectedStart) fail(pos, "blocks are not contiguous");
    if (b.end <= b.start) fail(pos, "empty or reversed block");
    if (b.end > limit) fail(pos, "block reaches beyond the data area");
    if (b.id <= 0) fail(pos, "invalid block identifier");
    if (b.idle) {
      if (b.prev != -1 || b.next != -1) fail(pos, "idle block with links");
      if (nodes_[size_t(i)].before >= 0 && _At(nodes_[size_t(i)].before).idle)
        fail(pos, "two idle blocks side by side");
      if (nodes_[size_t(i)].after < 0) fail(pos, "idle block at the end");
    } else {
      ++used;
      if (b.next != -1) {
        const TBlockIndexEntry* n = _FindBlock(b.next);
        if (!n || n->idle || n->prev != b.id) fail(pos, "broken chain link");
      }
      if (b.prev != -1) {
        const TBlockIndexEntry* p = _FindBlock(b.prev);
        if (!p || p->idle || p->next != b.id) fail(pos, "broken chain link");
      }
    }
    expectedStart = b.end;
  }
  // Links agree both ways, so every chain walked from a head is a simple
  // path; a used block no head reaches sits on a circle.
  size_t reached = 0;
  for (int i = first_; i >= 0; i = nodes_[size_t(i)].after) {
    const TBlockIndexEntry& b = _At(i);
    if (b.idle || b.prev != -1) continue;
    for (const TBlockIndexEntry* c = &b; c; c = c->next == -1 ? nullptr : _FindBlock(c->next)) {
      if (++reached > used) break;
    }
  }
  if (reached != used) fail(0, "chain runs in a circle");
}

// ---- storing ----

int TLinearStorage::_CollectIdleBlocks_Index() const {
  if (idle_.empty()) return -1;
  const int index = idle_.begin()->second;
  const TBlockIndexEntry& b = _At(index);
  if (b.prev != -1 || b.next != -1) ThrowFatal();
  return index;
}

int TLinearStorage::_FillIdleBlock_Index(int index, TMyStream& src, int len) {
  stream_->SetPosition(_At(index).start);
  CopyExactly(src, *stream_, len);
  TBlockIndexEntry& b = _At(index);
  const int32_t oldEnd = b.end;
  b.end = b.start + len;
  b.idle = true;
  b.prev = b.next = -1;
  // Taken for this store: out of the free-block index until the store
  // links it, or gives it back when it fails.
  _IdleDrop(index);
  if (oldEnd <= b.end) return -1;
  TBlockIndexEntry rest;
  rest.id = _GetUniqueID();
  rest.start = b.end;
  rest.end = oldEnd;
  return _InsertAfter(index, rest);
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

int TLinearStorage::_SplitIdle(int index, int32_t offset) {
  TBlockIndexEntry right;
  right.id = _GetUniqueID();
  right.start = offset;
  right.end = _At(index).end;
  _At(index).end = offset;
  _IdleRefresh(index);
  return _InsertAfter(index, right);
}

bool TLinearStorage::IsRangeWritable(int32_t from, int32_t to) const {
  int32_t s = 0, e = 0;
  return from < to && _FirstWritable(from, to, &s, &e) && s == from && e == to;
}

bool TLinearStorage::IsWritable(int32_t offset) const {
  int32_t s = 0, e = 0;
  return offset < INT32_MAX && _FirstWritable(offset, offset + 1, &s, &e);
}

void TLinearStorage::MarkSaved() {
  saved_.clear();
  for (int i = first_; i >= 0; i = nodes_[size_t(i)].after) {
    const TBlockIndexEntry& b = _At(i);
    if (b.idle) continue;
    if (!saved_.empty() && saved_.back().second >= b.start)
      saved_.back().second = std::max(saved_.back().second, b.end);
    else
      saved_.emplace_back(b.start, b.end);
  }
  _IdleRebuild();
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
    TBlockIndexEntry gap;
    gap.id = _GetUniqueID();
    gap.start = dataEnd;
    gap.end = at;
    _InsertAfter(last_, gap);
  }
  TBlockIndexEntry b;
  b.id = _GetUniqueID();
  b.start = at;
  b.end = at + len;
  const int index = _InsertAfter(last_, b);
  // Taken for this store, like a filled idle block.
  _IdleDrop(index);
  return index;
}

void TLinearStorage::_LinkChain_Index(const std::vector<int>& indexes) {
  if (indexes.empty()) ThrowFatal();
  TBlockIndexEntry* prev = nullptr;
  for (int i : indexes) {
    TBlockIndexEntry* b = &_At(i);
    b->idle = false;
    b->prev = prev ? prev->id : -1;
    b->next = -1;
    if (prev) prev->next = b->id;
    prev = b;
    _IdleRefresh(i);
  }
}

int TLinearStorage::_AppendStream_Index(TMyStream& src, int count) {
  _CheckReadonly();
  int64_t available = int64_t(src.GetSize()) - src.GetPosition();
  if (count >= 0) available = std::min<int64_t>(available, count);
  if (available < 1) return -1;
  int remaining = int(available);

  std::vector<int> noted;
  try {
    // First fit in file order: the stream spreads over every idle block from
    // the start of the file until it fits. Bytes the table on disk still
    // holds are skipped: the block is split around them and only its other
    // runs are filled. The free-block index holds exactly the idle blocks
    // with such runs, in file order; a block taken leaves it, and the idle
    // remainder of a block lands in it right where the search goes on.
    while (remaining > 0) {
      int i = _CollectIdleBlocks_Index();
      if (i < 0) break;
      int32_t s = 0, e = 0;
      if (!_FirstWritable(_At(i).start, _At(i).end, &s, &e)) ThrowFatal();
      if (s > _At(i).start) i = _SplitIdle(i, s);
      const int len = std::min(int(e - s), remaining);
      _FillIdleBlock_Index(i, src, len);
      noted.push_back(i);
      remaining -= len;
    }
    if (remaining > 0) noted.push_back(_AppendStreamData_Index(src, remaining));
  } catch (...) {
    // Blocks filled so far stay idle; put the idle invariants back.
    try {
      _NormalizeIdle();
      _IdleRebuild();
    } catch (...) {
    }
    throw;
  }
  _LinkChain_Index(noted);
  return noted.front();
}

int TLinearStorage::AppendStream(TMyStream& src, int count) {
  const int index = _AppendStream_Index(src, count);
  return index < 0 ? -1 : _At(index).id;
}

void TLinearStorage::_NormalizeIdle() {
  for (int i = first_; i >= 0;) {
    const int next = nodes_[size_t(i)].after;
    if (next >= 0 && _At(i).idle && _At(next).idle) {
      _At(i).end = _At(next).end;
      _Erase(next);
      _IdleRefresh(i);
    } else {
      i = next;
    }
  }
  if (last_ >= 0 && _At(last_).idle) _MergeIdleBlock_Index(last_);
}

// ---- reading ----

std::vector<int> TLinearStorage::_CollectChainIDs(int id) const {
  std::vector<int> ids;
  const size_t bound = size_t(count_) + 1;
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
  int index = _IndexOfID(id);
  while (index >= 0 && out.size() < size_t(count_)) {
    out.push_back(index);
    const int32_t next = _At(index).next;
    index = next < 0 ? -1 : _IndexOfID(next);
  }
  return out;
}

bool TLinearStorage::ReadStream(int id, TMyStream& dest) const {
  if (_IndexOfID(id) < 0) return false;
  std::lock_guard<std::mutex> reading(readMutex_);
  for (int i : _CollectChainIndexes(id)) {
    const TBlockIndexEntry& b = _At(i);
    stream_->SetPosition(b.start);
    CopyExactly(*stream_, dest, b.Size());
  }
  return true;
}

int TLinearStorage::GetStreamSize(int id) const {
  int64_t total = 0;
  for (int i : _CollectChainIndexes(id)) total += _At(i).Size();
  return int(std::min<int64_t>(total, INT32_MAX));
}

unsigned TLinearStorage::GetStreamCheckSum(int id) const {
  unsigned value = 0;
  std::lock_guard<std::mutex> reading(readMutex_);
  for (int i : _CollectChainIndexes(id)) {
    const TBlockIndexEntry& b = _At(i);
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
  TBlockIndexEntry& b = _At(index);
  b.idle = true;
  b.prev = b.next = -1;
  if (_MergeIdleBlock_Index(index) == 0) _IdleRefresh(index);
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
    if (_At(index).idle) continue;
    _FreeBlock_Index(index);
  }
  return int(ids.size());
}

int TLinearStorage::_MergeIdleBlock_Index(int index) {
  if (index < 0 || size_t(index) >= nodes_.size()) return -1;
  int r = 0;
  int i = index;
  const int after = nodes_[size_t(i)].after;
  if (after >= 0 && _At(after).idle) {
    _At(i).end += _At(after).Size();
    _Erase(after);
    r |= 1;
  }
  const int before = nodes_[size_t(i)].before;
  if (before >= 0 && _At(before).idle) {
    _At(before).end += _At(i).Size();
    _Erase(i);
    i = before;
    r |= 2;
  }
  if (nodes_[size_t(i)].after < 0) {
    // Cut the file at the block's start rather than "size minus the block's
    // size": the same when the file ends at the data end, and still right
    // when something (a block table) lies behind it.
    // Nor below what the table on disk holds: without the FAT's block behind
    // the data (a bare storage), the last saved chain may be the one freed.
    const int32_t start = _At(i).start;
    _Erase(i);
    if (!keepStreamSize_) {
      const int32_t savedEnd = _SavedEnd();
      stream_->SetSize(savedEnd > start ? std::max(start, std::min(savedEnd, stream_->GetSize())) : start);
    }
    r |= 4;
  } else if (r) {
    _IdleRefresh(i);
  }
  return r;
}

// ---- compaction ----

int TLinearStorage::_FillFirstIdleBlock_Index(int from, int fromPos, int* next, int* nextPos) {
  int i = from < 0 ? first_ : from;
  int pos = from < 0 ? 0 : fromPos;
  for (; i >= 0 && !_At(i).idle; i = nodes_[size_t(i)].after) ++pos;
  if (i < 0) return -1;
  const int si = nodes_[size_t(i)].after;
  if (si < 0) {
    // Only a damaged table ends with an idle block: drop it and stop.
    _MergeIdleBlock_Index(i);
    return -1;
  }
  TBlockIndexEntry& r = _At(i);
  TBlockIndexEntry& s = _At(si);
  const int d = r.Size();
  const int moved = MoveStreamData(*stream_, s.start, s.Size(), d);
  if (moved != s.Size()) {
    throw EMyLocaleException(
        "TLinearStorage.MoveDataFailure", "Move stream data block failure!",
        "TLinearStorage::_FillFirstIdleBlock_Index()", MyFormatText("FreeBlock = %d\nOffsetMove = %d", pos, d).c_str(),
        "Unfortunately, if you see this, I bet the package would have been corrupted very probably.");
  }
  const int sSize = s.Size();
  _IdleDrop(i);
  s.start -= d;
  s.end -= d;
  r.start += sSize;
  r.end += sSize;
  // The two trade places in the file order; each keeps its node, so the
  // identifier index stays as it is.
  _Unlink(si);
  _LinkBefore(si, i);
  _IdleRefresh(i);
  // Everything up to the block just moved is used: the next search starts
  // there.
  *next = si;
  *nextPos = pos;
  _MergeIdleBlock_Index(i);
  return pos;
}

void TLinearStorage::_RelocateToEnd_Index(int index) {
  const TBlockIndexEntry block = _At(index);
  const int32_t dataEnd = GetDataEnd();
  const int32_t at = std::max(dataEnd, _SavedEnd());
  if (int64_t(at) + block.Size() > INT32_MAX) {
    throw EMyLocaleException(
        "TLinearStorage.AppendOutOfStorageCapacity",
        "Out of storage capacity while appending data.\nAlso maybe network connection errors, or other file I/O "
        "errors !",
        "TLinearStorage::_AppendStreamData_Index()",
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
  // The old place takes a fresh identifier and becomes idle; the block
  // keeps its own at the end of the table.
  _Rekey(index, _GetUniqueID());
  TBlockIndexEntry& old = _At(index);
  old.idle = true;
  old.prev = old.next = -1;
  if (at > dataEnd) {
    TBlockIndexEntry gap;
    gap.id = _GetUniqueID();
    gap.start = dataEnd;
    gap.end = at;
    _InsertAfter(last_, gap);
  }
  TBlockIndexEntry moved = block;
  moved.start = at;
  moved.end = at + block.Size();
  _InsertAfter(last_, moved);
  if (_MergeIdleBlock_Index(index) == 0) _IdleRefresh(index);
}

int TLinearStorage::CompactPass(OptimizeProgressCallback callback, intptr_t userValue, int blockCount, int* steps,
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
  // Everything before the block just moved is used, so the next search for
  // an idle block may start there.
  int from = -1, fromPos = 0;
  while (!*stop) {
    int i = from < 0 ? first_ : from;
    int pos = from < 0 ? 0 : fromPos;
    for (; i >= 0 && !_At(i).idle; i = nodes_[size_t(i)].after) ++pos;
    const int si = i < 0 ? -1 : nodes_[size_t(i)].after;
    if (si < 0) {
      // Only a damaged table ends with an idle block: drop it.
      if (i >= 0) _MergeIdleBlock_Index(i);
      *compact = true;
      break;
    }
    const TBlockIndexEntry& r = _At(i);
    const int32_t size = _At(si).Size();
    // The free bytes at the front of the idle block: those the table on
    // disk gives to nothing. Places that blocks left in this pass lie
    // behind them and stay held until the next save.
    int32_t freeStart = 0, freeEnd = 0;
    const bool front = _FirstWritable(r.start, r.end, &freeStart, &freeEnd) && freeStart == r.start;
    if (budget < 0) budget = std::max<int64_t>(1 << 20, front ? freeEnd - freeStart : 0);
    // The new place must be free on disk: in a saved block's own old place
    // too, so a block never slides over itself there.
    int step = pos;
    if (IsRangeWritable(r.start, r.start + size)) {
      step = _FillFirstIdleBlock_Index(i, pos, &from, &fromPos);
    } else if (_At(si).start < passEnd && (moves == 0 || budget >= size)) {
      // The idle block in front survives: its old place merges into it.
      _RelocateToEnd_Index(si);
      budget -= size;
      from = i;
      fromPos = pos;
    } else {
      break;
    }
    ++moves;
    ++*steps;
    if (callback) callback(blockCount, *steps, step, userValue, stop);
  }
  return moves;
}

int TLinearStorage::OptimizeForSize(OptimizeProgressCallback callback, intptr_t userValue) {
  _CheckReadonly();
  int steps = 0;
  bool stop = false, compact = false;
  CompactPass(callback, userValue, GetBlockCount(), &steps, &stop, &compact);
  return steps;
}

// ---- the block of the FAT region ----

bool TLinearStorage::AddZeroID(int start, int end) {
  if (_FindBlock(0)) return false;
  TBlockIndexEntry b;
  b.idle = false;
  b.id = 0;
  b.start = start;
  b.end = end;
  _InsertAfter(last_, b);
  return true;
}

bool TLinearStorage::ReleaseZeroID() {
  const int index = _IndexOfID(0);
  if (index < 0) return false;
  _CheckReadonly();
  _Rekey(index, _GetUniqueID());
  _FreeBlock_Index(index);
  return true;
}

// ---- sizes ----

int TLinearStorage::GetDataEnd() const { return last_ < 0 ? dataStart_ : _At(last_).end; }

int TLinearStorage::GetTotalSize() const {
  int64_t total = 0;
  for (int i = first_; i >= 0; i = nodes_[size_t(i)].after) total += _At(i).Size();
  return int(std::min<int64_t>(total, INT32_MAX));
}

int TLinearStorage::GetFragmentSize() const {
  int64_t total = 0;
  for (int i = first_; i >= 0; i = nodes_[size_t(i)].after)
    if (_At(i).idle) total += _At(i).Size();
  return int(std::min<int64_t>(total, INT32_MAX));
}

// ---- snapshots ----

TLinearStorage::Snapshot TLinearStorage::TakeSnapshot() const {
  Snapshot s;
  TakeSnapshot(s);
  return s;
}

void TLinearStorage::TakeSnapshot(Snapshot& into) const {
  into.nextID = nextID_;
  into.blocks.clear();
  into.blocks.reserve(size_t(count_));
  for (int i = first_; i >= 0; i = nodes_[size_t(i)].after) into.blocks.push_back(_At(i));
}

void TLinearStorage::RestoreSnapshot(const Snapshot& snapshot) {
  nodes_.assign(snapshot.blocks.size(), TNode{});
  for (size_t i = 0; i < snapshot.blocks.size(); ++i) nodes_[i].b = snapshot.blocks[i];
  _RelinkAll();
  nextID_ = snapshot.nextID;
}
