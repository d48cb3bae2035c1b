#pragma once
// A window that takes drops with OLE drag on, delivered as the window
// system delivers them: the data of a drag from outside, from another
// window or from this one, dropped on an item or on the attachment list.
#include <QApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QCursor>
#include <QTest>
#include <QScrollBar>
#include <filesystem>

#include "forms/list_view.h"
#include "foundation/window_password.h"
#include "mainform/node_data.h"
#include "platform/drag_notice.h"
#include "platform/exception.h"
#include "platform/exchange_folder.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/drop_events.h"
#include "support/widget_shots.h"
#include "tools/ole_drop_menus.h"

enum class From { Outside, OtherWindow, ThisWindow };

class OleDropsTest : public DocumentsTest {
 protected:
  // Parent (First, Last below it), Second; a branch file "Dropped" to drop.
  TMainForm& OpenSample(const std::function<void(TDocBuilder&)>& build = {}) {
    const std::string path = folder_ + "drops.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      if (build) {
        build(doc);
      } else {
        doc.Item("0").Title("Parent");
        doc.Item("0\\0").Title("First");
        doc.Item("0\\1").Title("Last");
        doc.Item("1").Title("Second");
      }
      doc.Save();
    }
    branch_ = MakeDocument("branch.ozt", {{"0\\", "Dropped", "dropped note"}});
    TMainForm& form = Start();
    form.resize(900, 600);
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.show();
    form.MyTreeView1->expandAll();
    form.ShowAttachmentPane(true);
    QApplication::processEvents();
    return form;
  }

  TTreeNode* Find(const QString& title) {
    const auto found = form_->MyTreeView1->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  std::string Kids(TTreeNode* item) {
    std::string out;
    const int count = item ? item->childCount() : form_->MyTreeView1->topLevelItemCount();
    for (int i = 0; i < count; ++i)
      out += (out.empty() ? "" : ",") +
             (item ? item->child(i) : form_->MyTreeView1->topLevelItem(i))->text(0).toStdString();
    return out;
  }
  int StoredIndex(TTreeNode* item) {
    TFolderEntry* f = Dvk().dvk_get_folder(form_->Document(), form_->GetNodePath(item).c_str(), false);
    return f ? Dvk().dvk_entry_getindex(reinterpret_cast<_TEntryBase*>(f)) : -1;
  }

  // A disk file in "in/".
  QString DiskFile(const std::string& name) {
    std::filesystem::create_directories(folder_ + "in");
    const QString path = QString::fromStdString(folder_ + "in/" + name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("content");
    return path;
  }

  // What an outline drag of the program carries: the files, its notice,
  // and for attachments one attribute line per file.
  std::unique_ptr<QMimeData> DragData(const QStringList& files, From from, TDragKind kind, TTreeNode* dragged,
                                      const std::vector<TAttachmentAttrs>& attrs = {}) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data->setUrls(urls);
    if (from == From::Outside) return data;
    notice_ = TDragNotice{false,
                          dragged ? static_cast<TOutlineItem*>(dragged)->Id() : 77u,
                          QCoreApplication::applicationPid(),
                          dragged ? form_->GetNodePath(dragged) : "\\Ventrel\\data\\9\\",
                          NewNoticeId(),
                          from == From::ThisWindow ? form_->DragInstanceId() : NewNoticeId(),
                          kind};
    data->setData(kDragNoticeMime, QByteArray::fromStdString(FormatDragNotice(notice_)));
    if (!attrs.empty()) data->setData(kAttachmentAttrsMime, QByteArray::fromStdString(FormatAttachmentAttrs(attrs)));
    return data;
  }

  void DropOn(TTreeNode* item, const QMimeData& data, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QTreeWidget* tree = form_->MyTreeView1;
    const QPoint at = item ? tree->visualItemRect(item).center() : QPoint(40, tree->viewport()->height() - 5);
    DeliverDrop(tree->viewport(), at, data, Qt::CopyAction, keys);
  }
  void DropOnList(const QMimeData& data, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // A list to drop on is on display.
    if (!form_->IsAttachmentPaneVisible()) form_->ShowAttachmentPane(true);
    QApplication::processEvents();
    DeliverDrop(form_->ListView1->viewport(), form_->ListView1->viewport()->rect().center(), data, Qt::CopyAction,
                keys);
  }

  // The drop menu's entries, "-" for a separator, joined by " | ".
  std::string Menu() {
    std::string out;
    for (QAction* a : form_->PopMenu_OleDrag->actions())
      out += (out.empty() ? "" : " | ") + (a->isSeparator() ? std::string("-") : a->text().toStdString());
    return out;
  }
  std::optional<TDragNotice> DropNotice() {
    const auto text = TExchangeFolder::OpenDefault()->ReadFile(kDropNoticeFileName, kMaxNoticeBytes);
    return text ? ParseDragNotice(*text) : std::nullopt;
  }
  void SetUp() override {
    DocumentsTest::SetUp();
    ConfigOptions.TreeView.OleDrag = true;
    // An exchange folder of the test's own, mode 0700 like the real one.
    ASSERT_TRUE(exchange_.isValid());
    savedRuntimeDir_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", exchange_.path().toLocal8Bit());
  }
  void TearDown() override {
    DocumentsTest::TearDown();
    if (savedRuntimeDir_.isNull())
      qunsetenv("XDG_RUNTIME_DIR");
    else
      qputenv("XDG_RUNTIME_DIR", savedRuntimeDir_);
  }

  QTemporaryDir exchange_;
  QByteArray savedRuntimeDir_;
  std::string branch_;
  TDragNotice notice_;
};
