// The document exports: every one clears the last-error record, answers a
// null handle with its null value, refuses a handle that is not an open
// document, and runs its operation inside the guard.
#include <memory>

#include "common/my_file_stream.h"
#include "common/user_file_stream.h"
#include "storage/dvk_exports_guard.h"
#include "storage/entry_base.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/single_file_pack.h"
#include "storage/struct_storage.h"

#include <unistd.h>

using dvk::Cancel;
using dvk::CheckDoc;
using dvk::Guarded;
using dvk::LastError;

namespace {

// The entry at a path: the folder first, else the file (or the other order),
// without creating anything.
_TEntryBase* FolderElseFile(TStructStorage& s, const char* path) {
  // When a folder and a file both match the path, the folder wins and the file is not looked up.
  // Passing false keeps a plain query from adding an entry to the document.
  if (TFolderEntry* f = s.GetFolder(path, false)) return f;
  return s.GetFile(path, false);
}

// Here a file hides a folder at the same path. dvk_mark_removed depends on this order to choose
// its target; dvk_path_exists would give the same answer with either.
_TEntryBase* FileElseFolder(TStructStorage& s, const char* path) {
  if (TFileEntry* f = s.GetFile(path, false)) return f;
  return s.GetFolder(path, false);
}

}  // namespace

