/*
 * Composes and shows the error message for a temporary file that could not be written. The
 * intended use of the file picks a set of texts, and the error number picks one of its two
 * messages: one for a full disk, the other with the system's reason added.
 */
#include "content/private_write_failure.h"

#include <cstring>

#include "foundation/disk_write_text.h"
#include "platform/message_box.h"

namespace {

struct TPrivateFailureTexts {
  // Each message is a language key with its English default; %s marks the place of the path.
  const char* fullKey;
  const char* full;
  const char* otherKey;
  const char* other;  // followed by ": " and the system's reason
};

const TPrivateFailureTexts& TextsFor(TPrivateFileUse use) {
  static const TPrivateFailureTexts kShown{
      "Prompt.TempFolderFullNotShown",
      "The temporary folder is full: ' %s ' could not be written, so it is not shown. Free some space there and "
      "try again.",
      "Prompt.TempFileNotShown", "Fails to write the temporary file ' %s ', so it is not shown"};
  static const TPrivateFailureTexts kNoteStored{
      "Prompt.TempFolderFull",
      "The temporary folder is full: ' %s ' could not be written, so the note was not stored. The document is as "
      "it was. Free some space there and try again.",
      "Prompt.TempFileNotWritten", "Fails to write the temporary file ' %s ', so the note was not stored"};
  static const TPrivateFailureTexts kPageAdded{
      "Prompt.TempFolderFullPageNotAdded",
      "The temporary folder is full: ' %s ' could not be written, so the page was not added. The document is as "
      "it was. Free some space there and try again.",
      "Prompt.TempFilePageNotAdded", "Fails to write the temporary file ' %s ', so the page was not added"};
  switch (use) {
    case TPrivateFileUse::kNoteStored:
      return kNoteStored;
    case TPrivateFileUse::kPageAdded:
      return kPageAdded;
    // Leaves the switch, so kShown shares the final return with any value outside the enumeration.
    case TPrivateFileUse::kShown:
      break;
  }
  return kShown;
}

}  // namespace

std::string PrivateWriteFailureText(const std::string& path, int err, TPrivateFileUse use) {
  const TPrivateFailureTexts& texts = TextsFor(use);
  if (IsDiskFullError(err)) return LangTextWithPath(texts.fullKey, texts.full, path);
  // With err EACCES on Linux the message ends in "so it is not shown: Permission denied". The
  // reason comes from the system and not from the language texts.
  return LangTextWithPath(texts.otherKey, texts.other, path) + ": " + std::strerror(err);
}

void ShowPrivateWriteFailure(const std::string& path, int err, TPrivateFileUse use) {
  ShowAppMessageBox(PrivateWriteFailureText(path, err, use), MB_OK | MB_ICONERROR);
}
