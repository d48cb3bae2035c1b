// Back and forward through the visited items.
#include "tools/navigation_history.h"

#include <algorithm>
#include <vector>

void RemoveFromHistory(TTreeNode* item) {
  if (!MainForm || !item) return;
  auto drop = [item](std::vector<TTreeNode*>& list) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  };
  drop(MainForm->FBackHistory);
  drop(MainForm->FForwardHistory);
}
