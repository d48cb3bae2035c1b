#pragma once
// A new empty file of our own in the private temporary folder, removed when
// the holder ends; no name when none could be made.

#include <cstdio>

#include "common/my_string.h"
#include "common/temp_file.h"

class TScopedTempFile {
 public:
  TScopedTempFile() {
    try {
      TTempFile("", "~zv", false).MakeName(name_);
    } catch (...) {
      name_ = "";
    }
  }
  ~TScopedTempFile() {
    if (!name_.IsEmpty()) std::remove(name_.c_str());
  }
  TScopedTempFile(const TScopedTempFile&) = delete;
  TScopedTempFile& operator=(const TScopedTempFile&) = delete;
  bool ok() const { return !name_.IsEmpty(); }
  const char* c_str() const { return name_.c_str(); }

 private:
  TMyString name_;
};
