/*
 * Sorts file names into kinds by comparing their extension with fixed lists, without opening the
 * file; the view choice at the end runs these tests in turn and takes the first that fits.
 */
#include "content/attachment_kinds.h"

#include <initializer_list>

#include "common/ascii_case.h"

namespace {

// The text from the last "." of the name's last part; empty when none.
std::string_view Extension(std::string_view name) {
  // Dropping the folders first keeps a dot in a folder name from counting: "a.b/readme" gives
  // empty text, "a.b/x.tar.gz" gives ".gz".
  const size_t part = name.find_last_of("/\\:");
  if (part != std::string_view::npos) name.remove_prefix(part + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool HasExtension(std::string_view name, std::initializer_list<std::string_view> extensions) {
  // The extension keeps its dot, so list entries must start with one; a name without a dot matches
  // none of them.
  const std::string_view ext = Extension(name);
  for (std::string_view e : extensions)
    if (ascii::EqualNoCase(ext, e)) return true;
  return false;
}

}  // namespace

bool IsWebPageFile(std::string_view name) { return HasExtension(name, {".html", ".htm", ".mht"}); }

bool IsPictureFile(std::string_view name) { return HasExtension(name, {".jpg", ".gif", ".png"}); }

bool IsTextFile(std::string_view name) { return HasExtension(name, {".txt", ".rtf", ".html", ".htm", ".ini"}); }

bool IsEditorTextFile(std::string_view name) {
  return HasExtension(name, {".txt", ".rtf", ".html", ".htm", ".ini", ".cpp", ".hpp", ".c", ".h", ".pas", ".csv",
                             ".log", ".bat", ".xml", ".php", ".php3", ".diz"});
}

bool IsWebArchiveFile(std::string_view name) { return HasExtension(name, {".mht"}); }

TAttachmentView AttachmentViewOf(std::string_view name) {
  if (IsWebPageFile(name) || IsPictureFile(name)) return TAttachmentView::WebView;
  // Tests the short text list, not the editor's longer one: "a.ini" gives Editor, "a.cpp"
  // DefaultProgram.
  if (IsTextFile(name)) return TAttachmentView::Editor;
  return TAttachmentView::DefaultProgram;
}
