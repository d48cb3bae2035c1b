#include "storage/folder_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "common/ascii_case.h"
#include "common/my_exception.h"
#include "common/my_stream.h"
#include "common/my_tools.h"
#include "storage/calc_pwd_hash.h"
#include "storage/linear_storage.h"
#include "storage/memory_reader.h"
#include "storage/record_writer.h"
#include "storage/struct_storage.h"

namespace {

// Smallest record sizes, to check counts read from a package against the
// bytes that are left: an entry base with empty texts and no extras, then
// the folder or file fields around it.
constexpr int kMinEntryBaseSize = 1 + 5 + 5 + 4 + 4 + 8 + 8 + 4;
constexpr int kMinFolderRecordSize = 1 + kMinEntryBaseSize + 4 + 4 + 4;
constexpr int kMinFileRecordSize = 1 + kMinEntryBaseSize + 5 * 4;

constexpr int kFreshNameRange = 0x8000;
constexpr int kFreshNameRandomTries = 64;

// One generator per thread: two threads, each with its own document, never
// share one.
std::mt19937& FreshNameRandom() {
  thread_local std::mt19937 gen{std::random_device{}()};
  return gen;
}

TMyString FolderParams(const TFolderEntry* f, const char* captionSep) {
  TMyString p = "FolderPath = ";
  p += f->GetPath();
  p += captionSep;
  p += f->GetHint();
  return p;
}

uint64_t Ft(FILETIME t) { return FileTimeToU64(t); }

int CompareHintCase(const TFolderEntry* a, const TFolderEntry* b, bool caseSensitive) {
  return StrCompare(a->GetHint(), b->GetHint(), caseSensitive);
}
int CompareCreate(const TFolderEntry* a, const TFolderEntry* b, bool) {
  uint64_t x = Ft(a->GetCreateTime()), y = Ft(b->GetCreateTime());
  return x < y ? -1 : x > y ? 1 : 0;
}
int CompareModify(const TFolderEntry* a, const TFolderEntry* b, bool) {
  uint64_t x = Ft(a->GetModifyTime()), y = Ft(b->GetModifyTime());
  return x < y ? -1 : x > y ? 1 : 0;
}

}  // namespace

TFolderEntry::TFolderEntry(TStructStorage* storage, TFolderEntry* owner, const char* name)
    : _TEntryBase(TEntryKind::Folder, storage, owner, name) {
  if (!storage) {
    TMyString p = "FolderName = ";
    p += name;
    throw EMyLocaleException("TFolderEntry.FolderConstructErr", "TFolderEntry constructor parameters incorrect!",
                             "TFolderEntry::TFolderEntry()", p.c_str(),
                             "The author is so stupid to make this mistakes.");
  }
}

TFolderEntry::TFolderEntry(TStructStorage* storage, TEntryLoadTag tag)
    : _TEntryBase(TEntryKind::Folder, storage, tag) {}

TFolderEntry::~TFolderEntry() {
  // The whole tree leaves the live set under one lock; the entries' own
  // destructors then find nothing left to do.
  if (!IsRegisteredLive() || (folders_.empty() && files_.empty())) return;
  std::vector<_TEntryBase*> tree;
  _CollectTree(tree, true);
  _UnregisterLive(tree);
}

void TFolderEntry::_CollectTree(std::vector<_TEntryBase*>& out, bool withSelf) {
  if (withSelf) out.push_back(this);
  for (auto& f : files_) out.push_back(f.get());
  for (auto& f : folders_) f->_CollectTree(out, true);
}

// ---- name index -------------------------------------------------------------

void TFolderEntry::_IndexAdd(_TEntryBase* entry) { names_.Add(entry); }

void TFolderEntry::_IndexRemove(_TEntryBase* entry) { names_.Remove(entry); }

_TEntryBase* TFolderEntry::_FindAny(const char* name) const { return names_.Find(name); }

namespace {
// Among entries whose names differ only in case (only a package made by
// hand holds them), the one of exactly that name, so that each of them can
// be reached by its own name; else the first that matches ignoring case.
template <typename TList>
int IndexPreferringExactName(const TList& list, const char* name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (std::strcmp(list[i]->GetName(), name) == 0) return int(i);
  for (size_t i = 0; i < list.size(); ++i)
    if (StrCompare(list[i]->GetName(), name, false) == 0) return int(i);
  return -1;
}
}  // namespace

