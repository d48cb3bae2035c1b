#pragma once
// The drop menus of the outline and the attachment list, as data: which
// entries a drop offers, with their separators, or which stop message it
// gets instead. What a drop offers depends on where it comes from; the
// window works that out from the drag notice the drop carries and builds the
// popup from the rows. Nothing here includes Qt.

#include <string>
#include <vector>

// The command an entry runs (its Tag).
enum TOleDropTag : int {
  kDropCancel = -1,  // closes the menu; no command
  kDropMoveSiblingAbove = 0,
  kDropMoveSiblingBelow = 1,
  kDropMoveChild = 2,
  kDropCopySiblingAbove = 3,
  kDropCopySiblingBelow = 4,
  kDropCopyChild = 5,
  kDropMoveFiles = 6,
  kDropCopyFiles = 7,
  kDropShortcuts = 8,
  kDropLink = 9,
  kDropOpenFile = 10,
  kDropViewFile = 11,
};

// Where a drop comes from, as seen by the target.
enum class TDropOrigin {
  Outside,          // no drag notice: a file manager or any other program
  OtherWindow,      // an outline drag of another window or running copy
  ThisWindow,       // an outline drag of this window, not onto itself
  ThisWindowOnSelf  // this window's drag onto the dragged item (a branch: or below it)
};

struct TOleDropMenuRow {
  const char* captionKey;  // language key; null for a separator
  const char* caption;     // English default; "-" for a separator
  const char* hintKey;
  const char* hint;
  int tag;
  bool IsSeparator() const { return captionKey == nullptr; }
};

struct TOleDropMenu {
  std::vector<TOleDropMenuRow> rows;  // empty: nothing is offered
  // A drop the menu refuses: the stop message's language key and text.
  const char* stopKey = nullptr;
  const char* stopText = nullptr;
};

// A single document dropped on empty outline space: open or view it. A
// document dragged out of an outline offers nothing.
TOleDropMenu DocumentOpenMenu(TDropOrigin origin);
// A single document dropped on an outline item: copied or moved in as a
// branch, saved as an attachment, linked or made a shortcut.
TOleDropMenu BranchDropMenu(TDropOrigin origin);
// Files dropped on an outline item or on the attachment list.
TOleDropMenu FileDropMenu(TDropOrigin origin);
