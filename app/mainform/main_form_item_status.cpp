// The status panels of the selected item: its sub-item count, counted in
// slices from the event loop, its time, its links and its attachments.
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>

#include "common/my_exception.h"
#include "content/attachment_texts.h"
#include "forms/digit_text_width.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "mainform/main_form.h"

// ---------------------------------------------------------------------------
// Status panels of the selected item

void TMainForm::UpdateNodeStat(TTreeNode* item) {
  // The count runs from the event loop, after the new selection is shown,
  // and counts below the item selected by then: a run of selections posts
  // one message.
  if (!subItemCounter_.Waiting()) PostMessage(this, WM_UPDATE_NODESTAT, 0, intptr_t(subItemCounter_.Request()));
  UpdateNodeTime(item);
}

void TMainForm::WMUpdateNodeStat(TMessage& message) {
  if (!subItemCounter_.Begin(uint64_t(message.LParam))) return;  // a newer request follows
  TTreeNode* item = GetSelectedNode();
  if (!item) {
    Panel_TreeNodeStat->SetCaption(QString());
    return;
  }
  if (item->childCount() == 0) {
    Panel_TreeNodeStat->SetCaption("No Sub");
    return;
  }
  subItemCounter_.Start(item);
  RunNodeStatSlice();
}

void TMainForm::RunNodeStatSlice() {
  if (!subItemCounter_.Running()) return;
  // The outline changed or the selection moved on: the count is worthless
  // and its items may be gone. A changed outline with the same selection
  // counts again.
  const bool sameTree = !subItemCounter_.Outdated();
  if (!sameTree || GetSelectedNode() != subItemCounter_.Target()) {
    subItemCounter_.Stop();
    if (!sameTree) UpdateNodeStat(GetSelectedNode());
    return;
  }
  // A slice counts a bounded number of items, then lets the loop run.
  constexpr int kSliceItems = 256;
  const bool done = subItemCounter_.Step(
      kSliceItems, [this](int counted) { Panel_TreeNodeStat->SetCaption(QString::number(counted)); });
  if (!done) {
    QTimer::singleShot(0, this, [this] { Guarded([&] { RunNodeStatSlice(); }); });
    return;
  }
  const int total = subItemCounter_.Counted();
  const int children = subItemCounter_.Children();
  Panel_TreeNodeStat->SetCaption(total == children ? QString::number(children)
                                                   : QString("%1 / %2").arg(children).arg(total));
}

void TMainForm::UpdateNodeTime(TTreeNode* item) {
  if (!Panel_TreeNodeTime) return;
  if (!item || !Document()) {
    Panel_TreeNodeTime->SetCaption(QString());
    return;
  }
  try {
    QString text;
    if (TFolderEntry* folder = FDvk->dvk_get_folder(Document(), GetNodePath(item).c_str(), false)) {
      const TEntryTime t = FDvk->dvk_entry_gettime(reinterpret_cast<_TEntryBase*>(folder), 0);
      const QDate date(t.year, t.month, t.day);
      const QTime time(t.hour, t.minute, t.second);
      // Every selection shows a time: the list's texts of times, made once
      // per day and second, serve here too.
      if (date.isValid() && time.isValid()) {
        text = AttachmentTimeText(t);
      } else {
        const QLocale locale = QLocale::system();
        QString timeFormat = locale.timeFormat(QLocale::LongFormat);
        // The long format may name the time zone; the stored time has none.
        timeFormat.remove(QRegularExpression(QStringLiteral("\\s*t+")));
        text = locale.toString(date, QLocale::ShortFormat) + " " + locale.toString(time, timeFormat.trimmed());
      }
    }
    Panel_TreeNodeTime->SetCaption(text);
    // A date wider than its panel (another locale) widens the panel.
    // The widest-digit width is measured once per shape; only a text that
    // might not fit is measured itself.
    const int room = Panel_TreeNodeTime->contentsRect().width();
    if (WidestDigitTextWidth(Panel_TreeNodeTime->font(), text) > room &&
        QFontMetrics(Panel_TreeNodeTime->font()).horizontalAdvance(text) > room)
      Panel_StatusBarResize(Panel_StatusBar);
  } catch (...) {
    Panel_TreeNodeTime->SetCaption("err!");
  }
}

