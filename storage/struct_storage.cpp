// TStructStorage: path lookup, the storage-level operations behind the
// exports, settings, lock and unlock. Opening and saving live in
// struct_storage_load.cpp and struct_storage_save.cpp.
#include "storage/struct_storage.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>

#include "common/my_exception.h"
#include "common/my_stream.h"
#include "common/my_tools.h"
#include "storage/calc_pwd_hash.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"

namespace {

// "\A\B\" -> "A\B": leading and trailing backslashes removed.
std::string TrimBackslashes(const char* path) {
  std::string p = path ? path : "";
  const size_t first = p.find_first_not_of('\\');
  if (first == std::string::npos) return "";
  const size_t last = p.find_last_not_of('\\');
  return p.substr(first, last - first + 1);
}

int64_t FileTimeValue(FILETIME t) { return int64_t(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime); }

}  // namespace

TStructStorage::TStructStorage(TMyStream* stream, bool readOnly)
    : stream_(stream), linear_(stream, readOnly, kDataStart), readOnly_(readOnly), buffered_(readOnly) {
  root_ = std::make_unique<TFolderEntry>(this, nullptr, "_root");
}

TStructStorage::~TStructStorage() {
  // The tree goes before the block storage it refers to.
  root_.reset();
}

void TStructStorage::ApplyChangeRule() {
  modified_ = true;
  if (!buffered_) update();
}

void TStructStorage::_CheckReadonly() const {
  const TMyString params = MyFormatText("DvkFile = %s", storageName_.c_str());
  if (readOnly_)
    throw EMyLocaleException("TStructStorage.ReadOnlyDVKFile", "Can not modify readonly dvk-package file !",
                             "TStructStorage::_CheckReadonly()", params.c_str(),
                             "To edit the package file, please reopen it without Readonly attribute.");
  if (locked_)
    throw EMyLocaleException("TStructStorage.LockedDVKFile", "Can not modify locked dvk-package file !",
                             "TStructStorage::_CheckReadonly()", params.c_str(),
                             "To edit the package file, please unlock it first.");
}

// ---- path lookup ----

TFolderEntry* TStructStorage::GetFolder(const char* path, bool create) {
  root_->CheckPasswd(getpwd_);
  std::string rest = TrimBackslashes(path);
  TFolderEntry* folder = root_.get();
  if (rest.empty()) return folder;
  rest += '\\';
  while (folder && !rest.empty()) {
    const size_t cut = rest.find('\\');
    const std::string name = rest.substr(0, cut);
    rest.erase(0, cut + 1);
    folder = folder->GetFolder(name.c_str(), create, getpwd_);
  }
  return folder;
}

TFolderEntry* TStructStorage::FindFolderNoPrompt(const char* path) {
  std::string rest = TrimBackslashes(path);
  TFolderEntry* folder = root_.get();
  if (rest.empty()) return folder;
  rest += '\\';
  while (folder && !rest.empty()) {
    const size_t cut = rest.find('\\');
    const std::string name = rest.substr(0, cut);
    rest.erase(0, cut + 1);
    folder = folder->FindFolder(name.c_str());
  }
  return folder;
}

TFileEntry* TStructStorage::GetFile(const char* path, bool create) {
  const std::string p = path ? path : "";
  const size_t cut = p.rfind('\\');
  const std::string name = cut == std::string::npos ? p : p.substr(cut + 1);
  const std::string folderPath = cut == std::string::npos ? "" : p.substr(0, cut);
  if (name.empty()) return nullptr;
  TFolderEntry* folder = GetFolder(folderPath.c_str(), create);
  return folder ? folder->GetFile(name.c_str(), create) : nullptr;
}

// ---- move, copy, enumerate ----

