#pragma once
// Moving and copying outline items (whole branches) and attachments inside
// the open document. The library moves or copies the entries; the workers
// then change the tree in place, so nothing is reloaded.

#include <memory>

class TMainForm;
class TBeginUpdate_TreeNodes;

// The tree's update guard of one command: the first worker that changes
// the tree begins it, and the outline repaints once, when the command's
// guards go out of scope.
class TTreeUpdateGuards {
 public:
  TTreeUpdateGuards();
  ~TTreeUpdateGuards();
  TTreeUpdateGuards(const TTreeUpdateGuards&) = delete;
  TTreeUpdateGuards& operator=(const TTreeUpdateGuards&) = delete;
  void BeginOnce(TMainForm* form);
  bool Empty() const { return !guard_; }

 private:
  std::unique_ptr<TBeginUpdate_TreeNodes> guard_;
};

// The storage index a folder standing at sourceIndex must be moved to, among
// the siblings of a target standing at targetIndex, so that it ends directly
// above (or below) the target once it has left its old place. The library's
// move within one folder takes the entry out first.
int SiblingMovePosition(int targetIndex, bool below, bool sameParent, int sourceIndex);

// Where an entry goes last in a folder (the library clamps the index).
inline constexpr int kLastPosition = 2147483647;
// Where a copied or moved attachment goes: behind the target's files.
inline constexpr int kLastFilePosition = 134217727;
// The library gives an arriving entry a fresh name when one of its name is
// there already.
inline constexpr int kRenameOnClash = 1;
