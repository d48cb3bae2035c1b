// The attachment list of the selected item against real documents: which
// entries it lists, what each column shows, state images, the icon cache
// bound, the found-list filter, and the column order and sort.
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QTreeWidgetItem>
#include <memory>

#include "content/attachment_rows.h"
#include "content/attachment_texts.h"
#include "forms/list_view.h"
#include "foundation/find_options.h"
#include "support/doc_builder.h"
#include "tools/found_list.h"
#include "support/documents_fixture.h"

namespace {

class AttachmentListTest : public DocumentsTest {
 protected:
  // Opens the document and selects its first top-level item.
  TMainForm& OpenFirstItem(const std::string& path) {
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    EXPECT_EQ(form.SelectedNode(), form.MyTreeView1->topLevelItem(0));
    return form;
  }
  static QStringList Names(const TMainForm& form) {
    QStringList names;
    for (int i = 0; i < form.ListView1->RowCount(); ++i) names << form.ListView1->topLevelItem(i)->text(0);
    return names;
  }
  static QStringList SortedNames(const TMainForm& form) {
    QStringList names = Names(form);
    names.sort();
    return names;
  }
  static QTreeWidgetItem* RowOf(const TMainForm& form, const QString& name) {
    for (int i = 0; i < form.ListView1->RowCount(); ++i)
      if (form.ListView1->topLevelItem(i)->text(0) == name) return form.ListView1->topLevelItem(i);
    return nullptr;
  }
  void Refresh(TMainForm& form) { ASSERT_TRUE(form.TriggerCommand(form.Menu_RefreshFiles)); }
  void WriteFile(const std::string& path, const std::string& bytes) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), qint64(bytes.size()));
  }
};

