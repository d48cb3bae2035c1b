// Writes a document of two items whose first item keeps its note in a file
// outside the document: the note is a file-link shortcut to TARGET, as the
// program stores a note kept outside. The second item has a note of its own,
// so that there is somewhere to move to. TARGET may be the output itself.
//   make_outside_note_document <output.ozt> <target>
#include <cstdio>
#include <string>

#include "storage/dvk_api.h"
#include "new_document.h"

namespace {
const char* kRoot = "\\Ventrel\\data\\";
const char* kNotes = "_~_~_notes.rtf";

bool Fail(const char* what) {
  std::fprintf(stderr, "make_outside_note_document: %s: %s\n", what, _error_getmsg());
  return false;
}

bool Item(TStructStorageDocument* doc, const std::string& name, const char* title) {
  TFolderEntry* folder = dvk_get_folder(doc, (kRoot + name + "\\").c_str(), true);
  return folder && dvk_entry_sethint(reinterpret_cast<_TEntryBase*>(folder), title);
}

bool Build(const char* out, const std::string& target) {
  TStructStorageDocument* doc = CreateDocument(out);
  if (!doc) return Fail("open");
  // Stored as they are, as the program stores a shortcut note.
  dvk_set_defpackmethod(doc, DVK_PACK_STORED);
  const std::string scratch = ScratchFileFor(out);
  const std::string first = std::string(kRoot) + "0\\" + kNotes;
  bool ok = Item(doc, "0", "Kept outside") && Item(doc, "1", "Kept inside");
  if (!ok) Fail("item");
  if (ok && !ImportBytes(doc, first, "[InternetShortcut]\r\nURL=file://" + target + "\r\n", scratch)) ok = Fail("shortcut");
  if (ok && !dvk_entry_setappattr(reinterpret_cast<_TEntryBase*>(dvk_get_file(doc, first.c_str(), false)), 1))
    ok = Fail("shortcut kind");
  if (ok && !ImportBytes(doc, std::string(kRoot) + "1\\" + kNotes,
                    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Inside.\\par}", scratch))
    ok = Fail("note");
  if (ok && !dvk_save(doc)) ok = Fail("save");
  dvk_close(doc);
  if (!ok) std::remove(out);
  return ok;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_outside_note_document <output.ozt> <target>\n");
    return 2;
  }
  return Build(argv[1], argv[2]) ? 0 : 1;
}
