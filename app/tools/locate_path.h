#pragma once
// Locating outline items by storage path. A storage path is the configured
// root folder followed by the entry names of the item's folders from the top
// down, each ended by a backslash.

#include <string>

class QTreeWidgetItem;
using TTreeNode = QTreeWidgetItem;

// The child of parent (null: the top level) whose entry name equals name,
// ignoring ASCII case. At the top level the search ends at the first item
// without item data; below it such children are skipped.
TTreeNode* FindChildByName(TTreeNode* parent, const std::string& name);
// The deepest outline item along the path, from start (null: the top); the
// root folder's fields are skipped without being compared. Null when not even
// the first level is found, or the path names nothing below the root folder.
TTreeNode* LocateNodeByPath(TTreeNode* start, const char* path);
// Selects the item of the path (a path that finds nothing clears the
// selection) and returns it; null when no document is open.
TTreeNode* SelectNodeByPath(const char* path);
