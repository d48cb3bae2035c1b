#pragma once
// The pending start of a drag that leaves the window, one record for the
// outline and one for the attachment list: the point of the press that may
// start it, the item under that press, and whether the drag runs.

class QTreeWidgetItem;

struct __TOleDragStart {
  int X = -1, Y = -1;
  QTreeWidgetItem* Item = nullptr;
  bool Dragging = false;

  void Reset() { *this = __TOleDragStart(); }
  bool Pending() const { return X >= 0 || Y >= 0; }
  // A drag starts once the pointer has moved 4 pixels from the press along
  // either axis.
  bool PassedThreshold(int x, int y) const { return (X - x >= 4 || x - X >= 4) || (Y - y >= 4 || y - Y >= 4); }
};

extern __TOleDragStart TreeDragStart;
extern __TOleDragStart ListDragStart;
