#pragma once
// A row of the attachment list that keeps its entry's values and makes a
// cell's text only when a view or a command asks for it: a list of thousands
// of rows formats the few rows on screen, and a sort reads the values it
// orders by. A text or role set on the row later (a rename, a removal) wins
// over the value it was made with.

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QTreeWidgetItem>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "content/attachment_texts.h"
#include "storage/dvk_api.h"

struct TAttachmentRowValues {
  QByteArray name;  // the entry's name as the document's bytes
  QByteArray hint;  // the comment, as the document's bytes
  QIcon icon;
  QString type;
  // -1 an ordinary file, 0 a shortcut whose target exists, 1 one whose
  // target is missing.
  int state = -1;
  // An ordinary file's values; hasEntry is false for a row without entry.
  bool hasEntry = false;
  int64_t size = 0, packed = 0;
  TEntryTime modified{}, created{};
  QString method;
  int level = -1;
  // A shortcut's cells from the size on, made at once: shortcuts are few and
  // their texts come from the target on disk.
  std::unique_ptr<std::array<QString, kAttachmentColumnCount>> shortcutTexts;
};

class TAttachmentRow : public QTreeWidgetItem {
 public:
  explicit TAttachmentRow(TAttachmentRowValues values);

  QVariant data(int column, int role) const override;
  // Every text or role set on the row goes through here.
  void setData(int column, int role, const QVariant& value) override;

  // Whether a text or role was set on the row after it was made: such a row
  // is not refilled, since its own values would hide the new ones.
  bool HasOwnValues() const { return ownValues_; }
  // Takes another entry's values in place, without telling the list: the
  // caller shows the refilled rows together.
  void Refill(TAttachmentRowValues values) { values_ = std::move(values); }

  bool IsShortcut() const { return values_.state >= 0; }
  // The stored modify and create times of an ordinary file's entry; false
  // for a shortcut or a row without entry.
  bool EntryTimes(TEntryTime& modified, TEntryTime& created) const;

 private:
  QString Text(int column) const;
  TAttachmentRowValues values_;
  bool ownValues_ = false;
};
