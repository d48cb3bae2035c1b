#pragma once
// _TEntryBase: what folders and files of a package's tree share: name, hint,
// attributes, application attribute, create and modify times, the extras,
// renaming, the recycle-bin mark and the writability check every change
// passes first.
//
// The change rule: after a change has been applied, the storage is marked
// modified and, unless it is in buffered mode, saved at once; a failing
// save is the change's failure while the change stays in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/file_time.h"
#include "common/my_string.h"
#include "storage/dvk_api.h"
#include "storage/entry_text.h"
#include "storage/flat_set.h"

class TMyStream;
class TMemoryReader;
class TRecordWriter;
class TStructStorage;
class TLinearStorage;

// Attribute bits the library itself reads.
constexpr int32_t kEntryAttrReadOnly = 2;
constexpr int32_t kEntryAttrRemoved = 4;

// Folders nested deeper than this are refused on load and on creation, so
// the library never writes a package it would not open again. The limit
// keeps every recursive walk of the tree (load, save, copy, purge) well
// inside a thread's stack, also in instrumented builds.
constexpr int kMaxFolderDepth = 2000;

enum class TEntryKind : uint8_t { Folder = 1, File = 2 };

// State shared by one load of a tree from a block table: the loaded block
// table to check stream identifiers against, the identifiers seen so far
// (a chain belongs to one file only) and the nesting depth.
struct TEntryLoadContext {
  const TLinearStorage* linear = nullptr;  // null: identifiers are not checked
  TFlatSet streamIds;
  int depth = 0;
};

// Selects the constructors a load uses: no name, no clock reading and no
// entry in the live set yet; the loaded tree is registered in one step.
struct TEntryLoadTag {};

// The extras of an entry. Most entries have none, so the list takes one
// pointer until the first value is added.
class TEntryExtras {
 public:
  TEntryExtras() = default;
  TEntryExtras(const TEntryExtras& other) { *this = other; }
  TEntryExtras& operator=(const TEntryExtras& other) {
    if (this != &other) list_ = other.size() ? std::make_unique<std::vector<int32_t>>(*other.list_) : nullptr;
    return *this;
  }
  size_t size() const { return list_ ? list_->size() : 0; }
  const int32_t* begin() const { return list_ ? list_->data() : nullptr; }
  const int32_t* end() const { return begin() + size(); }
  int32_t operator[](size_t i) const { return (*list_)[i]; }
  // The list, to change it.
  std::vector<int32_t>& Edit() {
    if (!list_) list_ = std::make_unique<std::vector<int32_t>>();
    return *list_;
  }

 private:
  std::unique_ptr<std::vector<int32_t>> list_;
};

class _TEntryBase {
 public:
  virtual ~_TEntryBase();
  _TEntryBase(const _TEntryBase&) = delete;
  _TEntryBase& operator=(const _TEntryBase&) = delete;

  // Whether handle points at an entry that is alive now (not yet destroyed).
  static bool IsLiveEntry(const void* handle);

  TEntryKind Kind() const { return kind_; }
  bool IsFolder() const { return kind_ == TEntryKind::Folder; }
  TStructStorage* GetStorage() const { return storage_; }
  TFolderEntry* GetOwner() const { return owner_; }
  const char* GetName() const { return name_.c_str(); }
  const char* GetHint() const { return hint_.c_str(); }
  int32_t GetAttr() const { return attr_; }
  int32_t GetAppAttr() const { return appAttr_; }
  bool IsRemoved() const { return (attr_ & kEntryAttrRemoved) != 0; }
  FILETIME GetCreateTime() const { return createTime_; }
  FILETIME GetModifyTime() const { return modifyTime_; }
  // Sets the modify time without the change rule (imports, copies).
  void SetModifyTime(FILETIME t) { modifyTime_ = t; }
  // Sets the create time without the change rule (a new version of an
  // entry that stays the same file for its user).
  void SetCreateTime(FILETIME t) { createTime_ = t; }

