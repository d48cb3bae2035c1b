#pragma once
// A fresh subfolder of the private temporary folder for one operation's
// files, removed with everything in it when the scope ends.

#include <string>

#include "common/my_string.h"

class TScopedPrivateFolder {
 public:
  TScopedPrivateFolder();
  ~TScopedPrivateFolder();
  TScopedPrivateFolder(const TScopedPrivateFolder&) = delete;
  TScopedPrivateFolder& operator=(const TScopedPrivateFolder&) = delete;

  bool ok() const { return ok_; }
  // Why no folder could be made (the system's error); 0 when it was.
  int error() const { return error_; }
  // The folder with a trailing '/'; empty when none could be made.
  std::string Path() const { return path_.c_str(); }
  std::string File(const std::string& name) const;

 private:
  TMyString path_;
  bool ok_ = false;
  int error_ = 0;
};
