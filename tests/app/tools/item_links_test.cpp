// The item-link table stored in the document: read on open, written with
// each save while changed, and links dropped with the items they join.
#include "support/documents_fixture.h"
#include "forms/panel.h"
#include "foundation/auto_strings.h"
#include "foundation/folder_links.h"
#include "tools/item_links.h"
#include "tools/locate_path.h"

namespace {

// Follows the item links between the form's FolderLinks list in memory and a text entry under the
// document's root. Saving the document or calling SaveFolderLinkTable writes the list, and opening
// the document or calling LoadFolderLinkTable reads it. The modified flag joins the two: a changed
// list makes the document count as modified, a successful write clears the flag and a failed one
// leaves it set. Some tests plant a table in a closed document before the form starts, others swap
// a library function for one that fails and put the real one back afterwards.
const std::string kRoot = "\\Ventrel\\data\\";
const std::string kTable = kRoot + "__folder_linktable.txt";

class ItemLinksTest : public DocumentsTest {
 protected:
  // Item 1 has a child, so deleting it must also deal with links that name 1\a\.
  std::string MakeSample(const std::string& name) {
    return MakeDocument(name, {{"1\\", "One", ""}, {"1\\a\\", "A", ""}, {"2\\", "Two", ""}});
  }
  // The links as "a|b" lines.
  static std::string Dump(const __TFolderLinks& links) {
    std::string out;
    for (int i = 0; i < links.Count(); ++i) out += links.Item(i)->path1 + "|" + links.Item(i)->path2 + "\n";
    return out;
  }
  // Puts a table file with these bytes (packed as a text file when asked)
  // into a saved document.
  void WriteTable(const std::string& document, const std::string& bytes, bool packed = false) {
    const std::string disk = folder_ + "table.tmp";
    QFile f(QString::fromStdString(disk));
    // An ASSERT that fails leaves only this helper, not the calling test, and it compiles only
    // because the helper returns void.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is opened without the Text flag, so the bytes, line ends included, arrive exactly
    // as given.
    f.write(bytes.data(), qint64(bytes.size()));
    f.close();
    if (packed) {
      // The marker, then the zlib stream.
      ASSERT_TRUE(Dvk()._pack_file(disk.c_str(), (disk + ".z").c_str(), 0, 9));
      QFile z(QString::fromStdString(disk + ".z"));
      ASSERT_TRUE(z.open(QIODevice::ReadOnly));
      const uint32_t marker = kPackedDocMagic;
      // From here to the end of the block this name hides the parameter and holds the packed form.
      QByteArray bytes;
      // Writes the marker lowest byte first: a value of 0x11223344 would give 44 33 22 11.
      for (int i = 0; i < 4; ++i) bytes += char((marker >> (8 * i)) & 0xFF);
      bytes += z.readAll();
      // Overwrites the plain text under the same name, so the import below uses one disk path for
      // both forms.
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(bytes);
      f.close();
    }
    TStructStorageDocument* doc = Dvk().dvk_open(document.c_str(), false, nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_GE(Dvk().dvk_import_file(doc, kTable.c_str(), disk.c_str()), 0);
    // The import must be saved before the close, because the tests open the document again from
    // disk.
    ASSERT_TRUE(Dvk().dvk_save(doc));
    Dvk().dvk_close(doc);
  }
  // Counts at the root folder, not for the table alone, so the tests compare with an earlier count
  // and expect no fixed number.
  int TableVersions(TMainForm& form) { return form.Dvk()->dvk_get_filecount(form.Document(), kRoot.c_str(), -1); }
};

TEST_F(ItemLinksTest, LinksSurviveSaveCloseAndOpen) {
  const std::string path = MakeSample("links.ozt");
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  EXPECT_EQ(form.FolderLinks().Count(), 0);
  EXPECT_FALSE(form.IsDocModified());
  form.FolderLinks().AddLink(kRoot + "1\\a\\", kRoot + "2\\");
  form.FolderLinks().AddLink(kRoot + "1\\", kRoot + "2\\");
  EXPECT_TRUE(form.IsDocModified()) << "changed links are a change of the document";
  ASSERT_TRUE(form.SaveIfWritable());
  EXPECT_FALSE(form.FolderLinks().IsModified());
  const int versions = TableVersions(form);

  // A save with the links unchanged leaves the table alone.
  ASSERT_TRUE(form.SaveIfWritable());
  EXPECT_EQ(TableVersions(form), versions);
  ASSERT_TRUE(form.CloseDocument());
  EXPECT_TRUE(prompts_.asked.empty()) << "nothing left to ask about";
  EXPECT_EQ(form.FolderLinks().Count(), 0) << "no links without a document";

  // Read from the file after the close. Each link is a line of two paths joined by <::> and ended
  // by CR LF, in the order the links were added.
  EXPECT_EQ(ReadEntry(path, kTable), kRoot + "1\\a\\<::>" + kRoot + "2\\\r\n" + kRoot + "1\\<::>" + kRoot + "2\\\r\n");
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  EXPECT_EQ(Dump(form.FolderLinks()), kRoot + "1\\a\\|" + kRoot + "2\\\n" + kRoot + "1\\|" + kRoot + "2\\\n");
  EXPECT_FALSE(form.IsDocModified());
  // Selecting an item shows how many links it has.
  form.ShowItemLinkPane(false);
  ASSERT_NE(SelectNodeByPath((kRoot + "2\\").c_str()), nullptr);
  EXPECT_EQ(form.Panel_ItemLinkStat->Caption(), "2  ");
  ASSERT_NE(SelectNodeByPath((kRoot + "1\\a\\").c_str()), nullptr);
  EXPECT_EQ(form.Panel_ItemLinkStat->Caption(), "1  ");

  // Breaking a link writes a new version; the earlier one goes to the recycle bin.
  ASSERT_TRUE(form.FolderLinks().DeleteLink(0));
  ASSERT_TRUE(form.SaveIfWritable());
  EXPECT_EQ(TableVersions(form), versions + 1);
  ASSERT_TRUE(form.CloseDocument());
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  EXPECT_EQ(Dump(form.FolderLinks()), kRoot + "1\\|" + kRoot + "2\\\n");
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(ItemLinksTest, TableLinesAreReadForgivingly) {
  const std::string path = MakeSample("lines.ozt");
  WriteTable(path,
             " \t\\A\\<::>\\B\\ \r\n"         // trimmed
             "\\B\\<::>\\a\\\r\n"             // the same link the other way round
             "\\C\\ <::> \\D\\<::>\\E\\\r\n"  // a third piece is ignored
             "\\X\\<::>\\x\\\r\n"             // an item with itself
             "no separator\r\n"
             "<::>\\Y\\\r\n"  // an empty end
             "\\Z\\<::>  \r\n"
             "\r\n");
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  EXPECT_EQ(Dump(form.FolderLinks()), "\\A\\|\\B\\\n\\C\\|\\D\\\n");
  EXPECT_FALSE(form.FolderLinks().IsModified());
  // The result is the number of links kept, not of lines read.
  EXPECT_EQ(LoadFolderLinkTable(), 2);
  // A table that cannot be read leaves no links; the document stays open.
  ASSERT_TRUE(form.CloseDocument());
  WriteTable(path, "");
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  // An empty table counts as unreadable and gives -1, not 0 links.
  EXPECT_EQ(LoadFolderLinkTable(), -1);
  EXPECT_EQ(form.FolderLinks().Count(), 0);
  ASSERT_TRUE(form.CloseDocument());
  EXPECT_EQ(LoadFolderLinkTable(), -1) << "no document";
}

TEST_F(ItemLinksTest, PackedTableIsRead) {
  const std::string path = MakeSample("packed.ozt");
  WriteTable(path, "\\A\\<::>\\B\\\r\n", true);
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  EXPECT_EQ(Dump(form.FolderLinks()), "\\A\\|\\B\\\n");
}

TEST_F(ItemLinksTest, FailedTableWriteKeepsTheLinksModified) {
  const std::string path = MakeSample("fail.ozt");
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  form.FolderLinks().AddLink(kRoot + "1\\", kRoot + "2\\");
  // Copies only the TDvkExports part of the library object, the function table; the cast further
  // down writes back just that part.
  const TDvkExports saved = *form.Dvk();
  // A negative result is how the import reports failure.
  form.Dvk()->dvk_import_file = [](TStructStorageDocument*, const char*, const char*) { return int32_t(-1); };
  EXPECT_FALSE(SaveFolderLinkTable());
  static_cast<TDvkExports&>(*form.Dvk()) = saved;
  EXPECT_TRUE(form.FolderLinks().IsModified()) << "closing still asks";
  // With the real function back, the same call succeeds and clears the flag, so a failed write can
  // simply be repeated.
  EXPECT_TRUE(SaveFolderLinkTable());
  EXPECT_FALSE(form.FolderLinks().IsModified());
}

TEST_F(ItemLinksTest, DeletingAnItemDropsItsLinksOnlyOnceDeleted) {
  const std::string path = MakeSample("delete.ozt");
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  form.FolderLinks().AddLink(kRoot + "1\\a\\", kRoot + "2\\");
  form.FolderLinks().AddLink(kRoot + "2\\", kRoot + "1\\");
  form.FolderLinks().AddLink(kRoot + "2\\", kRoot + "3\\");
  // Clears the modified flag, so that the check after the refused delete can tell whether that
  // attempt changed the links.
  ASSERT_TRUE(SaveFolderLinkTable());
  TTreeNode* one = LocateNodeByPath(nullptr, (kRoot + "1\\").c_str());
  ASSERT_NE(one, nullptr);

  // The library refuses the delete: every link stays.
  const TDvkExports saved = *form.Dvk();
  // Here 0 is the refusal, unlike the import function, where the tests accept 0 as success.
  form.Dvk()->dvk_mark_removed = [](TStructStorageDocument*, const char*) { return int32_t(0); };
  EXPECT_FALSE(form.DeleteBranch(one, false));
  static_cast<TDvkExports&>(*form.Dvk()) = saved;
  EXPECT_EQ(form.FolderLinks().Count(), 3);
  EXPECT_FALSE(form.FolderLinks().IsModified());

  // The histories never keep an item that is gone.
  TTreeNode* a = one->child(0);
  ASSERT_TRUE(form.SelectNode(a));
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  // Set after the selections, because selecting an item empties the forward list. The item appears
  // twice with its child between, so the cleanup has to remove duplicates and descendants too.
  form.History().SetForwardItems({one, a, one});
  ASSERT_TRUE(form.DeleteBranch(one, false));
  EXPECT_TRUE(form.History().BackItems().empty());
  EXPECT_TRUE(form.History().ForwardItems().empty());
  // Of the three links, one named the child as first end and one named item 1 as second end; both
  // go.
  EXPECT_EQ(Dump(form.FolderLinks()), kRoot + "2\\|" + kRoot + "3\\\n") << "the branch's links are gone";
  EXPECT_TRUE(form.FolderLinks().IsModified());
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace
