/*
 * Turns the library's error identifiers and their "key = value" parameter lines into a cause, and
 * the cause into a sentence for the user. The work goes in two steps: a Classify function picks an
 * enum value, then a text function words it, and both should get the same path and parameters
 * because each reads them anew. An errno carried in the parameters outranks what the file or disk
 * looks like afterwards; the file system is asked only where the errno is absent. The one piece of
 * state kept between calls is the free space probe, which SetFreeSpaceProbe replaces and
 * DiskIsFull reads.
 */
#include "mainform/open_failure.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/my_tools.h"
#include "common/user_file_reader.h"
#include "content/notes_store.h"
#include "foundation/config_options.h"
#include "foundation/disk_write_text.h"

namespace {

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The system's error for an open of the file as the library would make it
// (for writing unless readOnly); 0 when it would work (so a lock must have
// refused it). The file is opened for reading only, through the reader;
// the right to write is asked of the system.
int OpenErrno(const std::string& path, bool readOnly) {
  // A failed open must never come back as 0, since the caller reads 0 as "would have opened"; EIO
  // stands in when the reader has no errno of its own.
  TUserFileReader reader;
  if (!reader.Open(path.c_str())) return reader.Error().err ? reader.Error().err : EIO;
  // Opening for reading proves nothing about writing, so a file that reads well but may not be
  // written still yields an errno here, unless the caller wanted it read-only.
  if (!readOnly && ::access(path.c_str(), W_OK) != 0) return errno;
  return 0;
}

// Whether a lock of the kind the library takes is refused: another open of
// the file holds it.
bool HeldElsewhere(const std::string& path, bool readOnly) {
  // True only when the open, the lock query and its answer all succeed. A file that cannot even be
  // opened gives false, which lets ClassifyOpenFailure go on to ask OpenErrno for the reason.
  TUserFileReader reader;
  bool held = false;
  return reader.Open(path.c_str()) && reader.HeldElsewhere(!readOnly, &held) && held;
}

// For texts with a single placeholder. Messages that name two or three things call GetLangFilled
// directly, with the values in the order of their placeholders.
std::string Format(const char* key, const char* fallback, const std::string& path) {
  return ConfigOptions.GetLangFilled(key, fallback, {path});
}

// The value of "key = value" among the error's parameter lines; false when
// it is not there.
bool ParameterOf(const std::string& parameters, const char* key, std::string* value) {
  // The separator is part of what is matched, so a key that is only the beginning of a longer one
  // does not match. In "StreamName = /a/b\nErrorCode = 28" the second line starts at 18, the 12
  // characters of "ErrorCode = " match there, and the value is the 2 characters from 30 on: "28".
  const std::string name = std::string(key) + " = ";
  for (size_t at = 0; at < parameters.size();) {
    size_t end = parameters.find('\n', at);
    if (end == std::string::npos) end = parameters.size();
    // Comparing only at line starts keeps a key inside another value from matching. The keys hold
    // no newline, so a match lies within its line and the length computed for the value cannot go
    // below zero.
    if (parameters.compare(at, name.size(), name) == 0) {
      *value = parameters.substr(at + name.size(), end - at - name.size());
      return true;
    }
    // After a last line without a newline this steps one past the size, which ends the loop.
    at = end + 1;
  }
  // The value is left untouched on a miss. Callers count on this when they preset the library's
  // message and let "Reason" replace it.
  return false;
}

}  // namespace

// A missing, zero or non-numeric ErrorCode gives false. Such a read error then counts as damage in
// ClassifyOpenFailure: the data ran short without the system reporting a failure.
bool IsFailedRead(const std::string& identifier, const std::string& parameters) {
  std::string code;
  return (identifier == "TMyStream.ReadErr" || identifier == "TMyFileStream.ReadErr") &&
         ParameterOf(parameters, "ErrorCode", &code) && std::atoi(code.c_str()) != 0;
}

