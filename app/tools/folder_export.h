#pragma once
// A branch written to disk as a folder tree: one folder per item, named
// after its title, holding the item's stored files (notes, attachments,
// shortcut texts, removed entries) and one sub-folder per child item.
// Every name is made a safe disk name, so nothing is written outside the
// chosen folder, and no file is written through an existing link.

#include <string>

class TAutoHintLine;
class TMainForm;

// A title or entry name made a disk name: control characters removed, the
// characters names forbid (the slash among them) replaced by "_", "." and
// ".." replaced, an empty title "unknown<n>", at most 255 bytes.
std::string DiskNameFromTitle(const std::string& title);

// Writes the storage folder's files and sub-folders into the existing disk
// folder. False when the disk folder is missing or a storage folder cannot
// be fetched or listed. Esc raises EUserCancel; Cancel at an overwrite
// prompt raises EExportCancel.
bool ExportBranchToFolder(TMainForm& window, const std::string& storagePath, const std::string& diskFolder,
                          TAutoHintLine* hint);

// The command "Disk directory ..." of the export menu.
void ExportToWinFolderCommand(TMainForm& window);