extern "C" {

// ---- functions without a document ----

bool _pack_file(const char* src, const char* dest, int32_t method, int32_t level) {
  // Clearing comes before the guarded work, so an error left by an earlier call is not taken for
  // one from this call.
  LastError::Clear();
  // There is no handle to check, so the arguments go straight to PackSingleFile. The leading false
  // is what the caller gets when the guarded work fails, the same value as an ordinary false from
  // the packer.
  return Guarded(false, [&] { return PackSingleFile(src, dest, method, level); });
}

bool _unpack_file(const char* src, const char* dest, int32_t method) {
  LastError::Clear();
  return Guarded(false, [&] { return UnpackSingleFile(src, dest, method); });
}

// ---- opening, saving, closing ----

TStructStorageDocument* dvk_open(const char* path, bool readOnly, GetPasswdCallback getpwd) {
  LastError::Clear();
  // The result type is spelled out because a bare nullptr would not deduce to a document pointer.
  // Cancel::Unrecorded is also passed by dvk_copy, dvk_move, dvk_get_folder and dvk_get_file; the
  // other exports leave the guard's cancel setting at its default.
  return Guarded<TStructStorageDocument*>(nullptr, Cancel::Unrecorded, [&] {
    // The unique_ptr owns the document until setup is done, so an exception from SetBuffered
    // destroys it instead of leaking it.
    auto doc = std::make_unique<TStructStorageDocument>(path, readOnly, getpwd);
    // A document opened here starts out buffered; a caller that wants otherwise uses
    // dvk_set_buffered afterwards.
    doc->SetBuffered(true);
    // Ownership passes to the caller, who gives it back through dvk_close.
    return doc.release();
  });
}

bool dvk_close(TStructStorageDocument* doc) {
  LastError::Clear();
  // Closing null succeeds, in the way deleting a null pointer does nothing, so cleanup code need
  // not test first.
  if (!doc) return true;
  return Guarded(false, [&] {
    // CheckDoc runs before the delete, so a handle that is not a live document throws instead of
    // reaching the destructor. After success the caller must drop the pointer.
    delete &CheckDoc(doc);
    return true;
  });
}

bool dvk_save(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return true;
  return Guarded(false, [&] {
    // True means that update() came back without throwing; nothing else about its outcome is
    // passed on.
    CheckDoc(doc).update();
    return true;
  });
}

bool dvk_flush(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return true;
  return Guarded(false, [&] {
    // This goes directly to the flush of the document's file stream and, unlike dvk_save, makes no
    // call to update().
    CheckDoc(doc).GetFileStream().flush();
    return true;
  });
}

bool dvk_purge(TStructStorageDocument* doc, bool recursive) {
  LastError::Clear();
  if (!doc) return true;
  return Guarded(false, [&] {
    // The caller learns only whether Purge threw, not how much it removed.
    CheckDoc(doc).Purge(recursive);
    return true;
  });
}

int32_t dvk_make_mirror(TStructStorageDocument* doc, const char* destPath) {
  LastError::Clear();
  if (!doc) return -1;
  return Guarded(-1, [&]() -> int32_t {
    // The handle is checked before the path, so a bad handle raises an error even when the path is
    // empty too, while an empty path with a good handle just gives -1.
    TStructStorageDocument& d = CheckDoc(doc);
    if (!destPath || !*destPath) return -1;
    // This test has to precede Begin: the destination may be replaced, and it must not be the file
    // of a document that is open.
    TStructStorageDocument::CheckNotOpenDocumentFile(destPath, "TStructStorage::MakeMirrorStream()");
    // A file at the destination is replaced only by a whole mirror; a partial
    // one goes with the writer.
    TUserFileWriter writer;
    if (!writer.Begin(destPath, TUserFileWriter::kMayCreate | TUserFileWriter::kReplaceLink))
      TStructStorageDocument::ThrowUserFileNotMade(destPath, writer.Error(), "TStructStorage::MakeMirrorStream()");
    // The stream writes through the writer, so it is built only after Begin has succeeded. Being
    // declared later, it is also destroyed first, while the writer still exists.
    TUserFileStream out(writer, destPath);
    // The count is kept in a local because it may be reported only once the commit below has
    // succeeded. If this call throws, Commit is not reached.
    const int copied = d.MakeMirrorStream(out);
    if (!writer.Commit())
      TStructStorageDocument::ThrowUserFileNotCommitted(destPath, writer.Error(), "TStructStorage::MakeMirrorStream()");
    return copied;
  });
}

int32_t dvk_optimizeforsize(TStructStorageDocument* doc, OptimizeProgressCallback callback, intptr_t userValue) {
  LastError::Clear();
  if (!doc) return -1;
  // The callback and userValue are handed on untouched, and the callback may be null as far as
  // this function is concerned. Calls made to it during the operation happen inside the guard.
  return Guarded(-1, [&] { return CheckDoc(doc).OptimizeForSize(callback, userValue); });
}

// ---- entries by path ----

int32_t dvk_mark_removed(TStructStorageDocument* doc, const char* path) {
  LastError::Clear();
  if (!doc) return 0;
  return Guarded(0, [&]() -> int32_t {
    // With both a file and a folder at "a/b", the file is the one marked, whereas dvk_rename on
    // the same path acts on the folder. Changing either helper changes which entry a caller hits.
    _TEntryBase* e = FileElseFolder(CheckDoc(doc), path);
    // A path with no entry yields 0 without raising an error.
    return e ? e->MarkRemoved() : 0;
  });
}

_TEntryBase* dvk_copy(TStructStorageDocument* doc, const char* srcPath, const char* destFolder, int32_t index,
                      int32_t flags) {
  LastError::Clear();
  if (!doc) return nullptr;
  // Both paths, the index and the flags are interpreted by the document, not here. The caller sees
  // nullptr for a null handle and for a failure, so the two differ only in the error record.
  return Guarded<_TEntryBase*>(nullptr, Cancel::Unrecorded,
                               [&] { return CheckDoc(doc).copy(srcPath, destFolder, index, flags); });
}

_TEntryBase* dvk_move(TStructStorageDocument* doc, const char* srcPath, const char* destFolder, int32_t index,
                      int32_t flags) {
  LastError::Clear();
  if (!doc) return nullptr;
  return Guarded<_TEntryBase*>(nullptr, Cancel::Unrecorded,
                               [&] { return CheckDoc(doc).move(srcPath, destFolder, index, flags); });
}

int32_t dvk_rename(TStructStorageDocument* doc, const char* path, const char* newName) {
  LastError::Clear();
  if (!doc) return 0;
  return Guarded(0, [&]() -> int32_t {
    _TEntryBase* e = FolderElseFile(CheckDoc(doc), path);
    // The result of _SetName is returned as it is, and a missing entry gives 0, the same value as
    // a null handle.
    return e ? e->_SetName(newName) : 0;
  });
}

int32_t dvk_export_file(TStructStorageDocument* doc, const char* filePath, const char* diskPath) {
  LastError::Clear();
  if (!doc) return -1;
  return Guarded(-1, [&]() -> int32_t {
    TFileEntry* f = CheckDoc(doc).GetFile(filePath, false);
    // A missing entry ends the call before the disk path is examined, so nothing on disk is
    // touched.
    if (!f) return -1;
    // The check comes before ExportFile because the export writes to diskPath, which must not be
    // the file of an open document.
    TStructStorageDocument::CheckNotOpenDocumentFile(diskPath, "TFileEntry::ExportFile()");
    return f->ExportFile(diskPath);
  });
}

int32_t dvk_import_file(TStructStorageDocument* doc, const char* filePath, const char* diskPath) {
  LastError::Clear();
  if (!doc) return -1;
  // Unlike the export, no entry is looked up first; ImportFile receives the path and deals with
  // the entry itself.
  return Guarded(-1, [&] { return CheckDoc(doc).ImportFile(filePath, diskPath); });
}

int32_t dvk_updatefile_bytime(TStructStorageDocument* doc, const char* filePath, const char* diskPath) {
  LastError::Clear();
  if (!doc) return -1;
  return Guarded(-1, [&] { return CheckDoc(doc).UpdateFileByTime(filePath, diskPath); });
}

int32_t dvk_copy_docpwd(TStructStorageDocument* doc, TStructStorageDocument* dest) {
  LastError::Clear();
  if (!doc) return 0;
  return Guarded(0, [&]() -> int32_t {
    TStructStorageDocument& src = CheckDoc(doc);
    // A null dest is allowed and turns the call into a plain query, equal to dvk_get_pwdhash(doc).
    // A dest that is given passes its own handle check before the copy starts, so a bad one leaves
    // nothing half done.
    if (dest) src.CopyPwdHashTo(&CheckDoc(dest));
    // The value returned is the hash of the source document, whether or not it was copied.
    return src.GetPwdHash();
  });
}

TFolderEntry* dvk_get_folder(TStructStorageDocument* doc, const char* path, bool create) {
  LastError::Clear();
  if (!doc) return nullptr;
  return Guarded<TFolderEntry*>(nullptr, Cancel::Unrecorded, [&] { return CheckDoc(doc).GetFolder(path, create); });
}

TFileEntry* dvk_get_file(TStructStorageDocument* doc, const char* path, bool create) {
  LastError::Clear();
  if (!doc) return nullptr;
  return Guarded<TFileEntry*>(nullptr, Cancel::Unrecorded, [&] { return CheckDoc(doc).GetFile(path, create); });
}

int32_t dvk_get_filecount(TStructStorageDocument* doc, const char* folderPath, int32_t mask) {
  LastError::Clear();
  if (!doc) return 0;
  return Guarded(0, [&]() -> int32_t {
    TFolderEntry* f = CheckDoc(doc).GetFolder(folderPath, false);
    // A missing folder counts as 0, so the count alone does not tell it from a folder with no
    // matching files; dvk_path_exists can help to separate the cases.
    return f ? f->FileCount(mask) : 0;
  });
}

int32_t dvk_get_foldercount(TStructStorageDocument* doc, const char* folderPath, int32_t mask) {
  LastError::Clear();
  if (!doc) return 0;
  return Guarded(0, [&]() -> int32_t {
    TFolderEntry* f = CheckDoc(doc).GetFolder(folderPath, false);
    // The same rule as in dvk_get_filecount: 0 may mean no match, no such folder or a failed call.
    return f ? f->FolderCount(mask) : 0;
  });
}

const char* dvk_get_hint(TStructStorageDocument* doc, const char* path) {
  // The null test comes before the record is cleared.
  if (!doc) return "";
  // Because of the early return above, a null handle leaves the error of an earlier call in place.
  LastError::Clear();
  return Guarded<const char*>("", [&]() -> const char* {
    _TEntryBase* e = FolderElseFile(CheckDoc(doc), path);
    // The pointer from GetHint is returned without making a copy here. A missing entry gives "",
    // never null, so callers can read the result directly.
    return e ? e->GetHint() : "";
  });
}

int32_t dvk_get_attr(TStructStorageDocument* doc, const char* path) {
  LastError::Clear();
  if (!doc) return 0;
  return Guarded(0, [&]() -> int32_t {
    _TEntryBase* e = FolderElseFile(CheckDoc(doc), path);
    // An attribute value of 0 looks the same as a missing entry, so a caller that cares must test
    // for existence separately.
    return e ? e->GetAttr() : 0;
  });
}

bool dvk_enum_entries(TStructStorageDocument* doc, const char* folderPath, EnumEntryCallback callback, bool recursive,
                      intptr_t userValue) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] {
    TStructStorageDocument& d = CheckDoc(doc);
    // A null callback is turned down quietly with false, after the handle check, since an
    // enumeration would have nobody to report to.
    if (!callback) return false;
    return d.EnumEntries(folderPath, callback, recursive, userValue);
  });
}

