// Status panels of the selected item: sub-item counts (also while the
// selection moves and the outline changes), attachment title and count,
// item links, and the reopen menu.
#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTreeWidgetItem>
#include <vector>

#include "support/main_form_fixture.h"
#include "controls/my_tree_view.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "mainform/main_form_state.h"
#include "platform/message_box.h"

namespace {

// Checks the captions and icons of the main form's status panels against values worked out by
// hand. A test builds outline items, list rows, links or reopen entries, calls the form's update
// method for a panel and reads back its caption. Sub-item counts finish on the event loop, so a
// test has to run FinishCount before it reads Stat. The form and ConfigOptions carry the state
// between these steps, and each update works on what they hold at that moment.
class StatusPanelsTest : public OpenWindowTest {
 protected:
  // A null parent puts the item at the top level. The parent or the tree owns the result, so
  // callers only borrow the pointer. The item itself comes on top of its children: Add(mixed, 2)
  // grows the branch by three items.
  QTreeWidgetItem* Add(QTreeWidgetItem* parent, int children) {
    auto* item = new QTreeWidgetItem(QStringList{"item"});
    if (parent)
      parent->addChild(item);
    else
      form->MyTreeView1->addTopLevelItem(item);
    for (int i = 0; i < children; ++i) item->addChild(new QTreeWidgetItem(QStringList{"child"}));
    return item;
  }

  // Runs the event loop until the running count ends.
  void FinishCount() {
    QElapsedTimer t;
    t.start();
    // The body runs before the test, so events already queued get one pass even if no count is
    // running yet. The ten-second limit turns a count that never ends into a failure instead of a
    // hang.
    do QCoreApplication::processEvents();
    while (form->NodeStatCounting() && t.elapsed() < 10000);
    // A fatal failure leaves only this helper; the calling test goes on with its next line.
    ASSERT_FALSE(form->NodeStatCounting());
  }

