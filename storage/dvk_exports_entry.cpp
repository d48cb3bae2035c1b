// The entry, folder and file exports, and the handle checks every export
// runs before it touches an object.
#include "common/my_tools.h"
#include "storage/dvk_exports_guard.h"
#include "storage/entry_base.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/struct_storage.h"

using dvk::CheckEntry;
using dvk::CheckFile;
using dvk::CheckFolder;
using dvk::Guarded;
using dvk::LastError;

namespace dvk {

namespace {
// Being noreturn, it lets the checks below dereference right after the test with no else branch.
// The handle is printed as an address with %p and not followed, as it may point to freed memory.
[[noreturn]] void ThrowInvalidHandle(const char* kind, const void* handle) {
  throw EMyLocaleException(kInvalidHandleId, "The handle passed to the library is not valid!", "dvk::CheckHandle()",
                           MyFormatText("Expected = %s\nHandle = %p", kind, handle).c_str(),
                           "The object was closed or deleted, or a handle of another kind was passed.");
}
}  // namespace

// The pointer itself is tested before anything is read through it. The check has external linkage
// in namespace dvk so that the document exports can share it.
TStructStorageDocument& CheckDoc(TStructStorageDocument* doc) {
  if (!TStructStorageDocument::IsLiveDocument(doc)) ThrowInvalidHandle("document", doc);
  return *doc;
}

// Accepts folders and files alike, for exports that work on what both kinds have in common.
_TEntryBase& CheckEntry(_TEntryBase* entry) {
  if (!_TEntryBase::IsLiveEntry(entry)) ThrowInvalidHandle("entry", entry);
  return *entry;
}

// The || stops at a dead handle, so IsFolder is not called on it. The reinterpret_cast keeps the
// address exactly as the caller passed it. A live file passed as a folder also ends in the throw,
// with "folder entry" as the expected kind.
TFolderEntry& CheckFolder(TFolderEntry* folder) {
  // The live test comes first: only a live entry may be asked its kind.
  if (!_TEntryBase::IsLiveEntry(folder) || !reinterpret_cast<_TEntryBase*>(folder)->IsFolder())
    ThrowInvalidHandle("folder entry", folder);
  return *folder;
}

// The mirror of CheckFolder: a live entry is refused when IsFolder is true. An entry therefore
// passes one of the two checks, not both.
TFileEntry& CheckFile(TFileEntry* file) {
  if (!_TEntryBase::IsLiveEntry(file) || reinterpret_cast<_TEntryBase*>(file)->IsFolder())
    ThrowInvalidHandle("file entry", file);
  return *file;
}

}  // namespace dvk

namespace {

// The result is in local time, so the same stored time can read differently on machines in
// different zones. Narrowing the unsigned 16-bit fields to int16_t loses nothing for valid dates,
// since the largest SYSTEMTIME year, 30827, is below 32767.
TEntryTime ToEntryTime(FILETIME t) {
  const SYSTEMTIME st = MyTools::FileTimeToLocalSystemTime(t);
  TEntryTime out;
  out.year = int16_t(st.wYear);
  out.month = int16_t(st.wMonth);
  out.day = int16_t(st.wDay);
  out.dayOfWeek = int16_t(st.wDayOfWeek);
  out.hour = int16_t(st.wHour);
  out.minute = int16_t(st.wMinute);
  out.second = int16_t(st.wSecond);
  out.milliseconds = int16_t(st.wMilliseconds);
  return out;
}

}  // namespace

