/*
 * Runs the file writer in two steps, Begin then Commit, and shows its error when one fails;
 * Begin's message names the chosen path, Commit's the resolved target.
 */
#include "foundation/package_file_output.h"

#include "foundation/disk_write_text.h"
#include "platform/message_box.h"

bool TPackageFileOutput::Begin(const std::string& chosen) {
  target_ = ChosenFileTarget(chosen);
  if (writer_.Begin(target_.c_str(), TUserFileWriter::kMayCreate)) return true;
  ShowAppMessageBox(UserFileFailureText(chosen, writer_.Error()), MB_OK | MB_ICONSTOP);
  return false;
}

bool TPackageFileOutput::Commit() {
  if (writer_.Commit()) return true;
  ShowAppMessageBox(UserFileFailureText(target_, writer_.Error()), MB_OK | MB_ICONSTOP);
  return false;
}
