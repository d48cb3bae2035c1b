#pragma once
// TStructStorage: one open package: the block storage over the package
// stream, the root of the entry tree, the document settings and the flags
// that decide when changes reach the file. TStructStorageDocument binds it
// to a package file on disk and is the handle of the exported interface.

#include <cstdint>
#include <memory>

#include "common/my_string.h"
#include "storage/dvk_api.h"
#include "storage/linear_storage.h"
#include "storage/record_writer.h"

class TMyStream;
class TMyFileStream;
class TFolderEntry;
class TFileEntry;
class _TEntryBase;
struct TFatStats;

struct TUserFileError;

class TStructStorage {
 public:
  static constexpr int kDataStart = 128;
  // Saving: the copy of the FAT starts on a page; it leaves the new FAT this
  // much room (plus a sixteenth of the old one) to grow at the data end; it
  // goes to the file in stretches of this size while it is serialised.
  static constexpr int64_t kFatPage = 4096;
  static constexpr int64_t kFatGrowthRoom = 64 * 1024;
  static constexpr size_t kFatDrainStretch = size_t(2) << 20;

  TStructStorage(TMyStream* stream, bool readOnly);
  virtual ~TStructStorage();
  TStructStorage(const TStructStorage&) = delete;
  TStructStorage& operator=(const TStructStorage&) = delete;

  // ---- state the entries read and change ----
  TLinearStorage& GetLinearStorage() { return linear_; }
  const TLinearStorage& GetLinearStorage() const { return linear_; }
  TFolderEntry* GetRoot() const { return root_.get(); }
  TMyStream* GetStream() const { return stream_; }
  bool IsReadOnly() const { return readOnly_; }
  bool IsModified() const { return modified_; }
  void SetModified(bool on = true) { modified_ = on; }
  bool IsBuffered() const { return buffered_; }
  bool SetBuffered(bool on) {
    buffered_ = on;
    return true;
  }
  bool GetIntegrityCheck() const { return integrityCheck_; }
  bool SetIntegrityCheck(bool on) {
    integrityCheck_ = on;
    return true;
  }
  int32_t GetDefPackMethod() const { return defPackMethod_; }
  int32_t GetDefPackLevel() const { return defPackLevel_; }
  int32_t GetPwdHash() const { return pwdHash_; }
  bool IsLocked() const { return locked_; }
  int32_t GetLockHash() const { return lockHash_; }
  GetPasswdCallback GetPasswdFunc() const { return getpwd_; }
  const char* GetStorageName() const { return storageName_.c_str(); }

  // The change rule: after a change, mark modified, then save at once
  // unless buffered.
  void ApplyChangeRule();

  // ---- saving and document operations ----
  void update();
  // Called before content is first written into a package file: one never
  // saved becomes the empty document on disk first.
  void PrepareForData();
  void _CheckReadonly() const;

  TFolderEntry* GetFolder(const char* path, bool create);
  TFileEntry* GetFile(const char* path, bool create);
  TFolderEntry* FindFolderNoPrompt(const char* path);
  _TEntryBase* move(const char* srcPath, const char* destPath, int position, int flags);
  _TEntryBase* copy(const char* srcPath, const char* destPath, int position, int flags);
  bool EnumEntries(const char* path, EnumEntryCallback callback, bool recursive, intptr_t userValue);
  int ImportFile(const char* filePath, const char* diskPath);
  // Deletes the removed entries of the tree, like every change: refused on
  // a read-only or locked document, then the change rule.
  void Purge(bool recursive);
  int UpdateFileByTime(const char* filePath, const char* diskPath);
  int MakeMirrorStream(TMyStream& dest);
  int OptimizeForSize(OptimizeProgressCallback callback, intptr_t userValue);
  bool lock(const char* password);
  bool unlock(const char* password);

  bool SetDefPackMethod(int32_t method);
  bool SetDefPackLevel(int32_t level);
  bool SetPasswd(const char* password);
  // dvk_copy_docpwd: the destination is not marked modified.
  void CopyPwdHashTo(TStructStorage* dest) const {
    if (dest) dest->pwdHash_ = pwdHash_;
  }
  bool DocPasswdOk(const char* password) const;
  bool LockPasswdOk(const char* password) const;

 protected:
  // Makes the stream at least size bytes long, with the room taken on the
  // disk where that can be done: false when there is no room.
  virtual bool _Reserve(int32_t size);
  // Asks for bytes [offset, offset + length) of the stream to start going to
  // the disk now, without waiting; the next flush still makes them durable.
  virtual void _StartWriteBack(int32_t /*offset*/, int32_t /*length*/) {}
  // Reads the header and the block table of an opened package file.
  void _Load(int32_t fileSize);
  void _SetStorageName(const char* name) { storageName_ = name; }
  void _SetPasswdFunc(GetPasswdCallback getpwd) { getpwd_ = getpwd; }
  // A package file that must open after a crash (see PrepareForData).
  bool onDisk_ = false;
  // Cuts the stream at its data start when the file is a new package.
  void _InitNew();
  // On a close with unsaved changes: cuts what stores wrote behind the FAT
  // region the header on disk points at (behind the zero header of a
  // package never saved), so the file is again as last saved. Never
  // throws; leaves the file alone when the header cannot be read.
  void _DiscardUnsavedTail() noexcept;

