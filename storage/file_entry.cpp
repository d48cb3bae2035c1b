#include "storage/file_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <random>
#include <string>

#include "common/check_sum.h"
#include "common/held_scratch_file.h"
#include "common/my_exception.h"
#include "common/my_file_stream.h"
#include "common/my_memory_stream.h"
#include "common/my_tools.h"
#include "common/temp_file.h"
#include "common/user_file_stream.h"
#include "storage/chunk_stream.h"
#include "storage/linear_storage.h"
#include "storage/lz_compress.h"
#include "storage/lz_decompress.h"
#include "storage/memory_reader.h"
#include "storage/record_writer.h"
#include "storage/my_zlib.h"
#include "storage/struct_storage.h"

namespace {

TMyString NameParams(const TFileEntry* e) {
  TMyString p = "FileName = ";
  p += e->GetName();
  return p;
}

// A private scratch file that is deleted at the end of the scope, opened
// for reading and writing, and held while it lives (THeldScratchFile).
class TScratchFile {
 public:
  // The stream takes no lock of its own: the file's hold is its lock, which
  // an exclusive one would conflict with.
  TScratchFile()
      : stream_(file_.Name(), TMyFileStream::kRead | TMyFileStream::kWrite | TMyFileStream::kShareRead |
                                  TMyFileStream::kShareWrite) {}
  TMyFileStream& Stream() { return stream_; }
  const char* Name() const { return file_.Name(); }

 private:
  THeldScratchFile file_;  // declared before the stream: the file closes first
  TMyFileStream stream_;
};

// Scratch room for compressed bytes on their way in or out: memory for
// contents up to kMemoryScratchLimit bytes, a private temporary file beyond,
// so that large files never take their size twice in memory. Beyond a small
// size the memory comes in fixed pieces, so it never holds a doubled copy
// of itself while it grows (compressed bytes may exceed the estimate).
constexpr int64_t kMemoryScratchLimit = 32 << 20;
constexpr int64_t kFlatScratchLimit = 1 << 20;

class TScratch {
 public:
  explicit TScratch(int64_t expectedSize) {
    if (expectedSize <= kFlatScratchLimit)
      memory_ = std::make_unique<TMyMemoryStream>(int(std::max<int64_t>(expectedSize, 4096)));
    else if (expectedSize <= kMemoryScratchLimit)
      chunks_ = std::make_unique<TChunkStream>();
    else
      file_ = std::make_unique<TScratchFile>();
  }
  TMyStream& Stream() {
    if (memory_) return *memory_;
    if (chunks_) return *chunks_;
    return file_->Stream();
  }
  // The bytes, when they are in one piece of memory; else null.
  TMyMemoryStream* Flat() const { return memory_.get(); }

 private:
  std::unique_ptr<TMyMemoryStream> memory_;
  std::unique_ptr<TChunkStream> chunks_;
  std::unique_ptr<TScratchFile> file_;
};

// Contents up to this many stored bytes are read once for the integrity
// check and the copy together.
constexpr int kOnePassLimit = 1 << 20;

[[noreturn]] void ThrowIntegrityError(const TFileEntry* e) {
  throw EMyLocaleException(
      "TFileEntry.ChkIntegrityErrors", "Check file integrity errors!", "TFileEntry::CopyTo(TMyStream& to)",
      NameParams(e).c_str(),
      "The file is corrupted due to error detected on routine checksum.\nThis error would not occur normally. But "
      "now, you're highly recommended to backup the whole package, and then try to export those available data "
      "to a new file.");
}

// ErrorCode is the errno as the failing call gave it, Reason the cause in
// words, so a caller words the cause from what happened (ENOSPC: the disk is
// full), not from how the disk looks.
[[noreturn]] void ThrowExportErr(const TFileEntry* e, const char* path, const std::string& reason, int err) {
  TMyString p = NameParams(e);
  p += "\nDiskFile = ";
  p += path;
  p += "\n";
  p += SystemErrorParams(err, reason.c_str());
  throw EMyLocaleException("TFileEntry.ExportFileErr", "Fails to write the exported file!", "TFileEntry::ExportFile()",
                           p.c_str(), "Check that the folder exists, is writable and has enough free space.");
}

[[noreturn]] void ThrowExportErr(const TFileEntry* e, const char* path, const TUserFileError& error) {
  if (error.refusal == TUserFileRefusal::kOpenDocument)
    TStructStorageDocument::ThrowOpenDocumentTarget(path, "TFileEntry::ExportFile()");
  ThrowExportErr(e, path, UserFileReason(error), error.err);
}

}  // namespace

