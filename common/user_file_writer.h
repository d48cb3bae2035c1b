#pragma once
// The one way the program and the library write a user's file: an export, a
// page, a note kept in an outside file, a printed file, a dragged file.
//
// A file that exists is never written where it is: the new content goes into
// a temporary file beside it, is made durable, and then takes its name, so at
// every moment the name holds the old content, whole, or the new one. A new
// name is created exclusively and written directly (nothing is replaced, so
// nothing needs a sync). Refused before a byte is written: what is not a
// regular file, anything on a kernel file system (proc, sysfs, devtmpfs ...),
// a document that a window of the program holds open, a file another program
// holds locked, and a file the user may not write unless the caller says the
// user agreed. Never includes Qt.

#include <sys/types.h>

#include <cstddef>
#include <string>

struct stat;

// Why a write did not happen.
enum class TUserFileRefusal {
  kNone,              // not refused: err is the errno of the call that failed
  kNotRegular,        // a folder, device, pipe, socket
  kLink,              // a symbolic link, and the caller does not replace links
  kKernelFileSystem,  // fileSystem names it
  kOpenDocument,      // a window of the program (here or in another running copy) has it open
  kInUse,             // another program holds it locked
  kWriteProtected,    // the user may not write it
};

struct TUserFileError {
  // The errno of the call that failed (ENOSPC for a full disk); for a refusal
  // the errno that comes nearest (EISDIR, EINVAL, ELOOP, EPERM, EBUSY, EACCES).
  int err = 0;
  TUserFileRefusal refusal = TUserFileRefusal::kNone;
  std::string fileSystem;  // the kernel file system's name, for that refusal
  // Something was at the target when the write began, and is as it was;
  // else none is left there.
  bool hadFile = false;
  bool Failed() const { return err != 0; }
};

// The reason in a few plain words: "the disk is full", "it lies on the kernel
// file system 'sysfs'", or the system's text for err.
std::string UserFileReason(const TUserFileError& error);

class TUserFileWriter {
 public:
  enum : unsigned {
    kMayCreate = 1,           // a missing target is made (else ENOENT)
    kReplaceLink = 2,         // a symbolic link at the target is replaced, never followed (else refused)
    kOverrideProtection = 4,  // the user agreed to replace a file they may not write; its mode stays
  };

  // Whether path, an existing regular file, is a document that a window of
  // the program holds open. Each module (the program, the library) sets its
  // own; without one nothing is taken for open.
  using TOpenDocumentCheck = bool (*)(const char* path);
  static void SetOpenDocumentCheck(TOpenDocumentCheck check);

  TUserFileWriter() = default;
  // An unfinished write leaves the target as it was and removes what it made.
  ~TUserFileWriter();
  TUserFileWriter(const TUserFileWriter&) = delete;
  TUserFileWriter& operator=(const TUserFileWriter&) = delete;

  // Checks the target and makes the file the content goes into. An existing
  // file keeps its permission bits and group (and owner, for the superuser).
  bool Begin(const char* target, unsigned options);
  // Begin for a file the caller has made whole already, beside the target
  // (in its folder): the same checks of the target, and then madeFile takes
  // the target's place at Commit, with the replaced file's owner and mode,
  // as the writer's own file would. A file that appears at a missing target
  // meanwhile is not written over. madeFile is the writer's from here on:
  // an unfinished write removes it.
  bool BeginReplacingWith(const char* target, unsigned options, const char* madeFile);
  // Appends; false with Error() set at the first write that fails.
  bool Write(const void* data, size_t size);
  // Writes at offset of the new file, and sets its size: for writers that
  // move about in what they write. Appending goes on at the end.
  bool WriteAt(off_t offset, const void* data, size_t size);
  bool Resize(off_t size);
  // Durable (when it replaces a file) and in place under the target's name.
  bool Commit();

  // The file being written, open for reading and writing: for writers that
  // hand on a descriptor or a name (the temporary one, or the new target).
  int Descriptor() const { return fd_; }
  const std::string& WritingPath() const { return writing_; }
  // Whether an existing file (or link) is being replaced.
  bool Replacing() const { return replacing_; }
  const TUserFileError& Error() const { return error_; }

 private:
  bool Fail(int err, TUserFileRefusal refusal = TUserFileRefusal::kNone);
  bool RefuseKernelFileSystem(const char* kernel);
  // The steps of Begin.
  enum TStep { kDone, kFailed, kGoOn };
  // Creates a missing target exclusively; kGoOn when something is there.
  TStep CreateWhereNothingIs();
  // The refusals, for what lstat found at the target (null: nothing).
  bool CheckTarget(const struct stat* st, unsigned options);
  // The temporary file beside the target that replaces it at Commit.
  bool OpenTemporaryBeside(mode_t mode);
  // Opens the caller's file of BeginReplacingWith as the one written.
  bool AdoptMadeFile(const char* madeFile);
  // The rename of Commit.
  bool TakeTargetName();
  // The replaced file's owner, group and permission bits on the new one.
  bool TakeOwnerAndMode(const struct stat& st);

  std::string target_;
  std::string writing_;
  int fd_ = -1;
  off_t size_ = 0;
  bool replacing_ = false;
  bool noReplace_ = false;  // a caller's file goes where nothing was: nothing that appears is replaced
  bool committed_ = false;
  TUserFileError error_;
};

// Makes data the whole content of target through a TUserFileWriter.
TUserFileError WriteUserFile(const char* target, const void* data, size_t size, unsigned options);

