// Opening a package: the file, its header and its FAT region; and the
// registry of open documents that handle checks and the no-overwrite rule
// consult.
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "common/my_exception.h"
#include "common/my_file_stream.h"
#include "common/my_memory_stream.h"
#include "storage/doc_header.h"
#include "storage/fat_region.h"
#include "storage/folder_entry.h"
#include "storage/memory_reader.h"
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

}  // namespace

TStructStorageDocument::TStructStorageDocument(const char* path, bool readOnly, GetPasswdCallback getpwd)
    : TStructStorageDocument(OpenPackageFile(path, readOnly), path, readOnly, getpwd) {}

TStructStorageDocument::TStructStorageDocument(std::unique_ptr<TMyFileStream> file, const char* path, bool readOnly,
                                               GetPasswdCallback getpwd)
    : TStructStorage(file.get(), readOnly), file_(std::move(file)) {
  _SetStorageName(path);
  _SetPasswdFunc(getpwd);
  _Load(file_->GetSize());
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

bool TStructStorageDocument::IsLiveDocument(const void* handle) {
  std::lock_guard<std::mutex> g(RegistryMutex());
  return handle && Registry().count(handle) != 0;
}

void TStructStorageDocument::CheckNotOpenDocumentFile(const char* path, const char* where) {
  struct stat st {};
  if (!path || !*path || ::stat(path, &st) != 0) return;
  std::lock_guard<std::mutex> g(RegistryMutex());
  for (const auto& [doc, id] : Registry()) {
    if (id.dev == st.st_dev && id.ino == st.st_ino) {
      throw EMyLocaleException(
          "TStructStorage.OpenDocumentTarget", "The destination is the file of an open document!", where,
          MyFormatText("DestFile = %s", path).c_str(),
          "An open package is never overwritten. Choose another file name, or close the document first.");
    }
  }
}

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
    // every count and length is checked against what the region holds.
    const int32_t fatSize = header.fatEnd - header.fatOffset;
    std::unique_ptr<unsigned char[]> fat(new unsigned char[size_t(fatSize)]);
    stream_->SetPosition(header.fatOffset);
    stream_->read(fat.get(), fatSize);
    // Named as the memory copy it stands for in error messages.
    TMemoryReader reader(fat.get(), fatSize, 0, "TMyMemoryStream Instance");
    ReadFatRegion(reader, linear_, *root_, header.fatOffset);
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
