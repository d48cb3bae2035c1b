#pragma once
// The found list's seek state: one seek position per match of the last
// search (its row and the match within the row's note, -1 for a row seen
// without a note match), the entry shown last, and whether a seek is
// showing one of them right now (the item display and the attachment list
// then show only what matched).

#include "common/dyna_data_array.h"
#include "common/point.h"

class TFoundListState {
 public:
  // Empties the seek list; no entry is current.
  void Clear();
  void Add(int row, int match);
  int Count() const { return FFoundSeekList.Count(); }
  // Entry index; outside the list gives (-1, -1).
  __POINT Entry(int index) const;
  // The index of the first entry of the row; -1 when the row has none.
  int FirstEntryOfRow(int row) const;

  int Index() const { return FFoundIndex; }
  void SetIndex(int index) { FFoundIndex = index; }
  // Brings the current index back into the list: past the end gives the
  // first entry, below 0 the last one (-1 when the list is empty).
  int WrapIndex();

  bool Showing() const { return FShowingFound; }
  // Sets whether a seek shows an entry; returns the state it replaced.
  bool SetShowing(bool showing);

 private:
  static inline const __POINT kNoEntry{-1, -1};
  // Seek positions: x the row, y the match (-1 for none).
  mutable TDynaDataArrayBase<__POINT> FFoundSeekList{&kNoEntry, 32};
  int FFoundIndex = -1;
  bool FShowingFound = false;
};
