#include "forms/list_view.h"

#include <algorithm>

#include <QAccessible>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include "platform/handler_guard.h"

void TListItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  TViewLookDelegate::initStyleOption(option, index);
  const auto* icons = qobject_cast<const QListView*>(option->widget);
  if (!icons || icons->viewMode() != QListView::IconMode || option->text.isEmpty()) return;
  // The style wraps names at blanks only; a word wider than the cell gets a
  // zero-width space after each character, so that it breaks too. Only what
  // is painted changes: the row's name stays as it is.
  static const QChar kBreak(0x200B);
  const int room = icons->gridSize().isValid() ? icons->gridSize().width() - 8 : option->rect.width();
  const QStringList words = option->text.split(QLatin1Char(' '));
  QStringList shown;
  for (const QString& word : words) {
    if (option->fontMetrics.horizontalAdvance(word) <= room) {
      shown << word;
      continue;
    }
    QString broken;
    for (qsizetype i = 0; i < word.size(); ++i) {
      broken += word.at(i);
      if (!word.at(i).isHighSurrogate() && i + 1 < word.size()) broken += kBreak;
    }
    shown << broken;
  }
  option->text = shown.join(QLatin1Char(' '));
}

TListView::TListView(QWidget* parent, const QString& name) : QTreeWidget(parent) {
  if (!name.isEmpty()) setObjectName(name);
  setColumnCount(0);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(true);
  viewport()->installEventFilter(this);
  setStyle(new TViewLookStyle(this, looks_));
  setItemDelegate(new TListItemDelegate(this, looks_));
  connect(header(), &QHeaderView::sectionResized, this, [this](int index, int, int size) {
    if (index < 0) return;
    if (index >= widths_.size()) widths_.resize(index + 1, -1);
    widths_[index] = size;
  });
}

int TListView::KnownColumnWidth(int index) const {
  const int known = index >= 0 && index < widths_.size() ? widths_[index] : -1;
  return known >= 0 && index < columnCount() ? known : columnWidth(index);
}

int TListView::AddColumn(const QString& title, int width, Qt::Alignment alignment) {
  const int index = columnCount();
  setColumnCount(index + 1);
  QTreeWidgetItem* h = headerItem();
  h->setText(index, title);
  h->setTextAlignment(index, alignment | Qt::AlignVCenter);
  setColumnWidth(index, width);
  // An unchanged width (the header's default) reports no resize.
  if (index >= widths_.size()) widths_.resize(index + 1, -1);
  widths_[index] = columnWidth(index);
  return index;
}

void TListView::RowsRefilled(int first, int count) {
  if (count <= 0) return;
  // Rows of one height keep their layout here: a repaint shows the new
  // values. Telling the model's views that the rows changed would measure
  // every cell again, which only a screen reader, learning of the new texts
  // from the model, is worth. The icon view's cells are as wide as their
  // names.
  if (QAccessible::isActive() && columnCount() > 0) {
    QAbstractItemModel* rows = model();
    Q_EMIT rows->dataChanged(rows->index(first, 0), rows->index(first + count - 1, columnCount() - 1));
  } else {
    viewport()->update();
  }
  if (iconView_) iconView_->doItemsLayout();
}

void TListView::RemoveRows(int first, int count) {
  if (count > 0) model()->removeRows(first, count);
}

bool TListView::HasOpenEditor() const {
  // An editor lives on its view's viewport until it closes.
  for (const QWidget* port : {viewport(), iconView_ ? iconView_->viewport() : nullptr}) {
    if (!port) continue;
    for (const QObject* child : port->children())
      if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isHidden()) return true;
  }
  return false;
}

bool TListView::SetColumnTitle(int index, const QString& title) {
  if (index < 0 || index >= columnCount()) return false;
  headerItem()->setText(index, title);
  return true;
}

QString TListView::ColumnTitle(int index) const {
  return index >= 0 && index < columnCount() ? headerItem()->text(index) : QString();
}

void TListView::SetMultiSelect(bool on) {
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TListView::SetRowSelect(bool on) {
  // A row is selected as a whole wherever it is clicked; the setting only
  // says whether the highlight spans the row.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(on);
  looks_.rowSelect = on;
  viewport()->update();
}

void TListView::SetHotTrack(bool on) {
  looks_.hotTrack = on;
  SetHoverTracking(this, on);
  if (iconView_) SetHoverTracking(iconView_, on);
  viewport()->update();
}

void TListView::SetGridLines(bool on) {
  gridLines_ = on;
  viewport()->update();
}

void TListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QTreeWidget::drawRow(painter, option, index);
  if (!gridLines_) return;
  // A line under the row and one at the right edge of every column, in
  // the order the columns are shown.
  painter->save();
  painter->setPen(option.palette.color(QPalette::Midlight).darker(115));
  const QRect row = option.rect;
  painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
  const QHeaderView* head = header();
  for (int visual = 0; visual < head->count(); ++visual) {
    const int logical = head->logicalIndex(visual);
    if (head->isSectionHidden(logical)) continue;
    const int x = head->sectionViewportPosition(logical) + head->sectionSize(logical) - 1;
    painter->drawLine(x, row.top(), x, row.bottom());
  }
  painter->restore();
}

