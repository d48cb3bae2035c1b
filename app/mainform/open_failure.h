#pragma once
// Why a document did not open, in words a user can act on. The library's
// error says what failed inside it; this says what it means for the file.

#include <string>

enum class TOpenFailure {
  kCancelled,      // a password prompt was cancelled: nothing to say
  kInUse,          // another program (or another copy of this one) holds the file
  kNotADocument,   // the file is no document of this program
  kDamaged,        // the file is a document, but damaged
  kReadFailed,     // the system failed a read of the file (a failing disk)
  kLaterVersion,   // written by a later version of the program
  kWrongPassword,  // the document password was wrong
  kCannotOpen,     // the system refused the file (permissions, ...)
  kOther,          // anything else: the library's own message
};

// Sorts the library's error identifier, looking at the file itself where the
// identifier alone does not tell (a refused open: held by another program,
// or refused by the system). `parameters` are the error's: a read whose
// failed call left its errno there ("ErrorCode = ") failed, the file is not
// damaged.
TOpenFailure ClassifyOpenFailure(const std::string& identifier, const std::string& path, bool readOnly,
                                 const std::string& parameters = std::string());

// The message naming the file and the cause; for kCannotOpen the system's
// reason is added, for kReadFailed the failed read's from `parameters`.
// Empty for kCancelled and kOther.
std::string OpenFailureText(TOpenFailure failure, const std::string& path, bool readOnly,
                            const std::string& parameters = std::string());

// Whether the error is a read that the system failed: a read failure whose
// parameters carry the errno of the call ("ErrorCode = ").
bool IsFailedRead(const std::string& identifier, const std::string& parameters);
// The disk file a failed read was on, as the error's parameters name it;
// empty when they name none.
std::string ReadFileOf(const std::string& parameters);
// "' file ' cannot be read: " and the failed call's reason from the error's
// parameters.
std::string ReadFailureText(const std::string& file, const std::string& parameters);

// Whether a regular file reads as what a new package starts from: nothing,
// or at most 128 bytes that are all zero.
bool ReadsAsNewPackage(const std::string& path);
// The message for a path that names no regular file: nothing at all, a
// folder, a named pipe, a device, a socket.
std::string NotAFileText(const std::string& path);

// ---- Failures of a document that is open ----

// Why a library call on an open document failed, where the cause lies on
// the disk rather than in the request.
enum class TDiskCause {
  kNone,         // a refusal or an error that the library's message explains
  kDiskFull,     // a write failed and the file system has no room left
  kWriteFailed,  // a write failed for another reason
  kDamaged,      // the document's data does not read back as written
  kReadFailed,   // the system failed a read (a failing disk)
};

// `diskPath` is the file that was written (the document, or a backup);
// `parameters` are the error's, whose "ErrorCode = " (the errno of the call
// that failed) tells a full disk from another failure.
TDiskCause ClassifyDiskCause(const std::string& identifier, const std::string& diskPath,
                             const std::string& parameters = std::string());

// Whether the file system holding `path` (or its folder, for a file not yet
// made) has less room left than any write needs.
bool DiskIsFull(const std::string& path);
// How the room left is read (bytes free to users; negative when unknown).
// Tests install their own; null goes back to the file system's answer.
using TFreeSpaceProbe = long long (*)(const std::string& path);
void SetFreeSpaceProbe(TFreeSpaceProbe probe);

enum class TDocumentAction { kSave, kBackup };

// The message for a failed save or backup of `document`, naming it, the
// backup file where there is one, and the cause; the library's message where
// nothing more is known.
std::string DocumentFailureText(TDocumentAction action, TDiskCause cause, const std::string& libraryMessage,
                                const std::string& document, const std::string& backup,
                                const std::string& parameters = std::string());

// The message for any other failure whose cause lies on the disk: names the
// document, or for kReadFailed the file that could not be read (from the
// error's parameters; the document when they name none). Empty for kNone.
std::string DiskCauseText(TDiskCause cause, const std::string& libraryMessage, const std::string& document,
                          const std::string& parameters = std::string());

// ---- Failures writing a file other than the document ----

// The disk file a failed write of the library was on, as its error's
// parameters name it (the stream or the exported file); empty when they name
// none or the failure is no write.
std::string WrittenFileOf(const std::string& identifier, const std::string& parameters);

// The message for a failed write to `file`: a full disk says so and names the
// file, and a file of the private temporary folder names that folder instead,
// as the folder that is full. `written` is the file the library wrote (a
// temporary one beside `file`, or `file` itself).
// `parameters` are the error's: where they carry the errno of the failing
// call ("ErrorCode = 28") the cause is that call's, in the words of their
// "Reason = "; else a disk without room counts as full.
std::string OtherFileFailureText(const std::string& libraryMessage, const std::string& file,
                                 const std::string& written, const std::string& parameters = std::string());

// The same for the file of a dragged branch, which the user never named:
// the branch by its title, and the folder of the drag's files, where the
// disk is full.
std::string DraggedBranchFailureText(const std::string& libraryMessage, const std::string& title,
                                     const std::string& folder, const std::string& parameters);

// The message for a note or attachment whose stored data fails its checksum.
std::string DamagedEntryText(const std::string& entryName, const std::string& itemTitle,
                             const std::string& document);
