// The open document and its state.
#include "mainform/document_session.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "common/my_tools.h"
#include "common/temp_file.h"
#include "common/user_file_places.h"
#include "common/user_file_writer.h"
#include "foundation/dll_wrapper.h"

namespace {
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

TStructStorageDocument* TDocumentSession::OpenHandle(const std::string& path, bool readOnly, GetPasswdCallback ask,
                                                     const std::function<bool()>& retry) const {
  TStructStorageDocument* opened = dvk_->dvk_open(path.c_str(), readOnly, ask);
  while (!opened && retry && retry()) opened = dvk_->dvk_open(path.c_str(), readOnly, ask);
  return opened;
}

bool TDocumentSession::Open(const std::string& path, bool readOnly, GetPasswdCallback ask,
                            const std::function<bool()>& retry) {
  TStructStorageDocument* opened = OpenHandle(path, readOnly, ask, retry);
  if (!opened) return false;
  Adopt(opened, path);
  FBusy = false;
  return true;
}

bool TDocumentSession::Close() {
  const bool result = !FDocument || dvk_->dvk_close(FDocument);
  FDocFileName.clear();
  FDocument = nullptr;
  FBusy = false;
  notesTexts_.Clear();
  return result;
}

bool TDocumentSession::Purge() {
  const bool purged = dvk_->dvk_purge(FDocument, true);
  if (!purged) {
    // Some entries may be gone; the library's error record stays the caller's.
    notesTexts_.Clear();
    return false;
  }
  // A freed handle is refused by the library; every live entry of ours has
  // an owner, so it has an index.
  notesTexts_.DropWhere([&](const void* handle) {
    return dvk_->dvk_entry_getindex(static_cast<_TEntryBase*>(const_cast<void*>(handle))) >= 0;
  });
  dvk_->dvk_ismodified(FDocument);  // clears the record the refusals left
  return true;
}

bool TDocumentSession::Save() { return dvk_->dvk_save(FDocument); }

bool TDocumentSession::Flush() { return dvk_->dvk_flush(FDocument); }

std::string TDocumentSession::BackupPathOf(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  return (info.dir().filePath(info.completeBaseName()) + ".bak").toStdString();
}

TDocumentSession::TBackupResult TDocumentSession::MakeBackup(const std::string& path, std::string* tempPath,
                                                             unsigned options, TUserFileError* error) const {
  if (!FDocument) return TBackupResult::NotMade;
  // A backup that would name the document itself would replace it.
  const std::string backup = BackupPathOf(path);
  if (backup == path || MyTools::IsSameFile(backup.c_str(), path.c_str())) return TBackupResult::NotMade;
  std::string temp;
  try {
    TTempFile maker(FolderOf(path).c_str(), "~zv", true);
    temp = maker.GetFileName();
  } catch (...) {
    return TBackupResult::NotMade;
  }
  if (tempPath) *tempPath = temp;
  if (dvk_->dvk_make_mirror(FDocument, temp.c_str()) < 0) {
    RemoveMadeFile(temp.c_str());  // the name made for the copy, and what the library put there
    return TBackupResult::MirrorFailed;
  }
  // The older backup is replaced in one step, checked as every user's file
  // is: never a document that a window holds open (that window would save
  // into a deleted file), and a write-protected one only when the user
  // agreed, keeping its mode. A copy that does not take the name goes with
  // the writer.
  TUserFileWriter writer;
  if (!writer.BeginReplacingWith(backup.c_str(), options | TUserFileWriter::kMayCreate, temp.c_str()) ||
      !writer.Commit()) {
    if (error) *error = writer.Error();
    return TBackupResult::NotReplaced;
  }
  return TBackupResult::Made;
}

bool TDocumentSession::IsReadOnly() const { return !FDocument || dvk_->dvk_isreadonly(FDocument); }

bool TDocumentSession::IsLocked() const { return !FDocument || dvk_->dvk_islocked(FDocument); }

bool TDocumentSession::SetBusy(bool busy) {
  const bool previous = FBusy;
  FBusy = busy;
  return previous;
}