void TListView::SetViewStyle(int style) {
  viewStyle_ = std::clamp(style, 0, 3);
  // The columns' scroll bars would show through the icon view.
  const Qt::ScrollBarPolicy bars = viewStyle_ == 3 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  setHorizontalScrollBarPolicy(bars);
  setVerticalScrollBarPolicy(bars);
  if (viewStyle_ == 3) {
    setFocusProxy(nullptr);
    if (iconView_) {
      const bool focused = iconView_->hasFocus();
      iconView_->hide();
      if (focused) setFocus();
    }
    return;
  }
  if (!iconView_) {
    iconView_ = new QListView(this);
    iconView_->setObjectName(objectName() + "_Icons");
    iconView_->setModel(model());
    iconView_->setSelectionModel(selectionModel());
    iconView_->setSelectionMode(selectionMode());
    iconView_->setEditTriggers(editTriggers());
    iconView_->setItemDelegate(itemDelegate());
    iconView_->setStyle(QTreeWidget::style());
    SetHoverTracking(iconView_, looks_.hotTrack);
    iconView_->setContextMenuPolicy(contextMenuPolicy());
    iconView_->setResizeMode(QListView::Adjust);
    iconView_->setMovement(QListView::Static);
    iconView_->setWrapping(true);
    // The icon view's requests go where the list's own do.
    connect(iconView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
      Q_EMIT customContextMenuRequested(viewport()->mapFromGlobal(iconView_->viewport()->mapToGlobal(pos)));
    });
    connect(iconView_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { Q_EMIT doubleClicked(index); });
    iconView_->installEventFilter(this);
    iconView_->viewport()->installEventFilter(this);
    ShareAccessibleTexts();
    // Made later than the window's other controls, it would come last in
    // the Tab order; it takes the list's place instead.
    QWidget::setTabOrder(this, iconView_);
  }
  const bool large = viewStyle_ == 0;
  iconView_->setViewMode(large ? QListView::IconMode : QListView::ListMode);
  iconView_->setFlow(viewStyle_ == 2 ? QListView::TopToBottom : QListView::LeftToRight);
  iconView_->setIconSize(large ? QSize(32, 32) : QSize(16, 16));
  // Large icons: up to three lines of the name below the icon. Each cell
  // is as large as its own name needs, never the first row's size.
  iconView_->setGridSize(large ? QSize(96, 32 + 3 * QFontMetrics(font()).lineSpacing() + 12) : QSize());
  iconView_->setSpacing(large ? 0 : 2);
  iconView_->setWordWrap(large);
  iconView_->setFont(font());
  iconView_->setPalette(palette());
  iconView_->setGeometry(rect());
  const bool focused = hasFocus();
  iconView_->show();
  iconView_->raise();
  // Tab and a click on the list reach the view that shows its rows.
  setFocusProxy(iconView_);
  if (focused) iconView_->setFocus();
}

void TListView::ShareAccessibleTexts() {
  if (!iconView_) return;
  iconView_->setAccessibleName(accessibleName());
  iconView_->setAccessibleDescription(accessibleDescription());
}

QAbstractItemView* TListView::ShownView() {
  if (iconView_ && viewStyle_ != 3) return iconView_;
  return this;
}

void TListView::BeginUpdate() {
  if (updateDepth_++ == 0) setUpdatesEnabled(false);
}

void TListView::EndUpdate() {
  if (updateDepth_ > 0 && --updateDepth_ == 0) setUpdatesEnabled(true);
}

void TListView::keyPressEvent(QKeyEvent* event) {
  if (OnKeyDown && OnKeyDown(event)) return;
  QTreeWidget::keyPressEvent(event);
}

bool TListView::eventFilter(QObject* watched, QEvent* event) {
  const bool mine = watched == viewport() || (iconView_ && watched == iconView_->viewport());
  if (mine) {
    const QEvent::Type type = event->type();
    const TMouseHook* hook = type == QEvent::MouseButtonPress     ? &OnMouseDown
                             : type == QEvent::MouseMove          ? &OnMouseMove
                             : type == QEvent::MouseButtonRelease ? &OnMouseUp
                                                                  : nullptr;
    if (hook && *hook) {
      QAbstractItemView* view = watched == viewport() ? static_cast<QAbstractItemView*>(this) : iconView_;
      bool handled = false;
      GuardedCall([&] { handled = (*hook)(static_cast<QMouseEvent*>(event), view); });
      if (handled) return true;
    }
  }
  if (watched == iconView_ && event->type() == QEvent::KeyPress && OnKeyDown &&
      OnKeyDown(static_cast<QKeyEvent*>(event)))
    return true;
  return QTreeWidget::eventFilter(watched, event);
}

void TListView::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  if (iconView_) iconView_->setGeometry(rect());
}

void TListView::startDrag(Qt::DropActions supportedActions) {
  if (OnStartDrag)
    GuardedCall([&] { OnStartDrag(); });
  else
    QTreeWidget::startDrag(supportedActions);
}
