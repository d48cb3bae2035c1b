#pragma once
// The folder through which the windows and running copies of the program
// exchange dragged files and drop notices: the user's private temporary
// folder ($XDG_RUNTIME_DIR/orlune, else /tmp/orlune-<uid>). Every copy of the
// program of one user shares it; no other user may read or plant anything
// there, so it is refused unless it is a real folder of ours with mode 0700
// or narrower.
//
// Files are never opened through a symbolic link: a new file is created
// exclusively (O_EXCL|O_NOFOLLOW, mode 0600), a whole file is written to a
// fresh name and renamed over the old one (a planted link is replaced, not
// followed), and a file is read only when it is a regular file of ours.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A running copy's claim on one drag's folder: an flock on the folder
// itself, held while the drag's files are in use. The kernel drops it when
// the process ends, however it ends, so a drag folder that nobody holds is
// what a run that was killed left behind.
class TDragFolderHold {
 public:
  explicit TDragFolderHold(int fd) : fd_(fd) {}
  ~TDragFolderHold();
  TDragFolderHold(const TDragFolderHold&) = delete;
  TDragFolderHold& operator=(const TDragFolderHold&) = delete;

 private:
  int fd_;
};

class TExchangeFolder {
 public:
  // $XDG_RUNTIME_DIR/orlune when that is a folder of ours, else
  // /tmp/orlune-<uid>; no trailing slash.
  static std::string DefaultPath();
  // Opens the folder at path (an absolute path), creating it with mode 0700
  // when it is missing. Refused (error says why, naming the folder) when it
  // is a link or not a folder, when another user owns it, or when its mode
  // lets anybody else in.
  static std::optional<TExchangeFolder> Open(const std::string& path, std::string* error = nullptr);
  static std::optional<TExchangeFolder> OpenDefault(std::string* error = nullptr) { return Open(DefaultPath(), error); }

  const std::string& Path() const { return path_; }
  // path_ + "/" + name
  std::string FilePath(std::string_view name) const;

  // A fresh, empty subfolder "drag-XXXXXX" (mode 0700) for the files of one
  // drag; its full path without a trailing slash, empty on failure. It is
  // held from before it takes its name (made as ".drag-XXXXXX", locked,
  // then renamed) until the last copy of hold goes.
  std::string MakeDragFolder(std::string* error = nullptr, std::shared_ptr<TDragFolderHold>* hold = nullptr) const;
  // Removes the drag folders that no running copy holds: the files of drags
  // whose program was killed or crashed. Returns how many went.
  int RemoveUnheldDragFolders() const;

  // Writes content whole as the file name (a plain name, no "/"), mode
  // 0600: written to a fresh file and renamed over the old one.
  bool WriteFile(std::string_view name, std::string_view content, std::string* error = nullptr) const;
  // The content of the file name when it is a regular file of ours not
  // larger than maxBytes; nothing when it is missing, larger, a link or
  // anything else.
  std::optional<std::string> ReadFile(std::string_view name, size_t maxBytes) const;
  // Deletes the file name (a link is deleted, not its target).
  void RemoveFile(std::string_view name) const;

 private:
  explicit TExchangeFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// Creates the empty file name in folder exclusively, mode 0600, not
// following a link. name must be a plain file name: not empty, not "." or
// "..", no "/" and no NUL. Returns the full path, empty on failure (error
// says why: the name exists already, the name is not allowed, ...).
std::string CreateExclusiveFile(const std::string& folder, std::string_view name, std::string* error = nullptr);
