/*
 * Stores icons by index and renders them at the list's size on request; edits that take effect end
 * in Changed, and out-of-range indexes are ignored.
 */
#include "platform/image_list.h"

void TImageList::SetSize(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Comes after the new size is stored, so OnChange already sees it.
  Clear();
}

int TImageList::AddIcon(const QIcon& icon) {
  icons_.push_back(icon);
  Changed();
  return Count() - 1;
}

void TImageList::Replace(int index, const QIcon& icon) {
  if (index < 0 || index >= Count()) return;
  icons_[index] = icon;
  Changed();
}

// Later images move down: deleting 1 turns 2 into 1.
void TImageList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  icons_.erase(icons_.begin() + index);
  Changed();
}

void TImageList::Clear() {
  icons_.clear();
  Changed();
}

QIcon TImageList::Icon(int index) const { return index >= 0 && index < Count() ? icons_[index] : QIcon(); }

QPixmap TImageList::Pixmap(int index) const {
  const QIcon icon = Icon(index);
  if (icon.isNull()) return QPixmap();
  return icon.pixmap(QSize(width_, height_));
}