  QString Stat() const { return form->Panel_TreeNodeStat->Caption(); }
};

TEST_F(StatusPanelsTest, SubItemCounts) {
  QTreeWidgetItem* mixed = Add(nullptr, 2);
  Add(mixed, 2);  // 3 children, one with 2 of its own
  QTreeWidgetItem* flat = Add(nullptr, 3);
  QTreeWidgetItem* leaf = Add(nullptr, 0);
  // The caption gives direct children, then all items below. mixed has 2 + 1 = 3 children and 3 +
  // 2 = 5 items in all, hence "3 / 5". When both numbers agree, as for flat, only one is shown.
  const struct {
    QTreeWidgetItem* item;
    const char* text;
  } cases[] = {{mixed, "3 / 5"}, {flat, "3"}, {leaf, "No Sub"}, {nullptr, ""}};
  for (const auto& c : cases) {
    form->MyTreeView1->setCurrentItem(c.item);
    form->UpdateNodeStat(c.item);
    FinishCount();
    EXPECT_EQ(Stat(), c.text);
  }
  // This count needs no event loop, and it leaves out the item it starts from.
  EXPECT_EQ(CountSubNodes(mixed), 5);
  EXPECT_EQ(CountSubNodes(nullptr), 0);
}

TEST_F(StatusPanelsTest, ARunOfSelectionsBeforeTheLoopRunsCountsTheLastItem) {
  QTreeWidgetItem* mixed = Add(nullptr, 2);
  Add(mixed, 2);
  QTreeWidgetItem* flat = Add(nullptr, 3);
  QTreeWidgetItem* leaf = Add(nullptr, 0);
  // The runs end on a leaf, on a branch, on an item already asked for earlier in the same run, and
  // on no item at all.
  const struct {
    std::vector<QTreeWidgetItem*> run;
    const char* text;
  } cases[] = {{{mixed, flat, leaf}, "No Sub"},
               {{leaf, mixed}, "3 / 5"},
               {{flat, leaf, flat}, "3"},
               {{mixed, nullptr}, ""}};
  for (const auto& c : cases) {
    // No events are processed between these selections, so the requests pile up and only the last
    // may reach the panel.
    for (QTreeWidgetItem* item : c.run) {
      form->MyTreeView1->setCurrentItem(item);
      form->UpdateNodeStat(item);
    }
    FinishCount();
    EXPECT_EQ(Stat(), c.text) << "after " << c.run.size() << " selections";
    // Every later selection is counted too.
    form->MyTreeView1->setCurrentItem(flat);
    // UpdateNodeStat is not called for this selection, so the change of current item has to start
    // the count by itself. After the third run flat is current already, and its "3" simply has to
    // stay.
    FinishCount();
    EXPECT_EQ(Stat(), "3");
  }
}

TEST_F(StatusPanelsTest, AMovedSelectionOrAChangedOutlineNeverShowsTheOldCount) {
  QTreeWidgetItem* big = Add(nullptr, 0);
  // Each round adds a child with 50 of its own, so 200 * 51 = 10200. The branch must be too large
  // to be counted before the selection moves.
  for (int i = 0; i < 200; ++i) Add(big, 50);  // 10200 items: many slices
  QTreeWidgetItem* small = Add(nullptr, 3);
  form->MyTreeView1->setCurrentItem(big);
  form->UpdateNodeStat(big);
  // Let the count start, then move the selection.
  for (int i = 0; i < 3 && !form->NodeStatCounting(); ++i) QCoreApplication::processEvents();
  // If the count had ended already, the steps below would pass without interrupting anything.
  ASSERT_TRUE(form->NodeStatCounting());
  form->MyTreeView1->setCurrentItem(small);
  form->UpdateNodeStat(small);
  FinishCount();
  EXPECT_EQ(Stat(), "3");

  // Children rebuilt under a running count: it starts again on what is there.
  form->MyTreeView1->setCurrentItem(big);
  form->UpdateNodeStat(big);
  for (int i = 0; i < 3 && !form->NodeStatCounting(); ++i) QCoreApplication::processEvents();
  ASSERT_TRUE(form->NodeStatCounting());
  // takeChildren hands the items to the caller, who must delete them. The running count may stand
  // on one of them, so it has to drop its place rather than step on.
  qDeleteAll(big->takeChildren());
  Add(big, 2);
  FinishCount();
  EXPECT_EQ(Stat(), "1 / 3");
}

TEST_F(StatusPanelsTest, AttachmentTitleAndCount) {
  // A document whose root folder holds three files.
  const std::string path = MakeDocument("doc.ozt");
  TDVK_DllWrapper* dvk = GetDvkLibrary();
  TStructStorageDocument* doc = dvk->dvk_open(path.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr);
  const std::string root = ConfigOptions.Yoq4DvkStart.RootFolder.c_str();
  ASSERT_NE(dvk->dvk_get_folder(doc, root.c_str(), true), nullptr);
  QFile data(dir_.filePath("data.txt"));
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  // A known size makes the sums below predictable: two selected files give 2 * 1000 = 2000 bytes.
  data.write(QByteArray(1000, 'a'));
  data.close();
  const std::string disk = data.fileName().toStdString();
  ASSERT_GE(dvk->dvk_import_file(doc, (root + "a.txt").c_str(), disk.c_str()), 0);
  ASSERT_TRUE(dvk->dvk_save(doc));
  // The file must be saved and closed here, because the form opens the same path again through its
  // own library object.
  ASSERT_TRUE(dvk->dvk_close(doc));

  QTreeWidgetItem* item = Add(nullptr, 0);
  form->MyTreeView1->setCurrentItem(item);
  form->Session().Adopt(form->Dvk()->dvk_open(path.c_str(), false, nullptr), path);
  ASSERT_NE(form->Document(), nullptr);
  form->ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{"a.txt"}));

  // The folder's creation time, in the system's formats.
  form->UpdateNodeTime(item);
  // Two digits of the year match short and long date formats alike: 2031 gives 31, found in both
  // "31" and "2031".
  EXPECT_TRUE(form->Panel_TreeNodeTime->Caption().contains(QString::number(QDate::currentDate().year() % 100)))
      << form->Panel_TreeNodeTime->Caption().toStdString();
  form->UpdateNodeTime(nullptr);
  EXPECT_EQ(form->Panel_TreeNodeTime->Caption(), "");

  EXPECT_EQ(form->UpdateAttachmentTitle(), 1);
  EXPECT_EQ(form->Panel_AttachmentTitle->Caption(), "  1 attachment");
  EXPECT_EQ(form->Panel_AttachmentStat->Caption(), "1  ");
  EXPECT_FALSE(form->Image_AttachmentFlag->isHidden());

  for (const char* name : {"b.txt", "c.txt"}) {
    ASSERT_GE(form->Dvk()->dvk_import_file(form->Document(), (root + name).c_str(), disk.c_str()), 0);
    form->ListView1->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
  }
  EXPECT_EQ(form->UpdateAttachmentTitle(), 3);
  EXPECT_EQ(form->Panel_AttachmentTitle->Caption(), "  3 attachments");

  // Two of three selected: the idle pass notices the new selection.
  form->ListView1->topLevelItem(0)->setSelected(true);
  form->ListView1->topLevelItem(2)->setSelected(true);
  form->UpdateUIState();
  // The packed size depends on the compression, so it is asked from the form and put into the
  // expected caption. True asks for packed sizes, false for the original ones.
  const qint64 stored = form->SumSelectedAttachmentSizes(true);
  EXPECT_EQ(form->SumSelectedAttachmentSizes(false), 2000);
  EXPECT_GT(stored, 0);
  EXPECT_EQ(form->Panel_AttachmentTitle->Caption(),
            QString("  Selected = 2, Size = 2000, Packed = %1 (bytes)").arg(stored));
  EXPECT_EQ(form->Panel_AttachmentStat->Caption(), "2 / 3  ");

  // Without attachments.
  form->MyTreeView1->setCurrentItem(nullptr);
  // Clearing the current item is enough to bring the count to zero; the test removes no rows
  // itself.
  EXPECT_EQ(form->UpdateAttachmentTitle(), 0);
  EXPECT_EQ(form->Panel_AttachmentTitle->Caption(), "  Attachment");
  EXPECT_EQ(form->Panel_AttachmentStat->Caption(), "");
  EXPECT_TRUE(form->Image_AttachmentFlag->isHidden());
}

