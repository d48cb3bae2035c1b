/*
 * Creates uniquely named temporary files and, separately, deletes a given file at scope end. The
 * TTempFile constructor settles folder and prefix; MakeName then creates an empty file there, and
 * GetFileName and MakeFreeName build on it. TAutoRemoveFile knows only a path.
 */
#include "common/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/my_tools.h"

TTempFile::TTempFile(const char* folder, const char* prefix, bool absoluteFolder) : folder_(folder), prefix_(prefix) {
  if (prefix_.IsEmpty()) prefix_ = "~zv";
  // Only a non-empty absolute folder is kept as given; a relative "x" becomes a subfolder of the
  // private folder.
  if (!folder_.IsEmpty() && absoluteFolder) return;
  TMyString temp;
  if (!MyTools::GetTempFolder(temp)) {
    folder_.Clear();  // no private folder: MakeName fails rather than write elsewhere
    return;
  }
  if (!folder_.IsEmpty()) MyTools::AppendDiskPath(temp, folder_.c_str());
  folder_ = temp;
}

const char* TTempFile::GetFileName() {
  // Each call creates another file and overwrites name_, to which the returned pointer refers.
  MakeName(name_);
  return name_.c_str();
}

namespace {

// Creates dir/<prefix>XXXXXX.tmp exclusively, mode 0600; empty on failure.
std::string CreateUnique(const std::string& dir, const std::string& prefix) {
  std::string templ = dir;
  if (templ.empty() || templ.back() != '/') templ += '/';
  templ += prefix;
  templ += "XXXXXX.tmp";
  // 4 is the length of ".tmp", which mkstemps keeps while replacing the six X's.
  int fd = mkstemps(templ.data(), 4);
  if (fd < 0) return std::string();
  ::close(fd);
  return templ;
}

}  // namespace

void TTempFile::MakeName(TMyString& name) {
  name.Clear();
  if (folder_.IsEmpty()) throw 1;
  const std::string dir = folder_.c_str();
  // At most three bytes are used: "report" gives "rep".
  const std::string prefix(prefix_.c_str(), prefix_.Length() < 3 ? size_t(prefix_.Length()) : 3);
  std::string made = CreateUnique(dir, prefix);
  // Makes only the last folder level; a missing parent still ends in throw 1.
  if (made.empty() && !MyTools::PathExists(dir.c_str())) {
    std::string bare = MyTools::StripTrailingSlashes(dir);
    if (::mkdir(bare.c_str(), 0700) == 0) made = CreateUnique(dir, prefix);
  }
  if (made.empty()) throw 1;
  name = made.c_str();
}

void TTempFile::MakeFreeName(TMyString& name) {
  MakeName(name);
  ::unlink(name.c_str());
}

TAutoRemoveFile::TAutoRemoveFile(const char* fileName, bool clearReadOnly)
    : fileName_(fileName), clearReadOnly_(clearReadOnly) {}

TAutoRemoveFile::~TAutoRemoveFile() {
  const char* name = fileName_.c_str();
  if (!MyTools::PathExists(name) || MyTools::IsDirectory(name)) return;
  if (MyTools::IsReadOnly(name)) {
    // A read-only file is not deleted on Windows; keep that, also for root.
    if (!clearReadOnly_) return;
    MyTools::SetReadOnly(name, false);
  }
  ::unlink(name);
}