  // Changes. Each runs _CheckReadonly first, then the change rule.
  int _SetName(const char* newName);
  bool SetHint(const char* text);
  bool SetAttr(int32_t attr);
  bool SetAppAttr(int32_t value);
  // Renames to base + ".~." + the first free number and sets bit 4. The base
  // is the name without a removed suffix (".~." and decimal digits at its
  // end), so marking again moves on to the next free number.
  int MarkRemoved();
  // False when bit 4 is clear. Otherwise strips a removed suffix when the
  // name without it is free in the folder, and clears bit 4.
  bool Unremove();

  // Extras: integers only the caller reads. No writability check and no
  // save; the storage is only marked modified.
  bool InsertExtra(int pos, int32_t value);  // pos clamped into 0..count
  int SetExtra(int pos, int32_t value);      // 0 for a position outside
  bool AddExtra(int32_t value);
  int DeleteExtra(int32_t value);  // the first equal one
  int DeleteExtraAt(int pos);
  int32_t GetExtra(int pos, int32_t defaultValue) const;
  int ExtraCount() const { return int(extras_.size()); }

  // Copies hint, attributes, modify time, application attribute and extras;
  // name, create time and owner stay. A null other changes nothing.
  void CopyPropertiesFrom(const _TEntryBase* other);

  // Fails with "_TEntryBase.ReadOnlyDVKFile" (bit 2 or a read-only storage)
  // or "_TEntryBase.LockedDVKFile".
  void _CheckReadonly() const;

  // The entry base record: version 1, name, hint, attributes, application
  // attribute, create and modify time, extras.
  void SaveToStream(TMyStream& to) const;
  void LoadFromStream(TMyStream& from);
  void _WriteRecord(TRecordWriter& to) const;
  void _ReadRecord(TMemoryReader& from);
  // Bytes _WriteRecord appends.
  size_t _RecordSize() const;

 protected:
  _TEntryBase(TEntryKind kind, TStructStorage* storage, TFolderEntry* owner, const char* name);
  _TEntryBase(TEntryKind kind, TStructStorage* storage, TEntryLoadTag);

  // The live set, for entries made by a load (see TEntryLoadTag): all of
  // entries are added, or removed, under one lock.
  static void _RegisterLive(const std::vector<_TEntryBase*>& entries);
  static void _UnregisterLive(const std::vector<_TEntryBase*>& entries);
  bool IsRegisteredLive() const { return live_; }

  // The change rule.
  void _ApplyChange();
  // The storage's state, read and changed in one place.
  bool _StorageReadOnly() const;
  bool _StorageLocked() const;
  void _MarkStorageModified() const;
  TLinearStorage& _Linear() const;

  // Sets the name and keeps the owner's name index current; no checks.
  void _AssignName(const char* name);
  // The name this entry would get when marked removed now.
  TMyString _RemovedName() const;

  TStructStorage* storage_;
  TFolderEntry* owner_;

 private:
  friend class TFolderEntry;

  // Ordered so that no padding falls between the fields: an entry is made
  // once for every item and attachment of a document.
  TEntryKind kind_;
  bool live_ = false;  // in the live set
  TEntryText name_;
  TEntryText hint_;
  int32_t attr_ = 0;
  int32_t appAttr_ = 0;
  FILETIME createTime_{};
  FILETIME modifyTime_{};
  TEntryExtras extras_;
};

// Throws ".MeetLaterVerStream" for a record version byte other than 1 of the
// header, entry, file and folder records.
void CheckStructRecordVersion(unsigned version);

// Fails a load with "MyStructStorage.DamagedPackage" naming the reason.
[[noreturn]] void ThrowDamagedPackage(const char* where, const char* reason);
// A name read from a package: one that breaks the characters entry names
// keep to fails as damage.
void CheckLoadedEntryName(const char* name, const char* where);

// Reads an int32 count of records of at least minRecordSize bytes each and
// checks it against the bytes left in the stream.
int32_t ReadRecordCount(TMemoryReader& from, int minRecordSize, const char* where);

// Runs read over a memory copy of the rest of from, then moves from's
// position behind what read consumed (also when it fails).
void ReadFromMemoryOf(TMyStream& from, const std::function<void(TMemoryReader&)>& read);
