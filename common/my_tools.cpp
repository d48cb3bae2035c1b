/*
 * Gathers file and text helpers: attributes derived from POSIX modes, path joining, file-name
 * checks and repair, URL guessing, a per-user temporary folder, file times, byte search and folder
 * listings. Two path families are kept apart, backslash-joined package paths and slash-joined disk
 * paths, each with its own strip and combine functions. Path queries such as PathExists and
 * GetAttributes answer false or 0 for a null, empty or missing path, while CheckFileNameOK throws.
 * ListFiles collects the subfolders through ListSubFolders and then calls itself for each of them.
 */
#include "common/my_tools.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "common/ascii_case.h"
#include "common/held_scratch_file.h"
#include "common/auto_buffer.h"
#include "common/my_exception.h"
#include "common/my_file_stream.h"
#include "common/temp_file.h"
#include "common/user_file_places.h"
#include "common/user_file_reader.h"

namespace MyTools {

namespace {

// stat follows links, so the callers describe the target, and a dangling link counts as missing.
bool StatPath(const char* path, struct stat* st) { return path && *path && ::stat(path, st) == 0; }

// The nine characters a file name may not hold, in the order they are replaced.
constexpr char kForbidden[] = "/\\:*?\"<>|";

bool IsControl(unsigned char c) { return c >= 1 && c <= 31; }
// Character classes 1 to 16 together: blank, tab, CR, LF and codes 1..31.
bool IsBlankOrControl(unsigned char c) { return c >= 1 && c <= 32; }

std::string_view TrimAll(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && ascii::EqualNoCase(s.substr(0, prefix.size()), prefix);
}

// '*' any run, '?' one byte; ASCII letters fold.
bool Wildcard(std::string_view s, std::string_view p) {
  // starP and starS remember the latest '*' and the text position up to which it reaches. On a
  // mismatch that star takes one more byte and matching resumes behind it; earlier stars never
  // need another try. For "a.b.c" against "*.c" the dot at 1 matches first, b then fails against
  // c, and the star grows until the dot at 3 fits.
  size_t si = 0, pi = 0, starP = std::string_view::npos, starS = 0;
  while (si < s.size()) {
    if (pi < p.size() && (p[pi] == '?' || ascii::ToLower(p[pi]) == ascii::ToLower(s[si]))) {
      ++si;
      ++pi;
    } else if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starS = si;
    } else if (starP != std::string_view::npos) {
      pi = starP + 1;
      si = ++starS;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

int TrimChar(TMyString& text, char c, bool all, bool leading) {
  const char sub[2] = {c, 0};
  const int r = leading ? text.CutHead(sub, true, all) : text.CutTail(sub, true, all);
  if (r < 0) return 0;
  // A text trimmed to nothing gives its buffer back, so GetBuffer() is null as for a fresh string.
  if (text.Length() == 0) text.Clear();
  return r;
}

}  // namespace

// ------------------------------------------------------------ attributes

bool PathExists(const char* path) {
  struct stat st;
  return StatPath(path, &st);
}

uint32_t GetAttributes(const char* path) {
  struct stat st;
  if (!StatPath(path, &st)) return 0;
  // One of these two bits is set for whatever exists, so 0 stands for a path that can't be
  // examined.
  uint32_t a = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  // Only the owner's write bit is looked at, whoever runs the program; group and other permissions
  // don't count.
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  const char* base = std::strrchr(path, '/');
  base = base ? base + 1 : path;
  if (base[0] == '.' && std::strcmp(base, ".") != 0 && std::strcmp(base, "..") != 0) a |= kAttrHidden;
  return a;
}

bool IsDirectory(const char* path) { return (GetAttributes(path) & kAttrDirectory) != 0; }

bool IsReadOnly(const char* path) { return (GetAttributes(path) & kAttrReadOnly) != 0; }

bool SetAttributes(const char* path, uint32_t attributes) {
  return !SetUserFileReadOnly(path, (attributes & kAttrReadOnly) != 0).Failed();
}

bool SetReadOnly(const char* path, bool on) {
  const uint32_t a = GetAttributes(path);
  return SetAttributes(path, on ? (a | kAttrReadOnly) : (a & ~kAttrReadOnly));
}

// ------------------------------------------------------------ paths

int TrimLeadingBackslashes(TMyString& text, bool all) { return TrimChar(text, '\\', all, true); }

int TrimTrailingBackslashes(TMyString& text, bool all) { return TrimChar(text, '\\', all, false); }

// Exactly one backslash ends up between the parts, however many they brought along: "a\" and "\b"
// give "a\b". An empty path yields a name with a leading backslash.
void AppendPath(TMyString& path, const char* name) {
  TrimTrailingBackslashes(path, true);
  TMyString tail(name);
  TrimLeadingBackslashes(tail, true);
  path.Append("\\");
  path.Append(tail);
}

std::string StripLeadingBackslashes(std::string_view text) {
  while (!text.empty() && text.front() == '\\') text.remove_prefix(1);
  return std::string(text);
}

std::string StripTrailingBackslashes(std::string_view text) {
  while (!text.empty() && text.back() == '\\') text.remove_suffix(1);
  return std::string(text);
}

std::string CombinePackagePath(std::string_view folder, std::string_view name) {
  std::string r = StripTrailingBackslashes(folder);
  r += '\\';
  r += StripLeadingBackslashes(name);
  return r;
}

void AppendDiskPath(TMyString& path, const char* name) { path = CombinePath(path.c_str(), name ? name : "").c_str(); }

std::string StripTrailingSlashes(std::string_view text) {
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  return std::string(text);
}

std::string CombinePath(std::string_view folder, std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  // With no folder the name stands alone, without leading slashes. A folder of "/" is stripped to
  // nothing below and regains its slash, so "/" and "a" give "/a".
  if (folder.empty()) return std::string(name);
  std::string r = StripTrailingSlashes(folder);
  r += '/';
  r += name;
  return r;
}

bool IsDotEntry(std::string_view name) { return name == "." || name == ".."; }

// ------------------------------------------------------------ file names

bool HasEntryNameCharacters(const char* name) {
  if (!name || !*name) return false;
  // The loop ends before the terminator, which matters because strchr would find a zero byte in
  // kForbidden as well.
  for (const char* p = name; *p; ++p)
    if (IsControl(static_cast<unsigned char>(*p)) || std::strchr(kForbidden, *p)) return false;
  return true;
}

bool IsValidFileName(const char* name) {
  // "." and ".." name the folder itself or its parent, never a file.
  return HasEntryNameCharacters(name) && !IsDotEntry(name);
}

bool IsValidDiskName(const char* name) { return IsValidFileName(name) && std::strlen(name) <= NAME_MAX; }

void MakeValidFileName(TMyString& name, const char* replacement) {
  // The counter is shared by the whole process and atomic, so concurrent calls get different
  // numbers: unknown1, unknown2 and so on.
  static std::atomic<int> unknownCounter{1};
  if (name.IsEmpty()) {
    TMyString n("unknown");
    n.Append(TMyString(unknownCounter.fetch_add(1), 10));
    name = n;
    return;
  }
  const std::string_view rep = replacement ? replacement : "";
  std::string out;
  for (const char* p = name.c_str(); *p; ++p) {
    // Control characters vanish without replacement, while each forbidden character becomes rep:
    // "a:b" with "_" turns into "a_b".
    if (IsControl(static_cast<unsigned char>(*p))) continue;
    if (std::strchr(kForbidden, *p))
      out += rep;
    else
      out += *p;
  }
  if (out.empty() || IsDotEntry(out)) out = "_";
  if (out.size() > NAME_MAX) {
    // out[cut] is the first byte to be dropped. If it continues a character, that character began
    // earlier and must go as a whole: with a limit of 255 and a two-byte character starting at
    // 254, cut moves to 254.
    size_t cut = NAME_MAX;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // keep UTF-8 whole
    out.resize(cut);
  }
  name = out.c_str();
}

void CheckFileNameOK(const char* name) {
  if (!name || !*name)
    throw EMyLocaleException("MyTools.EmptyFileNameErr", "Folder or file name can NOT be empty!",
                             "MyTools::CheckFileNameOK()", "", "");
  if (!IsValidFileName(name)) {
    TMyString params("Filename = ");
    params.Append(name);
    throw EMyLocaleException(
        "MyTools.BadFileNameErr",
        "Bad folder name or file name.\nFolder name or file name does NOT allow Control characters and "
        "'\\  /  :  *  ?  \"  <  >  |'",
        "MyTools::CheckFileNameOK()", params.c_str(),
        "The rule is the same on every system, so that documents stay shareable");
  }
}

// ------------------------------------------------------------ texts

bool MakeUrl(TMyString& text) {
  std::string s(TrimAll(text.c_str()));
  if (s.empty()) return false;
  // Separators are unified first, because the scheme, drive and share tests below look for forward
  // slashes only.
  for (char& c : s)
    if (c == '\\') c = '/';
  static const char* const kSchemes[] = {"http://",   "mailto:", "file://", "ftp://",  "telnet://",
                                         "gopher://", "news://", "wais://", "https://"};
  bool keep = false;
  for (const char* scheme : kSchemes)
    if (StartsWithNoCase(s, scheme)) keep = true;
  if (!keep) {
    // Setting bit 0x20 folds an ASCII capital to its small letter, so C: and c: both count as
    // drives. The length test comes first and guards the three index reads.
    const bool drive = s.size() >= 3 && ((s[0] | 0x20) >= 'a' && (s[0] | 0x20) <= 'z') && s[1] == ':' && s[2] == '/';
    if (drive || Wildcard(s, "//*/*") || s[0] == '/') {
      s = "file://" + s;  // a drive, a network share, or a POSIX absolute path
    } else if (Wildcard(s, "*@*.*")) {
      s = "mailto:" + s;
    } else {
      // A word without a dot is taken for a site's short name and gets both ends added; a text
      // with a dot only gains the scheme.
      if (s.find('.') == std::string::npos) s = "www." + s + ".com";
      s = "http://" + s;
    }
  }
  text = s.c_str();
  return true;
}

int TextToInt(const char* text, int defaultValue) {
  if (!text) return defaultValue;
  while (IsBlankOrControl(static_cast<unsigned char>(*text))) ++text;
  if (!*text) return defaultValue;
  if (std::strlen(text) > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    unsigned v = 0;
    if (std::sscanf(text + 2, "%x", &v) != 1) return defaultValue;
    // The 32 bits are kept as they are, so 0xFFFFFFFF yields -1 and isn't clamped as decimal
    // numbers are.
    return int(v);
  }
  errno = 0;
  // strtol stops at the first character that is no digit: "12abc" gives 12, and "abc" gives 0, not
  // defaultValue.
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return int(v);
}

// ------------------------------------------------------------ temporary folder

bool GetTempFolder(TMyString& out) {
  out.Clear();
  std::string dir;
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  // The runtime folder is used only if it is an absolute path to a directory that belongs to the
  // effective user; otherwise the user id in the name keeps users apart under /tmp.
  if (xdg && xdg[0] == '/' && ::stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
    dir = CombinePath(xdg, "orlune");
  else
    dir = "/tmp/orlune-" + std::to_string(::geteuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  // Only a real folder of our own will do: not a link, not someone else's.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // mkdir's mode passes through the umask, and a folder from an earlier run may have another one,
  // so the mode is set explicitly when it differs.
  if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) return false;
  dir += '/';
  out = dir.c_str();
  return true;
}

bool MakeTempSubfolder(TMyString& out) {
  out.Clear();
  TMyString base;
  if (!GetTempFolder(base)) return false;
  // mkdtemp overwrites the six X in place and wants them at the very end, so the slash is added
  // only after it.
  std::string templ = std::string(base.c_str()) + "op-XXXXXX";
  if (!::mkdtemp(templ.data())) return false;
  templ += '/';
  out = templ.c_str();
  return true;
}

bool RemoveTree(const char* path) {
  if (!path || !*path) return false;
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  struct stat st;
  // A path that was already absent counts as removed. lstat is used so that a remaining link is
  // noticed even if its target is gone.
  return !ec && ::lstat(path, &st) != 0;
}

int RemoveStaleTempEntries(int64_t maxAgeSeconds) {
  TMyString folder;
  if (!GetTempFolder(folder)) return 0;
  const time_t now = ::time(nullptr);
  int removed = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder.c_str(), ec)) {
    // A drag's folder is held by the copy that made it and goes when no
    // copy holds it, whatever its age (the exchange folder's clean-up).
    if (e.path().filename().string().rfind("drag-", 0) == 0) continue;
    // So is a held scratch file (RemoveUnheldScratchFiles).
    if (IsHeldScratchName(e.path().filename().string())) continue;
    struct stat st;
    if (::lstat(e.path().c_str(), &st) != 0) continue;
    // The age is that of the entry itself, not of what a folder holds deeper down. With a limit of
    // 3600, an entry changed 3599 seconds ago stays and one changed 3600 seconds ago goes.
    if (now - st.st_mtime < maxAgeSeconds) continue;
    if (RemoveTree(e.path().c_str())) ++removed;
  }
  return removed;
}

// ------------------------------------------------------------ file times

bool GetFindData(const char* path, TFindData* out) {
  if (!path || !*path || !out) return false;
  struct statx sx;
  if (::statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  out->dwFileAttributes = GetAttributes(path);
  out->ftLastAccessTime = StatxToFileTime(sx.stx_atime);
  out->ftLastWriteTime = StatxToFileTime(sx.stx_mtime);
  // Not every file system records a creation time; the returned mask tells, and the write time
  // steps in where it is lacking.
  out->ftCreationTime = (sx.stx_mask & STATX_BTIME) ? StatxToFileTime(sx.stx_btime) : out->ftLastWriteTime;
  out->nFileSize = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
  std::string_view p = path;
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  const size_t slash = p.rfind('/');
  // "/a/b/" gives "b"; for the root itself the name comes out empty.
  out->cFileName = std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
  return true;
}

bool IsSameFile(const char* a, const char* b) {
  struct stat sa, sb;
  // Device and inode together identify a file, so two hard links, or a link and its target, count
  // as the same.
  return StatPath(a, &sa) && StatPath(b, &sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsRegularFile(const char* path) {
  struct stat st;
  return path && *path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool IsLockedFile(const char* path) {
  if (!path || !*path) return false;
  TUserFileReader reader;
  bool locked = false;
  // false also covers a file that can't be opened or queried, so it is no proof that nobody holds
  // the file.
  return reader.Open(path) && reader.HeldElsewhere(true, &locked) && locked;
}

FILETIME GetSystemFileTime() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return TimespecToFileTime(ts);
}

FILETIME GetFileModifyTime(const char* path) {
  TMyOpenReadFile file(path);
  FILETIME write;
  if (!file.GetFileTime(nullptr, nullptr, &write)) return FILETIME{};
  return write;
}

SYSTEMTIME FileTimeToLocalSystemTime(FILETIME time) {
  const timespec ts = FileTimeToTimespec(time);
  struct tm tmv;
  SYSTEMTIME r;
  if (!localtime_r(&ts.tv_sec, &tmv)) return r;
  r.wYear = uint16_t(tmv.tm_year + 1900);
  r.wMonth = uint16_t(tmv.tm_mon + 1);
  r.wDayOfWeek = uint16_t(tmv.tm_wday);
  r.wDay = uint16_t(tmv.tm_mday);
  r.wHour = uint16_t(tmv.tm_hour);
  r.wMinute = uint16_t(tmv.tm_min);
  r.wSecond = uint16_t(tmv.tm_sec);
  r.wMilliseconds = uint16_t(ts.tv_nsec / 1000000);
  return r;
}

// ------------------------------------------------------------ byte search

namespace {

// A read window over a file stream: the pattern search holds one window
// whatever the file's size.
class TFileMapping {
 public:
  TFileMapping(TMyStream* stream, int windowLength) : stream_(stream), buffer_(windowLength > 0 ? windowLength : 0, 2) {
    if (windowLength < 16) throw 1;
    windowLength_ = windowLength;
    stream_->seek(0, 0);
    fileSize_ = stream_->GetSize();
    Load(0);
  }

  char At(int position) {
    if (position < 0 || position > fileSize_) throw 1;
    if (position >= windowStart_ && position < windowStart_ + filled_)
      return buffer_.GetBuffer()[position - windowStart_];
    // Keep a quarter window of look-back; the last window ends at the end of the file.
    int start = position - windowLength_ / 4;
    if (position >= windowStart_ && start + windowLength_ > fileSize_) start = fileSize_ - windowLength_;
    if (start < 0) start = 0;
    Load(start);
    if (position < windowStart_ || position >= windowStart_ + filled_) throw 1;
    return buffer_.GetBuffer()[position - windowStart_];
  }

 private:
  void Load(int start) {
    filled_ = fileSize_ < windowLength_ ? fileSize_ : windowLength_;
    if (start + filled_ > fileSize_) filled_ = fileSize_ - start;
    stream_->seek(start, 0);
    if (filled_ > 0) stream_->read(buffer_.GetBuffer(), filled_);
    windowStart_ = start;
  }

  TMyStream* stream_;
  TAutoBytes buffer_;
  int fileSize_ = 0;
  int windowStart_ = 0;
  int windowLength_ = 0;
  int filled_ = 0;
};

}  // namespace

int FindBytesInFile(const char* path, const char* pattern, bool caseSensitive) {
  if (!path || !*path || !pattern || !*pattern) return -1;
  // Through the reader: a FIFO, a device, a socket or a file of the kernel
  // is never read (it may never end or never deliver), and no more than the
  // size the file had when it was opened is searched.
  TUserFileReader reader;
  if (!reader.Open(path)) return -1;
  int64_t left = reader.Size();

  std::string needle(pattern);
  auto fold = [caseSensitive](char c) { return caseSensitive ? c : ascii::ToLower(c); };
  // The needle is folded once and the file's bytes as they arrive, so the search itself is a plain
  // comparison.
  for (char& c : needle) c = fold(c);
  const size_t plen = needle.size();
  // The file is read in 32 KB windows; the last plen - 1 bytes of a window
  // are carried into the next one, so a match across the seam is found.
  constexpr size_t kWindow = 32768;
  std::string buffer;
  buffer.reserve(kWindow + plen);
  int64_t bufferStart = 0;  // file offset of buffer[0]
  char chunk[kWindow];
  for (;;) {
    size_t n = 0;
    if (left <= 0 || !reader.Read(chunk, size_t(std::min<int64_t>(left, int64_t(sizeof chunk))), &n) || n == 0)
      return -1;
    left -= int64_t(n);
    const size_t old = buffer.size();
    buffer.append(chunk, n);
    for (size_t i = old; i < buffer.size(); ++i) buffer[i] = fold(buffer[i]);
    const size_t at = buffer.find(needle);
    if (at != std::string::npos) {
      const int64_t offset = bufferStart + int64_t(at);
      // Offsets beyond the int range are reported as INT_MAX, so that value says that a match
      // exists but not where.
      return offset > INT_MAX ? INT_MAX : int(offset);
    }
    if (buffer.size() >= plen) {
      // plen - 1 bytes are too few for a whole match, so nothing is found twice, and bufferStart
      // moves on by what is erased. With a 4-byte pattern and a full first window, 3 bytes stay
      // and bufferStart becomes 32765.
      const size_t keep = plen - 1;
      bufferStart += int64_t(buffer.size() - keep);
      buffer.erase(0, buffer.size() - keep);
    }
  }
}

// ------------------------------------------------------------ program folder, probes, listings

std::string GetModulePath() {
  char buf[PATH_MAX];
  // readlink doesn't terminate its result, so the string is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, size_t(n));
}

std::string GetProgramFolder() {
  std::string p = GetModulePath();
  const size_t slash = p.rfind('/');
  if (slash == std::string::npos) return std::string();
  return p.substr(0, slash + 1);
}

bool CanCreateFileIn(const char* folder) {
  return IsDirectory(folder) && !ProbeCreateIn(folder).Failed();
}

bool CanWriteFile(const char* path) {
  struct stat st;
  if (!StatPath(path, &st) || IsReadOnly(path)) return false;
  std::string folder(path);
  const size_t slash = folder.rfind('/');
  // A bare name lies in the current folder. A file directly under the root needs its own case,
  // since cutting at slash 0 would leave an empty folder.
  folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : folder.substr(0, slash));
  // The folder has to accept a new file as well, so a writable file in a folder closed to new
  // files answers false.
  return CanCreateFileIn(folder.c_str());
}

bool MatchFileMask(std::string_view name, std::string_view mask) {
  // "*.*" stands for all names here; passed on to Wildcard it would demand a dot and miss names
  // such as "README".
  if (mask.empty() || mask == "*" || mask == "*.*") return true;
  return Wildcard(name, mask);
}

namespace {

template <typename Visit>
void ForEachEntry(const std::string& folder, Visit visit) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  while (dirent* e = ::readdir(dir)) {
    if (IsDotEntry(e->d_name)) continue;
    // The name belongs to the directory stream and may be overwritten by the next readdir, so
    // visit must copy what it keeps.
    visit(e->d_name);
  }
  ::closedir(dir);
}

}  // namespace

void ListFiles(std::vector<std::string>& out, const std::string& folder, const std::string& mask, bool recurse) {
  ForEachEntry(folder, [&](const char* name) {
    const std::string full = CombinePath(folder, name);
    struct stat st;
    if (::stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;  // folders and dangling links
    if (MatchFileMask(name, mask)) out.push_back(full);
  });
  if (!recurse) return;
  std::vector<std::string> subs;
  // The mask filters file names only, so subfolders are collected whatever they are called. out
  // isn't cleared: results add up over the recursion, a folder's own files ahead of those in its
  // subfolders.
  ListSubFolders(subs, folder, "*.*");
  for (const std::string& sub : subs) ListFiles(out, sub, mask, recurse);
}

void ListSubFolders(std::vector<std::string>& out, const std::string& folder, const std::string& mask) {
  ForEachEntry(folder, [&](const char* name) {
    const std::string full = CombinePath(folder, name);
    struct stat st;
    // lstat: a linked folder is not entered, so a link loop cannot recurse forever.
    if (::lstat(full.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return;
    if (MatchFileMask(name, mask)) out.push_back(full);
  });
}

}  // namespace MyTools