TFileEntry* TFolderEntry::FindFile(const char* name) const {
  _TEntryBase* e = _FindAny(name);
  if (!e) return nullptr;
  if (e != reinterpret_cast<_TEntryBase*>(1)) return e->IsFolder() ? nullptr : static_cast<TFileEntry*>(e);
  const int i = IndexPreferringExactName(files_, name);
  return i < 0 ? nullptr : files_[size_t(i)].get();
}

TFolderEntry* TFolderEntry::FindFolder(const char* name) const {
  _TEntryBase* e = _FindAny(name);
  if (!e) return nullptr;
  if (e != reinterpret_cast<_TEntryBase*>(1)) return e->IsFolder() ? static_cast<TFolderEntry*>(e) : nullptr;
  const int i = IndexPreferringExactName(folders_, name);
  return i < 0 ? nullptr : folders_[size_t(i)].get();
}

int TFolderEntry::IndexOfFile(const char* name) const {
  if (!_FindAny(name)) return -1;
  for (size_t i = 0; i < files_.size(); ++i)
    if (StrCompare(files_[i]->GetName(), name, false) == 0) return int(i);
  return -1;
}

int TFolderEntry::IndexOfFolder(const char* name) const {
  if (!_FindAny(name)) return -1;
  for (size_t i = 0; i < folders_.size(); ++i)
    if (StrCompare(folders_[i]->GetName(), name, false) == 0) return int(i);
  return -1;
}

bool TFolderEntry::EntryExists(const char* name) const { return _FindAny(name) != nullptr; }

int TFolderEntry::IndexOfEntry(const _TEntryBase* entry) const {
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i].get() == entry) return int(i);
  for (size_t i = 0; i < folders_.size(); ++i)
    if (folders_[i].get() == entry) return int(i);
  return -1;
}

// ---- creation and lookup -------------------------------------------------------

TFileEntry* TFolderEntry::GetFile(const char* name, bool create) {
  TFileEntry* f = FindFile(name);
  if (!f && create) f = NewFile(name);
  return f;
}

TFolderEntry* TFolderEntry::GetFolder(const char* name, bool create, GetPasswdCallback getpwd) {
  TFolderEntry* f = FindFolder(name);
  if (f) {
    f->CheckPasswd(getpwd);
    return f;
  }
  return create ? NewFolder(name) : nullptr;
}

TFolderEntry* TFolderEntry::NewFolder(const char* name) {
  _CheckReadonly();
  MyTools::CheckFileNameOK(name);
  if (EntryExists(name)) {
    TMyString p = "FolderName = ";
    p += name;
    throw EMyLocaleException("TFolderEntry.EntryExists", "The file/folder entry already exists!",
                             "TFolderEntry::NewFolder(const char* foldername)", p.c_str(),
                             "The duplicate entry name is not allowed, please try another entry name.");
  }
  if (Depth() + 1 > kMaxFolderDepth) {
    TMyString p = "FolderPath = ";
    p += GetPath();
    throw EMyLocaleException("TFolderEntry.NestingTooDeep", "Folders can not be nested any deeper!",
                             "TFolderEntry::NewFolder(const char* foldername)", p.c_str(), "");
  }
  folders_.push_back(std::make_unique<TFolderEntry>(storage_, this, name));
  TFolderEntry* f = folders_.back().get();
  _IndexAdd(f);
  _ApplyChange();
  return f;
}

TFileEntry* TFolderEntry::NewFile(const char* name) {
  _CheckReadonly();
  MyTools::CheckFileNameOK(name);
  if (EntryExists(name)) {
    TMyString p = "FileName = ";
    p += name;
    throw EMyLocaleException("TFolderEntry.EntryExists", "The file/folder entry already exists!",
                             "TFolderEntry::NewFile(const char* filename)", p.c_str(),
                             "The duplicate entry name is not allowed, please try another entry name.");
  }
  files_.push_back(
      std::make_unique<TFileEntry>(storage_, this, name, storage_->GetDefPackMethod(), storage_->GetDefPackLevel()));
  TFileEntry* f = files_.back().get();
  _IndexAdd(f);
  _ApplyChange();
  return f;
}

