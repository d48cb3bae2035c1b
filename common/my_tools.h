#pragma once
// File and path tools without Qt. Disk paths are POSIX ('/'); paths inside
// a package keep the backslash form ("\Ventrel\data\"), so there are two
// join helpers: AppendPath / TrimLeading/TrailingBackslashes for package
// paths, AppendDiskPath / CombinePath for disk paths. The functions report
// failure by their result and never throw, unless said otherwise.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_time.h"
#include "common/my_string.h"

namespace MyTools {

// Attribute bits, synthesised from the POSIX file mode.
constexpr uint32_t kAttrReadOnly = 1;  // the owner has no write permission
constexpr uint32_t kAttrHidden = 2;    // name starts with '.'
constexpr uint32_t kAttrDirectory = 16;
constexpr uint32_t kAttrArchive = 32;  // any other file

bool PathExists(const char* path);
uint32_t GetAttributes(const char* path);  // 0 when they cannot be read
bool IsDirectory(const char* path);
bool IsReadOnly(const char* path);
// Only the read-only bit can change (it toggles the write permissions).
bool SetAttributes(const char* path, uint32_t attributes);
bool SetReadOnly(const char* path, bool on);

// Package paths (backslash form).
int TrimLeadingBackslashes(TMyString& text, bool all);
int TrimTrailingBackslashes(TMyString& text, bool all);
// path without trailing backslashes + '\' + name without leading backslashes.
void AppendPath(TMyString& path, const char* name);

// The same for std::string: folder without trailing backslashes + '\' +
// name without leading backslashes ("\Ventrel\data" + "x" -> "\Ventrel\data\x").
std::string CombinePackagePath(std::string_view folder, std::string_view name);
std::string StripLeadingBackslashes(std::string_view text);
std::string StripTrailingBackslashes(std::string_view text);

// Disk paths: path without trailing '/' + '/' + name without leading '/'.
// An empty path gives the name alone (never the root folder).
void AppendDiskPath(TMyString& path, const char* name);
std::string CombinePath(std::string_view folder, std::string_view name);
std::string StripTrailingSlashes(std::string_view text);
bool IsDotEntry(std::string_view name);

// The characters every entry name keeps to: not empty, no '/', '\', ':',
// '*', '?', '"', '<', '>', '|' and no byte 1..31. A name that breaks them
// was never written by a package writer: such a package is damaged.
bool HasEntryNameCharacters(const char* name);
// The one check for names that become file names: HasEntryNameCharacters,
// and neither "." nor "..". Bytes above 127 are fine.
bool IsValidFileName(const char* name);
// IsValidFileName and at most NAME_MAX (255) bytes: a name that can be
// put on disk inside a folder the user chose.
bool IsValidDiskName(const char* name);
// Repairs a name: empty -> "unknown<n>" (process-wide counter from 1);
// otherwise bytes 1..31 are removed, the nine forbidden characters replaced
// by replacement (null = removed), "." and ".." (or what became empty)
// become "_", and the name is cut to 255 bytes at a UTF-8 boundary.
void MakeValidFileName(TMyString& name, const char* replacement);
// Throws "MyTools.EmptyFileNameErr" or "MyTools.BadFileNameErr".
void CheckFileNameOK(const char* name);

// Turns a typed text into an address; false only for a text that is empty
// after trimming.
bool MakeUrl(TMyString& text);
// Decimal or "0x" hexadecimal after leading blanks/control characters.
int TextToInt(const char* text, int defaultValue);

// The private temporary folder of this user, with a trailing '/':
// $XDG_RUNTIME_DIR/orlune, else /tmp/orlune-<uid>; made with mode 0700.
// False when it cannot be made or another user owns it (or it is a link).
bool GetTempFolder(TMyString& out);
// A fresh, empty subfolder (0700) of the private folder, with a trailing
// '/', for one operation's exported files. False when none can be made.
bool MakeTempSubfolder(TMyString& out);
// Removes a file or a folder with everything in it; links are removed,
// never followed. False when something stayed.
bool RemoveTree(const char* path);
// Removes what earlier runs left in the private folder: entries not changed
// for maxAgeSeconds. Every copy of the program shares the folder, so only old
// entries go; the ones a running copy uses are recent. Drag folders
// ("drag-...") are passed over: their copy holds them while it runs, and they
// go as soon as none does; so are held scratch files. Returns how many went.
int RemoveStaleTempEntries(int64_t maxAgeSeconds);

// The directory record of one file or folder.
struct TFindData {
  uint32_t dwFileAttributes = 0;
  FILETIME ftCreationTime;  // birth time where the file system keeps one, else last write
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  uint64_t nFileSize = 0;
  std::string cFileName;  // the last path component
};
// False for an empty path, a null out or a path that does not exist.
bool GetFindData(const char* path, TFindData* out);
// Whether two paths name the same file (same device and inode).
bool IsSameFile(const char* a, const char* b);
// Whether the path leads (through any link) to a regular file. It only
// stats, so a named pipe or a device is never opened.
bool IsRegularFile(const char* path);
// A regular file under another open's flock: a document some window (of
// this or another process) holds open.
bool IsLockedFile(const char* path);

FILETIME GetSystemFileTime();
// Last-write time of a file; throws "TMyFileStream.OpenFileErr" when the
// file cannot be opened.
FILETIME GetFileModifyTime(const char* path);
SYSTEMTIME FileTimeToLocalSystemTime(FILETIME time);

// File offset of the first occurrence of pattern's bytes, -1 when none or
// the input is unusable. Without case, ASCII letters fold. Only regular
// files are read, streamed in windows, never whole; anything else (a FIFO,
// a device, a missing or unreadable file) gives -1 at once.
int FindBytesInFile(const char* path, const char* pattern, bool caseSensitive);

// The program file (from /proc/self/exe) and its folder with a trailing '/'.
std::string GetModulePath();
std::string GetProgramFolder();

// Write probe: creates and removes a uniquely named file in folder.
bool CanCreateFileIn(const char* folder);
// False when the file does not exist or is read-only; else the probe of
// its folder.
bool CanWriteFile(const char* path);
// Appends the full paths of the files matching mask (Windows wildcards,
// "*.*" = all, ASCII case folded) in folder, then, when recurse, those of
// its sub-folders. Symlinked folders are never entered.
void ListFiles(std::vector<std::string>& out, const std::string& folder, const std::string& mask, bool recurse);
// Appends the sub-folders matching mask, "." and ".." and symlinked
// folders left out, in the order the file system lists them.
void ListSubFolders(std::vector<std::string>& out, const std::string& folder, const std::string& mask);

// Windows-style wildcard match ('*', '?'), ASCII case folded.
bool MatchFileMask(std::string_view name, std::string_view mask);

}  // namespace MyTools