TEST_F(AttachmentListTest, RowsHideTheNotesAndShowEveryColumn) {
  const std::string target = folder_ + "target.txt";
  WriteFile(target, "12345");
  const std::string path = folder_ + "rows.ozt";
  const std::string linkText = folder_ + "link.txt";
  ASSERT_TRUE(TMainForm::WriteFileLinkShortcut(linkText, target, true));
  QFile linkFile(QString::fromStdString(linkText));
  ASSERT_TRUE(linkFile.open(QIODevice::ReadOnly));
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0")
        .Title("A")
        .RemovedFile("_~_~_notes.rtf", "an earlier note")
        .Notes(FormattedNote("now"))
        .Attach("a.txt", std::string(1000, 'a'), DVK_PACK_ZLIB, "hello")
        .Attach("b.bin", "0123456789", DVK_PACK_STORED)
        .Attach("_~_~_NOTES.RTF.bak", "x")
        .RemovedFile("old.txt", "gone")
        .Attach("link.url", linkFile.readAll().toStdString(), DVK_PACK_STORED, "", 0, 1)
        .Shortcut("bare.url", folder_ + "missing.txt");
    doc.Save();
  }
  TMainForm& form = OpenFirstItem(path);
  EXPECT_TRUE(form.IsAttachmentPaneVisible());
  EXPECT_EQ(SortedNames(form), (QStringList{"a.txt", "b.bin", "bare.url", "link.url"}));
  // A shortcut without stored times to a missing target: no size, no times.
  const QTreeWidgetItem* bare = RowOf(form, "bare.url");
  ASSERT_NE(bare, nullptr);
  for (int column : {kColSize, kColModify, kColCreate}) EXPECT_EQ(bare->text(column), "-");
  EXPECT_EQ(bare->data(0, kAttachmentStateRole).toInt(), 1);

  const QTreeWidgetItem* a = RowOf(form, "a.txt");
  ASSERT_NE(a, nullptr);
  const int64_t packed = a->text(kColPacked).toLongLong();
  EXPECT_GT(packed, 0);
  EXPECT_LT(packed, 1000);
  EXPECT_EQ(a->text(kColSize), "1000");
  EXPECT_EQ(a->text(kColRatio), AttachmentRatioText(1000, packed));
  EXPECT_EQ(a->text(kColPackMethod), "ZLIB");
  EXPECT_FALSE(a->text(kColPackLevel).isEmpty());
  EXPECT_EQ(a->text(kColComment), "hello");
  EXPECT_EQ(a->text(kColLinkTo), "");
  for (int column : {kColModify, kColCreate}) {
    EXPECT_NE(a->text(column), "errors.");
    EXPECT_NE(a->text(column), "-");
  }
  EXPECT_FALSE(a->text(kColType).isEmpty());
  EXPECT_EQ(a->data(0, kAttachmentStateRole).toInt(), -1);

  const QTreeWidgetItem* b = RowOf(form, "b.bin");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->text(kColPacked), "10");
  EXPECT_EQ(b->text(kColRatio), "0 %");
  EXPECT_EQ(b->text(kColPackMethod), "NOT COMPRESSED");

  // A shortcut: the target's size and times, a live state image.
  QTreeWidgetItem* link = RowOf(form, "link.url");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(kColSize), "5");
  for (int column : {kColPacked, kColRatio, kColPackMethod, kColPackLevel}) EXPECT_EQ(link->text(column), "-");
  EXPECT_EQ(link->text(kColLinkTo), QString::fromStdString(target));
  EXPECT_EQ(link->data(0, kAttachmentStateRole).toInt(), -1 + 1);
  EXPECT_TRUE(form.ListView1->property("StateImages").toBool());

  // The notes file and every name that begins with it show only on request;
  // removed note versions never do, other removed files on request.
  ConfigOptions.ListView.ShowNoteFile = true;
  Refresh(form);
  EXPECT_EQ(SortedNames(form),
            (QStringList{"_~_~_NOTES.RTF.bak", "_~_~_notes.rtf", "a.txt", "b.bin", "bare.url", "link.url"}));
  ConfigOptions.ListView.ShowNoteFile = false;
  ConfigOptions.DataSafe.DisplayRemoved = true;
  Refresh(form);
  EXPECT_EQ(SortedNames(form), (QStringList{"a.txt", "b.bin", "bare.url", "link.url", "old.txt.~.1"}));
  ConfigOptions.DataSafe.DisplayRemoved = false;

  // The target gone: the stored size, state image 1.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(target)));
  Refresh(form);
  link = RowOf(form, "link.url");
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(kColSize), "5");
  EXPECT_NE(link->text(kColModify), "-");
  EXPECT_EQ(link->data(0, kAttachmentStateRole).toInt(), 1);

  // Deleting the shortcuts switches the state images off.
  form.ListView1->clearSelection();
  link->setSelected(true);
  RowOf(form, "bare.url")->setSelected(true);
  prompts_.AnswerMessageBox(IDYES);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DeleteAttachments));
  EXPECT_EQ(SortedNames(form), (QStringList{"a.txt", "b.bin"}));
  EXPECT_FALSE(form.ListView1->property("StateImages").toBool());
  EXPECT_TRUE(prompts_.failures.empty());
}