// ---- passwords ------------------------------------------------------------------

void TFolderEntry::CheckPasswd(GetPasswdCallback getpwd) {
  if (unlocked_ || pwdHash_ == 0) return;
  const char* answer = nullptr;
  if (getpwd) {
    TMyString path = GetPath();
    try {
      answer = getpwd(path.c_str(), GetHint(), 0);
    } catch (...) {
      answer = "";  // a failing prompt counts as the empty answer
    }
    if (!answer)
      throw EMyLocaleException(".Process.Cancelled", "Password entering canceled!",
                               "TFolderEntry::CheckPasswd(GetPasswdCallback getpwd)", "", "");
  }
  _CheckPasswd(answer);
}

void TFolderEntry::_CheckPasswd(const char* password) {
  if (unlocked_ || pwdHash_ == 0) return;
  if (CalcPwdHash(password) != pwdHash_)
    throw EMyLocaleException(
        "TFolderEntry.IncorrectFolderPasswd", "Incorrect folder password !",
        "TFolderEntry::_CheckPasswd(const char* pwd)", FolderParams(this, "\nFolderCaption = ").c_str(),
        "Keep in mind that the password is case sensitive, please check the password you entered or the 'CapsLock' "
        "key status.");
  unlocked_ = true;
}

bool TFolderEntry::SetPasswd(const char* password) {
  _CheckReadonly();
  int32_t hash = CalcPwdHash(password);
  if (hash != pwdHash_) {
    pwdHash_ = hash;
    _MarkStorageModified();
  }
  unlocked_ = true;
  return true;
}

bool TFolderEntry::PasswdOk(const char* password) const { return CalcPwdHash(password) == pwdHash_; }

// ---- path and counts ---------------------------------------------------------------

TMyString TFolderEntry::GetPath() const {
  std::vector<const TFolderEntry*> chain;
  for (const TFolderEntry* f = this; f->owner_; f = f->owner_) chain.push_back(f);
  TMyString path = "\\";
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    path += (*it)->GetName();
    path += "\\";
  }
  return path;
}

int TFolderEntry::Depth() const {
  int d = 0;
  for (const TFolderEntry* f = owner_; f; f = f->owner_) ++d;
  return d;
}

int TFolderEntry::SubtreeHeight() const {
  int height = 0;
  std::vector<std::pair<const TFolderEntry*, int>> todo{{this, 0}};
  while (!todo.empty()) {
    auto [f, d] = todo.back();
    todo.pop_back();
    height = std::max(height, d);
    for (auto& sub : f->folders_) todo.push_back({sub.get(), d + 1});
  }
  return height;
}

void TFolderEntry::_CheckNesting(const TFolderEntry* folder, const TFolderEntry* dest, const char* where) {
  if (dest->Depth() + 1 + folder->SubtreeHeight() <= kMaxFolderDepth) return;
  TMyString p = "FolderPath = ";
  p += dest->GetPath();
  throw EMyLocaleException("TFolderEntry.NestingTooDeep", "Folders can not be nested any deeper!", where, p.c_str(),
                           "");
}

bool TFolderEntry::IsSameOrBelow(const TFolderEntry* folder) const {
  for (const TFolderEntry* f = this; f; f = f->owner_)
    if (f == folder) return true;
  return false;
}

namespace {
bool MaskSelects(int32_t attr, int mask) {
  if (mask == -1) return true;
  if (mask == 0) return attr == 0;
  return (attr & mask) != 0;
}
}  // namespace

int TFolderEntry::FileCount(int mask) const {
  int n = 0;
  for (auto& f : files_) n += MaskSelects(f->GetAttr(), mask);
  return n;
}

int TFolderEntry::FolderCount(int mask) const {
  int n = 0;
  for (auto& f : folders_) n += MaskSelects(f->GetAttr(), mask);
  return n;
}

