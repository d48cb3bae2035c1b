#include "storage/entry_base.h"

#include <algorithm>
#include <string>
#include <mutex>
#include <random>

#include "common/my_exception.h"
#include "common/my_stream.h"
#include "common/my_tools.h"
#include "storage/folder_entry.h"
#include "storage/memory_reader.h"
#include "storage/record_writer.h"
#include "storage/struct_storage.h"

namespace {

// Live entries, so the exported interface can refuse a stale or foreign
// handle instead of following it.
std::mutex g_liveMutex;
TFlatSet& LiveEntries() {
  static TFlatSet live;
  return live;
}
uint64_t LiveKey(const void* p) { return uint64_t(reinterpret_cast<uintptr_t>(p)); }

constexpr const char* kRemovedMark = ".~.";

// The position of a removed suffix (".~." followed by decimal digits up to
// the end), or -1.
int RemovedSuffixPos(const char* name) {
  int pos = StrFindLast(name, kRemovedMark, true);
  if (pos < 0) return -1;
  const char* digits = name + pos + 3;
  if (!*digits) return -1;
  for (const char* p = digits; *p; ++p)
    if (*p < '0' || *p > '9') return -1;
  return pos;
}

FILETIME ReadFileTime(TMemoryReader& from) {
  FILETIME t;
  t.dwLowDateTime = uint32_t(from.Int32());
  t.dwHighDateTime = uint32_t(from.Int32());
  return t;
}

// Bytes: "String field" in storage/package_format.h.
// A stored text: key byte, int32 length, the bytes XORed with the key
// (a key of 0 leaves them as they are); a length of 0 or less is empty.
bool IsWriterKey(unsigned char key) { return (key >= 1 && key <= 126) || key == 255; }

// Returns the number of bytes stored; the text ends at the first zero byte
// among them.
int32_t ReadText(TMemoryReader& from, TEntryText& text) {
  const unsigned char key = from.Byte();
  const int32_t n = from.Int32();
  if (n <= 0) {
    text = "";
  } else {
    from.Need(n);  // the length comes from the file: checked before allocating
    char* buffer = text.Reserve(n);
    const unsigned char* p = from.Take(n);
    for (int32_t i = 0; i < n; ++i) buffer[i] = char(p[i] ^ key);
    text.Finish(n);
  }
  // Written back with the same key, unless it is one the writer never draws
  // (0 from an unscrambled file): then the next write draws one.
  text.SetKey(IsWriterKey(key) ? key : 0);
  return std::max(n, 0);
}

// Names are stored without a terminator: a zero byte inside one would cut
// it short, and the entry would answer to another entry's name.
void CheckNoZeroInName(const TEntryText& name, int32_t stored) {
  if (name.Length() == stored) return;
  std::string shown;
  for (int32_t i = 0; i < stored && shown.size() < 200; ++i) {
    const char c = name.c_str()[i];
    shown += static_cast<unsigned char>(c) < 32 ? '?' : c;
  }
  ThrowDamagedPackage("_TEntryBase::LoadFromStream()",
                      ("an entry is named '" + shown + "', which holds a zero byte").c_str());
}

// Scramble keys only need to vary (the key is stored with the text): 1..126
// or 255, never 0.
unsigned char NextTextKey() {
  thread_local uint64_t state = (uint64_t(std::random_device{}()) << 32) | std::random_device{}() | 1;
  state ^= state << 13;  // xorshift64: cheap, and the keys vary
  state ^= state >> 7;
  state ^= state << 17;
  const unsigned char key = static_cast<unsigned char>((state >> 32) % 127);
  return key == 0 ? 255 : key;
}

// Bytes: "String field" in storage/package_format.h.
void WriteText(TRecordWriter& to, const char* text, int n, unsigned char key) {
  char* out = to.Grow(size_t(5 + n));
  out[0] = char(key);
  out[1] = char(n);
  out[2] = char(n >> 8);
  out[3] = char(n >> 16);
  out[4] = char(n >> 24);
  for (int i = 0; i < n; ++i) out[5 + i] = char(uint8_t(text[i]) ^ key);
}

// The root's name is always written as "_root"; its loaded name keeps the key.
unsigned char RootKey(const TEntryText& name) {
  if (name.Key() == 0) name.SetKey(NextTextKey());
  return name.Key();
}

// A text keeps its key from save to save; a new or changed one gets a fresh
// key here.
void WriteText(TRecordWriter& to, const TEntryText& text) {
  if (text.Key() == 0) text.SetKey(NextTextKey());
  WriteText(to, text.c_str(), text.Length(), text.Key());
}

}  // namespace