namespace {

struct TMoveEnds {
  _TEntryBase* src;
  TFolderEntry* dest;
};

// The entry a move or copy takes (file first, then folder) and the folder it
// goes to; the error names the operation when either is missing.
TMoveEnds FindMoveEnds(TStructStorage& storage, const char* srcPath, const char* destPath, const char* messageId,
                       const char* message, const char* where) {
  _TEntryBase* src = storage.GetFile(srcPath, false);
  if (!src) src = storage.GetFolder(srcPath, false);
  TFolderEntry* dest = storage.GetFolder(destPath, false);
  if (!src || !dest || !src->GetOwner()) {
    throw EMyLocaleException(messageId, message, where,
                             MyFormatText("SrcPath = %s\nDestPath = %s\nDvkFile = %s", srcPath ? srcPath : "",
                                          destPath ? destPath : "", storage.GetStorageName())
                                 .c_str(),
                             "");
  }
  return {src, dest};
}

}  // namespace

_TEntryBase* TStructStorage::move(const char* srcPath, const char* destPath, int position, int flags) {
  const auto [src, dest] = FindMoveEnds(*this, srcPath, destPath, "TStructStorage.MoveEntryNotExist",
                                        "The entry you want to move does not exist!", "TStructStorage::move()");
  return src->GetOwner()->MoveTo(src, dest, position, flags, getpwd_);
}

_TEntryBase* TStructStorage::copy(const char* srcPath, const char* destPath, int position, int flags) {
  const auto [src, dest] = FindMoveEnds(*this, srcPath, destPath, "TStructStorage.CopyEntryNotExist",
                                        "The entry you want to copy does not exist!", "TStructStorage::copy()");
  return src->GetOwner()->CopyTo(src, dest, position, flags, getpwd_);
}

bool TStructStorage::EnumEntries(const char* path, EnumEntryCallback callback, bool recursive, intptr_t userValue) {
  TFolderEntry* folder = FindFolderNoPrompt(path);
  if (!folder) {
    throw EMyLocaleException(
        "TStructStorage.EnumFolderNotExist", "The folder you want to enum does not exist!",
        "TStructStorage::EnumEntries()",
        MyFormatText("EnumPath = %s\nDvkFile = %s", path ? path : "", storageName_.c_str()).c_str(), "");
  }
  return folder->Enumerate(callback, recursive, userValue);
}

// ---- import ----

namespace {

// A file path split at its last backslash.
struct TFilePath {
  std::string folder, name;
};

TFilePath SplitFilePath(const char* path) {
  const std::string p = path ? path : "";
  const size_t cut = p.rfind('\\');
  if (cut == std::string::npos) return {"", p};
  return {p.substr(0, cut), p.substr(cut + 1)};
}

}  // namespace

TFileEntry* TStructStorage::_PrepareImport(const char* filePath, const char* diskPath, TFolderEntry** folder) {
  const TFilePath split = SplitFilePath(filePath);
  if (split.name.empty()) {
    throw EMyLocaleException("TStructStorage.ImportPathErr", "The path names no file entry!",
                             "TStructStorage::ImportFile()",
                             MyFormatText("FilePath = %s\nDiskFile = %s\nDvkFile = %s", filePath ? filePath : "",
                                          diskPath ? diskPath : "", storageName_.c_str())
                                 .c_str(),
                             "A file path ends with the name of the file entry, as in \"\\Folder\\Name\".");
  }
  // Names that could never be created fail before anything is read. A
  // folder that is already there is not created: whatever name a package
  // gave it, a file can be stored in it.
  MyTools::CheckFileNameOK(split.name.c_str());
  const TFolderEntry* existing = root_.get();
  for (size_t at = 0; at <= split.folder.size();) {
    const size_t cut = std::min(split.folder.find('\\', at), split.folder.size());
    if (cut > at) {
      const std::string name = split.folder.substr(at, cut - at);
      existing = existing ? existing->FindFolder(name.c_str()) : nullptr;
      if (!existing) MyTools::CheckFileNameOK(name.c_str());
    }
    at = cut + 1;
  }
  *folder = GetFolder(split.folder.c_str(), false);
  TFileEntry* old = *folder ? (*folder)->FindFile(split.name.c_str()) : nullptr;
  (*folder ? static_cast<_TEntryBase*>(*folder) : root_.get())->_CheckReadonly();
  if (old) old->_CheckReadonly();
  return old;
}