 private:
  // Checks an import to filePath before its source is read: the path must
  // name a file entry that may be created or replaced. Returns the entry it
  // replaces, or null; *folder is its folder when that exists.
  TFileEntry* _PrepareImport(const char* filePath, const char* diskPath, TFolderEntry** folder);
  // Sends old (when given) to the recycle bin and makes the new entry.
  TFileEntry* _ReplaceForImport(const char* filePath, TFileEntry* old);
  // Writes a package never saved whole (header and the block table of table
  // and root right behind it, the table empty of data blocks) and takes it
  // as the state on disk.
  void _WriteNewPackage(const TLinearStorage& table, TFolderEntry& root);
  void _WriteFatAt(const char* fat, int32_t length, int32_t offset);
  // Serialises the FAT into fatBuffer_, writing it at streamAt as it grows
  // (the room reserved first), all but the tail that is left unwritten from
  // *written on.
  void _BuildFatStreaming(TFatStats& stats, int64_t streamAt, size_t* written);
  // The same over bytes of the file that may already be the FAT's (the old
  // FAT's place): only the pages that differ are written.
  void _WriteFatOver(const char* fat, int32_t length, int32_t offset);
  void _WriteHeader(int32_t fatOffset, int32_t fatEnd, const TFatStats& stats);
  // After a failed save: true when the header on disk already points at a
  // new FAT (memory now matches it), false when the old state must return.
  bool _RecoverAfterFailedSave(int32_t dataEnd, int32_t oldOffset, int32_t oldEnd, bool oldFatTouched);
  bool _ReadDiskFatPointer(int32_t* fatOffset, int32_t* fatEnd);

  TMyStream* stream_;
  TLinearStorage linear_;
  std::unique_ptr<TFolderEntry> root_;
  bool readOnly_;
  bool modified_ = false;
  bool buffered_;
  bool integrityCheck_ = true;
  int32_t defPackMethod_ = 0;
  int32_t defPackLevel_ = 6;
  int32_t pwdHash_ = 0;
  bool locked_ = false;
  int32_t lockHash_ = 0;
  GetPasswdCallback getpwd_ = nullptr;
  TMyString storageName_{"Quarnel Stream"};
  // The FAT region the header on disk points at, as far as this storage
  // knows: a save never overwrites it before the header points elsewhere.
  int32_t diskFatOffset_ = -1;
  int32_t diskFatEnd_ = -1;
  // The room a save serialises the FAT into and the table it restores when
  // it fails; both are given back when the save ends.
  TRecordWriter fatBuffer_;
  TLinearStorage::Snapshot saveSnapshot_;
};

class TStructStorageDocument : public TStructStorage {
 public:
  // Opens an existing package file (read-only: shared; writable: exclusive).
  TStructStorageDocument(const char* path, bool readOnly, GetPasswdCallback getpwd);
  ~TStructStorageDocument() override;

  TMyFileStream& GetFileStream() { return *file_; }

 protected:
  // Allocates the blocks for real (posix_fallocate), so that a full disk
  // shows here and not at a later write.
  bool _Reserve(int32_t size) override;
  void _StartWriteBack(int32_t offset, int32_t length) override;

 public:
  // Whether handle points at a document that is open now.
  static bool IsLiveDocument(const void* handle);
  // Fails with "TStructStorage.OpenDocumentTarget" when path names the file
  // (same device and inode) of a document open in this process: nothing may
  // truncate or overwrite an open package.
  static void CheckNotOpenDocumentFile(const char* path, const char* where);
  // Whether path is the file of a document open here or held as a package
  // by another process.
  static bool IsOpenDocumentFile(const char* path);
  [[noreturn]] static void ThrowOpenDocumentTarget(const char* path, const char* where);
  // Fails for a user's file that the writer of users' files refused or could
  // not make: "TMyFileStream.OpenFileErr" with the reason and the errno.
  [[noreturn]] static void ThrowUserFileNotMade(const char* path, const TUserFileError& error, const char* where);
  // Fails for a user's file whose whole content could not be made durable
  // under its name (the sync or the rename failed): "TMyFileStream.FlushErr"
  // naming the file, with the reason and the errno; a refusal as above.
  [[noreturn]] static void ThrowUserFileNotCommitted(const char* path, const TUserFileError& error, const char* where);

 private:
  // The file is opened before the storage is built over it.
  explicit TStructStorageDocument(std::unique_ptr<TMyFileStream> file, const char* path, bool readOnly,
                                  GetPasswdCallback getpwd);
  std::unique_ptr<TMyFileStream> file_;
};
