#pragma once
// TFileEntry: a file of a package's tree. Its content lies in the package as
// one block chain of the linear storage, stored plain (-1), as a zlib stream
// (0) or as the own LZ stream (255); the checksum guards the stored bytes.
//
// Results: importing or exporting empty content gives 0, like any other
// size; failures are exceptions, never a negative size.

#include <cstdint>

#include "storage/entry_base.h"

class TFileEntry : public _TEntryBase {
 public:
  TFileEntry(TStructStorage* storage, TFolderEntry* owner, const char* name, int32_t packMethod, int32_t packLevel);
  ~TFileEntry() override;

  int32_t GetStreamID() const { return streamId_; }
  int32_t GetOriginalSize() const { return originalSize_; }
  int32_t GetPackMethod() const { return packMethod_; }
  int32_t GetPackLevel() const { return packLevel_; }
  uint32_t GetCheckSum() const { return checksum_; }
  bool HasContent() const { return streamId_ != -1; }

  // Bytes of the stored chain; 0 without content.
  int StoredSize() const;
  // Frees the chain (the modify time becomes now, the storage is marked
  // modified, nothing is saved). Always true.
  bool FreeContent();
  // True when the integrity switch is off or the chain's checksum matches.
  bool CheckIntegrity() const;

  // Stores the rest of source unchanged; returns the bytes stored.
  int StoreStream(TMyStream& source);
  // Stores the rest of source compressed by the entry's method; the original
  // size is the uncompressed size. Returns the bytes stored.
  int ImportStream(TMyStream& source);
  // Imports a disk file in one save and takes its last-write time. The
  // file is read into new blocks first: when that fails, the entry keeps
  // its content.
  int ImportFile(const char* path);

  // The stored bytes as they are ("TFileEntry.ChkIntegrityErrors" when the
  // checksum does not match); returns the bytes written, 0 without content.
  int CopyTo(TMyStream& dest) const;
  // The content expanded; returns the bytes written.
  int DecompressTo(TMyStream& dest) const;
  // Writes the content into the disk file at path with the entry's modify
  // time as its access and write time; returns the bytes written. Written
  // through the one writer of users' files (common/user_file_writer.h): an
  // existing file is replaced only once the whole content is beside it.
  int ExportFile(const char* path) const;
  // Recompresses other's content with this entry's method and level and
  // takes other's modify time; 0 for null or itself.
  int CopyContentFrom(const TFileEntry* other);

  // The file record: version 1, entry base, stream id, original size, pack
  // method, level, checksum.
  void SaveToStream(TMyStream& to) const;
  void LoadFromStream(TMyStream& from, TEntryLoadContext& context);
  void _WriteFileRecord(TRecordWriter& to) const;
  size_t _FileRecordSize() const { return 1 + _RecordSize() + 5 * 4; }
  void _ReadFileRecord(TMemoryReader& from, TEntryLoadContext& context);

 private:
  friend class TFolderEntry;
  friend class TStagedContent;
  TFileEntry(TStructStorage* storage, TEntryLoadTag tag);

  int32_t streamId_ = -1;
  int32_t packMethod_ = 0;
  int32_t packLevel_ = 7;
  int32_t originalSize_ = 0;
  uint32_t checksum_ = 0;
};

// Content read into a chain of its own before any entry names it, so that
// an import changes the tree only once the source has been read whole. The
// chain is freed again unless an entry adopts it.
class TStagedContent {
 public:
  // Reads the disk file at path (at most 2 GB), compressed by method and
  // level; takes the file's last-write time.
  TStagedContent(TStructStorage* storage, const char* path, int32_t packMethod, int32_t packLevel);
  // The rest of source, compressed by method and level.
  TStagedContent(TStructStorage* storage, TMyStream& source, int32_t packMethod, int32_t packLevel);
  ~TStagedContent();
  TStagedContent(const TStagedContent&) = delete;
  TStagedContent& operator=(const TStagedContent&) = delete;

  // file's old content is freed and this one takes its place (with the
  // change rule); returns the bytes stored.
  int AdoptInto(TFileEntry* file);

 private:
  void _Store(TMyStream& source, int32_t packLevel);

  TStructStorage* storage_;
  int32_t streamId_ = -1;
  int32_t packMethod_;
  int32_t originalSize_ = 0;
  uint32_t checksum_ = 0;
  bool hasModifyTime_ = false;
  FILETIME modifyTime_{};
};

// Turns a multi-step change into one save: buffered mode is on while the
// guard lives; at its end the old mode returns and, when it was off, the
// storage is saved (also when an error is passing).
class TBeginUpdate_StructStorage {
 public:
  explicit TBeginUpdate_StructStorage(TStructStorage* storage);
  TBeginUpdate_StructStorage(const TBeginUpdate_StructStorage&) = delete;
  TBeginUpdate_StructStorage& operator=(const TBeginUpdate_StructStorage&) = delete;
  virtual ~TBeginUpdate_StructStorage() noexcept(false);

 private:
  TStructStorage* storage_;
  bool wasBuffered_;
  int uncaught_;  // exceptions in flight when the guard began
};
