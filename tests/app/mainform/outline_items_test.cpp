// Outline items: entry names of new items, sibling order, renames, deep
// documents and items in the recycle bin.
#include <QMenu>

#include "support/documents_fixture.h"
#include "mainform/tree_update_guard.h"

namespace {

// Adds a reader of the document's side to DocumentsTest, so that a test can compare the stored
// order with the order in the tree.
class OutlineItemsTest : public DocumentsTest {
 protected:
  // The sub-folder names of a folder, as the document orders them.
  std::vector<std::string> Names(TMainForm& form, const std::string& path) {
    TFindEntries found;
    form.EnumEntries(path, &found, true);
    std::vector<std::string> out;
    // Names are passed on as stored. An entry in the recycle bin carries a ".~." mark in its name,
    // so a caller comparing with the tree has to leave such names out.
    for (int i = 0; i < found.folderNames.Count(); ++i) out.push_back(found.folderNames[i]);
    return out;
  }
};

TEST_F(OutlineItemsTest, NewNamesAndSiblingOrder) {
  ConfigOptions.TreeView.AutoEditing = false;
  const std::string path = MakeDocument("names.ozt", {});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  // Eleven items are one more than the ten digits can name, so the last one shows that naming goes
  // on with a letter: "0" to "9", then "a".
  for (int i = 0; i < 11; ++i) form.Menu_SiblingBelowClick(nullptr);
  const std::string root = "\\Ventrel\\data\\";
  EXPECT_EQ(Names(form, root), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a"}));
  // An item in the recycle bin frees its name.
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  // Deleting asks for confirmation, so the answer has to be queued before the command runs.
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_DeleteNodeClick(nullptr);
  EXPECT_EQ(form.NewEntryName(root), "0");
  // Above and below the selected item, in the tree and in the document.
  TTreeNode* middle = form.MyTreeView1->topLevelItem(4);
  const std::string middleName = form.GetNodeData(middle)->Name;
  ASSERT_TRUE(form.SelectNode(middle));
  // The flag chooses the side: false puts the new item directly above, true directly below. The
  // indexes are read only after both inserts, because the one above moves the middle item down by
  // one.
  TTreeNode* above = form.NewSiblingItem(middle, false);
  TTreeNode* below = form.NewSiblingItem(middle, true);
  EXPECT_EQ(form.MyTreeView1->indexOfTopLevelItem(above) + 1, form.MyTreeView1->indexOfTopLevelItem(middle));
  EXPECT_EQ(form.MyTreeView1->indexOfTopLevelItem(middle) + 1, form.MyTreeView1->indexOfTopLevelItem(below));
  std::vector<std::string> inTree;
  for (int i = 0; i < form.MyTreeView1->topLevelItemCount(); ++i)
    inTree.push_back(form.GetNodeData(form.MyTreeView1->topLevelItem(i))->Name);
  std::vector<std::string> inDocument;
  for (const std::string& n : Names(form, root))
    if (n.find(".~.") == std::string::npos) inDocument.push_back(n);
  // Both lists run in sibling order, so equal lists mean that each insert landed at the same place
  // in the document as in the tree, not merely at the end of the folder.
  EXPECT_EQ(inTree, inDocument);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(OutlineItemsTest, Renames) {
  const std::string path = MakeDocument("rename.ozt", {{"0\\", "Title", ""}, {"1\\", "Other", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  TTreeNode* item = form.GetFirstNode();
  struct Case {
    bool asTitle;
    QString typed;
    bool ok;
    QString shown;     // the text the tree keeps
    std::string data;  // the stored title or name
    int errorDialogs;
  } cases[] = {
      {true, "Title", true, "Title", "Title", 0},
      {true, "  TITLE \t", true, "TITLE", "TITLE", 0},
      {true, "", true, "", "", 0},
      {false, "a:b", true, "a_b", "a_b", 0},
      {false, "1", false, "a_b", "a_b", 1},  // the sibling's name
  };
  // The rows act on one item in turn, so each starts from what the row before left. That is why
  // the refused "1" ends with "a_b", the name given by the row above it.
  for (const Case& c : cases) {
    if (c.errorDialogs) prompts_.AnswerDialog(QDialog::Accepted);
    QString text = c.typed;
    // RenameItem takes the text by reference and writes back what the tree is to keep: "  TITLE
    // \t" comes back trimmed as "TITLE", "a:b" as "a_b", and a refused name as the old one.
    EXPECT_EQ(form.RenameItem(item, text, c.asTitle), c.ok) << c.typed.toStdString();
    EXPECT_EQ(text, c.shown) << c.typed.toStdString();
    TNodeData* data = form.GetNodeData(item);
    EXPECT_EQ(c.asTitle ? data->Hint : data->Name, c.data) << c.typed.toStdString();
  }
  // The same title again calls nothing in the library.
  static int calls = 0;
  form.Dvk()->dvk_entry_sethint = [](_TEntryBase*, const char*) {
    ++calls;
    return false;
  };
  // The third row left the title empty, so typing an empty title here changes nothing.
  QString same = "";
  EXPECT_TRUE(form.RenameItem(item, same, true));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(OutlineItemsTest, ANewEntryNameTakesTheItemLinksIntoItsBranchAlong) {
  const std::string path =
      MakeDocument("relink.ozt", {{"0\\", "Top", ""}, {"0\\s\\", "Sub", ""}, {"1\\", "Other", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  const std::string root = "\\Ventrel\\data\\";
  // The two links cover both ways a path can depend on the item: the first starts at a sub-item
  // inside its branch, the second ends at the item itself.
  form.FolderLinks().AddLink(root + "0\\s\\", root + "1\\");
  form.FolderLinks().AddLink(root + "1\\", root + "0\\");
  // Clearing the flag after the setup makes IsModified below speak for the renames alone.
  form.FolderLinks().changed = false;
  // A title changes no path; a failed rename changes nothing either.
  QString title = "New title";
  ASSERT_TRUE(form.RenameItem(form.GetFirstNode(), title, true));
  prompts_.AnswerDialog(QDialog::Accepted);
  // "1" is the sibling's entry name, so this rename is refused and the links must still point to
  // "0".
  QString clash = "1";
  ASSERT_FALSE(form.RenameItem(form.GetFirstNode(), clash, false));
  EXPECT_FALSE(form.FolderLinks().IsModified());

  QString name = "renamed";
  ASSERT_TRUE(form.RenameItem(form.GetFirstNode(), name, false));
  ASSERT_EQ(form.FolderLinks().Count(), 2);
  // Only the renamed part of a path is replaced: "0\s\" becomes "renamed\s\" with its tail kept,
  // while the end at "1\" stays as it was.
  EXPECT_EQ(form.FolderLinks().Item(0)->path1, root + "renamed\\s\\");
  EXPECT_EQ(form.FolderLinks().Item(0)->path2, root + "1\\");
  EXPECT_EQ(form.FolderLinks().Item(1)->path2, root + "renamed\\");
  EXPECT_TRUE(form.FolderLinks().IsModified());
}

TEST_F(OutlineItemsTest, DeepDocumentLoadsWithoutRecursion) {
  constexpr int kDepth = 1500;
  const std::string path = folder_ + "deep.ozt";
  {
    QFile f(QString::fromStdString(path));
    // Opening for writing creates an empty file, which the library then opens and fills as a new
    // document.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), false, nullptr);
  ASSERT_NE(doc, nullptr);
  std::string folder = "\\Ventrel\\data\\";
  for (int i = 0; i < kDepth; ++i) {
    // The path grows by one level each time round, so the third pass creates "0\0\0\" under the
    // data folder. Every parent exists before its child is asked for.
    folder += "0\\";
    ASSERT_NE(Dvk().dvk_get_folder(doc, folder.c_str(), true), nullptr) << i;
  }
  ASSERT_TRUE(Dvk().dvk_save(doc));
  Dvk().dvk_close(doc);
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  int depth = 0;
  // Follows the first child down in a loop, so that the test itself does not recurse through 1500
  // levels either.
  for (TTreeNode* n = form.GetFirstNode(); n; n = n->childCount() ? n->child(0) : nullptr) ++depth;
  EXPECT_EQ(depth, kDepth);
}

TEST_F(OutlineItemsTest, WideLevelsLoadTheSubItemsOfWhicheverItemsHaveThem) {
  // Levels wide enough to be answered by one count of their branch: all
  // leaves; one sub-item under the last item; a sub-item only in the bin.
  struct Case {
    const char* what;
    bool withSubItem, subItemRemoved, displayRemoved;
    const char* lastItem;  // the last item and what is shown under it
  } cases[] = {
      {"leaves only", false, false, false, "i69\n"},
      {"a sub-item under the last", true, false, false, "i69\n  deep\n"},
      {"a removed sub-item, hidden", true, true, false, "i69\n"},
      {"a removed sub-item, shown", true, true, true, "i69\n  deep\n"},
  };
  TMainForm& form = Start();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Folder> folders{{"w\\", "wide", ""}};
    // Entries "0" to "69" get the titles "i0" to "i69". The sub-item added below goes under entry
    // "69", the last of the level, so a check that stopped at the first items would miss it.
    for (int i = 0; i < 70; ++i) folders.push_back({"w\\" + std::to_string(i) + "\\", "i" + std::to_string(i), ""});
    if (c.withSubItem) folders.push_back({"w\\69\\d\\", "deep", ""});
    const std::string path = MakeDocument("wide" + std::to_string(n++) + ".ozt", folders);
    if (c.subItemRemoved) {
      // The sub-item is put in the bin through the library, then saved and closed, so that the
      // form finds it already removed when it opens the file.
      TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), false, nullptr);
      ASSERT_EQ(Dvk().dvk_mark_removed(doc, "\\Ventrel\\data\\w\\69\\d\\"), 1);
      ASSERT_TRUE(Dvk().dvk_save(doc));
      Dvk().dvk_close(doc);
    }
    // Set before the document is opened, since the outline is built then and the option decides
    // whether removed items get a row.
    ConfigOptions.DataSafe.DisplayRemoved = c.displayRemoved;
    ASSERT_TRUE(form.OpenDocument(path, false, false, false));
    TTreeNode* wide = form.GetFirstNode();
    ASSERT_EQ(wide->childCount(), 70);
    std::string last = wide->child(69)->text(0).toStdString() + "\n";
    for (int i = 0; i < wide->child(69)->childCount(); ++i)
      last += "  " + wide->child(69)->child(i)->text(0).toStdString() + "\n";
    EXPECT_EQ(last, c.lastItem);
    // The sub-item belongs to the last item alone. A count taken over the whole branch must not
    // give the other 69 items children.
    for (int i = 0; i < 69; ++i) EXPECT_EQ(wide->child(i)->childCount(), 0) << i;
  }
}

TEST_F(OutlineItemsTest, RemovedItemsShownOrNot) {
  const std::string path = MakeDocument("bin.ozt", {{"0\\", "Kept", ""}, {"1\\", "Binned", ""}});
  {
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), false, nullptr);
    ASSERT_EQ(Dvk().dvk_mark_removed(doc, "\\Ventrel\\data\\1\\"), 1);
    ASSERT_TRUE(Dvk().dvk_save(doc));
    // The library holds a document open for writing under a lock, so it has to let go before the
    // form opens the same file.
    Dvk().dvk_close(doc);
  }
  TMainForm& form = Start();
  for (bool shown : {false, true}) {
    ConfigOptions.DataSafe.DisplayRemoved = shown;
    ASSERT_TRUE(form.OpenDocument(path, false, false, false));
    EXPECT_EQ(DocumentsTest::Outline(form.MyTreeView1), shown ? "Kept\nBinned\n" : "Kept\n");
    if (shown) {
      TNodeData* data = form.GetNodeData(form.MyTreeView1->topLevelItem(1));
      // An item in the bin keeps its old name with a mark and a number behind it: "1" is stored as
      // "1.~.1". This is what leaves the plain name free for a new item.
      EXPECT_EQ(data->Name, "1.~.1");
      EXPECT_TRUE(data->Attributes & DVK_ATTR_REMOVED);
      // Emptying the recycle bin on save takes it out of the outline.
      ConfigOptions.DataSafe.PurgeOnSave = true;
      EXPECT_TRUE(form.SaveIfWritable());
      EXPECT_EQ(DocumentsTest::Outline(form.MyTreeView1), "Kept\n");
    }
  }
  // Paths of items, and of no item.
  EXPECT_EQ(form.GetNodePath(nullptr), "\\Ventrel\\data\\");
  EXPECT_EQ(form.GetNodePath(form.GetFirstNode()), "\\Ventrel\\data\\0\\");
}

}  // namespace

namespace {

TEST_F(OutlineItemsTest, ImageKeysFollowTheItemsPlace) {
  ConfigOptions.TreeView.AutoEditing = false;
  const std::string path = MakeDocument("icons.ozt", {{"0\\", "Top", ""}, {"0\\0\\", "Child", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  // Images are looked up by key, so the expectations do not depend on the order in which the
  // images were loaded.
  auto key = [&](const char* k) { return form.TreeImageKeys().IndexOfText(k); };
  TTreeNode* top = form.GetFirstNode();
  TTreeNode* child = top->child(0);
  // The place decides before the content: a top-level item is "root0" even though it has a child.
  // Below the top level an item is "leaf0" without sub-items and "folder0" with them.
  EXPECT_EQ(GetTreeImageIndex(&form, top), key("root0"));
  EXPECT_EQ(GetTreeImageIndex(&form, child), key("leaf0"));
  ASSERT_TRUE(form.SelectNode(child));
  // The new item goes under the selected one, which turns the child from a leaf into a folder.
  form.Menu_NewSubClick(nullptr);
  EXPECT_EQ(GetTreeImageIndex(&form, child), key("folder0"));
  EXPECT_EQ(GetTreeImageIndex(&form, top), key("root0")) << "a top-level item keeps its image";
  EXPECT_EQ(GetTreeImageIndex(&form, nullptr), -1);
}

}  // namespace

namespace {

TEST_F(OutlineItemsTest, DeletingTheSelectedItemKeepsItsLastEditAndSelectsANeighbour) {
  const std::string path =
      MakeDocument("delete.ozt", {{"0\\", "A", ""}, {"1\\", "B", ""}, {"2\\", "C", ""}, {"2\\0\\", "C child", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  auto top = [&](int i) { return form.MyTreeView1->topLevelItem(i); };
  struct Case {
    // The victim is looked up when its row runs, because the rows before have changed the tree. B
    // goes first, which makes C the second item; then C loses its only child; then C itself is the
    // last item and goes, leaving A.
    std::function<TTreeNode*()> victim;
    std::string selectedAfter;  // title of the item selected afterwards
  } cases[] = {
      {[&] { return top(1); }, "C"},            // the next sibling
      {[&] { return top(1)->child(0); }, "C"},  // an only child: its parent
      {[&] { return top(1); }, "A"},            // the last one: the one before
  };
  for (const Case& c : cases) {
    TTreeNode* victim = c.victim();
    const std::string victimPath = form.GetNodePath(victim);
    ASSERT_TRUE(form.SelectNode(victim));
    // Setting the text and the modified flag stands for typing: the edit exists only in the editor
    // until something stores it.
    form.MyRichEdit1->WideSetText("last words");
    form.MyRichEdit1->SetModified(true);
    prompts_.AnswerMessageBox(IDYES);
    form.Menu_DeleteNodeClick(nullptr);
    ASSERT_NE(form.SelectedNode(), nullptr);
    EXPECT_EQ(form.GetNodeData(form.SelectedNode())->Hint, c.selectedAfter);
    // A flag still set here would let the deleted item's text be stored later as the note of the
    // neighbour now selected.
    EXPECT_FALSE(form.MyRichEdit1->Modified());
    // The edit went into the recycle bin with its item.
    std::string binned = victimPath.substr(0, victimPath.size() - 1) + ".~.1\\_~_~_notes.rtf";
    // For the first victim, "\Ventrel\data\1\" loses its last backslash and gains the mark, so the
    // note is expected at "\Ventrel\data\1.~.1\_~_~_notes.rtf".
    EXPECT_TRUE(form.Dvk()->dvk_path_exists(form.Document(), binned.c_str())) << binned;
    EXPECT_FALSE(form.Dvk()->dvk_path_exists(form.Document(), (victimPath + "_~_~_notes.rtf").c_str()));
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace

namespace {

TEST_F(OutlineItemsTest, ReloadingABranchStoresTheNoteOfASelectedSubItem) {
  const std::string path = MakeDocument("reload.ozt", {{"0\\", "Top", ""}, {"0\\0\\", "Child", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  TTreeNode* top = form.GetFirstNode();
  ASSERT_TRUE(form.SelectNode(top->child(0)));
  form.MyRichEdit1->WideSetText("child note");
  form.MyRichEdit1->SetModified(true);
  // Reloading replaces the items below top, the selected child among them, so its unsaved note has
  // to be stored before the child goes. The selection then moves up to top.
  ASSERT_TRUE(form.ReloadChildren(top));
  EXPECT_EQ(form.SelectedNode(), top);
  EXPECT_TRUE(form.Dvk()->dvk_path_exists(form.Document(), "\\Ventrel\\data\\0\\0\\_~_~_notes.rtf"));
  // The note must not follow the selection: stored after the move, the child's text would have
  // become the note of top.
  EXPECT_FALSE(form.Dvk()->dvk_path_exists(form.Document(), "\\Ventrel\\data\\0\\_~_~_notes.rtf"));
  EXPECT_EQ(DocumentsTest::Outline(form.MyTreeView1), "Top\n  Child\n");
}

}  // namespace

namespace {

TEST_F(OutlineItemsTest, LegacyNamesKeepTheirBytes) {
  // A folder named and titled by a program that wrote windows-1252.
  const std::string path = MakeDocument("legacy.ozt", {{"caf\xe9\\", "Men\xfc", "note in a legacy folder"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  TTreeNode* item = form.GetFirstNode();
  EXPECT_EQ(item->text(0), QString::fromUtf8("Men\u00fc"));
  // The name keeps the single byte 0xE9 as stored, while the tree's text is decoded for display.
  // Converting the name to UTF-8 would make it a different path, and the folder would no longer be
  // found.
  EXPECT_EQ(form.GetNodeData(item)->Name, "caf\xe9");
  EXPECT_EQ(form.GetNodePath(item), "\\Ventrel\\data\\caf\xe9\\");
  ASSERT_TRUE(form.SelectNode(item));
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "note in a legacy folder");
  form.MyRichEdit1->WideSetText("stored back under the same bytes");
  form.MyRichEdit1->SetModified(true);
  EXPECT_TRUE(form.CommitNotes());
  // Still one folder: storing the note under a converted name would have created a second one
  // beside the first.
  EXPECT_EQ(form.Dvk()->dvk_get_foldercount(form.Document(), "\\Ventrel\\data\\", -1), 1);
  ConfigOptions.TreeView.ShowDvkPath = true;
  // With this option the tree shows entry names in place of titles, decoded in the same way as a
  // title.
  EXPECT_EQ(form.NodeText(*form.GetNodeData(item)), QString::fromUtf8("caf\u00e9"));
}

}  // namespace

namespace {

TEST_F(OutlineItemsTest, ContextMenuAndPathBar) {
  const std::string path = MakeDocument("menus.ozt", {{"0\\", "Top", ""}});
  TMainForm& form = Start();
  struct MenuSpy : TScriptedPrompts {
    QMenu* shown = nullptr;
    // Records which menu was asked for and returns no action, so no command of the menu runs.
    QAction* PopupMenu(QMenu& menu, const QPoint&) override {
      shown = &menu;
      return nullptr;
    }
  } spy;
  // The spy takes the place of the fixture's prompts for this scope, so the popups below reach it.
  TScopedPromptService useSpy(spy);
  // A point near the lower left corner, below the only row, so that the click hits no item.
  const QPoint emptyArea(5, form.MyTreeView1->viewport()->height() - 5);
  bool handled = false;
  form.MyTreeView1ContextPopup(emptyArea, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(spy.shown, form.PopMenu_File) << "no document: the file menu";
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  form.MyTreeView1ContextPopup(emptyArea, handled);
  EXPECT_EQ(spy.shown, form.PopMenu_Outline);
  EXPECT_EQ(form.SelectedNode(), form.GetFirstNode()) << "the menu works on the selected item";

  form.ShowNodePath("\\Ventrel\\data\\0\\");
  EXPECT_EQ(form.Edit_NodePath->text(), "\\Ventrel\\data\\0\\");
  ConfigOptions.TreeView.ShowDvkPath = true;
  form.ShowNodePath("\\Ventrel\\data\\0\\");
  // The bar shows the opposite of the tree: with entry names in the tree it gives the titles,
  // otherwise the entry path.
  EXPECT_EQ(form.Edit_NodePath->text(), "Top");
  form.ShowNodePath("");
  EXPECT_EQ(form.Edit_NodePath->text(), "");
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace

namespace {

// A row is laid out whole to be drawn: a title of millions of characters
// kept the window from appearing for seconds. Rows show it cut; the item
// and the document keep all of it.
TEST_F(OutlineItemsTest, AHugeTitleIsShownCutAndKeptWhole) {
  // 4 << 20 is 4194304 characters, 512 times the 8192 of the second title, which serves as the
  // measure for a cut row.
  const std::string huge(4 << 20, 'T');
  const std::string path = MakeDocument("huge.ozt", {{"0\\", huge, ""}, {"1\\", std::string(8192, 'T'), ""}});
  TMainForm& form = Start();
  form.show();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  QApplication::processEvents();
  QTreeWidget* tree = form.MyTreeView1;
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  // The item's own text stays whole; only what the delegate lays out for drawing is cut.
  EXPECT_EQ(tree->topLevelItem(0)->text(0).size(), qsizetype(huge.size()));
  const auto rowWidth = [&](int row) {
    QStyleOptionViewItem option;
    option.initFrom(tree);
    return tree->itemDelegate()->sizeHint(option, tree->model()->index(row, 0)).width();
  };
  // Uncut, the first row would be hundreds of times as wide as the second. The 100 pixels leave
  // room for small differences between the two rows.
  EXPECT_LT(rowWidth(0), rowWidth(1) + 100);
  ASSERT_TRUE(form.SelectNode(tree->topLevelItem(0)));
  ASSERT_TRUE(form.SaveDocument(false));
  form.CloseDocument();
  // Read back through the library from the saved file, so the comparison covers what reached the
  // disk and not what the form held in memory.
  TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
  ASSERT_NE(doc, nullptr);
  TFolderEntry* item = Dvk().dvk_get_folder(doc, "\\Ventrel\\data\\0\\", false);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(std::string(Dvk().dvk_entry_gethint(reinterpret_cast<_TEntryBase*>(item))), huge);
  Dvk().dvk_close(doc);
}

}  // namespace