extern "C" {

// ---- entries ----

TEntryTime dvk_entry_gettime(_TEntryBase* entry, int32_t which) {
  LastError::Clear();
  // The empty value has month 0, which no calendar date has, so callers can use the month to
  // recognise it.
  if (!entry) return TEntryTime{};
  return Guarded(TEntryTime{}, [&] {
    _TEntryBase& e = CheckEntry(entry);
    // Only 0 selects the creation time; any other number, such as 1 or -1, gives the modification
    // time and is not rejected.
    return ToEntryTime(which == 0 ? e.GetCreateTime() : e.GetModifyTime());
  });
}

const char* dvk_entry_getname(_TEntryBase* entry) {
  LastError::Clear();
  if (!entry) return "";
  // The name is handed out as GetName returns it, with no copy made here, so the caller should not
  // free it.
  return Guarded<const char*>("", [&] { return CheckEntry(entry).GetName(); });
}

const char* dvk_entry_gethint(_TEntryBase* entry) {
  LastError::Clear();
  if (!entry) return "";
  return Guarded<const char*>("", [&] { return CheckEntry(entry).GetHint(); });
}

int32_t dvk_entry_getattr(_TEntryBase* entry) {
  LastError::Clear();
  if (!entry) return 0;
  return Guarded(0, [&] { return CheckEntry(entry).GetAttr(); });
}

int32_t dvk_entry_getappattr(_TEntryBase* entry) {
  LastError::Clear();
  if (!entry) return 0;
  return Guarded(0, [&] { return CheckEntry(entry).GetAppAttr(); });
}

TFolderEntry* dvk_entry_getowner(_TEntryBase* entry) {
  LastError::Clear();
  if (!entry) return nullptr;
  // Null can be a genuine answer for an entry without an owner; the two functions below test for
  // that case as well.
  return Guarded<TFolderEntry*>(nullptr, [&] { return CheckEntry(entry).GetOwner(); });
}

int32_t dvk_entry_getindex(_TEntryBase* entry) {
  LastError::Clear();
  if (!entry) return -1;
  return Guarded(-1, [&]() -> int32_t {
    _TEntryBase& e = CheckEntry(entry);
    // The position is kept by the owner, not by the entry, so the owner is asked to find it. An
    // entry without an owner has no index and gives -1.
    return e.GetOwner() ? e.GetOwner()->IndexOfEntry(&e) : -1;
  });
}

int32_t dvk_entry_moveto(_TEntryBase* entry, int32_t index) {
  LastError::Clear();
  if (!entry) return -1;
  return Guarded(-1, [&]() -> int32_t {
    _TEntryBase& e = CheckEntry(entry);
    // Moving is also the owner's job, and it reorders within that same folder. Without an owner
    // there is nothing to reorder, so the answer is -1.
    return e.GetOwner() ? e.GetOwner()->MoveChild(&e, index) : -1;
  });
}

bool dvk_entry_unremove(_TEntryBase* entry) {
  LastError::Clear();
  if (!entry) return false;
  return Guarded(false, [&] { return CheckEntry(entry).Unremove(); });
}

int32_t dvk_entry_setname(_TEntryBase* entry, const char* name) {
  LastError::Clear();
  if (!entry) return 0;
  // The int from _SetName is passed through unchanged, as in dvk_rename, which reaches the same
  // method by path.
  return Guarded(0, [&] { return CheckEntry(entry)._SetName(name); });
}

bool dvk_entry_sethint(_TEntryBase* entry, const char* hint) {
  LastError::Clear();
  if (!entry) return false;
  return Guarded(false, [&] { return CheckEntry(entry).SetHint(hint); });
}

bool dvk_entry_setattr(_TEntryBase* entry, int32_t attr) {
  LastError::Clear();
  if (!entry) return false;
  return Guarded(false, [&] { return CheckEntry(entry).SetAttr(attr); });
}

bool dvk_entry_setappattr(_TEntryBase* entry, int32_t value) {
  LastError::Clear();
  if (!entry) return false;
  return Guarded(false, [&] { return CheckEntry(entry).SetAppAttr(value); });
}

bool dvk_entry_insextra(_TEntryBase* entry, int32_t pos, int32_t value) {
  LastError::Clear();
  if (!entry) return false;
  // The arguments are position first, then value. Both are int32_t, so swapping them compiles
  // without complaint.
  return Guarded(false, [&] { return CheckEntry(entry).InsertExtra(pos, value); });
}

int32_t dvk_entry_setextra(_TEntryBase* entry, int32_t pos, int32_t value) {
  LastError::Clear();
  if (!entry) return 0;
  return Guarded(0, [&] { return CheckEntry(entry).SetExtra(pos, value); });
}

bool dvk_entry_addextra(_TEntryBase* entry, int32_t value) {
  LastError::Clear();
  if (!entry) return false;
  return Guarded(false, [&] { return CheckEntry(entry).AddExtra(value); });
}

int32_t dvk_entry_delextra(_TEntryBase* entry, int32_t value) {
  LastError::Clear();
  if (!entry) return 0;
  // The argument is the value to delete, not where it sits: 5 here means the value 5, while 5
  // given to dvk_entry_delextra_pos means position 5.
  return Guarded(0, [&] { return CheckEntry(entry).DeleteExtra(value); });
}

int32_t dvk_entry_delextra_pos(_TEntryBase* entry, int32_t pos) {
  LastError::Clear();
  if (!entry) return 0;
  return Guarded(0, [&] { return CheckEntry(entry).DeleteExtraAt(pos); });
}

int32_t dvk_entry_getextra(_TEntryBase* entry, int32_t pos, int32_t defaultValue) {
  LastError::Clear();
  if (!entry) return 0;
  // defaultValue takes effect only inside GetExtra. With a default of 7, a null handle or a failed
  // call still returns 0, not 7.
  return Guarded(0, [&] { return CheckEntry(entry).GetExtra(pos, defaultValue); });
}

// ---- folders ----

TFileEntry* dvk_folder_getfile(TFolderEntry* folder, const char* name, bool create) {
  LastError::Clear();
  if (!folder) return nullptr;
  // The name is resolved by this folder rather than from the document, and create is passed on as
  // given.
  return Guarded<TFileEntry*>(nullptr, [&] { return CheckFolder(folder).GetFile(name, create); });
}

int32_t dvk_folder_getpwdhash(TFolderEntry* folder) {
  LastError::Clear();
  if (!folder) return 0;
  return Guarded(0, [&] { return CheckFolder(folder).GetPwdHash(); });
}

bool dvk_folder_entryexist(TFolderEntry* folder, const char* name) {
  LastError::Clear();
  if (!folder) return false;
  return Guarded(false, [&] { return CheckFolder(folder).EntryExists(name); });
}

bool dvk_folder_setpasswd(TFolderEntry* folder, const char* password) {
  LastError::Clear();
  if (!folder) return false;
  return Guarded(false, [&] { return CheckFolder(folder).SetPasswd(password); });
}

int32_t dvk_folder_sortbyhint(TFolderEntry* folder, bool ascending, bool caseSensitive, bool recursive) {
  LastError::Clear();
  if (!folder) return -1;
  // Failure is -1 for all three sort exports; other values come straight from the sort method.
  return Guarded(-1, [&] { return CheckFolder(folder).SortByHint(ascending, caseSensitive, recursive); });
}

int32_t dvk_folder_sortbycreatetime(TFolderEntry* folder, bool ascending, bool recursive) {
  LastError::Clear();
  if (!folder) return -1;
  return Guarded(-1, [&] { return CheckFolder(folder).SortByCreateTime(ascending, recursive); });
}

int32_t dvk_folder_sortbymodifytime(TFolderEntry* folder, bool ascending, bool recursive) {
  LastError::Clear();
  if (!folder) return -1;
  return Guarded(-1, [&] { return CheckFolder(folder).SortByModifyTime(ascending, recursive); });
}

int32_t dvk_folder_subfoldercount(TFolderEntry* folder, bool recursive) {
  LastError::Clear();
  if (!folder) return -1;
  // CountEntries yields folder and file totals together and this keeps the folders, so asking for
  // both totals through the exports counts twice. A failure gives -1 here, unlike the 0 of
  // dvk_get_foldercount.
  return Guarded(-1, [&] { return CheckFolder(folder).CountEntries(recursive).folders; });
}

int32_t dvk_folder_filescount(TFolderEntry* folder, bool recursive) {
  LastError::Clear();
  if (!folder) return -1;
  return Guarded(-1, [&] { return CheckFolder(folder).CountEntries(recursive).files; });
}

bool dvk_folder_passwdok(TFolderEntry* folder, const char* password) {
  LastError::Clear();
  if (!folder) return false;
  return Guarded(false, [&] { return CheckFolder(folder).PasswdOk(password); });
}

// ---- files ----

int32_t dvk_file_exportto(TFileEntry* file, const char* diskPath) {
  LastError::Clear();
  if (!file) return -1;
  return Guarded(-1, [&] {
    // The order matters: first the handle, then the disk path, and only then the export, so a
    // refused call has written nothing.
    TFileEntry& f = CheckFile(file);
    TStructStorageDocument::CheckNotOpenDocumentFile(diskPath, "TFileEntry::ExportFile()");
    return f.ExportFile(diskPath);
  });
}

int32_t dvk_file_getsize(TFileEntry* file, bool stored) {
  LastError::Clear();
  if (!file) return 0;
  return Guarded(0, [&] {
    TFileEntry& f = CheckFile(file);
    // With stored set, the size is the one held in the document; otherwise it is the original
    // size. An empty file and a failed call both give 0.
    return stored ? f.StoredSize() : f.GetOriginalSize();
  });
}

int32_t dvk_file_getpackmethod(TFileEntry* file) {
  LastError::Clear();
  if (!file) return -2;
  // -2 is the failure value for a pack method, as in dvk_get_defpackmethod, while the level below
  // uses -1.
  return Guarded(-2, [&] { return CheckFile(file).GetPackMethod(); });
}

int32_t dvk_file_getpacklevel(TFileEntry* file) {
  LastError::Clear();
  if (!file) return -1;
  return Guarded(-1, [&] { return CheckFile(file).GetPackLevel(); });
}

}  // extern "C"
