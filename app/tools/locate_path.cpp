// Locating outline items by storage path. Until the outline records its
// entry names, no path matches an item.
#include "tools/locate_path.h"

TTreeNode* LocateNodeByPath(TTreeNode* start, const char* path) { return nullptr; }

TTreeNode* SelectNodeByPath(const char* path) {
  if (!MainForm || !MainForm->FDocument) return nullptr;
  return LocateNodeByPath(nullptr, path);
}
