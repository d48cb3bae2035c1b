#pragma once
// What the user is told when a file of the private temporary folder (a page
// to view, an unpacked archive, a note or a page on its way into the
// document) could not be written: which file, why, and what did not happen
// for it; a full folder says so. Nothing is shown or stored cut short.

#include <string>

// What the private file was for, and so what the failure kept from happening.
enum class TPrivateFileUse {
  kShown,       // a page or part to view: it is not shown
  kNoteStored,  // a note on its way into the document: it was not stored
  kPageAdded,   // a web page's copy to attach: it was not added
};

std::string PrivateWriteFailureText(const std::string& path, int err, TPrivateFileUse use = TPrivateFileUse::kShown);
void ShowPrivateWriteFailure(const std::string& path, int err, TPrivateFileUse use = TPrivateFileUse::kShown);