std::string ReadFileOf(const std::string& parameters) {
  std::string file;
  // The first key that is present decides, even when its value turns out to be no path; later keys
  // are not looked at then.
  for (const char* key : {"StreamName", "DvkFile", "FileName"})
    if (ParameterOf(parameters, key, &file)) break;
  // Streams in memory have names that are no paths.
  return file.rfind('/', 0) == 0 ? file : std::string();
}

std::string ReadFailureText(const std::string& file, const std::string& parameters) {
  std::string code, reason;
  // The recorded reason is preferred; the errno is put into words only when there is none.
  if (!ParameterOf(parameters, "Reason", &reason) && ParameterOf(parameters, "ErrorCode", &code))
    reason = std::strerror(std::atoi(code.c_str()));
  // The closing full stop is relied on: DocumentFailureText removes the last character before
  // adding its own.
  return Format("Prompt.FileCannotBeRead", "' %s ' cannot be read: ", file) + reason + ".";
}

TOpenFailure ClassifyOpenFailure(const std::string& identifier, const std::string& path, bool readOnly,
                                 const std::string& parameters) {
  if (identifier == ".Process.Cancelled") return TOpenFailure::kCancelled;
  // Must come before the damage tests below, which name the same read identifiers.
  // "TMyStream.ReadErr" with "ErrorCode = 5" is a failed read; without an errno it falls through
  // to kDamaged.
  if (IsFailedRead(identifier, parameters)) return TOpenFailure::kReadFailed;
  if (identifier == "TDvkDocHeader.IncorrectDocPasswd") return TOpenFailure::kWrongPassword;
  if (identifier == "TDvkDocHeader.WrongDocHeader" || identifier == "TMyFileStream.KernelFileErr")
    return TOpenFailure::kNotADocument;
  if (identifier == ".MeetLaterVerStream") return TOpenFailure::kLaterVersion;
  if (identifier == "TMyFileStream.OpenFileErr") {
    // The lock is tried first because OpenErrno cannot see one: a file held elsewhere may open and
    // pass the permission check, and would end as kOther.
    if (HeldElsewhere(path, readOnly)) return TOpenFailure::kInUse;
    return OpenErrno(path, readOnly) != 0 ? TOpenFailure::kCannotOpen : TOpenFailure::kOther;
  }
  // What reading a short or broken package raises.
  if (Contains(identifier, "Damaged") || Contains(identifier, "BadFATRegion") || Contains(identifier, "DataErr") ||
      Contains(identifier, "StreamLogicErr") || Contains(identifier, "FatalErr") ||
      identifier == "TMyFileStream.ReadErr" || identifier == "TMyFileStream.SeekErr" ||
      identifier == "TMyStream.ReadErr" || identifier == "TFolderEntry.NestingTooDeep")
    return TOpenFailure::kDamaged;
  return TOpenFailure::kOther;
}

std::string OpenFailureText(TOpenFailure failure, const std::string& path, bool readOnly,
                            const std::string& parameters) {
  switch (failure) {
    case TOpenFailure::kReadFailed: return ReadFailureText(path, parameters);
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
      // The errno is asked for afresh here, as the classification returns only the cause and not
      // the number behind it.
      return Format("Prompt.OpenRefused", "' %s ' cannot be opened: ", path) + std::strerror(OpenErrno(path, readOnly));
    case TOpenFailure::kCancelled:
    case TOpenFailure::kOther: break;
  }
  return "";
}

