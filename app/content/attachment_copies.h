#pragma once
// Copies of attachments for other programs and for viewing. Each operation
// writes its copies into a fresh subfolder of the private temporary folder,
// under their entry names, so that a web page finds the pictures it names
// beside it. The copies are the user's alone and never executable; a name
// from the document becomes a disk name only when it stays a plain name
// inside that subfolder.

#include <string>

#include "common/my_string.h"

// A fresh subfolder of the private temporary folder, removed with
// everything in it when the scope ends.
class TOperationFolder {
 public:
  TOperationFolder();
  ~TOperationFolder();
  TOperationFolder(const TOperationFolder&) = delete;
  TOperationFolder& operator=(const TOperationFolder&) = delete;
  bool ok() const { return ok_; }
  // The folder with a trailing '/'; empty when none could be made.
  std::string Path() const { return path_.c_str(); }
  std::string File(const std::string& name) const;

 private:
  TMyString path_;
  bool ok_ = false;
};

// Owner read and write (read only when the copy is read-only), nothing for
// anyone else, no execute bits.
void KeepCopyPrivate(const std::string& path);
