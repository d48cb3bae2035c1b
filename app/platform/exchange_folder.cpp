/*
 * Keeps one private folder per user for passing files between running copies. Open checks the
 * folder's type, owner and mode, and callers get a TExchangeFolder only through it, so the other
 * methods build on a path_ that has passed. Files are replaced by renaming a finished temporary
 * over the target, and reads check the opened file itself. MakeDragFolder and
 * RemoveUnheldDragFolders cooperate through the drag name prefix and an flock on each folder, with
 * no other record of who uses what.
 */
#include "platform/exchange_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/scoped_fd.h"

namespace {
void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Reads errno, so call it before a clean-up such as unlink or rmdir can overwrite the cause.
std::string SystemError(const std::string& what, const std::string& path) {
  return what + " '" + path + "': " + std::strerror(errno);
}

// A slash or ".." could lead out of the folder, and a NUL would cut the path short once it is
// passed as a C string.
bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// write may take fewer bytes than offered: if 4 of 10 go out, the next turn offers the other 6.
// Empty content succeeds without a write.
bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    content.remove_prefix(size_t(n));
  }
  return true;
}
}  // namespace

std::string TExchangeFolder::DefaultPath() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (xdg && xdg[0] == '/' && ::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
    std::string path = xdg;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path + "/orlune";
  }
  return "/tmp/orlune-" + std::to_string(::geteuid());
}

std::optional<TExchangeFolder> TExchangeFolder::Open(const std::string& path, std::string* error) {
  if (path.empty() || path[0] != '/') {
    SetError(error, "The exchange folder '" + path + "' is not an absolute path.");
    return std::nullopt;
  }
  // With a trailing slash lstat would follow a link to its folder, and the link check below would
  // miss it.
  std::string bare = path;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  // An existing entry is no failure here; the checks below judge whatever is there. Only the last
  // path part is created, so its parent must exist.
  if (::mkdir(bare.c_str(), 0700) != 0 && errno != EEXIST) {
    SetError(error, SystemError("Cannot create the exchange folder", bare));
    return std::nullopt;
  }
  struct stat st;
  if (::lstat(bare.c_str(), &st) != 0) {
    SetError(error, SystemError("Cannot read the exchange folder", bare));
    return std::nullopt;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetError(error, "The exchange folder '" + bare + "' is not a folder (a link or a file is there).");
    return std::nullopt;
  }
  if (st.st_uid != ::geteuid()) {
    SetError(error, "The exchange folder '" + bare + "' belongs to another user.");
    return std::nullopt;
  }
  // 077 covers the group and other bits: mode 0750 leaves 050 and is refused, 0700 leaves 0.
  if ((st.st_mode & 077) != 0) {
    SetError(error, "The exchange folder '" + bare + "' is open to other users (its mode is wider than 0700).");
    return std::nullopt;
  }
  return TExchangeFolder(bare);
}

std::string TExchangeFolder::FilePath(std::string_view name) const { return path_ + "/" + std::string(name); }

TDragFolderHold::~TDragFolderHold() {
  // The descriptor is negative when MakeDragFolder could not open its folder.
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the descriptor
}

namespace {
constexpr std::string_view kDragFolderPrefix = "drag-";
}

std::string TExchangeFolder::MakeDragFolder(std::string* error, std::shared_ptr<TDragFolderHold>* hold) const {
  // Made under a name the clean-up passes over, and locked before it takes
  // its drag name: a drag folder is never seen unheld while its copy runs.
  std::string making = path_ + "/.drag-XXXXXX";
  // mkdtemp fills in the X's in place, so making holds the real name afterwards.
  if (!::mkdtemp(making.data())) {
    SetError(error, SystemError("Cannot create a folder in", path_));
    return {};
  }
  const int fd = ::open(making.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // Owns the descriptor from here on, so the failure return closes it too.
  auto held = std::make_shared<TDragFolderHold>(fd);
  // Reuses the six random characters: ".drag-a1B2c3" becomes "drag-a1B2c3".
  const std::string folder = path_ + "/" + std::string(kDragFolderPrefix) + making.substr(making.size() - 6);
  // The rename must come last. The lock belongs to the opened folder, not to its name, so it
  // survives the rename.
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.c_str(), folder.c_str()) != 0) {
    SetError(error, SystemError("Cannot prepare the folder", making));
    ::rmdir(making.c_str());
    return {};
  }
  // Without hold the lock ends on return, and the next clean-up by any copy may remove the folder.
  if (hold) *hold = std::move(held);
  return folder;
}

int TExchangeFolder::RemoveUnheldDragFolders() const {
  // Folders are gathered first and deleted afterwards, so the listing is not changed while it is
  // being walked.
  std::vector<std::string> unheld;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(path_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, kDragFolderPrefix.size(), kDragFolderPrefix) != 0) continue;
    // A link or a plain file with a drag name fails to open here and is passed over.
    const TScopedFd fd(::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) continue;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid()) continue;
    // Held by a running copy: its drag is live. Taken here: nobody's. The
    // probe's own lock goes when it is closed.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) unheld.push_back(entry.path().string());
  }
  int removed = 0;
  for (const std::string& folder : unheld) {
    std::filesystem::remove_all(folder, ec);
    // A folder that could not be removed completely is not counted.
    if (!ec) ++removed;
  }
  return removed;
}

bool TExchangeFolder::WriteFile(std::string_view name, std::string_view content, std::string* error) const {
  if (!IsPlainName(name)) {
    SetError(error, "Not a file name: '" + std::string(name) + "'.");
    return false;
  }
  // The temporary lies in the same folder as the target, so the rename stays on one file system
  // and readers see either the old file or the whole new one.
  std::string temp = path_ + "/.new-XXXXXX";
  const TScopedFd fd(::mkstemp(temp.data()));  // exclusive, mode 0600
  if (fd.get() < 0) {
    SetError(error, SystemError("Cannot create a file in", path_));
    return false;
  }
  const std::string target = FilePath(name);
  // The data is flushed before the rename, so the final name is not given to content that has yet
  // to reach the disk.
  if (!WriteAll(fd.get(), content) || ::fsync(fd.get()) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    SetError(error, SystemError("Cannot write", target));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

std::optional<std::string> TExchangeFolder::ReadFile(std::string_view name, size_t maxBytes) const {
  if (!IsPlainName(name)) return std::nullopt;
  // O_NONBLOCK keeps the open from waiting on a named pipe without a writer; the type check then
  // rejects it.
  const TScopedFd fd(::open(FilePath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat st;
  // Checked on the descriptor, not the path, so the file judged is the file read.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
  if (st.st_size < 0 || size_t(st.st_size) > maxBytes) return std::nullopt;
  std::string content;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    content.append(buffer, size_t(n));
    if (content.size() > maxBytes) return std::nullopt;  // grew while read
  }
  return content;
}

void TExchangeFolder::RemoveFile(std::string_view name) const {
  if (IsPlainName(name)) ::unlink(FilePath(name).c_str());
}

// Unlike WriteFile this refuses a name that exists. The new file is left empty, and the caller
// opens it again by the returned path.
std::string CreateExclusiveFile(const std::string& folder, std::string_view name, std::string* error) {
  if (!IsPlainName(name)) {
    SetError(error, "Not a file name: '" + std::string(name) + "'.");
    return {};
  }
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  const TScopedFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) {
    SetError(error, SystemError("Cannot create", path));
    return {};
  }
  return path;
}
