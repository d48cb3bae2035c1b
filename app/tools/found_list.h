#pragma once
// The found list: the rows a found-list search adds, one per matching item,
// each keeping a copy of the item's hit record, and the seek through every
// notes match of every row. A row finds its item again by the stored storage
// path, never by the item it was made from, so rows outlive moved and
// deleted items and then say "Out-of-date!".

#include <string>

class QTreeWidgetItem;
using TTreeNode = QTreeWidgetItem;
class TMainForm;
class __TFoundNode;

// Adds a row for the record; false only when no row could be added.
bool AddFoundEntry(const __TFoundNode& found, const char* findText);
// Shows or hides the panel below the work area.
void ShowFoundListPanel(bool show);
// Empties the list and its seek positions; with ask, only after "Yes".
void ClearFoundList(bool ask);
// Selects what the record found in the selected item: its matched
// attachments and the notes match of the index (when there is one).
bool ShowFoundMatches(const __TFoundNode* record, int matchIndex);
// Selects the item of the record's path (its nearest surviving ancestor when
// it is gone) and shows the match; the item, or null when the record's item
// no longer exists.
TTreeNode* GotoFoundEntry(const __TFoundNode* record, int matchIndex);
// Selects the row of seek position index; null when there is none.
QTreeWidgetItem* SelectFoundRow(int index);
// Shows the current seek entry (the index wrapped into the list first);
// false when the list is empty or the entry's item is gone.
bool SeekFoundEntry();
// The selected row's record matched the attachment name of the item path.
bool IsFoundFileMatch(const std::string& itemPath, const std::string& fileName);
// The record of a found-list row; null for none.
const __TFoundNode* FoundRecordOf(const QTreeWidgetItem* row);

// Binds the list's keys, double click and context menu, and the state of
// its menu's items.
void BindFoundListEvents(TMainForm& form);
