#pragma once
// Scratch files of the private temporary folder that may grow large (the
// storage library's room for packed bytes on their way in or out). The copy
// of the program that uses one holds it with a shared flock for as long as
// the file lives; the kernel drops the lock when the process ends, however
// it ends, so a scratch file that no one holds is what a killed or crashed
// run left behind, and the next start removes it at once.

#include <string>

#include "common/my_string.h"

class THeldScratchFile {
 public:
  // Makes a new empty file "scratch-XXXXXX.tmp" (mode 0600) in the private
  // folder, held from before it takes that name. Throws the plain integer
  // failure 1 when none can be made, as TTempFile::MakeName does.
  THeldScratchFile();
  // Removes the file, then lets it go.
  ~THeldScratchFile();
  THeldScratchFile(const THeldScratchFile&) = delete;
  THeldScratchFile& operator=(const THeldScratchFile&) = delete;

  const char* Name() const { return name_.c_str(); }

 private:
  TMyString name_;
  int hold_ = -1;
};

// Whether name (a plain name in the private folder) is one of these.
bool IsHeldScratchName(const std::string& name);

// Removes the scratch files of the private folder that no running copy
// holds. Returns how many went.
int RemoveUnheldScratchFiles();