TFolderEntry::TEntryCounts TFolderEntry::CountEntries(bool recursive) const {
  TEntryCounts c;
  // Explicit stack: trees may be deep.
  std::vector<std::pair<const TFolderEntry*, bool>> todo{{this, false}};
  while (!todo.empty()) {
    auto [f, removed] = todo.back();
    todo.pop_back();
    for (auto& file : f->files_) {
      ++c.files;
      if (file->IsRemoved() || removed) ++c.removedFiles;
    }
    for (auto& sub : f->folders_) {
      ++c.folders;
      if (sub->IsRemoved()) ++c.removedFolders;
      if (recursive) todo.push_back({sub.get(), sub->IsRemoved()});
    }
  }
  return c;
}

bool TFolderEntry::Enumerate(EnumEntryCallback callback, bool recursive, intptr_t value) const {
  for (auto& f : files_)
    if (!callback(0, f->GetName(), f->GetHint(), f->GetAttr(), value)) return false;
  for (auto& f : folders_) {
    if (!callback(1, f->GetName(), f->GetHint(), f->GetAttr(), value)) return false;
    if (recursive && !f->Enumerate(callback, true, value)) return false;
  }
  return true;
}

// ---- sorting ---------------------------------------------------------------------

namespace {

// Stable merge sort that counts the pairs a bubble sort would exchange
// (i < j with cmp(a[i], a[j]) > 0): the same order and the same count as
// the bubble sort, in n log n.
template <typename T, typename Cmp>
int64_t MergeSortCount(std::vector<T>& v, std::vector<T>& tmp, size_t lo, size_t hi, Cmp& cmp) {
  if (hi - lo < 2) return 0;
  size_t mid = lo + (hi - lo) / 2;
  int64_t swaps = MergeSortCount(v, tmp, lo, mid, cmp) + MergeSortCount(v, tmp, mid, hi, cmp);
  size_t i = lo, j = mid, k = lo;
  while (i < mid && j < hi) {
    if (cmp(v[i], v[j]) > 0) {
      swaps += int64_t(mid - i);
      tmp[k++] = std::move(v[j++]);
    } else {
      tmp[k++] = std::move(v[i++]);
    }
  }
  while (i < mid) tmp[k++] = std::move(v[i++]);
  while (j < hi) tmp[k++] = std::move(v[j++]);
  for (size_t x = lo; x < hi; ++x) v[x] = std::move(tmp[x]);
  return swaps;
}

}  // namespace

int TFolderEntry::_SortBy(int (*compare)(const TFolderEntry*, const TFolderEntry*, bool), bool ascending,
                          bool caseSensitive, bool recursive) {
  _CheckReadonly();
  auto cmp = [&](const std::unique_ptr<TFolderEntry>& a, const std::unique_ptr<TFolderEntry>& b) {
    int r = compare(a.get(), b.get(), caseSensitive);
    return ascending ? r : -r;
  };
  std::vector<std::unique_ptr<TFolderEntry>> tmp(folders_.size());
  int64_t swaps = MergeSortCount(folders_, tmp, 0, folders_.size(), cmp);
  if (swaps > 0) _MarkStorageModified();
  if (recursive)
    for (auto& f : folders_) swaps += f->_SortBy(compare, ascending, caseSensitive, true);
  return int(std::min<int64_t>(swaps, INT32_MAX));
}

int TFolderEntry::SortByHint(bool ascending, bool caseSensitive, bool recursive) {
  return _SortBy(CompareHintCase, ascending, caseSensitive, recursive);
}
int TFolderEntry::SortByCreateTime(bool ascending, bool recursive) {
  return _SortBy(CompareCreate, ascending, false, recursive);
}
int TFolderEntry::SortByModifyTime(bool ascending, bool recursive) {
  return _SortBy(CompareModify, ascending, false, recursive);
}

// ---- moving ----------------------------------------------------------------------

int TFolderEntry::MoveChild(_TEntryBase* entry, int position) {
  _CheckReadonly();
  auto move = [&](auto& list) -> int {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].get() != entry) continue;
      if (position == int(i)) return position;
      int target = std::clamp(position, 0, int(list.size()) - 1);
      auto item = std::move(list[i]);
      list.erase(list.begin() + ptrdiff_t(i));
      list.insert(list.begin() + target, std::move(item));
      _ApplyChange();
      return target;
    }
    return -2;
  };
  int r = move(files_);
  if (r == -2) r = move(folders_);
  return r == -2 ? -1 : r;
}

