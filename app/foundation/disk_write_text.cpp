/*
 * Builds the texts that tell a user why a file was not written. UserFileFailureText looks first at
 * the refusal in the error; when there is none, it passes the errno and hadFile on to
 * DiskWriteFailureText, which separates a full disk from other failures. OwnFileFailureText words
 * two refusals itself and hands the rest to UserFileFailureText. The wording comes from
 * ConfigOptions by key, with an English default beside each key.
 */
#include "foundation/disk_write_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/user_file_writer.h"

#include "foundation/config_options.h"

bool IsDiskFullError(int err) { return err == ENOSPC || err == EDQUOT; }

std::string LangTextWithPath(const char* key, const char* defaultFormat, const std::string& path) {
  std::string text = ConfigOptions.GetLangFormat(key, defaultFormat);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

std::string DiskWriteFailureText(const std::string& path, int err, bool hadFile) {
  // ENOSPC and EDQUOT end here with fixed wording; any other err gets the strerror text appended
  // after a colon.
  if (IsDiskFullError(err))
    return hadFile ? LangTextWithPath("Prompt.DiskFullNotWritten",
                                      "The disk is full: ' %s ' was not written, and the file is as it was. Free "
                                      "some space and try again.",
                                      path)
                   : LangTextWithPath("Prompt.DiskFullNotMade",
                                      "The disk is full: ' %s ' was not written, and no file of that name was left. "
                                      "Free some space and try again.",
                                      path);
  return (hadFile ? LangTextWithPath("Prompt.FileNotWritten",
                                     "Fails to write the file ' %s ', and the file is as it was", path)
                  : LangTextWithPath("Prompt.FileNotMade",
                                     "Fails to write the file ' %s ', and no file of that name was left", path)) +
         ": " + std::strerror(err);
}

std::string UserFileFailureText(const std::string& path, const TUserFileError& error) {
  switch (error.refusal) {
    case TUserFileRefusal::kOpenDocument:
      return LangTextWithPath("Prompt.TargetIsOpenInWindow",
                              "The file ' %s ' is a document open in a window of the program: it is not written "
                              "over.\nPlease choose another file name, or close the document there first.",
                              path);
    case TUserFileRefusal::kInUse:
      return LangTextWithPath("Prompt.TargetInUse",
                              "The file ' %s ' is in use by another program: it is not written over.\nPlease close "
                              "it there first, or choose another file name.",
                              path);
    case TUserFileRefusal::kKernelFileSystem:
      // This text has two gaps, while LangTextWithPath fills just one, so the path and the file
      // system name go in as a list, in that order.
      return ConfigOptions.GetLangFilled("Prompt.TargetOnKernelFs",
                                         "' %s ' lies on the kernel file system '%s', whose files are the system's "
                                         "settings, not documents: nothing was written.",
                                         {path, error.fileSystem});
    case TUserFileRefusal::kNotRegular:
      return LangTextWithPath("Prompt.TargetNotRegular", "' %s ' is not a regular file: nothing was written.", path);
    case TUserFileRefusal::kLink:
      return LangTextWithPath("Prompt.TargetIsLink", "' %s ' is a symbolic link: nothing was written.", path);
    case TUserFileRefusal::kWriteProtected:
      return LangTextWithPath("Prompt.TargetWriteProtected", "' %s ' is write-protected: nothing was written.", path);
    // No refusal means that a call failed, so the errno below gives the reason.
    case TUserFileRefusal::kNone: break;
  }
  return DiskWriteFailureText(path, error.err, error.hadFile);
}

std::string OwnFileFailureText(const std::string& path, const TUserFileError& error) {
  switch (error.refusal) {
    case TUserFileRefusal::kOpenDocument:
      return LangTextWithPath("Prompt.OwnFileIsOpenInWindow",
                              "The file ' %s ' is a document open in a window of the program: it is not written "
                              "over.\nClose the document there first.",
                              path);
    case TUserFileRefusal::kInUse:
      return LangTextWithPath("Prompt.OwnFileInUse",
                              "The file ' %s ' is in use by another program: it is not written over.\nClose it "
                              "there first.",
                              path);
    default: return UserFileFailureText(path, error);
  }
}

std::string ChosenFileTarget(const std::string& path) {
  std::error_code error;
  // canonical needs an existing file, so for a name not yet in use it sets error and the path
  // comes back as given, even when relative. On success the result is absolute, with links and dot
  // parts resolved.
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved.string();
}
