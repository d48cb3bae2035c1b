/*
 * Collects what a folder walk could not bring in unchanged and tells it in a single message at the
 * end. Add merely appends a note, so the walk may report things in whatever order it meets them.
 * Nothing is worded, sorted or shown until Text or Show is called. Text sorts a copy of the notes
 * by kind and has Line word each one, from the language options with an English fallback. Show
 * puts that text in a message box, or does nothing when there are no notes.
 */
#include "tools/folder_import_report.h"

#include <algorithm>

#include "foundation/config_options.h"
#include "foundation/picked_file.h"
#include "platform/message_box.h"
#include "platform/text_kinds.h"

namespace {

// For disk paths. The stored names kept in detail are document bytes and go through UiFromDocBytes
// instead, so the two conversions must not be swapped.
std::string Shown(const std::string& path) { return UiFromPath(path).toStdString(); }

}  // namespace

void TFolderImportReport::Add(TKind kind, const std::string& path, const std::string& detail) {
  notes_.push_back({kind, path, detail});
}

std::string TFolderImportReport::Line(const TNote& note) const {
  const std::string path = Shown(note.path);
  switch (note.kind) {
    case kFolderNotRead:
      return ConfigOptions.GetLangFilled("Prompt.ImportFolderNotRead",
                                         "The folder ' %s ' cannot be read (%s): nothing in it was imported.",
                                         {path, note.detail});
    case kFileNotRead:
      return ConfigOptions.GetLangFilled("Prompt.ImportFileNotRead", "' %s ' cannot be read (%s).",
                                         {path, note.detail});
    case kNotRegular: return NotReadableFileText(note.path);
    case kLinkToFolder:
      return ConfigOptions.GetLangFilled("Prompt.ImportLinkToFolder",
                                         "' %s ' is a link to a folder: links to folders are not followed.", {path});
    case kLinkOutside:
      return ConfigOptions.GetLangFilled("Prompt.ImportLinkOutside",
                                         "' %s ' is a link to a file outside the chosen folder: it is not followed.",
                                         {path});
    case kBrokenLink:
      return ConfigOptions.GetLangFilled("Prompt.ImportBrokenLink", "' %s ' is a link that leads nowhere.", {path});
    case kRenamed:
      return ConfigOptions.GetLangFilled("Prompt.ImportRenamed",
                                         "' %s ' is stored as ' %s ': a name in a document holds no control "
                                         "character and none of \\ / : * ? \" < > |.",
                                         {path, UiFromDocBytes(note.detail).toStdString()});
    case kNameTaken:
      return ConfigOptions.GetLangFilled("Prompt.ImportNameTaken",
                                         "' %s ' is stored as ' %s ': another file of its folder is stored under "
                                         "its name, letter case aside.",
                                         {path, UiFromDocBytes(note.detail).toStdString()});
  }
  // Reached only by a value outside the kinds above. The switch has no default label, so a
  // compiler can warn when a new kind is added without its sentence.
  return path;
}

std::string TFolderImportReport::Text(const std::string& folder) const {
  if (notes_.empty()) return std::string();
  std::vector<TNote> sorted = notes_;
  // The enum's order decides the grouping, and the stable sort keeps the walk's order within a
  // kind. Moving an enumerator therefore moves its lines in the message.
  std::stable_sort(sorted.begin(), sorted.end(), [](const TNote& a, const TNote& b) { return a.kind < b.kind; });
  std::string text = ConfigOptions.GetLangFilled(
      "Prompt.ImportLeftOut", "Everything in ' %s ' was imported as it is on the disk, except:", {Shown(folder)});
  // The cut comes after sorting, so the kinds late in the enum are the first to drop out: 23 notes
  // give 20 lines and then "... and 3 more".
  for (size_t i = 0; i < sorted.size() && i < kListed; ++i) text += "\n" + Line(sorted[i]);
  if (sorted.size() > kListed)
    text += "\n" + ConfigOptions.GetLangFilled("Prompt.SkippedMore", "... and %s more",
                                               {std::to_string(sorted.size() - kListed)});
  return text;
}

void TFolderImportReport::Show(const std::string& folder) const {
  if (notes_.empty()) return;
  // Files of these two kinds were stored, only under another name. Ten renames alone give the
  // information icon; one broken link among them gives the warning.
  const bool leftOut = std::any_of(notes_.begin(), notes_.end(),
                                   [](const TNote& note) { return note.kind != kRenamed && note.kind != kNameTaken; });
  ShowAppMessageBox(Text(folder), MB_OK | (leftOut ? MB_ICONWARNING : MB_ICONINFORMATION));
}
