/*
 * Turns a failed read or check of a user's file into message text and shows it. The failure
 * travels as one TUserFileReadError, from which UserFileReadFailureText builds a full sentence;
 * reading one file and reporting one skipped file both go through it, so they word a refusal
 * alike. The report on several files checks each listed path itself and puts only the short reason
 * behind it.
 */
#include "foundation/picked_file.h"

#include <sys/stat.h>

#include "foundation/config_options.h"
#include "foundation/user_file_reasons.h"
#include "platform/message_box.h"

namespace {

// At most this many names are listed; the rest are counted.
constexpr size_t kListedSkipped = 20;

}  // namespace

std::string UserFileReadFailureText(const std::string& path, const TUserFileReadError& error) {
  switch (error.kind) {
    case TUserFileReadError::kNone: return std::string();
    case TUserFileReadError::kMissing:
      return ConfigOptions.GetLangFilled("Prompt.FileNotExist", "The file does not exist ' %s '", {path});
    // Key and default text start as the general case and are replaced as a pair, so that the
    // translation and the English text name the same kind. A mode that matches none of the tests
    // keeps the general sentence.
    case TUserFileReadError::kNotRegular: {
      const char* key = "Prompt.NotRegularFileToShow";
      const char* text = "'%s' is not a regular file (a named pipe, a device or a socket): it is not read.";
      if (S_ISDIR(error.mode)) {
        key = "Prompt.FolderNotRead";
        text = "'%s' is a folder, not a file: it is not read.";
      } else if (S_ISFIFO(error.mode)) {
        key = "Prompt.NamedPipeNotRead";
        text = "'%s' is a named pipe, not a regular file: it is not read.";
      } else if (S_ISCHR(error.mode) || S_ISBLK(error.mode)) {
        key = "Prompt.DeviceNotRead";
        text = "'%s' is a device, not a regular file: it is not read.";
      } else if (S_ISSOCK(error.mode)) {
        key = "Prompt.SocketNotRead";
        text = "'%s' is a socket, not a regular file: it is not read.";
      }
      return ConfigOptions.GetLangFilled(key, text, {path});
    }
    // These kinds have no sentence of their own and leave the switch for the shared one below.
    case TUserFileReadError::kKernelFileSystem:
    case TUserFileReadError::kTooLarge:
    case TUserFileReadError::kFailed: break;
  }
  // The path fills the first %s and the reason the second: kFailed with EACCES gives "'/a/b'
  // cannot be read: Permission denied."
  return ConfigOptions.GetLangFilled("Prompt.FileNotRead", "'%s' cannot be read: %s.",
                                     {path, UserFileReadReasonText(error)});
}

// The check gets no size limit, so the limit a command passes to ReadPickedFile plays no part in
// this text.
std::string NotReadableFileText(const std::string& path) {
  return UserFileReadFailureText(path, CheckUserFile(path.c_str()));
}

bool ReadPickedFile(const std::string& path, size_t limit, std::string* bytes) {
  const TUserFileReadError error = ReadUserFile(path.c_str(), limit, bytes);
  if (!error.Failed()) return true;
  ShowAppMessageBox(UserFileReadFailureText(path, error), MB_OK | MB_ICONSTOP);
  return false;
}

void ReportSkippedFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (paths.size() == 1) {
    ShowAppMessageBox(NotReadableFileText(paths.front()), MB_OK | MB_ICONINFORMATION);
    return;
  }
  // What is no regular file is plain from its name; any other file left out
  // (a file of the kernel's, one that cannot be opened) gets its reason.
  std::vector<std::string> lines;
  // Chooses the heading: one listed file that is not of the kNotRegular kind turns it false for
  // good. Two pipes and one file that cannot be opened give the "cannot be read" heading, and only
  // the third line carries a reason.
  bool allNotRegular = true;
  for (size_t i = 0; i < paths.size() && i < kListedSkipped; ++i) {
    const TUserFileReadError error = CheckUserFile(paths[i].c_str());
    const bool notRegular = error.kind == TUserFileReadError::kNotRegular;
    allNotRegular = allNotRegular && notRegular;
    // A path whose check succeeds by now is listed bare, since its reason is empty and would leave
    // " ()" behind the name.
    lines.push_back(notRegular || !error.Failed() ? paths[i] : paths[i] + " (" + UserFileReadReasonText(error) + ")");
  }
  std::string text =
      allNotRegular
          ? ConfigOptions.GetLangText("Prompt.SkippedNotRegularFiles",
                                      "These are not regular files (named pipes, devices, sockets or "
                                      "folders) and were left out:")
          : ConfigOptions.GetLangText("Prompt.SkippedUnreadFiles", "These files cannot be read and were left out:");
  for (const std::string& line : lines) text += "\n" + line;
  // With 23 paths, 20 are listed and "... and 3 more" follows; with exactly 20 nothing is added.
  // The test also keeps the unsigned subtraction from wrapping.
  if (paths.size() > kListedSkipped)
    text += "\n" + ConfigOptions.GetLangFilled("Prompt.SkippedMore", "... and %s more",
                                               {std::to_string(paths.size() - kListedSkipped)});
  ShowAppMessageBox(text, MB_OK | MB_ICONINFORMATION);
}
