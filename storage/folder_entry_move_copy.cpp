// Moving and copying entries within a package: a child's place in its list,
// detaching and inserting, and the name clashes a move or copy meets.
#include "storage/folder_entry.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "common/my_exception.h"
#include "common/my_tools.h"
#include "storage/folder_error_params.h"
#include "storage/struct_storage.h"

namespace {

// Fresh names run from cpmv.0000 to cpmv.7fff, 32768 in all, so four hex digits hold any of them
// and the nine characters with their terminator fit the 16-byte buffer in _FreshName.
constexpr int kFreshNameRange = 0x8000;
// Random draws before the ordered scan takes over. With half of the range taken, all 64 draws miss
// with a chance of 1 in 2^64, so the scan matters only in a nearly full folder.
constexpr int kFreshNameRandomTries = 64;

// One generator per thread: two threads, each with its own document, never
// share one.
std::mt19937& FreshNameRandom() {
  thread_local std::mt19937 gen{std::random_device{}()};
  return gen;
}

}  // namespace

// Searches the files first and then the sub-folders, by pointer and not by name. The result is the
// index the entry ends up at within its own list, or -1 when neither list holds it. Asking for the
// index it already has returns early, without _ApplyChange.
int TFolderEntry::MoveChild(_TEntryBase* entry, int position) {
  _CheckReadonly();
  auto move = [&](auto& list) -> int {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].get() != entry) continue;
      if (position == int(i)) return position;
      // The upper limit is size - 1 because the entry is taken out before it is put back. In A B C
      // D, moving A to 2 leaves B C D and then gives B C A D, so target is the final index;
      // position 9 becomes 3, the end.
      int target = std::clamp(position, 0, int(list.size()) - 1);
      auto item = std::move(list[i]);
      list.erase(list.begin() + ptrdiff_t(i));
      list.insert(list.begin() + target, std::move(item));
      _ApplyChange();
      return target;
    }
    // -2 means "not in this list" and stays inside this method: it sends the search on to the
    // folders and is turned into -1 for the caller.
    return -2;
  };
  int r = move(files_);
  if (r == -2) r = move(folders_);
  return r == -2 ? -1 : r;
}

// Hands ownership of the entry to the caller, who must insert it elsewhere or let it be destroyed.
// An entry that is not in this folder's list gives an empty pointer and leaves lists and index
// untouched.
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
  // The index is keyed by folded name, so the entry has to leave it while it still carries the
  // name it was added under. MoveTo therefore renames only after this.
  _IndexRemove(out.get());
  out->owner_ = nullptr;
  return out;
}

