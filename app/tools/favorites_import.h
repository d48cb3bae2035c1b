#pragma once
// A folder of web bookmarks (".url" files) imported below an outline item:
// each disk folder becomes an item titled with its name, and the bookmarks
// of a folder become numbered six-line blocks in that item's note.

#include <string>
#include <vector>

class TAutoHintLine;
class TMainForm;

// The address of a bookmark line, or empty when the line is none: a line
// read as longer than 13 characters that, with every blank and control
// character removed, holds "URL=" (any case) followed by something.
std::string BookmarkAddress(const std::string& line);

// The bookmark's title: the file name less one trailing ".url", any case.
std::string BookmarkTitle(const std::string& fileName);

// The six lines of bookmark number n in a folder's note, each ended by CR LF.
std::string BookmarkBlock(int n, const std::string& address, const std::string& title,
                          const std::string& description);

// The lines of a text file split at CR LF, LF or CR. False when it cannot
// be read.
bool ReadTextLines(const std::string& path, std::vector<std::string>* lines);

// One disk folder into an existing storage folder, then its sub-folders as
// new items. False after a failure that was shown or a stop the user chose;
// Esc raises EUserCancel; a folder that cannot be listed raises EFileError.
bool ImportFavoritesFolder(TMainForm& window, const std::string& diskFolder, const std::string& storagePath,
                           TAutoHintLine* hint);

struct TBookmarkFolder;
// A bookmarks file read by ReadBookmarksFile into an existing storage
// folder: its bookmarks into that folder's note, its folders as new items.
bool ImportBookmarksFile(TMainForm& window, const TBookmarkFolder& root, const std::string& storagePath,
                         TAutoHintLine* hint);

// The folder the bookmark browser opens on: ~/Favorites when it exists,
// else the home folder.
std::string FavoritesStartFolder();

// The command "Browser bookmarks ...": asks whether to import a bookmarks
// file that a browser exported or a folder of ".url" files.
void ImportBookmarksCommand(TMainForm& window);
