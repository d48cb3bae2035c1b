// Arbitrary bytes as a package file: the loader may refuse them with a
// library error, but it must never crash, hang or leak. A package it does
// accept is walked and every file read back; then it is loaded writable,
// saved, and the saved package must load again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/my_exception.h"
#include "common/my_memory_stream.h"
#include "storage/file_entry.h"
#include "storage/folder_entry.h"
#include "storage/struct_storage.h"

namespace {

// A package held in memory, loaded like a file.
class MemoryPackage : public TStructStorage {
 public:
  MemoryPackage(TMyStream* stream, bool readOnly) : TStructStorage(stream, readOnly) {
    _SetStorageName("fuzz input");
    _Load(stream->GetSize());
  }
};

void Walk(TFolderEntry* folder) {
  for (int i = 0; i < folder->FileListCount(); ++i) {
    TMyMemoryStream content;
    try {
      folder->FileAt(i)->DecompressTo(content);
    } catch (const EMyLocaleException&) {
      // damaged or foreign content is refused per file
    } catch (int) {
      // the own LZ decoder refuses damaged streams with the plain failure
    }
  }
  for (int i = 0; i < folder->FolderListCount(); ++i) Walk(folder->FolderAt(i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  TMyMemoryStream file;
  if (size > 0) file.write(data, static_cast<int>(size));
  try {
    MemoryPackage package(&file, true);
    Walk(package.GetRoot());
  } catch (const EMyLocaleException&) {
    return 0;
  } catch (int) {
    return 0;
  }
  // Accepted: a writable load and a save must give a package that loads.
  TMyMemoryStream copy;
  if (size > 0) copy.write(data, static_cast<int>(size));
  try {
    MemoryPackage writable(&copy, false);
    writable.update();
  } catch (const EMyLocaleException&) {
    return 0;
  }
  try {
    MemoryPackage again(&copy, true);
    Walk(again.GetRoot());
  } catch (...) {
    std::abort();
  }
  return 0;
}
