// The count of an item's sub-items, in slices.
#include "mainform/sub_item_counter.h"

#include <QTreeWidgetItem>

bool TSubItemCounter::Begin(uint64_t request) {
  if (request != request_) return false;
  handled_ = request_;
  Stop();
  return true;
}

void TSubItemCounter::Start(TTreeNode* item) {
  target_ = item;
  startVersion_ = treeVersion_;
  children_ = item->childCount();
  counted_ = 0;
  stack_.assign(1, {item, 0});
  running_ = true;
}

void TSubItemCounter::Stop() {
  running_ = false;
  stack_.clear();
}

bool TSubItemCounter::Step(int maxSteps, const std::function<void(int counted)>& progress) {
  for (int done = 0; done < maxSteps && !stack_.empty(); ++done) {
    // Both names refer into the vector, so next++ must be done before push_back below, which may
    // reallocate and leave them dangling.
    auto& [node, next] = stack_.back();
    // Leaving a finished level uses a step too: an item with two leaf children takes three steps,
    // two counted and one to pop.
    if (next >= node->childCount()) {
      stack_.pop_back();
      continue;
    }
    TTreeNode* child = node->child(next++);
    ++counted_;
    if (counted_ % 32 == 0 && progress) progress(counted_);
    if (child->childCount() > 0) stack_.push_back({child, 0});
  }
  if (!stack_.empty()) return false;
  running_ = false;
  return true;
}