// Takes ownership and does not look for a name clash: the caller must have settled the name
// before, since it goes into the index at once.
void TFolderEntry::_Insert(std::unique_ptr<_TEntryBase> entry, int position) {
  entry->owner_ = this;
  _IndexAdd(entry.get());
  if (entry->IsFolder()) {
    // Unlike in MoveChild, size itself is allowed here and appends. A negative position becomes 0,
    // so moving with -1 puts the entry first, whereas copying with -1 leaves it where it was
    // created.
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

// Without a clash the name comes back as it is and flags play no part. On a clash the fresh name
// wins when both flags are set, and with neither flag the call fails. EntryExists looks at files
// and folders alike, so a file can clash with a folder.
TMyString TFolderEntry::_ResolveClash(TFolderEntry* dest, const char* name, int flags, GetPasswdCallback getpwd,
                                      bool fileFirst, const char* where) {
  if (!dest->EntryExists(name)) return name;
  if (flags & DVK_CPMV_FRESHNAME) return _FreshName(dest);
  if (flags & DVK_CPMV_MARKEXISTING) {
    _TEntryBase* existing = nullptr;
    if (fileFirst) existing = dest->FindFile(name);
    // GetFolder is used rather than the plain lookup so that the folder's password check runs
    // before it is marked. It stands outside the try below, so a failure there reaches the caller
    // as itself and not as MarkRemoveErr.
    if (!existing) existing = dest->FindFolder(name) ? dest->GetFolder(name, false, getpwd) : nullptr;
    // Needed when fileFirst is false and no folder has the name: the clash is then with a file,
    // which has not been looked up yet.
    if (!existing) existing = dest->FindFile(name);
    int ok = 0;
    // A zero result and an EMyLocaleException from MarkRemoved end in the same MarkRemoveErr;
    // exceptions of other types pass through.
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

// Moves the object itself, with everything below it if it is a folder, so the returned pointer is
// the one passed in. It is null only when a move within the same folder does not find the entry.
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
  // Within one folder this is a mere change of order: the name stays, so flags and getpwd are not
  // used.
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
  // The rename below writes name_ directly, so the entry's own read-only state has to be checked
  // here, while nothing has changed yet.
  if (clash && (flags & DVK_CPMV_FRESHNAME)) entry->_CheckReadonly();  // it will be renamed
  // Comes after the other checks because it may already mark an entry in dest as removed.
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
  // Nothing is copied in this case, and the result is the destination folder, not a new entry.
  if (dest == this && !(flags & DVK_CPMV_FRESHNAME)) return dest;
  // One save for the whole copy: the copied properties are set without the
  // change rule of their own.
  TBeginUpdate_StructStorage update(storage_);
  // Comparing the found pointer with entry proves both that it belongs to this folder and that it
  // is a file, which the cast relies on.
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
  // A negative position leaves the copy where GetFile put it; _CopyContents passes -1 for each
  // file.
  if (position >= 0) dest->MoveChild(copy, position);
  copy->CopyContentFrom(file);
  copy->CopyPropertiesFrom(file);
  return copy;
}

// The copy gets the same password hash and also the current unlocked state, so a folder that is
// unlocked now yields an unlocked copy.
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
  // The properties and password follow only after the whole content is copied. An exception on the
  // way leaves the partly filled folder in dest without them.
  if (!_CopyContents(folder, copy, flags, getpwd)) return nullptr;
  copy->_CopyFolderProperties(folder);
  return copy;
}

// Copies the files first, then each sub-folder by recursion, and gives a sub-folder its properties
// once its own content is complete.
bool TFolderEntry::_CopyContents(TFolderEntry* src, TFolderEntry* dest, int flags, GetPasswdCallback getpwd) {
  if (!dest || dest == src)
    throw EMyLocaleException("TFolderEntry.CopyFolderParamErr", "Invalid parameters detected!",
                             "TFolderEntry::_CopyFolderTo()", "", "");
  const size_t fileCount = src->files_.size();
  // The count taken beforehand keeps entries added during the copy out of the loop, and the second
  // test guards the index should the list shrink meanwhile.
  for (size_t i = 0; i < fileCount && i < src->files_.size(); ++i) {
    TFileEntry* f = src->files_[i].get();
    if (f->IsRemoved() && !(flags & DVK_CPMV_REMOVEDFILES)) continue;
    if (!src->_CopyFileTo(f, dest, -1, flags, getpwd)) return false;
  }
  const size_t folderCount = src->folders_.size();
  for (size_t i = 0; i < folderCount && i < src->folders_.size(); ++i) {
    TFolderEntry* sub = src->folders_[i].get();
    // Runs before the removed test, so a removed sub-folder goes through its password check even
    // when it is then skipped.
    sub->CheckPasswd(getpwd);
    if (sub->IsRemoved() && !(flags & DVK_CPMV_REMOVEDFOLDERS)) continue;
    TMyString name = src->_ResolveClash(dest, sub->GetName(), flags, getpwd, true, "TFolderEntry::_CopyFolderTo()");
    TFolderEntry* target = dest->GetFolder(name.c_str(), true, getpwd);
    if (!_CopyContents(sub, target, flags, getpwd)) return false;
    target->_CopyFolderProperties(sub);
  }
  return true;
}
