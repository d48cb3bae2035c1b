#pragma once
// A package the program makes for the user under a chosen name: a new
// document, an exported branch, a rebuilt copy, a dragged branch. The
// library writes it at WritingPath(), a file beside the target (or the new
// target itself), and it takes the target's name at Commit, once whole and
// durable: an existing file keeps its content until then. The refusals are
// those of the one writer of users' files (what is no regular file, a kernel
// file system's file, a document a window holds open), each shown naming the
// file.

#include <string>

#include "common/user_file_writer.h"

class TPackageFileOutput {
 public:
  TPackageFileOutput() = default;
  TPackageFileOutput(const TPackageFileOutput&) = delete;
  TPackageFileOutput& operator=(const TPackageFileOutput&) = delete;

  // Makes the empty file the package goes into; a chosen link leads to its
  // file. False, with the message shown, when the target is refused.
  bool Begin(const std::string& chosen);
  const std::string& WritingPath() const { return writer_.WritingPath(); }
  // After the library closed the package. False, with the message shown,
  // when it cannot take the target's name.
  bool Commit();

 private:
  std::string target_;
  TUserFileWriter writer_;
};