TFileEntry::TFileEntry(TStructStorage* storage, TFolderEntry* owner, const char* name, int32_t packMethod,
                       int32_t packLevel)
    : _TEntryBase(TEntryKind::File, storage, owner, name), packMethod_(packMethod), packLevel_(packLevel) {}

TFileEntry::TFileEntry(TStructStorage* storage, TEntryLoadTag tag) : _TEntryBase(TEntryKind::File, storage, tag) {}

TFileEntry::~TFileEntry() = default;

int TFileEntry::StoredSize() const { return streamId_ == -1 ? 0 : _Linear().GetStreamSize(streamId_); }

bool TFileEntry::FreeContent() {
  if (streamId_ != -1) {
    _Linear().FreeStream(streamId_);
    checksum_ = 0;
    originalSize_ = 0;
    SetModifyTime(MyTools::GetSystemFileTime());
    _MarkStorageModified();
  }
  streamId_ = -1;
  return true;
}

bool TFileEntry::CheckIntegrity() const {
  if (!storage_->GetIntegrityCheck()) return true;
  unsigned sum = streamId_ == -1 ? 0 : _Linear().GetStreamCheckSum(streamId_);
  return sum == checksum_;
}

int TFileEntry::StoreStream(TMyStream& source) {
  _CheckReadonly();
  if (streamId_ != -1) FreeContent();
  const int before = source.GetPosition();
  if (source.GetRemaining() > 0) storage_->PrepareForData();
  const int id = _Linear().AppendStream(source, -1);
  const int after = source.GetPosition();
  streamId_ = id;
  originalSize_ = after - before;
  checksum_ = id == -1 ? 0 : _Linear().GetStreamCheckSum(id);
  SetModifyTime(MyTools::GetSystemFileTime());
  _ApplyChange();
  // Empty content is stored as no chain and reported as 0 bytes, a success.
  return id == -1 ? 0 : StoredSize();
}

int TFileEntry::ImportStream(TMyStream& source) {
  _CheckReadonly();
  TStagedContent staged(storage_, source, packMethod_, packLevel_);
  return staged.AdoptInto(this);
}

int TFileEntry::ImportFile(const char* path) {
  _CheckReadonly();
  TStagedContent staged(storage_, path, packMethod_, packLevel_);
  TBeginUpdate_StructStorage update(storage_);
  return staged.AdoptInto(this);
}

// ---- staged content --------------------------------------------------------------

TStagedContent::TStagedContent(TStructStorage* storage, const char* path, int32_t packMethod, int32_t packLevel)
    : storage_(storage), packMethod_(packMethod) {
  TMyOpenReadFile file(path);
  if (file.OpenedSize() > INT32_MAX) {
    TMyString p = MyFormatText("DiskFile = %s\nFileSize = %lld", path, (long long)file.OpenedSize());
    throw EMyLocaleException("TFileEntry.FileTooLarge", "The file is too large to be stored in a package!",
                             "TFileEntry::ImportFile()", p.c_str(), "A package holds files of up to 2 GB.");
  }
  _Store(file, packLevel);
  // The time as the file was opened, before its content was read: a file
  // changed while it is read then looks changed to a later update by time.
  hasModifyTime_ = file.OpenedWriteTime(&modifyTime_);
}

TStagedContent::TStagedContent(TStructStorage* storage, TMyStream& source, int32_t packMethod, int32_t packLevel)
    : storage_(storage), packMethod_(packMethod) {
  _Store(source, packLevel);
}

namespace {

[[noreturn]] void ThrowSourceNotReadWhole(TMyStream& source, int32_t size) {
  throw EMyLocaleException(
      "TMyStream.ReadErr", "Fails to read data from stream!", "TFileEntry::ImportFile()",
      MyFormatText("StreamName = %s\nFileSize = %d\nRead = %d%s", source.GetName(), size, size - source.GetRemaining(),
                   source.ErrorParams().c_str())
          .c_str(),
      "The file could not be read whole, so it was not stored; the entry is as it was.");
}

}  // namespace

