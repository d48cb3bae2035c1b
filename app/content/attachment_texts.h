#pragma once
// What the attachment list shows and how it orders its rows, without a
// widget: the cell texts of a row, the per-column comparison, a merge sort
// that any comparison keeps safe, and the scan of a web page for the files
// it links to.

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dvk_api.h"

// The attachment list's columns; a column's ID is its index here, whatever
// position the user dragged it to.
enum TAttachmentColumn {
  kColName = 0,
  kColSize,
  kColPacked,
  kColRatio,
  kColModify,
  kColCreate,
  kColType,
  kColPackMethod,
  kColPackLevel,
  kColComment,
  kColLinkTo,
  kAttachmentColumnCount
};

// Space saved: 100 minus the integer part of packed * 100 / size, then " %";
// "100 %" for an empty file.
QString AttachmentRatioText(int64_t size, int64_t packed);
// Short date, a blank and the long time without milliseconds or time zone;
// "errors." for a date or time that does not exist.
QString AttachmentTimeText(const TEntryTime& time);
// Times whose texts are equally wide once every digit counts as the widest
// share a shape: the month, the weekday and the hour count whole (a locale
// may write them as words or with a half of the day), the other numbers by
// their count of digits. Every time that does not exist has one shape.
uint32_t AttachmentTimeShape(const TEntryTime& time);

// One row's sort key, computed once before a sort.
struct TAttachmentSortKey {
  QString cells[kAttachmentColumnCount];
  // Modify and create times; none when the entry or a shortcut's times
  // cannot be read (then the row compares equal by time).
  std::optional<TEntryTime> times[2];
  // Made from the cells by Prepare, before the first comparison: the
  // leading number of each numeric column, and the name split before its
  // extension.
  double numbers[kAttachmentColumnCount] = {};
  QString stem, extension;
  void Prepare();
};

// The list's comparison of two prepared rows by column ID: < 0 puts a before b.
// Numbers never compare equal (equal gives -1); times without a value, and
// column IDs outside the list, compare equal (0). Descending negates.
int CompareAttachmentRows(const TAttachmentSortKey& a, const TAttachmentSortKey& b, int columnId, bool descending);

// Orders indexes 0..count-1 by compare (< 0: first argument first) with a
// merge sort: every comparison function, consistent or not, gives a
// permutation, and a consistent one gives its order (ties keep their order
// where the comparison says "first").
std::vector<int> MergeSortIndexes(int count, const std::function<int(int, int)>& compare);

// Appends to names the values of attribute attr in the web page text that
// are plain file names not yet in the list; the list's count afterwards.
// The scan stops at an occurrence at the current position itself or one
// followed by fewer than 24 characters.
int CollectHtmlLinks(std::string_view text, std::string_view attr, std::vector<std::string>& names);