void CheckStructRecordVersion(unsigned version) {
  if (version == 1) return;
  throw EMyLocaleException(
      ".MeetLaterVerStream", "A later version required to load data from the stream !",
      "MyStructStorage::_NeedLaterVersion()", MyFormatText("StreamVer = %u", version).c_str(),
      "Generally,the later version of the program could load the old version data file, but the old program "
      "could not load new version data file. So you might have to download the latest program.");
}

void ThrowDamagedPackage(const char* where, const char* reason) {
  throw EMyLocaleException("MyStructStorage.DamagedPackage", "The package file is damaged and cannot be loaded!", where,
                           MyFormatText("Reason = %s", reason).c_str(),
                           "The file has probably been corrupted. Nothing was changed; please open a backup copy.");
}

void CheckLoadedEntryName(const char* name, const char* where) {
  // Every writer checks a name before it stores it, so a package holding
  // "../x" or "/etc/passwd" as a name was made by hand. "." and ".." pass
  // that check and stay loadable; nothing turns them into disk names.
  if (MyTools::HasEntryNameCharacters(name)) return;
  std::string shown;
  for (const char* p = name; *p && shown.size() < 200; ++p) shown += static_cast<unsigned char>(*p) < 32 ? '?' : *p;
  ThrowDamagedPackage(where, ("an entry is named '" + shown + "', which no entry name can be").c_str());
}

int32_t ReadRecordCount(TMemoryReader& from, int minRecordSize, const char* where) {
  int32_t n = from.Int32();
  if (n < 0) ThrowDamagedPackage(where, MyFormatText("negative record count %d", n).c_str());
  const int remaining = from.Remaining();
  if (int64_t(n) * minRecordSize > remaining)
    from.ThrowReadErr(int(std::min<int64_t>(int64_t(n) * minRecordSize, INT32_MAX)));
  return n;
}

void ReadFromMemoryOf(TMyStream& from, const std::function<void(TMemoryReader&)>& read) {
  const int start = from.GetPosition();
  const int rest = std::max(0, from.GetSize() - start);
  std::vector<unsigned char> bytes(static_cast<size_t>(rest));
  if (rest > 0) from.read(bytes.data(), rest);
  TMemoryReader reader(bytes.data(), rest, start, from.GetName());
  try {
    read(reader);
  } catch (...) {
    from.SetPosition(start + reader.Offset());
    throw;
  }
  from.SetPosition(start + reader.Offset());
}

_TEntryBase::_TEntryBase(TEntryKind kind, TStructStorage* storage, TFolderEntry* owner, const char* name)
    : storage_(storage), owner_(owner), kind_(kind), name_(name) {
  createTime_ = MyTools::GetSystemFileTime();
  modifyTime_ = createTime_;
  std::lock_guard<std::mutex> lock(g_liveMutex);
  LiveEntries().Insert(LiveKey(this));
  live_ = true;
}

_TEntryBase::_TEntryBase(TEntryKind kind, TStructStorage* storage, TEntryLoadTag)
    : storage_(storage), owner_(nullptr), kind_(kind) {}

_TEntryBase::~_TEntryBase() {
  if (!live_) return;
  std::lock_guard<std::mutex> lock(g_liveMutex);
  LiveEntries().Erase(LiveKey(this));
}

bool _TEntryBase::IsLiveEntry(const void* handle) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  return handle && LiveEntries().Contains(LiveKey(handle));
}

void _TEntryBase::_RegisterLive(const std::vector<_TEntryBase*>& entries) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  TFlatSet& live = LiveEntries();
  live.Reserve(live.Size() + entries.size());
  for (_TEntryBase* e : entries) {
    live.Insert(LiveKey(e));
    e->live_ = true;
  }
}

void _TEntryBase::_UnregisterLive(const std::vector<_TEntryBase*>& entries) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  TFlatSet& live = LiveEntries();
  for (_TEntryBase* e : entries) {
    if (!e->live_) continue;
    live.Erase(LiveKey(e));
    e->live_ = false;
  }
  live.ShrinkIfSparse();
}

// ---- storage access -------------------------------------------------------

bool _TEntryBase::_StorageReadOnly() const { return storage_->IsReadOnly(); }
bool _TEntryBase::_StorageLocked() const { return storage_->IsLocked(); }
void _TEntryBase::_MarkStorageModified() const { storage_->SetModified(true); }
TLinearStorage& _TEntryBase::_Linear() const { return storage_->GetLinearStorage(); }

