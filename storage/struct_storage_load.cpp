// Opening a package: the file, its header and its FAT region; and the
// registry of open documents that handle checks and the no-overwrite rule
// consult.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/my_exception.h"
#include "common/my_file_stream.h"
#include "common/my_memory_stream.h"
#include "common/user_file_reader.h"
#include "common/user_file_writer.h"
#include "storage/doc_header.h"
#include "storage/fat_region.h"
#include "storage/folder_entry.h"
#include "storage/memory_reader.h"
#include "storage/record_writer.h"
#include "storage/struct_storage.h"

namespace {

struct FileId {
  dev_t dev;
  ino_t ino;
};

// Open documents and the file each one holds. Documents are opened and
// closed through the exports on the caller's thread; the mutex only keeps a
// second thread from corrupting the table.
std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<const void*, FileId>& Registry() {
  static std::unordered_map<const void*, FileId> r;
  return r;
}

std::unique_ptr<TMyFileStream> OpenPackageFile(const char* path, bool readOnly) {
  // Read-only: others may read too (a shared lock). Writable: nobody else
  // (an exclusive lock).
  const int flags =
      readOnly ? (TMyFileStream::kRead | TMyFileStream::kShareRead) : (TMyFileStream::kRead | TMyFileStream::kWrite);
  return std::make_unique<TMyFileStream>(path, flags);
}

[[noreturn]] void ThrowNotAPackage(int32_t magic, const char* fileName) {
  throw EMyLocaleException(
      "TDvkDocHeader.WrongDocHeader", "Invalid identifier found in document header !",
      "TDvkDocHeader::_LoadFromStream()",
      MyFormatText("DocHeaderID = %d\nWantedDocID = %d\nDvkFile = %s", magic, TDvkDocHeader::kMagic, fileName).c_str(),
      "The file has probably been corrupted, or you attempt to open an non DVK-Formatted file.");
}

[[noreturn]] void ThrowUnreadable(int error, const char* fileName) {
  throw EMyLocaleException("TMyStream.ReadErr", "Fails to read data from stream!",
                           "TStructStorageDocument::TStructStorageDocument()",
                           MyFormatText("DvkFile = %s\nErrorCode = %d\nReason = %s", fileName, error, std::strerror(error)).c_str(),
                           "The file could not be read, so it was not opened; nothing was written into it.");
}

// Whether the file at path is held, by any process, as an open package: a
// lock on it (every open of a package takes one) over bytes that begin
// like a package, or like one not saved yet.
bool HeldAsPackage(const char* path) {
  TUserFileReader reader;
  bool held = false;
  std::string head;
  if (!reader.Open(path) || !reader.HeldElsewhere(true, &held) || !held || !reader.ReadHead(TDvkDocHeader::kSize, &head))
    return false;
  const auto byte = [&head](size_t i) { return uint32_t(static_cast<unsigned char>(head.size() > i ? head[i] : 0)); };
  const uint32_t magic = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
  return magic == uint32_t(TDvkDocHeader::kMagic) || std::all_of(head.begin(), head.end(), [](char b) { return b == 0; });
}

}  // namespace

TStructStorageDocument::TStructStorageDocument(const char* path, bool readOnly, GetPasswdCallback getpwd)
    : TStructStorageDocument(OpenPackageFile(path, readOnly), path, readOnly, getpwd) {}

TStructStorageDocument::TStructStorageDocument(std::unique_ptr<TMyFileStream> file, const char* path, bool readOnly,
                                               GetPasswdCallback getpwd)
    : TStructStorage(file.get(), readOnly), file_(std::move(file)) {
  _SetStorageName(path);
  _SetPasswdFunc(getpwd);
  onDisk_ = true;
  const int32_t size = file_->GetSize();
  // A file that says it is empty and yet reads bytes is no new package;
  // only one that holds no bytes is. A read that fails is an error, never
  // an empty file.
  if (size == 0) {
    unsigned char head[4] = {};
    ssize_t n;
    do n = ::pread(file_->GetHandle(), head, sizeof head, 0);
    while (n < 0 && errno == EINTR);
    if (n < 0) ThrowUnreadable(errno, path);
    if (n > 0) ThrowNotAPackage(int32_t(uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 |
                                        uint32_t(head[3]) << 24),
                                path);
  }
  _Load(size);
  struct stat st {};
  ::fstat(file_->GetHandle(), &st);
  std::lock_guard<std::mutex> g(RegistryMutex());
  Registry()[this] = FileId{st.st_dev, st.st_ino};
}

TStructStorageDocument::~TStructStorageDocument() {
  _DiscardUnsavedTail();
  std::lock_guard<std::mutex> g(RegistryMutex());
  Registry().erase(this);
}