void TStagedContent::_Store(TMyStream& source, int32_t packLevel) {
  TLinearStorage& linear = storage_->GetLinearStorage();
  originalSize_ = source.GetRemaining();
  if (packMethod_ == 0 || packMethod_ == 255) {
    TScratch scratch(originalSize_);
    if (packMethod_ == 0) {
      TMyZlib zlib;
      zlib.Compress(source, scratch.Stream(), packLevel);
    } else {
      LZ_CompressFile(source, scratch.Stream(), packLevel);
    }
    // The packers read until the source gives nothing: a read that fails
    // part way would store a shorter content as if it were all.
    if (source.GetRemaining() > 0) ThrowSourceNotReadWhole(source, originalSize_);
    scratch.Stream().SetPosition(0);
    storage_->PrepareForData();
    streamId_ = linear.AppendStream(scratch.Stream(), -1);
    if (TMyMemoryStream* flat = scratch.Flat()) {
      // The stored bytes are still at hand: no need to read them back.
      checksum_ = streamId_ == -1 ? 0 : CalcCheckSum(flat->GetMemory(), flat->GetSize());
      return;
    }
  } else {
    // Content under a method this library cannot expand would never come
    // back out: store it plain.
    packMethod_ = -1;
    if (source.GetRemaining() > 0) storage_->PrepareForData();
    if (originalSize_ <= kFlatScratchLimit) {
      // A small content goes through memory once: stored from there and
      // summed there, rather than read back from the package.
      std::unique_ptr<char[]> bytes(new char[size_t(std::max(originalSize_, 1))]);
      if (originalSize_ > 0) source.read(bytes.get(), originalSize_);
      TMemoryReader reader(bytes.get(), originalSize_, 0, source.GetName());
      streamId_ = linear.AppendStream(reader, -1);
      checksum_ = streamId_ == -1 ? 0 : CalcCheckSum(bytes.get(), originalSize_);
      return;
    }
    streamId_ = linear.AppendStream(source, -1);
  }
  checksum_ = streamId_ == -1 ? 0 : linear.GetStreamCheckSum(streamId_);
}

TStagedContent::~TStagedContent() {
  if (streamId_ == -1) return;
  try {
    storage_->GetLinearStorage().FreeStream(streamId_);
  } catch (...) {
  }
}

int TStagedContent::AdoptInto(TFileEntry* file) {
  file->_CheckReadonly();
  if (file->streamId_ != -1) file->FreeContent();
  file->streamId_ = streamId_;
  file->packMethod_ = packMethod_;
  file->originalSize_ = originalSize_;
  file->checksum_ = checksum_;
  file->SetModifyTime(hasModifyTime_ ? modifyTime_ : MyTools::GetSystemFileTime());
  streamId_ = -1;
  file->_ApplyChange();
  // Empty content is stored as no chain and reported as 0 bytes, a success.
  return file->streamId_ == -1 ? 0 : file->StoredSize();
}

int TFileEntry::CopyTo(TMyStream& dest) const {
  if (streamId_ != -1 && storage_->GetIntegrityCheck()) {
    const int size = StoredSize();
    if (size <= kOnePassLimit) {
      // A small content is read from the package once: checked in memory,
      // and handed over only when it is intact.
      TMyMemoryStream chain(std::max(size, 4096));
      _Linear().ReadStream(streamId_, chain);
      if (CalcCheckSum(chain.GetMemory(), chain.GetSize()) != checksum_) ThrowIntegrityError(this);
      const int before = dest.GetPosition();
      if (chain.GetSize() > 0) dest.write(chain.GetMemory(), chain.GetSize());
      return dest.GetPosition() - before;
    }
  }
  if (!CheckIntegrity()) ThrowIntegrityError(this);
  if (streamId_ == -1) return 0;
  const int before = dest.GetPosition();
  _Linear().ReadStream(streamId_, dest);
  return dest.GetPosition() - before;
}

int TFileEntry::DecompressTo(TMyStream& dest) const {
  if (packMethod_ == -1) return CopyTo(dest);
  if (packMethod_ != 0 && packMethod_ != 255)
    throw EMyLocaleException("TFileEntry.UnknownPackMethod", "Invalid compression method !",
                             "TFileEntry::DecompressTo(TMyStream& to)const", NameParams(this).c_str(),
                             "Maybe the latest version required to decompress the file. And it's also possible that "
                             "the package file has been corrupted.");
  const int before = dest.GetPosition();
  TScratch scratch(StoredSize());
  if (CopyTo(scratch.Stream()) > 0) {
    scratch.Stream().SetPosition(0);
    if (packMethod_ == 0) {
      TMyZlib zlib;
      zlib.Decompress(scratch.Stream(), dest);
    } else {
      try {
        LZ_DecompressStream(scratch.Stream(), dest);
      } catch (int) {
        throw EMyLocaleException("TFileEntry.DataErr", "The compressed data of the file is damaged!",
                                 "TFileEntry::DecompressTo(TMyStream& to)const", NameParams(this).c_str(),
                                 "The package file has probably been corrupted.");
      }
    }
  }
  return dest.GetPosition() - before;
}