TFileEntry* TStructStorage::_ReplaceForImport(const char* filePath, TFileEntry* old) {
  const TFilePath split = SplitFilePath(filePath);
  // The previous version goes to the recycle bin only together with the new
  // one taking its place.
  if (old) return old->GetOwner()->ReplaceFile(old, split.name.c_str());
  return GetFolder(split.folder.c_str(), true)->NewFile(split.name.c_str());
}

int TStructStorage::ImportFile(const char* filePath, const char* diskPath) {
  TFolderEntry* folder = nullptr;
  TFileEntry* old = _PrepareImport(filePath, diskPath, &folder);
  // The source is read into new blocks first: a source that cannot be read
  // leaves the tree exactly as it was.
  TStagedContent staged(this, diskPath, defPackMethod_, defPackLevel_);
  TBeginUpdate_StructStorage update(this);
  return staged.AdoptInto(_ReplaceForImport(filePath, old));
}

int TStructStorage::UpdateFileByTime(const char* filePath, const char* diskPath) {
  TFileEntry* file = GetFile(filePath, false);
  if (!file) return -1;
  if (FileTimeValue(file->GetModifyTime()) == FileTimeValue(MyTools::GetFileModifyTime(diskPath))) return -2;
  TFolderEntry* folder = nullptr;
  _PrepareImport(filePath, diskPath, &folder);
  const TMyString hint = file->GetHint();
  const FILETIME created = file->GetCreateTime();
  TStagedContent staged(this, diskPath, defPackMethod_, defPackLevel_);
  TBeginUpdate_StructStorage update(this);
  TFileEntry* fresh = _ReplaceForImport(filePath, file);
  fresh->SetHint(hint.c_str());
  // An edited copy stored back is the same attachment to its user: it was
  // created when the first version was.
  fresh->SetCreateTime(created);
  return staged.AdoptInto(fresh);
}

void TStructStorage::Purge(bool recursive) {
  root_->_CheckReadonly();
  root_->Purge(recursive);
  ApplyChangeRule();
}

// ---- mirror and optimise ----

int TStructStorage::MakeMirrorStream(TMyStream& dest) {
  const int size = stream_->GetSize();
  if (!dest.TryExtend(size)) {
    throw EMyLocaleException(
        "TStructStorage.MirrorOutOfStorageCapacity",
        "Out of storage capacity while making mirror.\nAlso maybe network connection errors, or other file I/O "
        "errors !",
        "TStructStorage::MakeMirrorStream()",
        MyFormatText("RequiredSpace = %d\nCurStreamSize = %d\nSrcFile = %s\nDestFile = %s%s", size, dest.GetSize(),
                     stream_->GetName(), dest.GetName(), dest.ErrorParams().c_str())
            .c_str(),
        "To ensure your information backuped stably & safely, a reliable hard disk and enough free space are both "
        "very necessary.");
  }
  const int position = stream_->GetPosition();
  int copied = 0;
  try {
    stream_->SetPosition(0);
    copied = dest.CopyFrom(*stream_, size);
  } catch (...) {
    stream_->SetPosition(position);
    throw;
  }
  stream_->SetPosition(position);
  return copied;
}

namespace {

// Whether a failure is a read the system failed (a stream's read error that
// carries its errno as "ErrorCode = N").
bool IsFailedSystemRead(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EMyLocaleException& e) {
    const std::string_view id(e.Identifier.c_str());
    return id.size() > 8 && id.substr(id.size() - 8) == ".ReadErr" &&
           std::string_view(e.Parameters.c_str()).find("ErrorCode = ") != std::string_view::npos;
  } catch (...) {
  }
  return false;
}

}  // namespace