namespace {

// Identifiers are compared whole. ClassifyDiskCause and WrittenFileOf both depend on this list, so
// an identifier added here changes the cause reported as well as the file named.
bool IsWriteFailure(const std::string& identifier) {
  return identifier == "TMyStream.WriteErr" || identifier == "TMyStream.SetSizeErr" ||
         identifier == "TMyStream.FlushErr" || identifier == "TStructStorage.FATOutOfStorageCapacity" ||
         identifier == "TStructStorage.MirrorOutOfStorageCapacity" ||
         identifier == "TLinearStorage.AppendOutOfStorageCapacity" || identifier == "TMyFileStream.WriteErr" ||
         identifier == "TMyFileStream.FlushErr";
}

// "/a/b.x" gives "/a", "/b.x" gives "/", and "b.x" without a slash gives ".", so the result is
// never empty and can always be handed to statvfs.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

long long FileSystemFreeSpace(const std::string& path) {
  struct statvfs fs {};
  // The folder is tried when the path itself fails, as for a file not made yet. Only when both
  // fail is the room unknown, told by -1.
  if (::statvfs(path.c_str(), &fs) != 0 && ::statvfs(FolderOf(path).c_str(), &fs) != 0) return -1;
  // f_bavail leaves out blocks reserved for privileged users and is counted in units of f_frsize.
  // Both are widened before the multiplication so that the product is computed in 64 bits.
  return static_cast<long long>(fs.f_bavail) * static_cast<long long>(fs.f_frsize);
}

// Returns a reference so that the setter and DiskIsFull share one variable, made on first use with
// the real file system as its default. Nothing guards it against being replaced while another
// thread reads it.
TFreeSpaceProbe& FreeSpaceProbe() {
  static TFreeSpaceProbe probe = &FileSystemFreeSpace;
  return probe;
}

}  // namespace

void SetFreeSpaceProbe(TFreeSpaceProbe probe) { FreeSpaceProbe() = probe ? probe : &FileSystemFreeSpace; }

bool DiskIsFull(const std::string& path) {
  // A write fails for want of room while a few blocks may still be free:
  // less than this counts as full.
  constexpr long long kRoomAnyWriteNeeds = 1 << 20;
  // Unknown room (negative) does not count as full, so the failure is then reported as a plain
  // write failure. The limit is 1048576 bytes: 1048575 free is full, 1048576 is not.
  const long long free = FreeSpaceProbe()(path);
  return free >= 0 && free < kRoomAnyWriteNeeds;
}

namespace {

// The read failure's text, naming the file its parameters name, or
// fallback where they name none.
std::string ReadFailureOf(const std::string& parameters, const std::string& fallback) {
  const std::string file = ReadFileOf(parameters);
  return ReadFailureText(file.empty() ? fallback : file, parameters);
}

}  // namespace

TDiskCause ClassifyDiskCause(const std::string& identifier, const std::string& diskPath,
                             const std::string& parameters) {
  if (IsWriteFailure(identifier)) {
    // The failed call's own errno where the error carries it; how full the
    // disk looks afterwards only where it does not.
    std::string code;
    if (ParameterOf(parameters, "ErrorCode", &code))
      return IsDiskFullError(std::atoi(code.c_str())) ? TDiskCause::kDiskFull : TDiskCause::kWriteFailed;
    return DiskIsFull(diskPath) ? TDiskCause::kDiskFull : TDiskCause::kWriteFailed;
  }
  if (IsFailedRead(identifier, parameters)) return TDiskCause::kReadFailed;
  // No parameters are passed on: reads that carry an errno have already returned above, so a read
  // error arriving here can only mean damage. Of the answers only kDamaged matters; the others
  // become kNone.
  if (identifier == "TFileEntry.ChkIntegrityErrors" ||
      ClassifyOpenFailure(identifier, diskPath, true) == TOpenFailure::kDamaged)
    return TDiskCause::kDamaged;
  return TDiskCause::kNone;
}

