/*
 * Turns the error records of the file writer and the file reader into short clauses that callers
 * put behind a colon or in parentheses, hence the small first letter and the missing full stop.
 * Both functions work alike: a refusal with a text of its own returns from the switch, and what is
 * left falls through to the system's text for the errno.
 */
#include "foundation/user_file_reasons.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/user_file_reader.h"
#include "common/user_file_writer.h"
#include "foundation/config_options.h"
#include "foundation/disk_write_text.h"

// The refusal decides first; err is looked at only for kNone, when no rule refused the file and a
// system call failed instead.
std::string UserFileReasonText(const TUserFileError& error) {
  switch (error.refusal) {
    case TUserFileRefusal::kNotRegular:
      return ConfigOptions.GetLangText("Reason.NotRegular", "it is not a regular file");
    case TUserFileRefusal::kLink: return ConfigOptions.GetLangText("Reason.Link", "it is a symbolic link");
    case TUserFileRefusal::kKernelFileSystem:
      return ConfigOptions.GetLangFilled("Reason.KernelFileSystem", "it lies on the kernel file system '%s'",
                                         {error.fileSystem});
    case TUserFileRefusal::kOpenDocument:
      return ConfigOptions.GetLangText("Reason.OpenDocument", "it is a document open in a window of the program");
    case TUserFileRefusal::kInUse: return ConfigOptions.GetLangText("Reason.InUse", "it is in use by another program");
    case TUserFileRefusal::kWriteProtected:
      return ConfigOptions.GetLangText("Reason.WriteProtected", "it is write-protected");
    case TUserFileRefusal::kNone: break;
  }
  // A full disk must be tested before strerror, which would otherwise answer for it without the
  // program's language table.
  if (IsDiskFullError(error.err)) return ConfigOptions.GetLangText("Reason.DiskFull", "the disk is full");
  // The text strerror returns may be overwritten by a later call; returning it as std::string
  // copies it at once.
  return std::strerror(error.err);
}

// Unlike the writer's function, this one gives an empty text when there is no failure, and callers
// rely on that to mean "readable".
std::string UserFileReadReasonText(const TUserFileReadError& error) {
  switch (error.kind) {
    case TUserFileReadError::kNone: return std::string();
    case TUserFileReadError::kNotRegular:
      if (S_ISDIR(error.mode)) return ConfigOptions.GetLangText("Reason.Folder", "it is a folder, not a file");
      if (S_ISFIFO(error.mode))
        return ConfigOptions.GetLangText("Reason.NamedPipe", "it is a named pipe, not a regular file");
      if (S_ISCHR(error.mode) || S_ISBLK(error.mode))
        return ConfigOptions.GetLangText("Reason.Device", "it is a device, not a regular file");
      if (S_ISSOCK(error.mode)) return ConfigOptions.GetLangText("Reason.Socket", "it is a socket, not a regular file");
      return ConfigOptions.GetLangText("Reason.NotRegular", "it is not a regular file");
    case TUserFileReadError::kKernelFileSystem:
      return ConfigOptions.GetLangFilled("Reason.KernelFileSystemRead",
                                         "it lies on the kernel file system '%s', which holds no user's files",
                                         {error.fileSystem});
    // The order of the two numbers must match the text: size 5000 and limit 4096 give "it holds
    // 5000 bytes, more than the 4096 that are read".
    case TUserFileReadError::kTooLarge:
      return ConfigOptions.GetLangFilled("Reason.TooLarge", "it holds %s bytes, more than the %s that are read",
                                         {std::to_string(error.size), std::to_string(error.limit)});
    case TUserFileReadError::kMissing:
    case TUserFileReadError::kFailed: break;
  }
  // An err of 0 would make strerror describe a success, so a failure without an errno is reported
  // as an input/output error.
  return std::strerror(error.err ? error.err : EIO);
}