void _TEntryBase::_ApplyChange() { storage_->ApplyChangeRule(); }

// ---- checks and changes ---------------------------------------------------

void _TEntryBase::_CheckReadonly() const {
  if ((attr_ & kEntryAttrReadOnly) || _StorageReadOnly())
    throw EMyLocaleException("_TEntryBase.ReadOnlyDVKFile", "Can not modify readonly dvk-file!",
                             "_TEntryBase::_CheckReadonly()", "", "");
  if (_StorageLocked())
    throw EMyLocaleException("_TEntryBase.LockedDVKFile", "Can not modify locked dvk-file!",
                             "_TEntryBase::_CheckReadonly()", "", "The storage is locked with password.");
}

void _TEntryBase::_AssignName(const char* name) {
  if (owner_) owner_->_IndexRemove(this);
  name_ = name;
  if (owner_) owner_->_IndexAdd(this);
}

int _TEntryBase::_SetName(const char* newName) {
  _CheckReadonly();
  TMyString params = "OldName = ";
  params += name_.c_str();
  params += "\nNewName = ";
  params += newName ? newName : "";
  const char* where = "_TEntryBase::_SetName()";
  if (!owner_)
    throw EMyLocaleException("_TEntryBase.RenameRootErr", "Can't rename root folder!", where, params.c_str(), "");
  if (!newName)
    throw EMyLocaleException("_TEntryBase.RenameArgErr", "Invalid new name pointer!", where, params.c_str(), "");
  if (!*newName)
    throw EMyLocaleException("_TEntryBase.NoEntryNameErr", "Can't empty entry name!", where, params.c_str(), "");
  if (StrCompare(name_.c_str(), newName, false) == 0) return 1;  // a change of case only is not applied
  if (owner_->EntryExists(newName))
    throw EMyLocaleException("_TEntryBase.EntryAlreadyExists", "The file/folder entry already exists!", where,
                             params.c_str(),
                             "The duplicate entry name is not allowed. Please try another unused entry name.");
  MyTools::CheckFileNameOK(newName);  // also refuses "." and ".."
  _AssignName(newName);
  _ApplyChange();
  return 1;
}

bool _TEntryBase::SetHint(const char* text) {
  _CheckReadonly();
  hint_ = text;
  modifyTime_ = MyTools::GetSystemFileTime();
  _ApplyChange();
  return true;
}

bool _TEntryBase::SetAttr(int32_t attr) {
  _CheckReadonly();
  attr_ = attr;
  modifyTime_ = MyTools::GetSystemFileTime();
  _ApplyChange();
  return true;
}

bool _TEntryBase::SetAppAttr(int32_t value) {
  _CheckReadonly();
  appAttr_ = value;
  modifyTime_ = MyTools::GetSystemFileTime();
  _ApplyChange();
  return true;
}

TMyString _TEntryBase::_RemovedName() const {
  TMyString base = name_.c_str();
  int cut = RemovedSuffixPos(base.c_str());
  if (cut >= 0) base.SetLength(cut);
  // At most one number per entry of the folder is taken, so this ends.
  for (int n = 1;; ++n) {
    TMyString candidate = base;
    candidate += kRemovedMark;
    candidate += TMyString(n, 10);
    if (!owner_ || !owner_->EntryExists(candidate.c_str())) return candidate;
  }
}

int _TEntryBase::MarkRemoved() {
  _CheckReadonly();
  if (!owner_) {
    TMyString params = "OldName = ";
    params += name_.c_str();
    params += "\nNewName = ";
    throw EMyLocaleException("_TEntryBase.RenameRootErr", "Can't rename root folder!", "_TEntryBase::_SetName()",
                             params.c_str(), "");
  }
  TMyString removed = _RemovedName();
  MyTools::CheckFileNameOK(removed.c_str());
  _AssignName(removed.c_str());
  attr_ |= kEntryAttrRemoved;
  _ApplyChange();
  return 1;
}

bool _TEntryBase::Unremove() {
  if (!(attr_ & kEntryAttrRemoved)) return false;
  _CheckReadonly();
  int cut = RemovedSuffixPos(name_.c_str());
  if (cut > 0 && owner_) {
    TMyString base = name_.c_str();
    base.SetLength(cut);
    if (!owner_->EntryExists(base.c_str())) _AssignName(base.c_str());
  }
  attr_ &= ~kEntryAttrRemoved;
  _ApplyChange();
  return true;
}

