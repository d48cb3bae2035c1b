#pragma once
// Item links: the link table stored in the document, the item-link pane and
// link-making mode.

#include <Qt>
#include <string>

class QTreeWidgetItem;
using TTreeNode = QTreeWidgetItem;

class __TFolderLink;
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

// Empties the item-link list; with the pane shown, fills it with one row per
// link of the item whose other end (or its nearest surviving ancestor) is in
// the outline. True when a row was added. Null, or no document: the list
// stays empty.
bool RefreshItemLinksView(TTreeNode* item);
// The pane's title: how many links are listed.
void ShowLinksStatus();
// The link-mode prompt naming the item under the mouse ("..." for none).
void ShowLinkingTitle(TTreeNode* item);
// Link-making mode: the item is marked and the next item clicked in the
// outline is offered as the other end.
void BeginLinkMode(TTreeNode* item);
// Leaves link-making mode; safe when it is off.
void EndLinkMode();
// The item link mode began with; null when off or when it is gone.
TTreeNode* LinkModeItem();
// A key pressed in link mode: the arrow keys, Home and End move a mark
// through the outline's shown items (Left and Right also collapse and
// expand), Enter links the marked item, Esc leaves link mode. True when the
// key was one of them; any other key leaves link mode to its caller.
bool LinkModeKey(int key, Qt::KeyboardModifiers modifiers);
// Links two distinct items after asking; a document that cannot be changed
// refuses first. False when there is nothing to link.
bool MakeItemLink(TTreeNode* a, TTreeNode* b);
// The link a row of the item-link list shows; null for none.
const __TFolderLink* LinkOfRow(const QTreeWidgetItem* row);

class TMainForm;
// Binds the list's keys, double click and context menu, its menu's item
// states and the outline's mouse tracking in link mode.
void BindItemLinkEvents(TMainForm& form);