std::string DocumentFailureText(TDocumentAction action, TDiskCause cause, const std::string& libraryMessage,
                                const std::string& document, const std::string& backup, const std::string& parameters) {
  std::string reason;
  switch (cause) {
    case TDiskCause::kReadFailed:
      reason = ReadFailureOf(parameters, document);
      reason.pop_back();  // the text ends with its own full stop
      break;
    case TDiskCause::kDiskFull: reason = ConfigOptions.GetLangText("Prompt.CauseDiskFull", "the disk is full"); break;
    case TDiskCause::kDamaged:
      reason = ConfigOptions.GetLangText("Prompt.CauseDamaged", "the document is damaged");
      break;
    case TDiskCause::kWriteFailed:
      reason = ConfigOptions.GetLangText("Prompt.CauseWriteFailed", "writing to the disk failed");
      break;
    case TDiskCause::kNone: reason = libraryMessage; break;
  }
  std::string text = action == TDocumentAction::kSave
                         ? Format("Prompt.SaveFailed", "Fails to save ' %s ': ", document)
                         : ConfigOptions.GetLangFilled("Prompt.BackupFailed",
                                                       "Fails to back up ' %s ' to ' %s ': ", {document, backup});
  // The library's message is taken as it stands, while the short causes need a full stop. With the
  // English texts, a save of /a/b.x on a full disk reads "Fails to save ' /a/b.x ': the disk is
  // full."
  return text + reason + (cause == TDiskCause::kNone ? "" : ".");
}

std::string DiskCauseText(TDiskCause cause, const std::string& libraryMessage, const std::string& document,
                          const std::string& parameters) {
  // Only the write and damage cases append the library's message; a full disk and a failed read
  // explain themselves.
  switch (cause) {
    case TDiskCause::kReadFailed: return ReadFailureOf(parameters, document);
    case TDiskCause::kDiskFull:
      return Format("Prompt.DocumentDiskFull", "' %s ' cannot be written: the disk is full.", document);
    case TDiskCause::kWriteFailed:
      return Format("Prompt.DocumentWriteFailed", "' %s ' cannot be written: ", document) + libraryMessage;
    case TDiskCause::kDamaged:
      return Format("Prompt.DocumentDamaged", "' %s ' is damaged: ", document) + libraryMessage;
    case TDiskCause::kNone: break;
  }
  return "";
}

std::string WrittenFileOf(const std::string& identifier, const std::string& parameters) {
  // The stream's name, or the file the storage or the mirror wrote.
  static const std::vector<const char*> kWriteKeys = {"StreamName", "StorageName", "DvkFile", "DestFile"};
  static const std::vector<const char*> kExportKeys = {"DiskFile"};
  static const std::vector<const char*> kNone;
  // A refused target (another window's document) is the file chosen.
  const bool refused = identifier == "TStructStorage.OpenDocumentTarget";
  // Any other identifier selects the empty list, so the loop finds nothing and the result is empty
  // even if the parameters do name a file.
  const std::vector<const char*>& keys = IsWriteFailure(identifier) || refused      ? kWriteKeys
                                         : identifier == "TFileEntry.ExportFileErr" ? kExportKeys
                                                                                    : kNone;
  std::string file;
  for (const char* key : keys)
    if (ParameterOf(parameters, key, &file)) break;
  // Streams in memory have names that are no paths.
  return file.rfind('/', 0) == 0 ? file : std::string();
}

std::string OtherFileFailureText(const std::string& libraryMessage, const std::string& file, const std::string& written,
                                 const std::string& parameters) {
  // The reason starts as the library's message and is replaced only when the error carries both an
  // errno and a "Reason" line.
  std::string code, reason = libraryMessage;
  const bool known = ParameterOf(parameters, "ErrorCode", &code);
  if (known) ParameterOf(parameters, "Reason", &reason);
  // Without an errno the room is measured where the library really wrote, which may be another
  // file system than that of the file the user chose.
  const bool full = known ? IsDiskFullError(std::atoi(code.c_str())) : DiskIsFull(written);
  TMyString tempFolder;
  // The added slash keeps "/tmp/ab" from claiming "/tmp/abc/x". The length check matters too: an
  // empty folder name would leave "/" as the prefix, and every absolute path would pass as
  // temporary.
  const bool temporary = MyTools::GetTempFolder(tempFolder) && tempFolder.Length() > 0 &&
                         written.rfind(std::string(tempFolder.c_str()) + "/", 0) == 0;
  if (temporary) {
    const std::string folder = tempFolder.c_str();
    if (full)
      return Format("Prompt.TempFolderIsFull",
                    "The temporary folder ' %s ' is full: the program could not write its working copy there. "
                    "Your document is as it was. Free some space there and try again.",
                    folder);
    return Format("Prompt.TempFolderWriteFailed", "Writing in the temporary folder ' %s ' failed: ", folder) + reason;
  }
  // A known errno settles it; otherwise the disk of the named file is measured, because the
  // message blames that file and not the one written.
  if (known ? full : DiskIsFull(file))
    return Format("Prompt.FileDiskFull", "' %s ' cannot be written: the disk is full.", file);
  return Format("Prompt.FileWriteFailed", "' %s ' cannot be written: ", file) + reason;
}

std::string DraggedBranchFailureText(const std::string& libraryMessage, const std::string& title,
                                     const std::string& folder, const std::string& parameters) {
  std::string code, reason = libraryMessage;
  const bool known = ParameterOf(parameters, "ErrorCode", &code);
  if (known) ParameterOf(parameters, "Reason", &reason);
  // Follows the same rule as OtherFileFailureText, but measures the drag's folder, since that is
  // the place the message names.
  if (known ? IsDiskFullError(std::atoi(code.c_str())) : DiskIsFull(folder))
    return ConfigOptions.GetLangFilled("Prompt.DragDiskFull",
                                       "The dragged branch ' %s ' cannot be written: the disk of the drag's files "
                                       "' %s ' is full.",
                                       {title, folder});
  return ConfigOptions.GetLangFilled("Prompt.DragWriteFailed",
                                     "The dragged branch ' %s ' cannot be written into ' %s ': ", {title, folder}) +
         reason;
}

std::string DamagedEntryText(const std::string& entryName, const std::string& itemTitle, const std::string& document) {
  // The note's entry name is internal, so its message names only the item and the document; an
  // attachment is named by its entry name as well.
  if (entryName == kNotesFileName)
    return ConfigOptions.GetLangFilled("Prompt.NoteDamaged",
                                       "The note of ' %s ' in ' %s ' is damaged: its stored text fails its checksum.",
                                       {itemTitle, document});
  return ConfigOptions.GetLangFilled(
      "Prompt.AttachmentDamaged",
      "The attachment ' %s ' of ' %s ' in ' %s ' is damaged: its stored data fails its checksum.",
      {entryName, itemTitle, document});
}

bool ReadsAsNewPackage(const std::string& path) {
  // The size is not trusted: a file of /proc says 0 and still reads bytes,
  // or fails every read; the reader refuses a file of the kernel, which is
  // never a document.
  std::string start;
  // Asking for 129 bytes, one over the limit of 128, shows whether the file is longer without
  // consulting its size: 128 zero bytes pass, 129 do not. A failed read is answered with false, so
  // an unreadable file is not taken for a new one.
  if (ReadUserFileHead(path.c_str(), 129, &start).Failed() || start.size() == 129) return false;
  // An empty start satisfies this as well, which is how an empty file counts as new.
  return std::all_of(start.begin(), start.end(), [](char b) { return b == 0; });
}

std::string NotAFileText(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link is described by its target and a dangling one counts as
  // missing.
  if (::stat(path.c_str(), &st) != 0) return Format("Prompt.FileNotExist", "The file does not exist ' %s '", path);
  if (S_ISDIR(st.st_mode)) return Format("Prompt.OpenFolder", "' %s ' is a folder, not a document.", path);
  if (S_ISFIFO(st.st_mode)) return Format("Prompt.OpenNamedPipe", "' %s ' is a named pipe, not a document file.", path);
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
    return Format("Prompt.OpenDevice", "' %s ' is a device, not a document file.", path);
  // Sockets end here. Regular files are not tested for and would get this text too, so call this
  // only for a path already known not to be one.
  return Format("Prompt.OpenNotRegularFile", "' %s ' is not a document file.", path);
}
