#pragma once
// The window's temporary files, in two sets: files exported for opening with
// another program, and the placeholder and notice files of outgoing drags.
// Each set owns its files: clearing a set, or the sets going away, deletes
// the files from disk.

#include <string>

#include "common/obj_list.h"
#include "common/temp_file.h"

class TTempFileSets {
 public:
  // Takes a file into the exported set; clearReadOnly lets the delete
  // remove a file that was made read-only.
  void AddExported(const std::string& path, bool clearReadOnly);
  // Takes a file into the drag set.
  void AddDragFile(const std::string& path, bool clearReadOnly);
  int ExportedCount() const { return FTempFiles.Count(); }
  int DragFileCount() const { return FOleDragTempFiles.Count(); }
  // Deletes the files of one set.
  void ClearExported() { FTempFiles.Clear(); }
  void ClearDragFiles() { FOleDragTempFiles.Clear(); }

 private:
  TObjList<TAutoRemoveFile> FTempFiles{nullptr, true, 16};
  TObjList<TAutoRemoveFile> FOleDragTempFiles{nullptr, true, 32};
};
