#pragma once
// While one lives, enumerating an item's attachments again answers from the
// first enumeration of the same item with the same options. Showing an item
// asks for its list several times (whether the pane shows, the rows, the
// title), and nothing changes the document in between.

#include <memory>

class TAttachmentEnumMemo {
 public:
  TAttachmentEnumMemo();
  ~TAttachmentEnumMemo();
  TAttachmentEnumMemo(const TAttachmentEnumMemo&) = delete;
  TAttachmentEnumMemo& operator=(const TAttachmentEnumMemo&) = delete;

  struct TEntry;
  // The memo in force, or null.
  static TAttachmentEnumMemo* Active();
  std::unique_ptr<TEntry> entry;

 private:
  TAttachmentEnumMemo* previous_;
};
