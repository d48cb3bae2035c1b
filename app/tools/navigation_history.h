#pragma once
// Back and forward through the visited items: the two lists of outline items
// the window keeps while the user moves through the outline. The lists never
// own their items; the outline's deletion event drops an item from both
// before it goes, so they never hold one that is gone.

#include <functional>
#include <vector>

class QTreeWidgetItem;
using TTreeNode = QTreeWidgetItem;

class TNavigationHistory {
 public:
  // The outline's selection is about to change: leaving (null when nothing
  // is selected or the change was refused) joins the back history unless it
  // is already its last entry, and the forward history is emptied unless a
  // back or forward step asked to keep it. Either way the next change
  // empties the forward history again.
  void SelectionChanging(TTreeNode* leaving);
  // The next selection change keeps the forward history (a back or forward
  // step selects the item it takes from the lists).
  void KeepForwardOnNextSelect() { FClearForwardOnSelect = false; }
  // Drops every occurrence of the item from both lists.
  void RemoveFromHistory(const TTreeNode* item);
  // Two items traded the entries they stand for: every occurrence of a
  // becomes b and every occurrence of b becomes a.
  void ReplaceInHistory(TTreeNode* a, TTreeNode* b);
  // Both lists emptied (the document closes); no item is touched.
  void Clear();

  bool CanGoBack() const { return !FBackHistory.empty(); }
  bool CanGoForward() const { return !FForwardHistory.empty(); }
  const std::vector<TTreeNode*>& BackItems() const { return FBackHistory; }
  const std::vector<TTreeNode*>& ForwardItems() const { return FForwardHistory; }
  // Replaces the forward list (the back and forward steps fill it).
  void SetForwardItems(std::vector<TTreeNode*> items) { FForwardHistory = std::move(items); }

  // Selects the back (forward) entry index through select, which returns
  // whether the selection now is that item. Only then are the lists
  // rearranged: the entries after index move to the other list, the most
  // recent first, and the entry itself leaves its list. A refused selection
  // (a cancelled password) leaves both lists as they were.
  using TSelect = std::function<bool(TTreeNode*)>;
  bool GoBack(int index, const TSelect& select) { return Go(FBackHistory, FForwardHistory, index, select); }
  bool GoForward(int index, const TSelect& select) { return Go(FForwardHistory, FBackHistory, index, select); }

 private:
  bool Go(std::vector<TTreeNode*>& from, std::vector<TTreeNode*>& to, int index, const TSelect& select);
  std::vector<TTreeNode*> FBackHistory;     // not owning
  std::vector<TTreeNode*> FForwardHistory;  // not owning
  bool FClearForwardOnSelect = true;
};

class QMenu;
class TMainForm;
// Fills the menu with up to 15 entries of the list, the most recent first:
// "&1. title" numbered in hexadecimal, titles cut to 48 characters; each runs
// the back (forward) step to its entry.
void BuildHistoryMenu(TMainForm& form, QMenu& menu, bool forward);
// Gives the two navigation buttons their drop-down menus.
void BindNavigationEvents(TMainForm& form);
