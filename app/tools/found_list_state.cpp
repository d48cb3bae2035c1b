// The found list's seek state.
#include "tools/found_list_state.h"

void TFoundListState::Clear() {
  FFoundSeekList.Reset(false);
  FFoundIndex = -1;
}

void TFoundListState::Add(int row, int match) {
  const __POINT entry{row, match};
  FFoundSeekList.Add(&entry);
}

__POINT TFoundListState::Entry(int index) const { return *FFoundSeekList.GetAt(index); }

int TFoundListState::FirstEntryOfRow(int row) const {
  // Add is called row by row with matches ascending, so the first hit is the row's first match.
  for (int i = 0; i < Count(); ++i)
    if (Entry(i).x == row) return i;
  return -1;
}

int TFoundListState::WrapIndex() {
  if (FFoundIndex >= Count()) FFoundIndex = 0;
  if (FFoundIndex < 0) FFoundIndex = Count() - 1;
  // Comes last because the lines above can leave 0 for an empty list: an index of 3 with no
  // entries becomes 0, then -1.
  if (Count() == 0) FFoundIndex = -1;
  return FFoundIndex;
}

bool TFoundListState::SetShowing(bool showing) {
  const bool previous = FShowingFound;
  FShowingFound = showing;
  return previous;
}
