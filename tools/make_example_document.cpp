// Writes the example document that the program offers at its first launch:
// a few levels of items with formatted notes and one attachment.
//   make_example_document <output.ozt>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "storage/dvk_api.h"
#include "new_document.h"

namespace {
const char* kRoot = "\\Ventrel\\data\\";

struct Item {
  const char* path;  // below the root, backslash at the end
  const char* title;
  const char* note;  // rich text; null for none
};

// Opens an RTF group that it leaves open, so each note in kItems must end with an unpaired closing
// brace. The colour table's first slot is empty, which makes \cf1 green and \cf2 red.
const char* kRtfHead =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 "
    "Verdana;}}{\\colortbl;\\red0\\green128\\blue0;\\red192\\green0\\blue0;}\\f0\\fs20 ";

// Parents stand before their children. The path "1\\" is repeated in Build for the attachment, so
// renumbering that item means changing both.
const Item kItems[] = {
    {"0\\", "Welcome to Orlune",
     "{\\b\\fs28 Welcome}\\par This is the {\\b example document}. Every item of the outline on the left has a "
     "note like this one, in {\\i rich text}.\\par\\par {\\cf1 Select another item} to see its note; what you type is "
     "stored when you leave the item.\\par}"},
    {"0\\0\\", "The outline",
     "{\\b The outline}\\par Items can be added above, below or as sub-items, renamed in place (F2) and deleted "
     "to the {\\cf2 recycle bin}, from which they can be brought back.\\par}"},
    {"0\\0\\0\\", "A deeper item",
     "Items nest as deep as you like.\\par {\\ul Underlined}, {\\b bold} and {\\i italic} text is kept.\\par}"},
    {"0\\1\\", "Notes",
     "{\\b Notes}\\par The note editor offers fonts, colours, alignment and lists.\\par\\qc Centred text.\\par\\ql "
     "Back to the left.\\par}"},
    {"1\\", "Attachments",
     "{\\b Attachments}\\par This item holds a file, {\\i readme.txt}, in its attachment list.\\par}"},
    {"2\\", "Saving",
     "Save with Ctrl+S. When the document is opened, a copy of it is kept beside it with the extension "
     "{\\b .bak}.\\par}"},
};

// Returns false so that a caller can report and record a failure in one statement.
bool Fail(const char* what) {
  std::fprintf(stderr, "make_example_document: %s: %s\n", what, _error_getmsg());
  return false;
}

// After the first failure ok skips the remaining steps, but the document is still closed, and only
// then is the incomplete output removed.
bool Build(const char* out) {
  TStructStorageDocument* doc = CreateDocument(out);
  if (!doc) return Fail("open");
  const std::string scratch = ScratchFileFor(out);
  bool ok = true;
  for (const Item& item : kItems) {
    // The closing backslash lets a file name be appended directly: "0\\0\\" puts its note at
    // \Ventrel\data\0\0\_~_~_notes.rtf.
    const std::string path = std::string(kRoot) + item.path;
    TFolderEntry* folder = dvk_get_folder(doc, path.c_str(), true);
    // The null test comes first, so the title is set only on a folder that was obtained.
    if (!folder || !dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(folder), item.title)) {
      ok = Fail(path.c_str());
      break;
    }
    if (item.note && !ImportBytes(doc, path + "_~_~_notes.rtf", std::string(kRtfHead) + item.note, scratch)) {
      ok = Fail("note");
      break;
    }
  }
  if (ok && !ImportBytes(doc, std::string(kRoot) + "1\\readme.txt",
                        "This file is an attachment of the item \"Attachments\".\r\n", scratch))
    ok = Fail("attachment");
  // Saving waits until every item and the attachment are in, and is skipped if one of them failed.
  if (ok && !dvk_save(doc)) ok = Fail("save");
  dvk_close(doc);
  if (!ok) std::remove(out);
  return ok;
}
}  // namespace

// Exits with 2 for wrong usage, 1 when building fails and 0 on success, so a calling script can
// tell them apart.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_example_document <output.ozt>\n");
    return 2;
  }
  return Build(argv[1]) ? 0 : 1;
}
