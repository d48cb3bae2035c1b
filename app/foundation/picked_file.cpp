#include "foundation/picked_file.h"

#include <sys/stat.h>

#include "common/my_tools.h"
#include "foundation/config_options.h"
#include "platform/message_box.h"

namespace {

// At most this many names are listed; the rest are counted.
constexpr size_t kListedSkipped = 20;

}  // namespace

std::string NotReadableFileText(const std::string& path) {
  if (MyTools::IsRegularFile(path.c_str())) return std::string();
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0)
    return ConfigOptions.GetLangFilled("Prompt.FileNotExist", "The file does not exist ' %s '", {path});
  const char* key = "Prompt.NotRegularFileToShow";
  const char* text = "'%s' is not a regular file (a named pipe, a device or a socket): it is not read.";
  if (S_ISDIR(st.st_mode)) {
    key = "Prompt.FolderNotRead";
    text = "'%s' is a folder, not a file: it is not read.";
  } else if (S_ISFIFO(st.st_mode)) {
    key = "Prompt.NamedPipeNotRead";
    text = "'%s' is a named pipe, not a regular file: it is not read.";
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    key = "Prompt.DeviceNotRead";
    text = "'%s' is a device, not a regular file: it is not read.";
  } else if (S_ISSOCK(st.st_mode)) {
    key = "Prompt.SocketNotRead";
    text = "'%s' is a socket, not a regular file: it is not read.";
  }
  return ConfigOptions.GetLangFilled(key, text, {path});
}

bool CheckReadableFile(const std::string& path) {
  const std::string refusal = NotReadableFileText(path);
  if (refusal.empty()) return true;
  ShowAppMessageBox(refusal, MB_OK | MB_ICONSTOP);
  return false;
}

void ReportSkippedFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (paths.size() == 1) {
    ShowAppMessageBox(NotReadableFileText(paths.front()), MB_OK | MB_ICONINFORMATION);
    return;
  }
  std::string text = ConfigOptions.GetLangText("Prompt.SkippedNotRegularFiles",
                                               "These are not regular files (named pipes, devices, sockets or "
                                               "folders) and were left out:");
  for (size_t i = 0; i < paths.size() && i < kListedSkipped; ++i) text += "\n" + paths[i];
  if (paths.size() > kListedSkipped)
    text += "\n" + ConfigOptions.GetLangFilled("Prompt.SkippedMore", "... and %s more",
                                               {std::to_string(paths.size() - kListedSkipped)});
  ShowAppMessageBox(text, MB_OK | MB_ICONINFORMATION);
}