std::unique_ptr<_TEntryBase> TFolderEntry::_Detach(_TEntryBase* entry) {
  std::unique_ptr<_TEntryBase> out;
  if (entry->IsFolder()) {
    auto it = std::find_if(folders_.begin(), folders_.end(), [&](auto& p) { return p.get() == entry; });
    if (it == folders_.end()) return out;
    out.reset(it->release());
    folders_.erase(it);
  } else {
    auto it = std::find_if(files_.begin(), files_.end(), [&](auto& p) { return p.get() == entry; });
    if (it == files_.end()) return out;
    out.reset(it->release());
    files_.erase(it);
  }
  _IndexRemove(out.get());
  out->owner_ = nullptr;
  return out;
}

void TFolderEntry::_Insert(std::unique_ptr<_TEntryBase> entry, int position) {
  entry->owner_ = this;
  _IndexAdd(entry.get());
  if (entry->IsFolder()) {
    int at = std::clamp(position, 0, int(folders_.size()));
    folders_.insert(folders_.begin() + at, std::unique_ptr<TFolderEntry>(static_cast<TFolderEntry*>(entry.release())));
  } else {
    int at = std::clamp(position, 0, int(files_.size()));
    files_.insert(files_.begin() + at, std::unique_ptr<TFileEntry>(static_cast<TFileEntry*>(entry.release())));
  }
}

TMyString TFolderEntry::_FreshName(const TFolderEntry* dest) {
  char buf[16];
  for (int i = 0; i < kFreshNameRandomTries; ++i) {
    std::snprintf(buf, sizeof buf, "cpmv.%04x", unsigned(FreshNameRandom()() % kFreshNameRange));
    if (!dest->EntryExists(buf)) return buf;
  }
  // A crowded folder: take the first free one rather than draw for ever.
  for (int n = 0; n < kFreshNameRange; ++n) {
    std::snprintf(buf, sizeof buf, "cpmv.%04x", unsigned(n));
    if (!dest->EntryExists(buf)) return buf;
  }
  TMyString p = "FolderPath = ";
  p += dest->GetPath();
  throw EMyLocaleException("TFolderEntry.NoFreshNameErr", "No free name is left for the entry!",
                           "TFolderEntry::_FreshName()", p.c_str(), "");
}

TMyString TFolderEntry::_ResolveClash(TFolderEntry* dest, const char* name, int flags, GetPasswdCallback getpwd,
                                      bool fileFirst, const char* where) {
  if (!dest->EntryExists(name)) return name;
  if (flags & DVK_CPMV_FRESHNAME) return _FreshName(dest);
  if (flags & DVK_CPMV_MARKEXISTING) {
    _TEntryBase* existing = nullptr;
    if (fileFirst) existing = dest->FindFile(name);
    if (!existing) existing = dest->FindFolder(name) ? dest->GetFolder(name, false, getpwd) : nullptr;
    if (!existing) existing = dest->FindFile(name);
    int ok = 0;
    try {
      ok = existing ? existing->MarkRemoved() : 0;
    } catch (const EMyLocaleException&) {
      ok = 0;
    }
    if (!ok) throw EMyLocaleException("TFolderEntry.MarkRemoveErr", "Fails to mark entry removed!", where, "", "");
    return name;
  }
  throw EMyLocaleException("TFolderEntry.ActionOnExistErr", "Undefined action on entry existing!", where, "", "");
}

