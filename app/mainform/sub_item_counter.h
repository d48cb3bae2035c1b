#pragma once
// The count of the selected item's sub-items for the status bar. A large
// branch is counted in slices from the event loop, so the count is asked
// for, begun and continued in steps: each request gets a number (the
// message that begins it carries the number, never the item, which may be
// gone by then), only the latest request begins, and a count whose outline
// changed meanwhile is worthless and never follows its items again.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QTreeWidgetItem;
using TTreeNode = QTreeWidgetItem;

class TSubItemCounter {
 public:
  // A new count is wanted; the number to begin it with.
  uint64_t Request() { return ++request_; }
  // Begins the request when it is the latest (any running count stops);
  // false when a newer request follows.
  bool Begin(uint64_t request);
  // Counts below item from now on, item having children.
  void Start(TTreeNode* item);
  // Ends a running count.
  void Stop();
  // Items were added, moved or removed somewhere in the outline.
  void OutlineChanged() { ++treeVersion_; }

  // A request is waiting to begin: its message is still on its way.
  bool Waiting() const { return handled_ != request_; }
  // A count is asked for or running.
  bool Counting() const { return running_ || handled_ != request_; }
  bool Running() const { return running_; }
  // The outline changed since the running count started.
  bool Outdated() const { return treeVersion_ != startVersion_; }
  TTreeNode* Target() const { return target_; }

  // Counts up to maxSteps more steps of the walk; progress gets the number
  // counted at every 32nd item. True when the count is complete.
  bool Step(int maxSteps, const std::function<void(int counted)>& progress);
  int Children() const { return children_; }
  int Counted() const { return counted_; }

 private:
  bool running_ = false;
  uint64_t request_ = 0;       // number of the latest request
  uint64_t handled_ = 0;       // number of the latest request begun
  uint64_t treeVersion_ = 0;   // changes whenever items are added or removed
  uint64_t startVersion_ = 0;  // the outline's version when the count began
  TTreeNode* target_ = nullptr;
  int children_ = 0;
  int counted_ = 0;
  std::vector<std::pair<TTreeNode*, int>> stack_;  // item and its next child
};
