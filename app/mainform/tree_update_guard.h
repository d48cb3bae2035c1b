#pragma once
// TBeginUpdate_TreeNodes: a bulk change of the outline. The tree repaints
// once, when the outermost guard ends, and Qt's own moves of the current
// item inside the change raise no selection events.

class TMainForm;

class TBeginUpdate_TreeNodes {
 public:
  explicit TBeginUpdate_TreeNodes(TMainForm* form);
  TBeginUpdate_TreeNodes(const TBeginUpdate_TreeNodes&) = delete;
  TBeginUpdate_TreeNodes& operator=(const TBeginUpdate_TreeNodes&) = delete;
  virtual ~TBeginUpdate_TreeNodes();

 private:
  TMainForm* form_;
};

#include <vector>

class QIcon;
class QTreeWidgetItem;
// Gives each item the icon of its image key (an item's key changes as its
// sub-items come and go).
void SetTreeItemIcons(TMainForm* form, const std::vector<QTreeWidgetItem*>& items);
// The icon of an image key ("root0", "folder0", "leaf0"): its image, with
// the image after it for the selected state; null when the list lacks it.
QIcon TreeKeyIcon(TMainForm* form, const char* key);
// Index of the item's image key ("root0", "folder0", "leaf0") in the
// window's key list; -1 when absent.
int GetTreeImageIndex(TMainForm* form, QTreeWidgetItem* item);