_TEntryBase* TFolderEntry::MoveTo(_TEntryBase* entry, TFolderEntry* dest, int position, int flags,
                                  GetPasswdCallback getpwd) {
  const char* where = "TFolderEntry::MoveTo()";
  _CheckReadonly();
  if (!entry || !dest)
    throw EMyLocaleException("TFolderEntry.MoveParamErr", "Invalid parameters detected!", where,
                             FolderParams(this, "\nFolderCaption=").c_str(), "");
  if (entry->owner_ != this || !EntryExists(entry->GetName())) {
    TMyString p = "EntryName = ";
    p += entry->GetName();
    p += "\nEntryCaption = ";
    p += entry->GetHint();
    throw EMyLocaleException("TFolderEntry.MoveFileNotExist", "The entry you want to move does not exist!", where,
                             p.c_str(), "");
  }
  if (dest == this) {
    int r = MoveChild(entry, position);
    return r < 0 ? nullptr : entry;
  }
  // Every check runs before anything changes.
  if (entry->IsFolder() && dest->IsSameOrBelow(static_cast<TFolderEntry*>(entry)))
    throw EMyLocaleException("TFolderEntry.MoveToSubErr", "Can't move the entry downto its sub folder!", where, "", "");
  if (entry->IsFolder()) _CheckNesting(static_cast<TFolderEntry*>(entry), dest, where);
  dest->_CheckReadonly();
  const bool clash = dest->EntryExists(entry->GetName());
  if (clash && (flags & DVK_CPMV_FRESHNAME)) entry->_CheckReadonly();  // it will be renamed
  TMyString newName = _ResolveClash(dest, entry->GetName(), flags, getpwd, false, where);

  std::unique_ptr<_TEntryBase> moving = _Detach(entry);
  if (newName != TMyString(entry->GetName())) entry->name_ = newName.c_str();  // not indexed while detached
  dest->_Insert(std::move(moving), position);
  _ApplyChange();
  return entry;
}

// ---- copying ---------------------------------------------------------------------

_TEntryBase* TFolderEntry::CopyTo(_TEntryBase* entry, TFolderEntry* dest, int position, int flags,
                                  GetPasswdCallback getpwd) {
  if (!entry || !dest)
    throw EMyLocaleException("TFolderEntry.CopyEntryParamErr", "Invalid parameters detected!", "TFolderEntry::CopyTo()",
                             "", "");
  if (dest == this && !(flags & DVK_CPMV_FRESHNAME)) return dest;
  // One save for the whole copy: the copied properties are set without the
  // change rule of their own.
  TBeginUpdate_StructStorage update(storage_);
  if (FindFile(entry->GetName()) == entry)
    return _CopyFileTo(static_cast<TFileEntry*>(entry), dest, position, flags, getpwd);
  if (FindFolder(entry->GetName()) == entry)
    return _CopyFolderTo(static_cast<TFolderEntry*>(entry), dest, position, flags, getpwd);
  throw EMyLocaleException("TFolderEntry.CopyEntryNotExist", "The entry you want to copy does not exist!",
                           "TFolderEntry::CopyTo()", "", "");
}

_TEntryBase* TFolderEntry::_CopyFileTo(TFileEntry* file, TFolderEntry* dest, int position, int flags,
                                       GetPasswdCallback getpwd) {
  const char* where = "TFolderEntry::_CopyFileTo()";
  if (!file || !dest)
    throw EMyLocaleException("TFolderEntry.CopyFileParamErr", "Invalid parameters detected!", where, "", "");
  if (dest == this && !(flags & DVK_CPMV_FRESHNAME)) return dest;
  if (!EntryExists(file->GetName()))
    throw EMyLocaleException("TFolderEntry.CopyFileNotExist", "The file you want to copy does not exist!", where, "",
                             "");
  dest->_CheckReadonly();
  TMyString name = _ResolveClash(dest, file->GetName(), flags, getpwd, false, where);
  TFileEntry* copy = dest->GetFile(name.c_str(), true);
  if (position >= 0) dest->MoveChild(copy, position);
  copy->CopyContentFrom(file);
  copy->CopyPropertiesFrom(file);
  return copy;
}

void TFolderEntry::_CopyFolderProperties(const TFolderEntry* from) {
  CopyPropertiesFrom(from);
  pwdHash_ = from->pwdHash_;
  unlocked_ = from->unlocked_;
}

