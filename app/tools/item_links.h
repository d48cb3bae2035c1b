#pragma once
// Item links: the link table stored in the document, the item-link pane and
// link-making mode.

#include <string>

class QTreeWidgetItem;
using TTreeNode = QTreeWidgetItem;

class __TFolderLinks;
class TAutoStrings;

// The name of the link table file in the outline's root folder.
inline constexpr const char* kFolderLinkTableName = "__folder_linktable.txt";

// The storage path of the link table of the configured root folder.
std::string FolderLinkTablePath();
// Adds the links of the table's lines to links: each line is trimmed and cut
// at "<::>"; the first two pieces, trimmed again, are the ends. Lines without
// the separator or with an empty end, links of an item with itself and links
// already listed (in either order) are skipped. Returns how many were added.
int ReadFolderLinkLines(const TAutoStrings& lines, __TFolderLinks& links);

// Reads the link table of the open document into the window's links (emptied
// first, unmodified afterwards); the number of links, -1 without a document
// or when the table cannot be read (the links stay empty).
int LoadFolderLinkTable();
// Writes the window's links into the document's link table when they were
// changed; true when written. A failed write is reported and keeps the links
// marked modified, so closing still asks.
bool SaveFolderLinkTable();

// Empties the item-link list; with the pane shown, fills it with the item's
// links. Null, or no document: the list stays empty.
void RefreshItemLinksView(TTreeNode* item);
// Leaves link-making mode; safe when it is off.
void EndLinkMode();