void TMainForm::UpdateItemLinkStat(TTreeNode* item) {
  if (!Panel_ItemLinkStat) return;
  int count = 0;
  if (!item) {
    Panel_ItemLinkStat->SetCaption(QString());
  } else {
    if (IsLinkPaneVisible() && ListView3) {
      count = ListView3->RowCount();
    } else {
      TDynaDataArrayBase<int> links(nullptr, 32);
      count = FFolderLinks.FindLinks(GetNodePath(item), &links);
    }
    Panel_ItemLinkStat->SetCaption(count == 0 ? QString("No Link") : QString::number(count) + "  ");
  }
  if (Image_ItemLinkFlag) Image_ItemLinkFlag->setVisible(count >= 1);
  Panel_ItemLinkStat->SetAlignment(count >= 1 ? Qt::AlignRight : Qt::AlignHCenter);
}

int TMainForm::UpdateAttachmentTitle() {
  TTreeNode* item = GetSelectedNode();
  int count = 0;
  if (item && Document()) {
    TFindEntries found;
    count = std::max(0, EnumAttachmentFiles(GetNodePath(item), &found, ConfigOptions.DataSafe.DisplayRemoved));
  }
  // The selected rows are read once; most selections of an item select none.
  const QList<QTreeWidgetItem*> rows =
      IsAttachmentPaneVisible() && ListView1 ? ListView1->selectedItems() : QList<QTreeWidgetItem*>();
  const int selected = int(rows.size());
  QString title;
  QString stat;
  if (count > 0 && selected > 0) {
    int64_t size = 0, stored = 0;
    const std::string folder = GetNodePath(item);
    for (QTreeWidgetItem* row : rows) {
      const std::string path = folder + AttachmentRowName(row);
      if (TFileEntry* file = FDvk->dvk_get_file(Document(), path.c_str(), false)) {
        size += std::max<int32_t>(0, FDvk->dvk_file_getsize(file, false));
        stored += std::max<int32_t>(0, FDvk->dvk_file_getsize(file, true));
      }
    }
    stat = QString("%1 / %2").arg(selected).arg(count);
    title = QString("Selected = %1, Size = %2, Packed = %3 (bytes)").arg(selected).arg(size).arg(stored);
  } else if (count > 0) {
    const std::string format =
        ConfigOptions.GetLangFormat("MainForm.Panel_AttachmentTitle.Caption1", "%d attachment%s");
    title = QString::fromStdString(MyFormatText(format.c_str(), count, count > 1 ? "s" : "").c_str());
    stat = QString::number(count);
  } else {
    title = ConfigOptions.GetLangQText("MainForm.Panel_AttachmentTitle.Caption2", "Attachment");
  }
  if (count > 0) stat += "  ";
  title = "  " + title;
  if (Panel_AttachmentTitle) Panel_AttachmentTitle->SetCaption(title);
  if (Panel_AttachmentStat) Panel_AttachmentStat->SetCaption(stat);
  if (Image_AttachmentFlag) Image_AttachmentFlag->setVisible(count > 0);
  return count;
}

int64_t TMainForm::SumSelectedAttachmentSizes(bool stored) {
  TTreeNode* item = GetSelectedNode();
  if (!IsAttachmentPaneVisible() || !item || !Document() || !ListView1) return 0;
  const std::string folder = GetNodePath(item);
  int64_t sum = 0;
  for (QTreeWidgetItem* row : ListView1->selectedItems()) {
    const std::string path = folder + AttachmentRowName(row);
    if (TFileEntry* file = FDvk->dvk_get_file(Document(), path.c_str(), false))
      sum += std::max<int32_t>(0, FDvk->dvk_file_getsize(file, stored));
  }
  return sum;
}

void TMainForm::ListView1SelectItem(QObject* sender, QTreeWidgetItem* item, bool selected) { FAttachSelCount = -1; }