// The rows join the list together: they keep the folder's order, each its
// type's icon and name; the time columns fit the widest time of any row,
// wherever it comes in the list, and never shrink.
TEST_F(AttachmentListTest, RowsKeepTheFolderOrderAndTheTimeColumnsFitEveryRow) {
  const std::string path = folder_ + "times.ozt";
  struct File {
    const char* name;
    QDateTime modified;
  } files[] = {
      {"a.txt", QDateTime(QDate(2026, 1, 5), QTime(1, 2, 3))},
      {"b.png", QDateTime(QDate(2026, 1, 5), QTime(1, 2, 3))},
      {"c.txt", QDateTime(QDate(2026, 1, 5), QTime(1, 2, 4))},
      {"d.pdf", QDateTime(QDate(2026, 12, 28), QTime(22, 58, 58))},
      {"e.png", QDateTime(QDate(2026, 1, 5), QTime(1, 2, 3))},
  };
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Times");
    for (const File& f : files) {
      const std::string disk = folder_ + f.name;
      WriteFile(disk, std::string(100, 'x'));
      QFile file(QString::fromStdString(disk));
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      ASSERT_TRUE(file.setFileTime(f.modified, QFileDevice::FileModificationTime));
      file.close();
      ASSERT_GE(Dvk().dvk_import_file(doc.Document(), (kDocRoot + "0\\" + f.name).c_str(), disk.c_str()), 0);
    }
    doc.Save();
  }
  TMainForm& form = OpenFirstItem(path);
  TFindEntries found;
  ASSERT_EQ(form.EnumAttachmentFiles(kDocRoot + "0\\", &found, false), 5);
  QStringList order;
  for (int i = 0; i < found.fileNames.Count(); ++i) order << QString::fromStdString(found.fileNames[i]);
  EXPECT_EQ(Names(form), order);
  for (const char* same : {".txt", ".png"}) {
    QStringList types;
    for (int i = 0; i < form.ListView1->RowCount(); ++i)
      if (form.ListView1->topLevelItem(i)->text(0).endsWith(same)) types << form.ListView1->topLevelItem(i)->text(kColType);
    ASSERT_EQ(types.size(), 2) << same;
    EXPECT_EQ(types[0], types[1]) << same;
    EXPECT_FALSE(types[0].isEmpty()) << same;
  }
  for (int i = 0; i < form.ListView1->RowCount(); ++i) {
    const QTreeWidgetItem* row = form.ListView1->topLevelItem(i);
    EXPECT_EQ(row->data(0, kAttachmentStateRole).toInt(), -1) << i;
    if (ConfigOptions.FileIcon.visible) {
      EXPECT_FALSE(row->icon(0).isNull()) << i;
    }
  }

  const QFontMetrics metrics(form.ListView1->font());
  auto widest = [&](int column) {
    int width = 0;
    for (int i = 0; i < form.ListView1->RowCount(); ++i)
      width = std::max(width, metrics.horizontalAdvance(form.ListView1->topLevelItem(i)->text(column)));
    return width;
  };
  for (int column : {kColModify, kColCreate}) form.ListView1->setColumnWidth(column, 10);
  Refresh(form);
  // Every time fits with the list's margin of 16 pixels beside it.
  for (int column : {kColModify, kColCreate})
    EXPECT_GE(form.ListView1->header()->sectionSize(column), widest(column) + 16) << "column " << column;
  // The long time is not the first row's.
  const QTreeWidgetItem* first = form.ListView1->topLevelItem(0);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first->text(0), "d.pdf");
  // A column the user made wider stays so.
  form.ListView1->setColumnWidth(kColModify, 900);
  Refresh(form);
  EXPECT_EQ(form.ListView1->header()->sectionSize(kColModify), 900);
  EXPECT_TRUE(prompts_.failures.empty());
}