bool dvk_path_exists(TStructStorageDocument* doc, const char* path) {
  LastError::Clear();
  if (!doc) return false;
  // Only whether something was found matters, so a folder makes this true just as a file does.
  return Guarded(false, [&] { return FileElseFolder(CheckDoc(doc), path) != nullptr; });
}

// ---- flags and settings ----

bool dvk_ismodified(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).IsModified(); });
}

bool dvk_isreadonly(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).IsReadOnly(); });
}

bool dvk_isbuffered(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).IsBuffered(); });
}

int32_t dvk_get_defpackmethod(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return -2;
  // Failure is -2 here but -1 in dvk_get_defpacklevel; callers must compare with the right one.
  // The file exports keep the same pair of values.
  return Guarded(-2, [&] { return CheckDoc(doc).GetDefPackMethod(); });
}

int32_t dvk_get_defpacklevel(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return -1;
  return Guarded(-1, [&] { return CheckDoc(doc).GetDefPackLevel(); });
}

int32_t dvk_get_pwdhash(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return 0;
  return Guarded(0, [&] { return CheckDoc(doc).GetPwdHash(); });
}

bool dvk_doc_passwdok(TStructStorageDocument* doc, const char* password) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).DocPasswdOk(password); });
}

bool dvk_lock_passwdok(TStructStorageDocument* doc, const char* password) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).LockPasswdOk(password); });
}

