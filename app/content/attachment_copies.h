#pragma once
// Copies of attachments for other programs and for viewing. Each operation
// writes its copies into a fresh subfolder of the private temporary folder,
// under their entry names, so that a web page finds the pictures it names
// beside it. The copies are the user's alone and never executable; a name
// from the document becomes a disk name only when it stays a plain name
// inside that subfolder.

#include <string>

#include "common/scoped_private_folder.h"

// Owner read and write (read only when the copy is read-only), nothing for
// anyone else, no execute bits.
void KeepCopyPrivate(const std::string& path);
