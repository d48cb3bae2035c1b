#pragma once
// A package held in memory for entry tests: a writable storage over a memory
// stream, buffered (no save after each change) unless a test asks, with the
// password pause shortened.

#include "common/my_exception.h"
#include "common/my_memory_stream.h"
#include "storage/calc_pwd_hash.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/struct_storage.h"
#include "support/error_id.h"

#include <string>

class TMemoryPackage {
 public:
  explicit TMemoryPackage(bool buffered = true) : storage_(&stream_, false) {
    pwd_hash_testing::SetDelayMs(0);
    stream_.SetSize(TStructStorage::kDataStart);
    storage_.SetBuffered(buffered);
  }
  ~TMemoryPackage() { pwd_hash_testing::SetDelayMs(-1); }

  TStructStorage& Storage() { return storage_; }
  TFolderEntry& Root() { return *storage_.GetRoot(); }
  TMyMemoryStream& Stream() { return stream_; }

 private:
  TMyMemoryStream stream_;
  TStructStorage storage_;
};

// Names of a folder's sub-folders and files, in list order: "D:a F:b".
inline std::string Listing(const TFolderEntry& f) {
  std::string s;
  for (int i = 0; i < f.FolderListCount(); ++i)
    s += std::string(s.empty() ? "" : " ") + "D:" + f.FolderAt(i)->GetName();
  for (int i = 0; i < f.FileListCount(); ++i) s += std::string(s.empty() ? "" : " ") + "F:" + f.FileAt(i)->GetName();
  return s;
}