TEST_F(StatusPanelsTest, ItemLinkCount) {
  QTreeWidgetItem* item = Add(nullptr, 0);
  form->ShowItemLinkPane(false);
  form->UpdateItemLinkStat(item);
  EXPECT_EQ(form->Panel_ItemLinkStat->Caption(), "No Link");
  EXPECT_TRUE(form->Image_ItemLinkFlag->isHidden());
  const std::string root = ConfigOptions.Yoq4DvkStart.RootFolder.c_str();
  form->FolderLinks().AddLink(root, root + "other\\");
  // Links count in both directions: the first leaves the root folder and this one leads to it,
  // which makes 2.
  form->FolderLinks().AddLink(root + "x\\", root);
  form->UpdateItemLinkStat(item);
  EXPECT_EQ(form->Panel_ItemLinkStat->Caption(), "2  ");
  EXPECT_FALSE(form->Image_ItemLinkFlag->isHidden());
  form->UpdateItemLinkStat(nullptr);
  EXPECT_EQ(form->Panel_ItemLinkStat->Caption(), "");
}

TEST_F(StatusPanelsTest, ReopenMenuNumbersInHexAndMarksMissingFiles) {
  const std::string existing = MakeDocument("here.ozt");
  // Room for 16 entries keeps all twelve, so the numbering runs past 9 and the eleventh entry gets
  // the letter A.
  ConfigOptions.reopen.CountMax = 16;
  for (int i = 0; i < 12; ++i) {
    // Only entry 10 names a file that exists; it is also the one added as read-only.
    const std::string path = i == 10 ? existing : folder_ + "gone" + std::to_string(i) + ".ozt";
    ConfigOptions.AddReopenFile(path.c_str(), "", i == 10, false);
  }
  ASSERT_EQ(ConfigOptions.GetReopenCount(), 12);
  form->PopMenu_ReopenPopup(nullptr);
  const QList<QAction*> items = form->PopMenu_Reopen->actions();
  ASSERT_EQ(items.size(), 12);
  EXPECT_EQ(items[0]->text(), QString("&0. ") + QString::fromStdString(folder_ + "gone0.ozt"));
  EXPECT_FALSE(items[0]->isEnabled());
  EXPECT_EQ(items[10]->text(), QString("&A. ") + QString::fromStdString(existing));
  EXPECT_TRUE(items[10]->isEnabled());
  // The action carries the plain list index, not the hexadecimal digit of its label.
  EXPECT_EQ(items[10]->data().toInt(), 10);
  EXPECT_EQ(ControlHint(items[10]), "Reopen: '" + QString::fromStdString(existing) + "' [ReadOnly]");
  EXPECT_EQ(form->GetHintLine(), "") << "the hint line is cleared after the check";
}

}  // namespace
