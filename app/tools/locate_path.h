#pragma once
// Locating outline items by storage path.

#include "mainform/main_form.h"

// The deepest outline item along the path, from start (null: the top);
// null when not even the first level is found.
TTreeNode* LocateNodeByPath(TTreeNode* start, const char* path);
// Selects the item of the path; null when no document is open or nothing matches.
TTreeNode* SelectNodeByPath(const char* path);
