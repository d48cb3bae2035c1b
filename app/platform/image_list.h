#pragma once
// A list of same-sized images addressed by index, as tree and list views use
// them: image i of a 16-pixel list and image i of a 32-pixel list show the
// same thing at two sizes.

#include <QIcon>
#include <QPixmap>
#include <functional>
#include <vector>

class TImageList {
 public:
  TImageList(int width = 16, int height = 16) : width_(width), height_(height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Changing the size empties the list, as the images no longer fit it.
  void SetSize(int width, int height);

  int Count() const { return int(icons_.size()); }
  // Index of the new image. A null icon is kept as an empty image, so the
  // indexes of this list stay in step with any list kept beside it.
  int AddIcon(const QIcon& icon);
  int AddPixmap(const QPixmap& pixmap) { return AddIcon(QIcon(pixmap)); }
  void Replace(int index, const QIcon& icon);
  void Delete(int index);
  void Clear();

  QIcon Icon(int index) const;
  // The image at the list's size; a null pixmap for an index out of range.
  QPixmap Pixmap(int index) const;

  // Called after every change.
  std::function<void()> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  int width_;
  int height_;
  std::vector<QIcon> icons_;
};