bool dvk_set_buffered(TStructStorageDocument* doc, bool on) {
  LastError::Clear();
  if (!doc) return false;
  // False covers a null handle, a failed call and a false from SetBuffered itself. The same holds
  // for the other setters below.
  return Guarded(false, [&] { return CheckDoc(doc).SetBuffered(on); });
}

bool dvk_set_defpackmethod(TStructStorageDocument* doc, int32_t method) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).SetDefPackMethod(method); });
}

bool dvk_set_defpacklevel(TStructStorageDocument* doc, int32_t level) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).SetDefPackLevel(level); });
}

bool dvk_set_passwd(TStructStorageDocument* doc, const char* password) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).SetPasswd(password); });
}

bool dvk_set_folderpasswd(TStructStorageDocument* doc, const char* folderPath, const char* password) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] {
    // The folder is looked up without creating it, so a mistyped path returns false instead of
    // leaving a new, password-protected folder behind.
    TFolderEntry* f = CheckDoc(doc).GetFolder(folderPath, false);
    return f ? f->SetPasswd(password) : false;
  });
}

bool dvk_set_integritycheck(TStructStorageDocument* doc, bool on) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).SetIntegrityCheck(on); });
}

bool dvk_lock(TStructStorageDocument* doc, const char* password) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).lock(password); });
}

bool dvk_unlock(TStructStorageDocument* doc, const char* password) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).unlock(password); });
}

bool dvk_islocked(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return false;
  return Guarded(false, [&] { return CheckDoc(doc).IsLocked(); });
}

// ---- statistics ----

int32_t dvk_get_blockcount(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return -1;
  // Failure is -1 because no count can be negative, which leaves 0 free as a genuine answer. The
  // size exports below follow the same rule.
  return Guarded(-1, [&] { return CheckDoc(doc).GetLinearStorage().GetBlockCount(); });
}

int32_t dvk_get_totalsize(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return -1;
  return Guarded(-1, [&] { return CheckDoc(doc).GetLinearStorage().GetTotalSize(); });
}

int32_t dvk_get_fragmentsize(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return -1;
  return Guarded(-1, [&] { return CheckDoc(doc).GetLinearStorage().GetFragmentSize(); });
}

int32_t dvk_get_streamsize(TStructStorageDocument* doc) {
  LastError::Clear();
  if (!doc) return -1;
  // This size comes from the document's stream, while the three figures above come from its linear
  // storage.
  return Guarded(-1, [&] { return CheckDoc(doc).GetStream()->GetSize(); });
}

}  // extern "C"
