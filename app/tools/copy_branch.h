#pragma once
// The copy engine: one folder of a document, with all its files and
// sub-folders at any depth, copied into a folder of another (or the same)
// document. Branch import, branch export and the rebuilt mirror copy all go
// through it. Each file travels through a file of its own in a fresh
// subfolder of the private temporary folder, removed when its step ends;
// the subfolder goes when the copy ends.

#include <string>

class TAutoHintLine;
class TDVK_DllWrapper;
class TMainForm;
class TStructStorageDocument;
struct TDvkErrorRecord;

// Copy flags.
constexpr int kCopyRemovedFiles = 4;    // files in the recycle bin are copied too
constexpr int kCopyRemovedFolders = 8;  // folders in the recycle bin are copied, with what they hold
// The flags of the settings CopyMove.RemovedFiles and CopyMove.RemovedFolders.
int CopyFlagsFromOptions();

// Shows the record in the error dialog, the clipboard monitor held off;
// nothing for an empty record.
void ShowDvkError(const TDvkErrorRecord& error);

// Copies the content of sourcePath (its files and sub-folders, not the
// folder itself) into destPath, which the caller has made. Files first,
// then the progress bar of hint (when set and PromptLine.ProgressBar is on)
// advances by one, then each sub-folder's branch, depth first. Clashing
// names get the first free lower-case hexadecimal number in the destination
// folder (files lose their extension). Files of at most
// application.MinZipSize bytes and file-link shortcuts are stored
// uncompressed; the destination's default pack method is set back after
// every file, on every path. Hints, attributes and the application
// attribute of files are carried; folder passwords, times, extra values and
// folder application attributes are not.
// False as soon as a library call fails; *error (when given) then holds the
// library's record of that call, empty after a cancelled password prompt.
// What was copied stays. Esc (PeekEscapeKey on window, before each entry)
// raises Exception("Cancelled by user"). The files travel through a fresh
// subfolder of scratchFolder when given (a drag's own folder, so that they
// go with it), else of the private temporary folder.
bool CopyBranchToDocument(TMainForm& window, TStructStorageDocument* source, TStructStorageDocument* dest,
                          const std::string& sourcePath, const std::string& destPath, int flags, TAutoHintLine* hint,
                          TDvkErrorRecord* error = nullptr, const std::string& scratchFolder = {});
