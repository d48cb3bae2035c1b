// New names for exported files.
#include "tools/fresh_temp_names.h"

#include "common/my_tools.h"

TFreshTempNames::~TFreshTempNames() {
  if (!folder_.IsEmpty()) MyTools::RemoveTree(folder_.c_str());
}

std::string TFreshTempNames::Next() {
  if (!tried_) {
    tried_ = true;
    if (!MyTools::MakeTempSubfolder(folder_)) folder_.Clear();
  }
  if (folder_.IsEmpty()) return {};
  return MyTools::CombinePath(folder_.c_str(), "~zv" + std::to_string(count_++));
}
