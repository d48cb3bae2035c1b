/*
 * Ties one MakeTempSubfolder call to one RemoveTree call, which runs only if the first succeeded.
 */
#include "common/scoped_private_folder.h"

#include <cerrno>

#include "common/my_tools.h"

TScopedPrivateFolder::TScopedPrivateFolder() {
  errno = 0;
  ok_ = MyTools::MakeTempSubfolder(path_);
  // A failure that left errno at 0 still reports EIO.
  error_ = ok_ ? 0 : (errno ? errno : EIO);
}

TScopedPrivateFolder::~TScopedPrivateFolder() {
  if (ok_) MyTools::RemoveTree(path_.c_str());
}

std::string TScopedPrivateFolder::File(const std::string& name) const {
  return MyTools::CombinePath(path_.c_str(), name);
}
