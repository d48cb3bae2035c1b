#pragma once
// Item links of the open document. A link joins two outline items, named by
// their storage paths (root folder, then each entry name ended by '\'), and
// has no direction. Every path comparison folds ASCII case. The list knows
// whether it differs from the stored link table (`changed`).

#include <string>
#include <string_view>

#include "common/dyna_data_array.h"
#include "common/obj_list.h"

class __TFolderLink {
 public:
  __TFolderLink(std::string_view path1, std::string_view path2) : path1(path1), path2(path2) {}
  virtual ~__TFolderLink() = default;

  // Either end is the path.
  bool Involves(std::string_view path) const;
  // Either end lies at or below the path (begins with it).
  bool IsUnder(std::string_view path) const;
  // Each end that begins with oldPrefix gets newPrefix in its place; true
  // when at least one end was rewritten.
  bool ReplacePathPrefix(std::string_view oldPrefix, std::string_view newPrefix);
  // The same two ends, in either order.
  bool SameLink(const __TFolderLink& other) const;

  std::string path1;
  std::string path2;
};

class __TFolderLinks : public TObjList<__TFolderLink> {
 public:
  __TFolderLinks() : TObjList<__TFolderLink>(nullptr, true, 32) {}

  // The list's own lookup of a slot stays reachable beside the one below.
  using TObjList<__TFolderLink>::IndexOf;
  // Index of the first link that is the same link in either direction;
  // null slots are skipped; -1 when none.
  int IndexOf(const __TFolderLink* link) const;
  // Appends the index of every link that involves the path, in list order;
  // out is not cleared first. Returns out's count afterwards.
  int FindLinks(std::string_view path, TDynaDataArrayBase<int>* out) const;
  bool IsModified() const { return changed; }

  // Changes that keep `changed` right.
  // Appends a link unless the same link is listed; its index either way.
  int AddLink(std::string_view path1, std::string_view path2);
  // Removes the link at index; false when there is none.
  bool DeleteLink(int index);
  // Drops every link with an end at or below path (a deleted item);
  // returns how many were dropped.
  int RemoveLinksUnder(std::string_view path);
  // Rewrites the ends below oldPrefix (a moved item); returns how many
  // links changed.
  int ReplacePathPrefix(std::string_view oldPrefix, std::string_view newPrefix);

  bool changed = false;
};
