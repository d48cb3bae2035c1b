// New names for exported files.
#include "tools/fresh_temp_names.h"

#include "common/my_tools.h"

namespace {
// The files live in a fresh subfolder of the program's private temporary
// folder, which is on tmpfs in a desktop session ($XDG_RUNTIME_DIR): there a
// file read once and removed at once never reaches the disk.
bool MakeReadBackFolder(TMyString& out) { return MyTools::MakeTempSubfolder(out); }
}  // namespace

TFreshTempNames::~TFreshTempNames() {
  if (!folder_.IsEmpty()) MyTools::RemoveTree(folder_.c_str());
}

std::string TFreshTempNames::Next() {
  if (!tried_) {
    tried_ = true;
    if (!MakeReadBackFolder(folder_)) folder_.Clear();
  }
  if (folder_.IsEmpty()) return {};
  return MyTools::CombinePath(folder_.c_str(), "~zv" + std::to_string(count_++));
}
