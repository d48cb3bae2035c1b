/*
 * Implements a folder of the package tree: finding, creating and replacing its entries, guarding
 * it with a password, and walking what lies below it. Files and folders sit in two separate lists
 * but share one name index, so a file and a subfolder cannot be created under the same name.
 * Lookups ask the index first and go to the lists only when it cannot name a single entry. Changes
 * check for read-only, name and limits first, then update list and index, and call _ApplyChange
 * last.
 */
#include "storage/folder_entry.h"

#include <cstring>

#include "common/ascii_case.h"
#include "common/my_exception.h"
#include "common/my_tools.h"
#include "storage/calc_pwd_hash.h"
#include "storage/folder_error_params.h"
#include "storage/struct_storage.h"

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

// A folder without entries leaves its own removal to the base destructor.
TFolderEntry::~TFolderEntry() {
  // The whole tree leaves the live set under one lock; the entries' own
  // destructors then find nothing left to do.
  if (!IsRegisteredLive() || (folders_.empty() && files_.empty())) return;
  // The lists are destroyed only after this body ends, so every collected pointer still refers to
  // a living entry.
  std::vector<_TEntryBase*> tree;
  _CollectTree(tree, true);
  _UnregisterLive(tree);
}

// Each entry is added once: files by the folder that holds them, folders by their own call. A
// folder comes before everything below it.
void TFolderEntry::_CollectTree(std::vector<_TEntryBase*>& out, bool withSelf) {
  if (withSelf) out.push_back(this);
  for (auto& f : files_) out.push_back(f.get());
  for (auto& f : folders_) f->_CollectTree(out, true);
}

// ---- name index -------------------------------------------------------------

void TFolderEntry::_IndexAdd(_TEntryBase* entry) { names_.Add(entry); }

void TFolderEntry::_IndexRemove(_TEntryBase* entry) { names_.Remove(entry); }

// Gives null for an unknown name, the entry when one matches, or the value 1 cast to a pointer
// when the lists have to decide. That value must never be dereferenced; testing it against null is
// fine, as EntryExists does.
_TEntryBase* TFolderEntry::_FindAny(const char* name) const { return names_.Find(name); }

