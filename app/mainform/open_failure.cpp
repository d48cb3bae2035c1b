#include "mainform/open_failure.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/config_options.h"

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Opens the file as the library would and returns the system's error; 0 when
// the open itself works (so a lock must have refused it).
int OpenErrno(const std::string& path, bool readOnly) {
  const int fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

// Whether a lock of the kind the library takes is refused: another open of
// the file holds it.
bool HeldElsewhere(const std::string& path, bool readOnly) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  int r;
  do r = ::flock(fd, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB);
  while (r != 0 && errno == EINTR);
  const bool held = r != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // releases the probe's own lock
  return held;
}

std::string Format(const char* key, const char* fallback, const std::string& path) {
  std::string text = ConfigOptions.GetLangFormat(key, fallback);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

}  // namespace

TOpenFailure ClassifyOpenFailure(const std::string& identifier, const std::string& path, bool readOnly) {
  if (identifier == ".Process.Cancelled") return TOpenFailure::kCancelled;
  if (identifier == "TDvkDocHeader.IncorrectDocPasswd") return TOpenFailure::kWrongPassword;
  if (identifier == "TDvkDocHeader.WrongDocHeader") return TOpenFailure::kNotADocument;
  if (identifier == ".MeetLaterVerStream") return TOpenFailure::kLaterVersion;
  if (identifier == "TMyFileStream.OpenFileErr") {
    if (HeldElsewhere(path, readOnly)) return TOpenFailure::kInUse;
    return OpenErrno(path, readOnly) != 0 ? TOpenFailure::kCannotOpen : TOpenFailure::kOther;
  }
  // What reading a short or broken package raises.
  if (Contains(identifier, "Damaged") || Contains(identifier, "BadFATRegion") || Contains(identifier, "DataErr") ||
      Contains(identifier, "StreamLogicErr") || Contains(identifier, "FatalErr") ||
      identifier == "TMyFileStream.ReadErr" || identifier == "TMyFileStream.SeekErr" ||
      identifier == "TFolderEntry.NestingTooDeep")
    return TOpenFailure::kDamaged;
  return TOpenFailure::kOther;
}

std::string OpenFailureText(TOpenFailure failure, const std::string& path, bool readOnly) {
  switch (failure) {
    case TOpenFailure::kInUse:
      return Format("Prompt.OpenFileInUse", "' %s ' is open in another Orlune window or another program.", path);
    case TOpenFailure::kNotADocument:
      return Format("Prompt.OpenNotADocument", "' %s ' is not an Orlune document.", path);
    case TOpenFailure::kDamaged: return Format("Prompt.OpenDamaged", "' %s ' is damaged and cannot be opened.", path);
    case TOpenFailure::kLaterVersion:
      return Format("Prompt.OpenLaterVersion", "' %s ' was saved by a later version of Orlune.", path);
    case TOpenFailure::kWrongPassword:
      return Format("Prompt.OpenWrongPassword", "The password for ' %s ' is wrong.", path);
    case TOpenFailure::kCannotOpen:
      return Format("Prompt.OpenRefused", "' %s ' cannot be opened: ", path) + std::strerror(OpenErrno(path, readOnly));
    case TOpenFailure::kCancelled:
    case TOpenFailure::kOther: break;
  }
  return "";
}

std::string NotAFileText(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Format("Prompt.OpenFolder", "' %s ' is a folder, not a document.", path);
  return Format("Prompt.FileNotExist", "The file does not exist ' %s '", path);
}
