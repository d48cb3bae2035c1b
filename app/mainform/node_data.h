#pragma once
// What an outline item carries: the entry name of its folder (the original
// bytes, as the document holds them), its title and its attribute bits.
// Every outline item is a TOutlineItem; its record lives exactly as long as
// the item, and deleting the item tells the window first.

#include <QTreeWidgetItem>
#include <cstdint>
#include <memory>
#include <string>

class TFolderEntry;
class TFileEntry;
class TNotesText;

// Where a search last found an item's folder and notes entries and the text
// it read of them, good while the library's change count and the kept
// notes texts are as they were then.
struct TKnownEntries {
  uint64_t changeCount = 0;  // the count plus one; 0 when never looked up
  uint64_t textsEpoch = 0;
  TFolderEntry* folder = nullptr;
  TFileEntry* notes = nullptr;  // null when the item has no notes file
  std::shared_ptr<const TNotesText> text;  // null until a search has it
};

struct TNodeData {
  TNodeData(std::string name, std::string hint, int attributes)
      : Name(std::move(name)), Hint(std::move(hint)), Attributes(attributes) {}
  std::string Name;  // entry name inside the parent folder, bytes unchanged
  std::string Hint;  // the folder's title
  int Attributes;    // EntryAttr bits; 4 = in the recycle bin
};

class TOutlineItem : public QTreeWidgetItem {
 public:
  explicit TOutlineItem(TNodeData data);
  ~TOutlineItem() override;
  // Until a command sets them, the item's text follows its record and its
  // icon its level and sub-items, so a load of thousands of items stores
  // neither.
  QVariant data(int column, int role) const override;
  // Whether a command has set the text (which then no longer follows the
  // record by itself).
  bool HasOwnText() const { return QTreeWidgetItem::data(0, Qt::DisplayRole).isValid(); }
  TNodeData Data;
  TKnownEntries KnownEntries;

  // A non-zero id, unique among the living items of the process: a drag
  // notice names an item by it, and it is only ever looked up.
  uint32_t Id() const { return id_; }
  // The living item with that id, or null.
  static TOutlineItem* FindById(uint32_t id);

  // The two items trade the entries they stand for: records, ids, what the
  // rows show (own texts, icons, colours) and their expanded state. Sub-items
  // stay where they are, so only items without sub-items may trade; a step
  // of one item past its sibling then changes two rows and no row order.
  // The view is told of both rows; holders of either item redirect it
  // themselves (TMainForm::OutlineItemsTraded).
  void TradeEntriesWith(TOutlineItem& other);

 private:
  uint32_t id_;
};
