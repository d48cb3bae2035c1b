#include "controls/view_looks.h"

#include <QAbstractItemView>
#include <QCommonStyle>
#include <QTreeView>

#include "controls/row_text_delegate.h"

TViewLookStyle::TViewLookStyle(QObject* owner, const TViewLooks& looks) : QProxyStyle(), looks_(looks) {
  setParent(owner);
}

int TViewLookStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                              QStyleHintReturn* returnData) const {
  // Whether the row's highlight reaches beyond the item's own cell.
  if (hint == SH_ItemView_ShowDecorationSelected) return looks_.rowSelect ? 1 : 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void TViewLookStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
  if (element == PE_IndicatorBranch && looks_.lines) {
    // (The plain style marks no selection in the branch area.)
    // The plain style draws the dotted lines with the boxes that open and
    // close an item; the desktop styles draw only arrows.
    // (Made once and kept to the end of the process: a style is not
    // destroyed behind the application's back.)
    static QCommonStyle* const lined = new QCommonStyle;
    lined->drawPrimitive(element, option, painter, widget);
    return;
  }
  const bool rowPart = element == PE_PanelItemViewRow || element == PE_IndicatorBranch;
  if (rowPart && !looks_.rowSelect && (option->state & State_Selected)) {
    // The row around the item's cell stays unmarked.
    if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
      QStyleOptionViewItem plain(*item);
      plain.state &= ~State_Selected;
      QProxyStyle::drawPrimitive(element, &plain, painter, widget);
      return;
    }
    QStyleOption plain(*option);
    plain.state &= ~State_Selected;
    QProxyStyle::drawPrimitive(element, &plain, painter, widget);
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

TViewLookDelegate::TViewLookDelegate(QObject* parent, const TViewLooks& looks)
    : QStyledItemDelegate(parent), looks_(looks) {}

void TViewLookDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // Cut before anything measures it: measuring lays the text out whole.
  if (option->text.size() > TRowTextDelegate::kMaxRowChars) option->text = TRowTextDelegate::RowText(option->text);
  if (!looks_.hotTrack) {
    option->state &= ~QStyle::State_MouseOver;
  } else if (option->state & QStyle::State_MouseOver) {
    option->font.setUnderline(true);
    const QColor hot = option->palette.color(QPalette::Link);
    option->palette.setColor(QPalette::Text, hot);
    option->palette.setColor(QPalette::WindowText, hot);
  }
  if (looks_.rowSelect) return;
  option->showDecorationSelected = false;
  if (index.column() > 0) {
    option->state &= ~QStyle::State_Selected;
    return;
  }
  // In rows of columns the first cell shrinks to its icon and text, so the
  // highlight covers the label alone; icon views keep their cells.
  if (!qobject_cast<const QTreeView*>(option->widget)) return;
  const QStyle* style = option->widget->style();
  const QSize need = style->sizeFromContents(QStyle::CT_ItemViewItem, option, QSize(), option->widget);
  if (need.width() < option->rect.width()) option->rect.setWidth(need.width());
}

void SetHoverTracking(QAbstractItemView* view, bool on) {
  if (!view) return;
  view->setMouseTracking(on);
  view->viewport()->setAttribute(Qt::WA_Hover, on);
}
