#include "content/private_write_failure.h"

#include <cstring>

#include "foundation/disk_write_text.h"
#include "platform/message_box.h"

std::string PrivateWriteFailureText(const std::string& path, int err) {
  if (IsDiskFullError(err))
    return LangTextWithPath("Prompt.TempFolderFullNotShown",
                            "The temporary folder is full: ' %s ' could not be written, so it is not shown. Free "
                            "some space there and try again.",
                            path);
  return LangTextWithPath("Prompt.TempFileNotShown",
                          "Fails to write the temporary file ' %s ', so it is not shown", path) +
         ": " + std::strerror(err);
}

void ShowPrivateWriteFailure(const std::string& path, int err) {
  ShowAppMessageBox(PrivateWriteFailureText(path, err), MB_OK | MB_ICONERROR);
}
