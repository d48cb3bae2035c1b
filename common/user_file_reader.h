#pragma once
// The one way the program and the library read a file that the user picked
// or that a document names: a text to load or insert, a note kept in an
// outside file, a picture, a bookmarks file, a branch to import.
//
// The file is opened once, without waiting (a named pipe would wait for a
// writer), and everything after is asked of that descriptor, so what was
// checked is what is read, whatever the name leads to by then. Refused before
// a byte is read: what is not a regular file, anything on a kernel file
// system (proc, sysfs: "regular" files there say they are empty, fail every
// read or never end), and a file larger than the caller's limit. A read that
// fails part way is an error, never a shorter content. Never includes Qt.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

struct TUserFileReadError {
  enum TKind {
    kNone,
    kFailed,            // err is the errno of the call that failed (EIO for a failing disk)
    kMissing,           // nothing at the path
    kNotRegular,        // mode says what it is: folder, named pipe, device, socket
    kKernelFileSystem,  // fileSystem names it
    kTooLarge,          // size is more than limit
  };
  TKind kind = kNone;
  int err = 0;
  mode_t mode = 0;
  std::string fileSystem;
  long long size = 0;
  long long limit = 0;
  bool Failed() const { return kind != kNone; }
};

// The reason in a few plain words: "it is a named pipe, not a regular file",
// "it lies on the kernel file system 'proc'", or the system's text for err.
std::string UserFileReadReason(const TUserFileReadError& error);

class TUserFileReader {
 public:
  static constexpr size_t kNoLimit = size_t(-1);

  TUserFileReader() = default;
  ~TUserFileReader();
  TUserFileReader(const TUserFileReader&) = delete;
  TUserFileReader& operator=(const TUserFileReader&) = delete;

  // Opens path and checks what was opened; false with Error() set when it
  // is refused or cannot be opened.
  bool Open(const char* path, size_t limit = kNoLimit);
  // Reads up to size bytes at the current position; *got is 0 at the end.
  // False with Error() set when a read fails.
  bool Read(void* buffer, size_t size, size_t* got);
  // Everything from the current position to the end. A file that grows
  // while it is read is refused once it passes the limit.
  bool ReadToEnd(std::string* bytes);
  // At most `most` bytes from the start (a header to check, a head to
  // sniff); a longer file is no error, a shorter one gives what it holds.
  bool ReadHead(size_t most, std::string* bytes);
  // Whether another open of the file holds a lock that refuses one of this
  // kind (exclusive, or shared). The probe's own lock, when it got one, is
  // dropped at once. False with Error() set when the system cannot say.
  bool HeldElsewhere(bool exclusive, bool* held);
  // The open file's status, as fstat gives it.
  const struct stat& Status() const { return status_; }

  int Descriptor() const { return fd_; }
  // The size the open file had.
  long long Size() const { return status_.st_size; }
  const std::string& Path() const { return path_; }
  const TUserFileReadError& Error() const { return error_; }

 private:
  bool Fail(TUserFileReadError::TKind kind, int err);

  // Reads until want bytes are in or the file ends (*filled tells which).
  bool Fill(char* into, size_t want, size_t* filled);

  std::string path_;
  int fd_ = -1;
  struct stat status_ {};
  long long read_ = 0;
  size_t limit_ = kNoLimit;
  TUserFileReadError error_;
};

// The whole content of the file at path through a TUserFileReader.
TUserFileReadError ReadUserFile(const char* path, size_t limit, std::string* bytes);
// Opens and checks, reads nothing: for callers that only need to know the
// file is one to read (its size is in *size when given).
TUserFileReadError CheckUserFile(const char* path, long long* size = nullptr);
// The first `most` bytes of the file at path (fewer when it is shorter).
TUserFileReadError ReadUserFileHead(const char* path, size_t most, std::string* head);