TFolderEntry* TFolderEntry::_CopyFolderTo(TFolderEntry* folder, TFolderEntry* dest, int position, int flags,
                                          GetPasswdCallback getpwd) {
  const char* where = "TFolderEntry::_CopyFolderTo()";
  if (!folder || !dest)
    throw EMyLocaleException("TFolderEntry.CopyFolderParamErr", "Invalid parameters detected!", where, "", "");
  if (dest == this && !(flags & DVK_CPMV_FRESHNAME)) return dest;
  if (!EntryExists(folder->GetName()))
    throw EMyLocaleException("TFolderEntry.CopyFolderNotExist", "The folder you want to copy does not exist!", where,
                             "", "");
  // A copy into the folder itself would keep finding the copies it makes.
  if (dest->IsSameOrBelow(folder))
    throw EMyLocaleException("TFolderEntry.CopyToSubErr", "Can't copy the folder into itself or its sub folder!", where,
                             "", "");
  _CheckNesting(folder, dest, where);
  dest->_CheckReadonly();
  TMyString name = _ResolveClash(dest, folder->GetName(), flags, getpwd, true, where);
  TFolderEntry* copy = dest->GetFolder(name.c_str(), true, getpwd);
  if (position >= 0) dest->MoveChild(copy, position);
  if (!_CopyContents(folder, copy, flags, getpwd)) return nullptr;
  copy->_CopyFolderProperties(folder);
  return copy;
}

bool TFolderEntry::_CopyContents(TFolderEntry* src, TFolderEntry* dest, int flags, GetPasswdCallback getpwd) {
  if (!dest || dest == src)
    throw EMyLocaleException("TFolderEntry.CopyFolderParamErr", "Invalid parameters detected!",
                             "TFolderEntry::_CopyFolderTo()", "", "");
  const size_t fileCount = src->files_.size();
  for (size_t i = 0; i < fileCount && i < src->files_.size(); ++i) {
    TFileEntry* f = src->files_[i].get();
    if (f->IsRemoved() && !(flags & DVK_CPMV_REMOVEDFILES)) continue;
    if (!src->_CopyFileTo(f, dest, -1, flags, getpwd)) return false;
  }
  const size_t folderCount = src->folders_.size();
  for (size_t i = 0; i < folderCount && i < src->folders_.size(); ++i) {
    TFolderEntry* sub = src->folders_[i].get();
    sub->CheckPasswd(getpwd);
    if (sub->IsRemoved() && !(flags & DVK_CPMV_REMOVEDFOLDERS)) continue;
    TMyString name = src->_ResolveClash(dest, sub->GetName(), flags, getpwd, true, "TFolderEntry::_CopyFolderTo()");
    TFolderEntry* target = dest->GetFolder(name.c_str(), true, getpwd);
    if (!_CopyContents(sub, target, flags, getpwd)) return false;
    target->_CopyFolderProperties(sub);
  }
  return true;
}

// ---- purge -----------------------------------------------------------------------

void TFolderEntry::_DeleteAllContent() {
  for (auto& f : files_) f->FreeContent();
  for (auto& f : folders_) f->_DeleteAllContent();
  files_.clear();
  folders_.clear();
  names_.Clear();
}

namespace {

// Drops the entries that drop() accepts (after it has released them) from
// list in one pass, keeping the order of the others: a purge of many
// entries costs one walk, not one shift of the list per entry. When drop()
// fails, the entries handled so far are gone and the rest stay.
template <class List, class Drop>
void DropWhere(List& list, Drop drop) {
  size_t kept = 0;
  size_t i = 0;
  auto close = [&] {
    for (; i < list.size(); ++i, ++kept)
      if (kept != i) list[kept] = std::move(list[i]);
    list.resize(kept);
  };
  try {
    for (; i < list.size(); ++i) {
      if (drop(*list[i])) continue;
      if (kept != i) list[kept] = std::move(list[i]);
      ++kept;
    }
  } catch (...) {
    close();
    throw;
  }
  list.resize(kept);
}

}  // namespace

void TFolderEntry::Purge(bool recursive) {
  DropWhere(files_, [&](TFileEntry& f) {
    if (!f.IsRemoved()) return false;
    f.FreeContent();
    _IndexRemove(&f);
    return true;
  });
  DropWhere(folders_, [&](TFolderEntry& f) {
    if (!f.IsRemoved()) return false;
    f._DeleteAllContent();
    _IndexRemove(&f);
    return true;
  });
  if (recursive)
    for (auto& f : folders_) f->Purge(true);
}

// ---- record ----------------------------------------------------------------------

size_t TFolderEntry::_TreeSize() const {
  size_t n = 1 + _RecordSize() + 4 + 4 + 4;
  for (auto& f : folders_) n += f->_TreeSize();
  for (auto& f : files_) n += f->_FileRecordSize();
  return n;
}