bool TStructStorageDocument::_Reserve(int32_t size) {
  const int current = file_->GetSize();
  if (current >= size) return true;
  if (!TStructStorage::_Reserve(size)) return false;
  // Growing the size alone leaves a hole that a full disk cannot fill:
  // allocate the blocks too. A file system that cannot do that (EOPNOTSUPP,
  // EINVAL) keeps the size alone.
  const int err = ::posix_fallocate(file_->GetHandle(), current, size - current);
  return err == 0 || err == EOPNOTSUPP || err == EINVAL;
}

void TStructStorageDocument::_StartWriteBack(int32_t offset, int32_t length) {
  // Only a hint: an error here shows again at the flush, which waits for
  // these bytes anyway.
  if (length > 0) ::sync_file_range(file_->GetHandle(), offset, length, SYNC_FILE_RANGE_WRITE);
}

bool TStructStorageDocument::IsLiveDocument(const void* handle) {
  std::lock_guard<std::mutex> g(RegistryMutex());
  return handle && Registry().count(handle) != 0;
}

bool TStructStorageDocument::IsOpenDocumentFile(const char* path) {
  struct stat st {};
  if (!path || !*path || ::stat(path, &st) != 0) return false;
  {
    std::lock_guard<std::mutex> g(RegistryMutex());
    for (const auto& [doc, id] : Registry())
      if (id.dev == st.st_dev && id.ino == st.st_ino) return true;
  }
  // A package another process has open is as much in use as one of ours.
  return HeldAsPackage(path);
}

void TStructStorageDocument::ThrowOpenDocumentTarget(const char* path, const char* where) {
  throw EMyLocaleException(
      "TStructStorage.OpenDocumentTarget", "The destination is the file of an open document!", where,
      MyFormatText("DestFile = %s", path).c_str(),
      "An open package is never overwritten. Choose another file name, or close the document first.");
}

void TStructStorageDocument::ThrowUserFileNotMade(const char* path, const TUserFileError& error, const char* where) {
  if (error.refusal == TUserFileRefusal::kOpenDocument) ThrowOpenDocumentTarget(path, where);
  if (error.refusal == TUserFileRefusal::kKernelFileSystem) ThrowKernelFileErr(path, error.fileSystem.c_str(), where);
  TMyString params = MyFormatText("FileName = %s\n", path);
  params += SystemErrorParams(error.err, UserFileReason(error).c_str());
  throw EMyLocaleException("TMyFileStream.OpenFileErr", "Fails to open file!", where, params.c_str(),
                           "Check the filename / file path / disk / file attributes / network connections / "
                           "access limitations / file in use or not ...");
}

void TStructStorageDocument::ThrowUserFileNotCommitted(const char* path, const TUserFileError& error,
                                                       const char* where) {
  if (error.refusal != TUserFileRefusal::kNone) ThrowUserFileNotMade(path, error, where);
  TMyString params = MyFormatText("StreamName = %s\n", path);
  params += SystemErrorParams(error.err, UserFileReason(error).c_str());
  throw EMyLocaleException("TMyFileStream.FlushErr", "Fails to write the file to the disk!", where, params.c_str(),
                           "The file keeps the content it had before. Check the disk, then try again.");
}

void TStructStorageDocument::CheckNotOpenDocumentFile(const char* path, const char* where) {
  if (IsOpenDocumentFile(path)) ThrowOpenDocumentTarget(path, where);
}

namespace {
// Every user's file the library writes is asked about first.
[[maybe_unused]] const bool kOpenDocumentCheckSet =
    (TUserFileWriter::SetOpenDocumentCheck(&TStructStorageDocument::IsOpenDocumentFile), true);
}  // namespace