// Selecting another item gives the list that item's rows whatever rows it
// had: each shows what a row made afresh for its entry shows (texts, icon,
// state image), no row or selection of the item before stays, and a row
// renamed or being renamed does not carry its text over.
TEST_F(AttachmentListTest, AnotherItemsRowsReplaceEveryRowBefore) {
  const std::string target = folder_ + "target.txt";
  WriteFile(target, "12345");
  const std::string path = folder_ + "refill.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0")
        .Title("Three")
        .Attach("a.txt", std::string(1000, 'a'), DVK_PACK_ZLIB, "first")
        .Attach("pic.png", "png", DVK_PACK_STORED)
        .Shortcut("link.url", target);
    doc.Item("1")
        .Title("Four")
        .Attach("x.pdf", "abc", DVK_PACK_STORED, "second")
        .Attach("y.csv", std::string(300, 'y'))
        .Attach("z.htm", "<p>z</p>", DVK_PACK_STORED)
        .Attach("w.zip", "zip");
    doc.Item("2").Title("One").Attach("q.txt", "q", DVK_PACK_STORED, "third");
    doc.Save();
  }
  TMainForm& form = OpenFirstItem(path);
  TListView& list = *form.ListView1;
  auto select = [&](int item) {
    ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(item)));
    QCoreApplication::processEvents();
  };
  auto image = [](const QTreeWidgetItem* row) {
    const QIcon icon = row->icon(0);
    return icon.isNull() ? QImage() : icon.pixmap(16, 16).toImage();
  };
  // Every row against the row the same entry makes afresh, in folder order.
  auto expectRowsOf = [&](int item, const QStringList& names) {
    SCOPED_TRACE("item " + std::to_string(item));
    ASSERT_EQ(Names(form), names);
    for (int i = 0; i < list.RowCount(); ++i) {
      const QTreeWidgetItem* row = list.topLevelItem(i);
      const std::string file = kDocRoot + std::to_string(item) + "\\" + names[i].toStdString();
      const std::unique_ptr<QTreeWidgetItem> fresh =
          form.MakeAttachmentItem(Dvk().dvk_get_file(form.Document(), file.c_str(), false));
      for (int column = 0; column < kAttachmentColumnCount; ++column)
        EXPECT_EQ(row->text(column), fresh->text(column)) << file << " column " << column;
      EXPECT_EQ(row->data(0, kAttachmentStateRole), fresh->data(0, kAttachmentStateRole)) << file;
      EXPECT_EQ(row->data(0, kAttachmentNameRole), fresh->data(0, kAttachmentNameRole)) << file;
      EXPECT_EQ(image(row), image(fresh.get())) << file;
      EXPECT_FALSE(row->isSelected()) << file;
    }
    EXPECT_EQ(list.currentItem(), nullptr);
  };
  const QStringList three{"a.txt", "pic.png", "link.url"}, four{"x.pdf", "y.csv", "z.htm", "w.zip"};
  expectRowsOf(0, three);
  EXPECT_TRUE(list.StateImages());
  EXPECT_EQ(list.topLevelItem(2)->data(0, kAttachmentStateRole).toInt(), 0);

  struct Step {
    const char* what;
    int item;
    QStringList names;
    bool stateImages;
  } steps[] = {
      {"more rows, no shortcut", 1, four, false},
      {"fewer rows", 2, {"q.txt"}, false},
      {"more rows with a shortcut", 0, three, true},
      {"from a shortcut to a file in its place", 1, four, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A selected, current row of the item before keeps nothing of it.
    list.setCurrentItem(list.topLevelItem(list.RowCount() - 1));
    list.topLevelItem(0)->setSelected(true);
    select(step.item);
    expectRowsOf(step.item, step.names);
    EXPECT_EQ(list.StateImages(), step.stateImages);
  }

  // A renamed row's own text, and a row open for renaming, give way too.
  select(0);
  list.topLevelItem(0)->setText(kColName, "renamed.txt");
  select(1);
  expectRowsOf(1, four);
  select(0);
  list.editItem(list.topLevelItem(1), kColName);
  ASSERT_TRUE(list.HasOpenEditor());
  select(2);
  expectRowsOf(2, {"q.txt"});
  EXPECT_FALSE(list.HasOpenEditor());
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(AttachmentListTest, IconCacheIsEmptiedAboveItsBound) {
  const std::string path = folder_ + "icons.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Many").Attach("a.txt", "a").Attach("b.png", "b").Attach("c.pdf", "c").Attach("d.zip", "d");
    doc.Item("1").Title("One").Attach("e.txt", "e");
    doc.Save();
  }
  ConfigOptions.FileIcon.BufSize = 3;
  TMainForm& form = OpenFirstItem(path);
  EXPECT_EQ(form.ImageList_Small.Count(), 4);
  // Four cached icons are above the bound of three: the next load starts
  // with an empty cache and keeps only the one it needs.
  form.SelectNode(form.MyTreeView1->topLevelItem(1));
  EXPECT_EQ(Names(form), QStringList{"e.txt"});
  EXPECT_EQ(form.ImageList_Small.Count(), 1);
  ConfigOptions.FileIcon.BufSize = 30;
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  form.SelectNode(form.MyTreeView1->topLevelItem(1));
  EXPECT_EQ(form.ImageList_Small.Count(), 4);
}

TEST_F(AttachmentListTest, FoundListShowsOnlyTheMatchedAttachments) {
  const std::string path = folder_ + "found.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("A").Attach("a.txt", "a").Attach("B.txt", "b").Attach("c.txt", "c");
    doc.Save();
  }
  TMainForm& form = OpenFirstItem(path);
  const std::string item = form.GetNodePath(form.SelectedNode());
  __TFoundNode hit;
  hit.NodePath = "\\VENTREL\\data\\0\\";
  hit.AddMatchedFile((item + "b.TXT").c_str());
  ASSERT_TRUE(AddFoundEntry(hit, "b"));
  QTreeWidgetItem* row = form.ListView2->topLevelItem(0);
  row->setSelected(true);
  form.FoundList().SetShowing(true);

  Refresh(form);
  EXPECT_EQ(Names(form), QStringList{"B.txt"});
  ConfigOptions.ListView.MatchesOnly = false;
  Refresh(form);
  EXPECT_EQ(Names(form).size(), 3);
  ConfigOptions.ListView.MatchesOnly = true;
  // Another item, or no selected row, matches nothing.
  EXPECT_FALSE(form.IsFoundFileMatch("\\Ventrel\\data\\1\\", "B.txt"));
  EXPECT_TRUE(form.IsFoundFileMatch(item, "B.txt"));
  row->setSelected(false);
  EXPECT_FALSE(form.IsFoundFileMatch(item, "B.txt"));
  form.FoundList().SetShowing(false);
}