int TStructStorage::OptimizeForSize(OptimizeProgressCallback callback, intptr_t userValue) {
  int moved = -1;
  // The last saved state stays readable at every moment: everything changed
  // so far is saved first, so that no block lies behind the saved table.
  // Then each pass moves blocks only into space the table on disk gives to
  // nothing (nor to the block itself), and a save makes the moves durable,
  // in the order every save uses, before the places they left are reused.
  try {
    update();
    int steps = 0;
    int blockCount = -1;
    bool stop = false, compact = false;
    while (!compact && !stop) {
      linear_.SetKeepStreamSize(true);
      linear_.ReleaseZeroID();
      if (blockCount < 0) blockCount = linear_.GetBlockCount();
      const int made = linear_.CompactPass(callback, userValue, blockCount, &steps, &stop, &compact);
      linear_.SetKeepStreamSize(false);
      moved = steps;
      if (made > 0) modified_ = true;
      update();
      if (made == 0) break;
    }
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    linear_.SetKeepStreamSize(false);
    // The moves made so far are in a consistent table over bytes that no
    // move overwrote: save what memory holds when the disk lets us.
    if (!readOnly_) {
      modified_ = true;
      try {
        update();
      } catch (...) {
      }
    }
    // A read the system failed is told as that failure, with its file and
    // cause: the package is not damaged by it.
    if (IsFailedSystemRead(failure)) std::rethrow_exception(failure);
    throw EMyLocaleException(
        "TStructStorage.OptimizeForSizeErr", "Fatal error detected in optimization procedure !",
        "TStructStorage::OptimizeForSize()", MyFormatText("MovedBlocks = %d", moved).c_str(),
        "Sad! The package file was probably corrupted. If so, what we can do is retrieving data from the backup "
        "archive.");
  }
  return moved;
}

// ---- lock ----

bool TStructStorage::lock(const char* password) {
  if (readOnly_)
    throw EMyLocaleException("TStructStorage.LockReadOnlyFileErr", "The file is readonly and can not be locked.",
                             "TStructStorage::lock()", "",
                             "To lock, the file should be re-loaded without Readonly attribute.");
  if (locked_)
    throw EMyLocaleException("TStructStorage.AlreadyLockErr", "The file has already been locked.",
                             "TStructStorage::lock()", "",
                             "You should not lock the file twice or more. \nIf you want to relock, please unlock "
                             "the file first and then re-lock it .");
  if (!password || !*password)
    throw EMyLocaleException("TStructStorage.LockPwdEmptyErr", "An empty password can not be used to lock the file.",
                             "TStructStorage::lock()", "", "");
  lockHash_ = CalcPwdHash(password);
  locked_ = true;
  update();
  return true;
}

bool TStructStorage::unlock(const char* password) {
  if (readOnly_)
    throw EMyLocaleException("TStructStorage.UnlockReadOnlyFileErr", "The file is readonly and can not be unlocked.",
                             "TStructStorage::unlock()", "",
                             "To unlock, the file should be re-loaded without Readonly attribute.");
  if (!locked_)
    throw EMyLocaleException("TStructStorage.NotLockedAtAllErr", "The file has not ever been locked.",
                             "TStructStorage::unlock()", "", "");
  if (CalcPwdHash(password) != lockHash_)
    throw EMyLocaleException("TStructStorage.IncorrectUnlockPasswd", "Incorrect unlock password !",
                             "TStructStorage::unlock()", MyFormatText("DvkFile = %s", storageName_.c_str()).c_str(),
                             "Keep in mind that the password is case sensitive, please check the password you "
                             "entered or the 'CapsLock' key status.");
  lockHash_ = 0;
  locked_ = false;
  modified_ = true;
  return true;
}

// ---- settings ----

bool TStructStorage::SetDefPackMethod(int32_t method) {
  _CheckReadonly();
  if (method != 0 && method != 255 && method != -1) return false;
  if (method == defPackMethod_) return false;
  defPackMethod_ = method;
  modified_ = true;
  return true;
}

bool TStructStorage::SetDefPackLevel(int32_t level) {
  _CheckReadonly();
  level = std::clamp(level, 0, 9);
  if (level == defPackLevel_) return false;
  defPackLevel_ = level;
  modified_ = true;
  return true;
}

bool TStructStorage::SetPasswd(const char* password) {
  _CheckReadonly();
  const int32_t hash = CalcPwdHash(password);
  if (hash != pwdHash_) modified_ = true;
  pwdHash_ = hash;
  return true;
}

bool TStructStorage::DocPasswdOk(const char* password) const { return CalcPwdHash(password) == pwdHash_; }

bool TStructStorage::LockPasswdOk(const char* password) const { return CalcPwdHash(password) == lockHash_; }