void TStructStorage::_Load(int32_t fileSize) {
  TDvkDocHeader header;
  bool headerRead = false;
  if (fileSize > TDvkDocHeader::kSize) {
    stream_->SetPosition(0);
    header._LoadFromStream(*stream_, storageName_.c_str());
    headerRead = true;
    if (header.pwdHash != 0) header.CheckPasswd(getpwd_, storageName_.c_str());
  } else if (fileSize > 0) {
    // Only an empty file, or a short one of zero bytes, is a new package:
    // any other small file is somebody's data and must not be overwritten.
    std::vector<unsigned char> bytes(static_cast<size_t>(fileSize));
    stream_->SetPosition(0);
    stream_->read(bytes.data(), fileSize);
    if (std::any_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b != 0; })) {
      int32_t magic = 0;
      for (int i = 0; i < std::min(4, fileSize); ++i) magic |= int32_t(bytes[size_t(i)]) << (8 * i);
      ThrowNotAPackage(magic, storageName_.c_str());
    }
  }

  // The defaults are taken for read-only opens too, so a read-only document
  // reports the method and level it was saved with.
  defPackMethod_ =
      (header.packMethod == 0 || header.packMethod == 255 || header.packMethod == -1) ? header.packMethod : 0;
  defPackLevel_ = std::clamp(header.packLevel, 0, 9);
  pwdHash_ = header.pwdHash;
  locked_ = header.lockFlag != 0;
  lockHash_ = header.lockHash;

  if (headerRead) {
    // A header whose FAT region lies outside the file describes a damaged or
    // cut package: opening it as empty would let the next save wipe it.
    if (header.fatOffset < kDataStart || header.fatEnd <= header.fatOffset || header.fatEnd > fileSize) {
      throw EMyLocaleException("TDvkDocHeader.BadFATRegion", "The block table of the package lies outside the file!",
                               "TStructStorage::_Load()",
                               MyFormatText("FATOffset = %d\nFATEnd = %d\nFileSize = %d\nDvkFile = %s",
                                            header.fatOffset, header.fatEnd, fileSize, storageName_.c_str())
                                   .c_str(),
                               "The file has probably been cut or corrupted. Open a backup copy of the document.");
    }
    // The region is read into memory in one piece and parsed from there:
    // every count and length is checked against what the region holds. The
    // copy goes once the tree is built, so an open document holds only its
    // tree and its block table.
    const int32_t fatSize = header.fatEnd - header.fatOffset;
    std::unique_ptr<unsigned char[]> fat(new unsigned char[size_t(fatSize)]);
    stream_->SetPosition(header.fatOffset);
    stream_->read(fat.get(), fatSize);
    // Named as the memory copy it stands for in error messages.
    TMemoryReader reader(fat.get(), fatSize, 0, "TMyMemoryStream Instance");
    ReadFatRegion(reader, linear_, *root_, header.fatOffset);
    fat.reset();
    // Block 0 covers the FAT region; after an interrupted save the FAT may
    // lie past the data end, and the gap is covered too.
    linear_.AddZeroID(linear_.GetDataEnd(), header.fatEnd);
    diskFatOffset_ = header.fatOffset;
    diskFatEnd_ = header.fatEnd;
  } else if (!readOnly_) {
    // A new package is 128 zero bytes until its first save.
    stream_->SetSize(kDataStart);
  }
  modified_ = false;
}

void TStructStorage::PrepareForData() {
  if (!onDisk_ || readOnly_ || diskFatOffset_ >= 0 || linear_.GetBlockCount() != 0) return;
  // A package never saved is 128 zero bytes: data behind them would make a
  // file that no longer opens after a crash. So it first becomes the empty
  // document; the tree in memory stays as it is, unsaved.
  TLinearStorage emptyTable(stream_, false, kDataStart);
  TFolderEntry emptyRoot(this, nullptr, "_root");
  _WriteNewPackage(emptyTable, emptyRoot);
}

void TStructStorage::_WriteNewPackage(const TLinearStorage& table, TFolderEntry& root) {
  // Header and block table in one write: there is no moment at which the
  // file is a zero header with bytes behind it.
  TRecordWriter fat;
  BuildFatRegion(fat, table, root);
  const int32_t fatEnd = kDataStart + int32_t(fat.Size());
  TDvkDocHeader h;
  h.magic = TDvkDocHeader::kMagic;
  h.dataStart = kDataStart;
  h.fatOffset = kDataStart;
  h.fatEnd = fatEnd;
  h.packMethod = defPackMethod_;
  h.packLevel = defPackLevel_;
  h.pwdHash = pwdHash_;
  h.lockFlag = locked_ ? 1 : 0;
  h.lockHash = lockHash_;
  h.blockCount = table.GetBlockCount();
  h.totalSize = table.GetTotalSize();
  h.fragmentSize = table.GetFragmentSize();
  const TFolderEntry::TEntryCounts counts = root.CountEntries(true);
  h.folderCount = counts.folders;
  h.fileCount = counts.files;
  h.removedFolderCount = counts.removedFolders;
  h.removedFileCount = counts.removedFiles;
  TMyMemoryStream bytes(fatEnd);
  h._SaveToStream(bytes);
  bytes.write(fat.Data(), int32_t(fat.Size()));
  try {
    stream_->SetPosition(0);
    stream_->write(bytes.GetMemory(), bytes.GetSize());
    stream_->flush();
    stream_->SetSize(fatEnd);
  } catch (...) {
    // Best effort: the zero header of a new package again.
    try {
      const char zeros[kDataStart] = {};
      stream_->SetPosition(0);
      stream_->write(zeros, kDataStart);
      stream_->SetSize(kDataStart);
    } catch (...) {
    }
    throw;
  }
  linear_.AddZeroID(kDataStart, fatEnd);
  linear_.MarkSaved();
  diskFatOffset_ = kDataStart;
  diskFatEnd_ = fatEnd;
}
