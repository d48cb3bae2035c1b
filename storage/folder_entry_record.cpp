// The folder record: its size, writing it with the counts of what it holds,
// and reading it back from a package with every count checked.
#include "storage/folder_entry.h"

#include "common/my_exception.h"
#include "common/my_stream.h"
#include "common/my_tools.h"
#include "storage/linear_storage.h"
#include "storage/memory_reader.h"
#include "storage/record_writer.h"
#include "storage/struct_storage.h"

namespace {

// Smallest record sizes, to check counts read from a package against the
// bytes that are left: an entry base with empty texts and no extras, then
// the folder or file fields around it.
constexpr int kMinEntryBaseSize = 1 + 5 + 5 + 4 + 4 + 8 + 8 + 4;
constexpr int kMinFolderRecordSize = 1 + kMinEntryBaseSize + 4 + 4 + 4;
constexpr int kMinFileRecordSize = 1 + kMinEntryBaseSize + 5 * 4;

}  // namespace

size_t TFolderEntry::_TreeSize() const {
  size_t n = 1 + _RecordSize() + 4 + 4 + 4;
  for (auto& f : folders_) n += f->_TreeSize();
  for (auto& f : files_) n += f->_FileRecordSize();
  return n;
}

void TFolderEntry::_WriteTree(TRecordWriter& to) const { _WriteTreeCounting(to, nullptr, false); }

void TFolderEntry::_WriteTree(TRecordWriter& to, TEntryCounts& counts) const {
  // The folder the walk starts at is not counted, and its own removed bit
  // does not count its files as removed.
  _WriteTreeCounting(to, &counts, false);
}

// Bytes: "Folder record" in storage/package_format.h.
void TFolderEntry::_WriteTreeCounting(TRecordWriter& to, TEntryCounts* counts, bool filesRemoved) const {
  to.Byte(1);  // version
  _WriteRecord(to);
  to.Int32s(pwdHash_, folders_.size());
  for (auto& f : folders_) {
    if (counts) {
      ++counts->folders;
      if (f->IsRemoved()) ++counts->removedFolders;
    }
    f->_WriteTreeCounting(to, counts, f->IsRemoved());
  }
  to.Int32(int32_t(files_.size()));
  for (auto& f : files_) {
    if (counts) {
      ++counts->files;
      if (filesRemoved || f->IsRemoved()) ++counts->removedFiles;
    }
    f->_WriteFileRecord(to);
  }
}

void TFolderEntry::SaveToStream(TMyStream& to) const {
  TRecordWriter w;
  w.Reserve(_TreeSize());
  _WriteTree(w);
  to.write(w.Data(), w.Size());
}

void TFolderEntry::LoadFromStream(TMyStream& from, TEntryLoadContext& context) {
  ReadFromMemoryOf(from, [&](TMemoryReader& r) { _ReadTree(r, context); });
}

void TFolderEntry::_ReadTree(TMemoryReader& from, TEntryLoadContext& context) {
  // What was read becomes live also when a record fails, like entries made
  // one by one.
  auto registerLoaded = [this] {
    std::vector<_TEntryBase*> loaded;
    _CollectTree(loaded, false);
    _RegisterLive(loaded);
  };
  try {
    _ReadTreeRecords(from, context);
  } catch (...) {
    registerLoaded();
    throw;
  }
  registerLoaded();
}

// Bytes: "Folder record" in storage/package_format.h.
void TFolderEntry::_ReadTreeRecords(TMemoryReader& from, TEntryLoadContext& context) {
  const char* where = "TFolderEntry::LoadFromStream()";
  if (context.depth > kMaxFolderDepth)
    ThrowDamagedPackage(where, MyFormatText("folders nested deeper than %d", kMaxFolderDepth).c_str());
  CheckStructRecordVersion(from.Byte());
  _ReadRecord(from);
  if (context.depth > 0) CheckLoadedEntryName(GetName(), where);  // the root's name is never used
  pwdHash_ = from.Int32();
  unlocked_ = false;
  // Children are read without owner, so reading their names does not touch
  // the index, which is built once both lists are complete (or, when a
  // record fails, from the children read until then).
  auto adopt = [this] {
    names_.Reserve(folders_.size() + files_.size());
    for (auto& f : folders_) {
      if (f->owner_) continue;  // indexed before this load
      f->owner_ = this;
      _IndexAdd(f.get());
    }
    for (auto& f : files_) {
      if (f->owner_) continue;
      f->owner_ = this;
      _IndexAdd(f.get());
    }
  };
  try {
    const int32_t n = ReadRecordCount(from, kMinFolderRecordSize, where);
    folders_.reserve(folders_.size() + size_t(n));
    ++context.depth;
    for (int32_t i = 0; i < n; ++i) {
      std::unique_ptr<TFolderEntry> f(new TFolderEntry(storage_, TEntryLoadTag{}));
      f->_ReadTreeRecords(from, context);
      folders_.push_back(std::move(f));
    }
    --context.depth;
    const int32_t m = ReadRecordCount(from, kMinFileRecordSize, where);
    files_.reserve(files_.size() + size_t(m));
    for (int32_t i = 0; i < m; ++i) {
      std::unique_ptr<TFileEntry> f(new TFileEntry(storage_, TEntryLoadTag{}));
      f->_ReadFileRecord(from, context);
      files_.push_back(std::move(f));
    }
  } catch (...) {
    adopt();
    throw;
  }
  adopt();
}
