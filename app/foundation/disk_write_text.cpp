#include "foundation/disk_write_text.h"

#include <cerrno>
#include <cstring>

#include "foundation/config_options.h"

bool IsDiskFullError(int err) { return err == ENOSPC || err == EDQUOT; }

std::string LangTextWithPath(const char* key, const char* defaultFormat, const std::string& path) {
  std::string text = ConfigOptions.GetLangFormat(key, defaultFormat);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

std::string DiskWriteFailureText(const std::string& path, int err) {
  if (IsDiskFullError(err))
    return LangTextWithPath("Prompt.DiskFullNotWritten",
                            "The disk is full: ' %s ' was not written, and the file is as it was. Free some space "
                            "and try again.",
                            path);
  return LangTextWithPath("Prompt.FileNotWritten", "Fails to write the file ' %s ', and the file is as it was", path) +
         ": " + std::strerror(err);
}
