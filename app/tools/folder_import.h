#pragma once
// Disk folder trees imported below an outline item. The tree of disk
// folders becomes a tree of items titled with the folder names; a disk file
// becomes, by mode, an attachment holding its bytes (0), four lines of an
// index in its folder's note (1), or a shortcut to it (2). Files come
// before sub-folders, both in name order ignoring case.

#include <QTreeWidgetItem>
#include <string>

class TAutoHintLine;
class TMainForm;

enum TFolderImportMode { kImportFileBodies = 0, kImportFileIndex = 1, kImportFileShortcuts = 2 };

// The walks: the disk folder into the existing storage folder, its files
// into that folder and its sub-folders as new items below it. An empty
// wildcard selects nothing of its kind. False after a failure to store
// that was shown. Esc raises EUserCancel. A disk folder or file that cannot
// be read is passed by and the walk goes on. A link to a file counts as its
// target when that lies inside diskFolder and is left out otherwise; links
// to folders are never entered.
bool ImportFolderTree(TMainForm& window, const std::string& diskFolder, const std::string& storagePath,
                      const std::string& fileWildcard, const std::string& folderWildcard, TAutoHintLine* hint);
bool ImportFolderIndex(TMainForm& window, const std::string& diskFolder, const std::string& storagePath,
                       const std::string& fileWildcard, const std::string& folderWildcard, TAutoHintLine* hint);
bool ImportFolderFiles(TMainForm& window, const std::string& diskFolder, const std::string& storagePath,
                       const std::string& fileWildcard, const std::string& folderWildcard, TAutoHintLine* hint);

// Stores text as the plain-text note of the storage folder, with the
// document's default pack method. False after a library error that was
// shown; a temporary file that cannot be written raises EFileError.
bool StoreTextNote(TMainForm& window, const std::string& storagePath, const std::string& text);

// The last of item's children selected and expanded one level; null (and
// nothing done) when item is null or has no children.
QTreeWidgetItem* SelectLastChild(TMainForm& window, QTreeWidgetItem* item);

// Whether a disk path has no last component ("/" or a path ending in '/').
bool HasNoLastComponent(const std::string& path);

// The import below the selected item: a new item titled title, the walk of
// mode into it, then the parent reloaded and the new branch selected,
// however the walk ended. Esc ends the walk quietly; an error is shown.
// Then one message names what was left out and why (what could not be read,
// what is no regular file, links not followed) and the files stored under
// another name.
void RunFolderImport(TMainForm& window, int mode, const std::string& folder, const std::string& title,
                     const std::string& fileWildcard, const std::string& folderWildcard, bool waitCursor);

// The commands "Folder with files ..." and "Offline CDROM indexes ...".
void ImportFromWinFolderCommand(TMainForm& window);
void ImportCdromIndexesCommand(TMainForm& window);
