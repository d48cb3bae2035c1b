/*
 * Keeps one attachment's values and turns them into cell texts only when the view asks for them. A
 * request first goes to the base item, where values set from outside are stored, and falls back to
 * the kept ones. Setting such a value also marks the row, which the list load checks before it
 * reuses rows.
 */
#include "content/attachment_row.h"

#include "content/attachment_rows.h"
#include "platform/text_kinds.h"

TAttachmentRow::TAttachmentRow(TAttachmentRowValues values) : values_(std::move(values)) {
  setFlags(flags() | Qt::ItemIsEditable);
}

bool TAttachmentRow::EntryTimes(TEntryTime& modified, TEntryTime& created) const {
  // On false both arguments stay untouched, and FitTimeColumns measures the displayed text
  // instead.
  if (IsShortcut() || !values_.hasEntry) return false;
  modified = values_.modified;
  created = values_.created;
  return true;
}

void TAttachmentRow::setData(int column, int role, const QVariant& value) {
  // Set for whatever role is stored: the base item's value would hide a refilled one.
  ownValues_ = true;
  QTreeWidgetItem::setData(column, role, value);
}

QVariant TAttachmentRow::data(int column, int role) const {
  QVariant own = QTreeWidgetItem::data(column, role);
  if (own.isValid() || column < 0 || column >= kAttachmentColumnCount) return own;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return Text(column);
    case Qt::DecorationRole: return column == kColName && !values_.icon.isNull() ? QVariant(values_.icon) : QVariant();
    // A row not yet inserted has no tree widget, so no header to ask.
    case Qt::TextAlignmentRole:
      // The cells take their column's alignment.
      return column >= kColSize && treeWidget() ? treeWidget()->headerItem()->data(column, role) : QVariant();
    case kAttachmentNameRole: return column == kColName ? QVariant(values_.name) : QVariant();
    case kAttachmentStateRole: return column == kColName ? QVariant(values_.state) : QVariant();
    default: return QVariant();
  }
}

QString TAttachmentRow::Text(int column) const {
  if (column == kColName) return UiFromDocBytes(std::string_view(values_.name.constData(), values_.name.size()));
  if (column == kColComment) return UiFromDocBytes(std::string_view(values_.hint.constData(), values_.hint.size()));
  if (column == kColType) return values_.type;
  // Name, comment and type were answered above, even for shortcuts; data() has already checked the
  // column's range for this index.
  if (values_.shortcutTexts) return (*values_.shortcutTexts)[size_t(column)];
  switch (column) {
    case kColSize: return QString::number(values_.size);
    case kColPacked: return QString::number(values_.packed);
    case kColRatio: return AttachmentRatioText(values_.size, values_.packed);
    case kColModify: return AttachmentTimeText(values_.modified);
    case kColCreate: return AttachmentTimeText(values_.created);
    case kColPackMethod: return values_.method;
    case kColPackLevel: return QString::number(values_.level);
    default: return QString();
  }
}
