#pragma once
// Find, find next and find previous: one search step over the outline with a
// find request, from the selected item forward or backward (or through its
// sub-items), stopping at the first matching item and showing it, or, in
// found-list mode, putting every matching item into the found list.

class QTreeWidget;
class QTreeWidgetItem;
using TTreeNode = QTreeWidgetItem;
class __TFindOptions;

// The hints of the find-next and find-previous buttons: "Find Next" and
// "Find Previous", followed by the find text in single quotes when there is one.
void UpdateFindButtonHints(const __TFindOptions& options);

// The outline's depth-first order, collapsed items included. Null gives the
// first (last) item; past the end (before the start) gives null.
TTreeNode* NextOutlineNode(QTreeWidget* tree, TTreeNode* item);
TTreeNode* PrevOutlineNode(QTreeWidget* tree, TTreeNode* item);

// One search step with the request: the found list's when its option is on,
// else the one that stops at the first hit. The user abort, a cancelled
// password and any other failure end it without a message.
void RunFindStep(__TFindOptions& request);
// One step that stops at the first hit and shows it; an empty find text
// opens the find dialog instead. True when something was found.
bool FindAndShow(__TFindOptions& request);
// One step that fills the found list (shown first); an empty find text opens
// the find dialog instead.
bool FindIntoFoundList(__TFindOptions& request);
// The step itself: the selected item's notes from the editor's selection,
// then the walk. True when an item matched (outside found-list mode).
bool FindFromSelection(__TFindOptions& request);