// ---- extras -----------------------------------------------------------------

bool _TEntryBase::InsertExtra(int pos, int32_t value) {
  pos = std::clamp(pos, 0, int(extras_.size()));
  std::vector<int32_t>& list = extras_.Edit();
  list.insert(list.begin() + pos, value);
  _MarkStorageModified();
  return true;
}

int _TEntryBase::SetExtra(int pos, int32_t value) {
  if (pos < 0 || pos >= int(extras_.size())) return 0;
  extras_.Edit()[size_t(pos)] = value;
  _MarkStorageModified();
  return 1;
}

bool _TEntryBase::AddExtra(int32_t value) {
  extras_.Edit().push_back(value);
  _MarkStorageModified();
  return true;
}

int _TEntryBase::DeleteExtra(int32_t value) {
  const int32_t* it = std::find(extras_.begin(), extras_.end(), value);
  if (it == extras_.end()) return 0;
  std::vector<int32_t>& list = extras_.Edit();
  list.erase(list.begin() + (it - extras_.begin()));
  _MarkStorageModified();
  return 1;
}

int _TEntryBase::DeleteExtraAt(int pos) {
  if (pos < 0 || pos >= int(extras_.size())) return 0;
  std::vector<int32_t>& list = extras_.Edit();
  list.erase(list.begin() + pos);
  _MarkStorageModified();
  return 1;
}

int32_t _TEntryBase::GetExtra(int pos, int32_t defaultValue) const {
  if (pos < 0 || pos >= int(extras_.size())) return defaultValue;
  return extras_[size_t(pos)];
}

void _TEntryBase::CopyPropertiesFrom(const _TEntryBase* other) {
  if (!other || other == this) return;
  hint_ = other->hint_;
  attr_ = other->attr_;
  modifyTime_ = other->modifyTime_;
  appAttr_ = other->appAttr_;
  extras_ = other->extras_;
}

// ---- record -------------------------------------------------------------------

size_t _TEntryBase::_RecordSize() const {
  const bool root = !owner_ && kind_ == TEntryKind::Folder;
  return 1 + 5 + size_t(root ? 5 : name_.Length()) + 5 + size_t(hint_.Length()) + 4 + 4 + 8 + 8 + 4 +
         4 * extras_.size();
}

// Bytes: "Entry base record" in storage/package_format.h.
void _TEntryBase::_WriteRecord(TRecordWriter& to) const {
  to.Byte(1);  // version
  // The root is always written as "_root", whatever name was loaded.
  if (!owner_ && kind_ == TEntryKind::Folder)
    WriteText(to, "_root", 5, RootKey(name_));
  else
    WriteText(to, name_);
  WriteText(to, hint_);
  to.Int32s(attr_, appAttr_, createTime_.dwLowDateTime, createTime_.dwHighDateTime, modifyTime_.dwLowDateTime,
            modifyTime_.dwHighDateTime, extras_.size());
  for (int32_t x : extras_) to.Int32(x);
}

// Bytes: "Entry base record" in storage/package_format.h.
void _TEntryBase::_ReadRecord(TMemoryReader& from) {
  CheckStructRecordVersion(from.Byte());
  if (owner_) {
    TEntryText name;
    const int32_t stored = ReadText(from, name);
    CheckNoZeroInName(name, stored);
    _AssignName(name.c_str());
  } else {
    const int32_t stored = ReadText(from, name_);
    CheckNoZeroInName(name_, stored);
  }
  ReadText(from, hint_);
  attr_ = from.Int32();
  appAttr_ = from.Int32();
  createTime_ = ReadFileTime(from);
  modifyTime_ = ReadFileTime(from);
  const int32_t n = ReadRecordCount(from, 4, "_TEntryBase::LoadFromStream()");
  if (n > 0) {
    std::vector<int32_t>& list = extras_.Edit();
    const size_t old = list.size();
    list.resize(old + size_t(n));
    for (int32_t i = 0; i < n; ++i) list[old + size_t(i)] = from.Int32();
  }
}

void _TEntryBase::SaveToStream(TMyStream& to) const {
  TRecordWriter w;
  _WriteRecord(w);
  to.write(w.Data(), w.Size());
}

void _TEntryBase::LoadFromStream(TMyStream& from) {
  ReadFromMemoryOf(from, [this](TMemoryReader& r) { _ReadRecord(r); });
}