namespace {
// Among entries whose names differ only in case (only a package made by
// hand holds them), the one of exactly that name, so that each of them can
// be reached by its own name; else the first that matches ignoring case.
template <typename TList>
int IndexPreferringExactName(const TList& list, const char* name) {
  // With "readme" and "README" in the list, "README" gives 1 by the exact pass, while "ReadMe"
  // falls through to the second pass and gives 0.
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
  // The index covers both kinds, so a single match may be a folder; that counts as no file.
  if (e != reinterpret_cast<_TEntryBase*>(1)) return e->IsFolder() ? nullptr : static_cast<TFileEntry*>(e);
  // The entries sharing the name may all be folders, so this search can still come back with -1.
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
  // A miss in the index saves the scan. A hit proves only that some entry has the name: if it is a
  // folder, the scan below ends in -1.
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

// The position counts within the entry's own list, so 0 can mean the first file or the first
// folder; the caller tells them apart by the entry's kind.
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
    // A locked folder is never returned: a wrong or cancelled password leaves by exception.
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
  // Depth() + 1 is the level of the new folder, with the root at 0. A folder exactly at
  // kMaxFolderDepth is still allowed.
  if (Depth() + 1 > kMaxFolderDepth) {
    TMyString p = "FolderPath = ";
    p += GetPath();
    throw EMyLocaleException("TFolderEntry.NestingTooDeep", "Folders can not be nested any deeper!",
                             "TFolderEntry::NewFolder(const char* foldername)", p.c_str(), "");
  }
  folders_.push_back(std::make_unique<TFolderEntry>(storage_, this, name));
  TFolderEntry* f = folders_.back().get();
  // The index must learn of the folder as well as the list, or lookups would miss it and a second
  // entry of the same name would be accepted.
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

TFileEntry* TFolderEntry::ReplaceFile(TFileEntry* old, const char* name) {
  _CheckReadonly();
  old->_CheckReadonly();
  const _TEntryBase* holder = _FindAny(name);
  // The new file gets the wanted name if it is free or held by old itself, otherwise old's name.
  // Replacing "a.txt" under the name "b.txt" while another entry holds "b.txt" gives a new
  // "a.txt". The index's value 1 differs from old too, so it also keeps old's name.
  const TMyString newName = holder == nullptr || holder == old ? name : old->GetName();
  MyTools::CheckFileNameOK(newName.c_str());
  auto fresh = std::make_unique<TFileEntry>(storage_, this, newName.c_str(), storage_->GetDefPackMethod(),
                                            storage_->GetDefPackLevel());
  // Room is made while nothing has changed yet, so the push_back after MarkRemoved needs no
  // allocation.
  files_.reserve(files_.size() + 1);
  // The last step that can fail, and it fails before it renames anything.
  old->MarkRemoved();
  files_.push_back(std::move(fresh));
  TFileEntry* f = files_.back().get();
  // Must follow MarkRemoved, which renames old, since both files may claim the same name until
  // then.
  _IndexAdd(f);
  _ApplyChange();
  return f;
}

// ---- passwords ------------------------------------------------------------------

void TFolderEntry::CheckPasswd(GetPasswdCallback getpwd) {
  // A hash of 0 means the folder has no password.
  if (unlocked_ || pwdHash_ == 0) return;
  const char* answer = nullptr;
  if (getpwd) {
    TMyString path = GetPath();
    try {
      answer = getpwd(path.c_str(), GetHint(), 0);
    } catch (...) {
      answer = "";  // a failing prompt counts as the empty answer
    }
    // A null answer from the prompt means the user cancelled, which is a different error from a
    // wrong password; an empty string is still checked as a password.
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
  // Later checks on this object return at once, so the user is not asked again.
  unlocked_ = true;
}

bool TFolderEntry::SetPasswd(const char* password) {
  _CheckReadonly();
  int32_t hash = CalcPwdHash(password);
  // Setting the same password again leaves the storage unmarked, but still unlocks the folder
  // below.
  if (hash != pwdHash_) {
    pwdHash_ = hash;
    _MarkStorageModified();
  }
  unlocked_ = true;
  return true;
}

// Only compares: unlike _CheckPasswd it neither unlocks the folder nor throws.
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

// Counts the levels below this folder: 0 without subfolders, 2 when a subfolder holds another one.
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
  // Tests the deepest folder of the subtree as it would lie under dest. With dest at depth 2 and a
  // subtree of height 3, that is level 2 + 1 + 3 = 6, which may equal the limit but not pass it.
  if (dest->Depth() + 1 + folder->SubtreeHeight() <= kMaxFolderDepth) return;
  TMyString p = "FolderPath = ";
  p += dest->GetPath();
  throw EMyLocaleException("TFolderEntry.NestingTooDeep", "Folders can not be nested any deeper!", where, p.c_str(),
                           "");
}

bool TFolderEntry::IsSameOrBelow(const TFolderEntry* folder) const {
  // The walk starts at this folder itself, so a folder counts as being below itself.
  for (const TFolderEntry* f = this; f; f = f->owner_)
    if (f == folder) return true;
  return false;
}

namespace {
bool MaskSelects(int32_t attr, int mask) {
  // -1 selects every entry and 0 only those without attributes. Any other mask needs one shared
  // bit: mask 3 selects attribute 2 but not 4.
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
    // The flag tells whether the folder was marked removed when its parent was walked; its files
    // then count as removed even if unmarked. The starting folder enters with false, and is not
    // counted itself.
    auto [f, removed] = todo.back();
    todo.pop_back();
    for (auto& file : f->files_) {
      ++c.files;
      if (file->IsRemoved() || removed) ++c.removedFiles;
    }
    for (auto& sub : f->folders_) {
      ++c.folders;
      if (sub->IsRemoved()) ++c.removedFolders;
      // Without recursion the direct subfolders are counted but their contents are not.
      if (recursive) todo.push_back({sub.get(), sub->IsRemoved()});
    }
  }
  return c;
}

// Reports the files first, then each folder followed at once by its contents. A false from the
// callback ends the whole walk, passing up through all levels. The callback must not add or remove
// entries in the folders being walked, as that would invalidate the loops over their lists.
bool TFolderEntry::Enumerate(EnumEntryCallback callback, bool recursive, intptr_t value) const {
  for (auto& f : files_)
    if (!callback(0, f->GetName(), f->GetHint(), f->GetAttr(), value)) return false;
  for (auto& f : folders_) {
    if (!callback(1, f->GetName(), f->GetHint(), f->GetAttr(), value)) return false;
    if (recursive && !f->Enumerate(callback, true, value)) return false;
  }
  return true;
}
