// The window's temporary files.
#include "mainform/temp_file_sets.h"

#include <memory>

namespace {
void AddTo(TObjList<TAutoRemoveFile>& set, const std::string& path, bool clearReadOnly) {
  auto file = std::make_unique<TAutoRemoveFile>(path.c_str(), clearReadOnly);
  TAutoRemoveFile* raw = file.get();
  // Until Add returns, the unique_ptr still owns the object, so an exception there deletes it;
  // without the release afterwards, two owners would delete it.
  set.Add(&raw);
  file.release();  // the set owns it now
}
}  // namespace

void TTempFileSets::AddExported(const std::string& path, bool clearReadOnly) { AddTo(FTempFiles, path, clearReadOnly); }

void TTempFileSets::AddDragFile(const std::string& path, bool clearReadOnly) {
  AddTo(FOleDragTempFiles, path, clearReadOnly);
}