void TFolderEntry::_WriteTree(TRecordWriter& to) const { _WriteTreeCounting(to, nullptr, false); }

void TFolderEntry::_WriteTree(TRecordWriter& to, TEntryCounts& counts) const {
  // The folder the walk starts at is not counted, and its own removed bit
  // does not count its files as removed.
  _WriteTreeCounting(to, &counts, false);
}

// Bytes: "Folder record" in storage/package_format.h.
void TFolderEntry::_WriteTreeCounting(TRecordWriter& to, TEntryCounts* counts, bool filesRemoved) const {
  to.Byte(1);  // version
  _WriteRecord(to);
  to.Int32s(pwdHash_, folders_.size());
  for (auto& f : folders_) {
    if (counts) {
      ++counts->folders;
      if (f->IsRemoved()) ++counts->removedFolders;
    }
    f->_WriteTreeCounting(to, counts, f->IsRemoved());
  }
  to.Int32(int32_t(files_.size()));
  for (auto& f : files_) {
    if (counts) {
      ++counts->files;
      if (filesRemoved || f->IsRemoved()) ++counts->removedFiles;
    }
    f->_WriteFileRecord(to);
  }
}

void TFolderEntry::SaveToStream(TMyStream& to) const {
  TRecordWriter w;
  w.Reserve(_TreeSize());
  _WriteTree(w);
  to.write(w.Data(), w.Size());
}

void TFolderEntry::LoadFromStream(TMyStream& from, TEntryLoadContext& context) {
  ReadFromMemoryOf(from, [&](TMemoryReader& r) { _ReadTree(r, context); });
}

void TFolderEntry::_ReadTree(TMemoryReader& from, TEntryLoadContext& context) {
  // What was read becomes live also when a record fails, like entries made
  // one by one.
  auto registerLoaded = [this] {
    std::vector<_TEntryBase*> loaded;
    _CollectTree(loaded, false);
    _RegisterLive(loaded);
  };
  try {
    _ReadTreeRecords(from, context);
  } catch (...) {
    registerLoaded();
    throw;
  }
  registerLoaded();
}

// Bytes: "Folder record" in storage/package_format.h.
void TFolderEntry::_ReadTreeRecords(TMemoryReader& from, TEntryLoadContext& context) {
  const char* where = "TFolderEntry::LoadFromStream()";
  if (context.depth > kMaxFolderDepth)
    ThrowDamagedPackage(where, MyFormatText("folders nested deeper than %d", kMaxFolderDepth).c_str());
  CheckStructRecordVersion(from.Byte());
  _ReadRecord(from);
  if (context.depth > 0) CheckLoadedEntryName(GetName(), where);  // the root's name is never used
  pwdHash_ = from.Int32();
  unlocked_ = false;
  // Children are read without owner, so reading their names does not touch
  // the index, which is built once both lists are complete (or, when a
  // record fails, from the children read until then).
  auto adopt = [this] {
    names_.Reserve(folders_.size() + files_.size());
    for (auto& f : folders_) {
      if (f->owner_) continue;  // indexed before this load
      f->owner_ = this;
      _IndexAdd(f.get());
    }
    for (auto& f : files_) {
      if (f->owner_) continue;
      f->owner_ = this;
      _IndexAdd(f.get());
    }
  };
  try {
    const int32_t n = ReadRecordCount(from, kMinFolderRecordSize, where);
    folders_.reserve(folders_.size() + size_t(n));
    ++context.depth;
    for (int32_t i = 0; i < n; ++i) {
      std::unique_ptr<TFolderEntry> f(new TFolderEntry(storage_, TEntryLoadTag{}));
      f->_ReadTreeRecords(from, context);
      folders_.push_back(std::move(f));
    }
    --context.depth;
    const int32_t m = ReadRecordCount(from, kMinFileRecordSize, where);
    files_.reserve(files_.size() + size_t(m));
    for (int32_t i = 0; i < m; ++i) {
      std::unique_ptr<TFileEntry> f(new TFileEntry(storage_, TEntryLoadTag{}));
      f->_ReadFileRecord(from, context);
      files_.push_back(std::move(f));
    }
  } catch (...) {
    adopt();
    throw;
  }
  adopt();
}
