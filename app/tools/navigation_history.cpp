// Back and forward through the visited items.
#include "tools/navigation_history.h"

#include <algorithm>

void TNavigationHistory::SelectionChanging(TTreeNode* leaving) {
  if (leaving) {
    if (FBackHistory.empty() || FBackHistory.back() != leaving) FBackHistory.push_back(leaving);
    if (FClearForwardOnSelect) FForwardHistory.clear();
  }
  FClearForwardOnSelect = true;
}

void TNavigationHistory::RemoveFromHistory(const TTreeNode* item) {
  if (!item) return;
  auto drop = [item](std::vector<TTreeNode*>& list) { std::erase(list, item); };
  drop(FBackHistory);
  drop(FForwardHistory);
}

void TNavigationHistory::Clear() {
  FBackHistory.clear();
  FForwardHistory.clear();
}
