#pragma once
// How the rows of the outline and of the window's lists look, as the
// options set it: whether the highlight spans the whole row or only the
// item's label, whether the row under the mouse is marked, and whether the
// outline draws the lines that join an item to its parent and siblings.
// The view owns one TViewLooks and gives it to its style and its delegate.

#include <QProxyStyle>
#include <QStyledItemDelegate>

class QAbstractItemView;

struct TViewLooks {
  bool rowSelect = true;
  bool hotTrack = false;
  bool lines = false;
};

// The application's style with the view's choices on top.
class TViewLookStyle : public QProxyStyle {
 public:
  TViewLookStyle(QObject* owner, const TViewLooks& looks);
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

 private:
  const TViewLooks& looks_;
};

// Marks the row under the mouse (underlined, in the link colour) when hot
// tracking is on, and keeps the highlight to the label of the first column
// when row selection is off. Delegates of the views derive from it.
class TViewLookDelegate : public QStyledItemDelegate {
 public:
  TViewLookDelegate(QObject* parent, const TViewLooks& looks);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  const TViewLooks& looks_;
};

// The view follows the mouse and tells its rows when it is over them.
void SetHoverTracking(QAbstractItemView* view, bool on);
