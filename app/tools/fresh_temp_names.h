#pragma once
// Names for files the storage library exports into to be read back at once:
// each one new, in a subfolder of the private temporary folder that goes
// with everything left in it when the holder ends. The library creates such a file itself and writes
// it directly; exporting onto a name that exists replaces the file, and on
// ext4 the replacement waits for a disk write.

#include <string>

#include "common/my_string.h"

class TFreshTempNames {
 public:
  TFreshTempNames() = default;
  TFreshTempNames(const TFreshTempNames&) = delete;
  TFreshTempNames& operator=(const TFreshTempNames&) = delete;
  ~TFreshTempNames();

  // A name nothing has yet; empty when the folder cannot be made. The
  // caller removes the file once it is read, so the folder stays small.
  std::string Next();

 private:
  TMyString folder_;
  bool tried_ = false;
  unsigned long count_ = 0;
};