TEST_F(AttachmentListTest, ColumnsSortAndKeepTheirOrder) {
  const std::string path = folder_ + "sort.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0")
        .Title("A")
        .Attach("b.txt", std::string(9, 'b'), DVK_PACK_STORED)
        .Attach("a.zip", std::string(10, 'a'), DVK_PACK_STORED)
        .Attach("a.txt", std::string(100, 'c'), DVK_PACK_STORED);
    doc.Save();
  }
  TMainForm& form = OpenFirstItem(path);
  QHeaderView* header = form.ListView1->header();
  // The first click sorts descending, the next ascending.
  form.ListView1->topLevelItem(0)->setSelected(true);
  Q_EMIT header->sectionClicked(kColName);
  EXPECT_EQ(Names(form), (QStringList{"b.txt", "a.zip", "a.txt"}));
  Q_EMIT header->sectionClicked(kColName);
  EXPECT_EQ(Names(form), (QStringList{"a.txt", "a.zip", "b.txt"}));
  // The selection moved with its row.
  EXPECT_EQ(form.SelectedAttachmentRows().size(), 1);
  EXPECT_EQ(form.SelectedAttachmentRows().first()->text(0), "b.txt");

  // Size dragged to the end is remembered, and a click on it still sorts by
  // size, as numbers.
  header->moveSection(header->visualIndex(kColSize), header->count() - 1);
  std::vector<int> ids;
  for (int i = 0; i < ConfigOptions.ListView.ColumnIDs.Count(); ++i)
    ids.push_back(*ConfigOptions.ListView.ColumnIDs.GetAt(i));
  EXPECT_EQ(ids, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
  Q_EMIT header->sectionClicked(kColSize);
  EXPECT_EQ(Names(form), (QStringList{"a.txt", "a.zip", "b.txt"}));
  Q_EMIT header->sectionClicked(kColSize);
  EXPECT_EQ(Names(form), (QStringList{"b.txt", "a.zip", "a.txt"}));

  // A reload shows the folder's order again.
  Refresh(form);
  EXPECT_EQ(Names(form), (QStringList{"b.txt", "a.zip", "a.txt"}));

  // Select all and invert: twice gives the selection back.
  form.ListView1->clearSelection();
  form.ListView1->topLevelItem(1)->setSelected(true);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_InvertFileSelection));
  EXPECT_EQ(form.SelectedAttachmentRows().size(), 2);
  EXPECT_FALSE(form.ListView1->topLevelItem(1)->isSelected());
  ASSERT_TRUE(form.TriggerCommand(form.Menu_InvertFileSelection));
  EXPECT_EQ(form.SelectedAttachmentRows(), QList<QTreeWidgetItem*>{form.ListView1->topLevelItem(1)});
  ASSERT_TRUE(form.TriggerCommand(form.Menu_SelectAllFiles));
  EXPECT_EQ(form.SelectedAttachmentRows().size(), 3);
}

TEST_F(AttachmentListTest, StoredColumnOrderIsRestoredAtStart) {
  struct Case {
    const char* stored;
    std::vector<int> leading;
  } cases[] = {{"3,1,x,2", {3, 1, 0, 2}}, {"10,0", {10, 0, 1, 2}}, {"", {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    WriteFile(folder_ + "ventrel.ini", std::string("ListView.ColumnIDs\t\t=") + c.stored + "\n");
    ConfigOptions.SetDefaultOptions();
    ConfigOptions.programFolder = folder_;
    TMainForm& form = Start();
    QHeaderView* header = form.ListView1->header();
    std::vector<int> leading;
    for (int position = 0; position < 4; ++position) leading.push_back(header->logicalIndex(position));
    EXPECT_EQ(leading, c.leading) << c.stored;
  }
}

}  // namespace