int TFileEntry::ExportFile(const char* path) const {
  if (!path || !*path) ThrowExportErr(this, "", "empty file name", ENOENT);
  // A link at the target is replaced, never followed: the link's own target
  // stays as it was.
  TUserFileWriter writer;
  if (!writer.Begin(path, TUserFileWriter::kMayCreate | TUserFileWriter::kReplaceLink))
    ThrowExportErr(this, path, writer.Error());
  int result;
  {
    TUserFileStream out(writer, path);
    try {
      result = DecompressTo(out);
    } catch (const EMyLocaleException&) {
      // A failed write says why in the writer's own words.
      if (writer.Error().Failed()) ThrowExportErr(this, path, writer.Error());
      throw;
    }
  }
  const timespec modify = FileTimeToTimespec(GetModifyTime());
  const timespec times[2] = {modify, modify};
  ::futimens(writer.Descriptor(), times);
  if (!writer.Commit()) ThrowExportErr(this, path, writer.Error());
  return result;
}

int TFileEntry::CopyContentFrom(const TFileEntry* other) {
  if (!other || other == this) return 0;
  TMyString temp = TTempFile("", "~zv", false).GetFileName();
  TAutoRemoveFile remove(temp.c_str(), true);
  other->ExportFile(temp.c_str());
  return ImportFile(temp.c_str());
}

// ---- record ----------------------------------------------------------------------

// Bytes: "File record" in storage/package_format.h.
void TFileEntry::_WriteFileRecord(TRecordWriter& to) const {
  to.Byte(1);  // version
  _WriteRecord(to);
  to.Int32s(streamId_, originalSize_, packMethod_, packLevel_, checksum_);
}

void TFileEntry::SaveToStream(TMyStream& to) const {
  TRecordWriter w;
  _WriteFileRecord(w);
  to.write(w.Data(), w.Size());
}

void TFileEntry::LoadFromStream(TMyStream& from, TEntryLoadContext& context) {
  ReadFromMemoryOf(from, [&](TMemoryReader& r) { _ReadFileRecord(r, context); });
}

// Bytes: "File record" in storage/package_format.h.
void TFileEntry::_ReadFileRecord(TMemoryReader& from, TEntryLoadContext& context) {
  CheckStructRecordVersion(from.Byte());
  _ReadRecord(from);
  CheckLoadedEntryName(GetName(), "TFileEntry::LoadFromStream()");
  streamId_ = from.Int32();
  originalSize_ = from.Int32();
  packMethod_ = from.Int32();
  packLevel_ = from.Int32();
  checksum_ = uint32_t(from.Int32());
  if (streamId_ == -1 || !context.linear) return;
  // The content must be a whole chain of its own: freeing a chain that
  // another entry also names would corrupt that entry later.
  const char* where = "TFileEntry::LoadFromStream()";
  const TBlockIndexEntry* head = context.linear->FindBlock(streamId_);
  if (!head || head->idle || head->prev != -1)
    ThrowDamagedPackage(where, MyFormatText("file %s names %d, which starts no chain", GetName(), streamId_).c_str());
  if (!context.streamIds.Insert(uint64_t(uint32_t(streamId_))))
    ThrowDamagedPackage(where, MyFormatText("the chain %d belongs to two files", streamId_).c_str());
}

// ---- update guard ----------------------------------------------------------------

TBeginUpdate_StructStorage::TBeginUpdate_StructStorage(TStructStorage* storage)
    : storage_(storage), wasBuffered_(storage->IsBuffered()), uncaught_(std::uncaught_exceptions()) {
  storage_->SetBuffered(true);
}

TBeginUpdate_StructStorage::~TBeginUpdate_StructStorage() noexcept(false) {
  storage_->SetBuffered(wasBuffered_);
  if (wasBuffered_) return;
  if (std::uncaught_exceptions() > uncaught_) {
    // Another error is already on its way; it is the one to report.
    try {
      storage_->update();
    } catch (...) {
    }
    return;
  }
  storage_->update();
}
