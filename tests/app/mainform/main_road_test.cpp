// The first road a user walks: a new document, titles and a formatted note
// typed in, items added, deleted and undeleted, save, close, reopen from the
// reopen list, and everything found as it was, in the window and in the file.
#include <QAction>
#include <QTextCursor>

#include "support/documents_fixture.h"

namespace {

class MainRoadTest : public DocumentsTest {};

TEST_F(MainRoadTest, NewTypeSaveCloseReopenFindsEverything) {
  ConfigOptions.DataSafe.DisplayRemoved = true;  // a deleted item stays in view to be undeleted
  TMainForm& form = Start();
  const std::string path = folder_ + "road.ozt";

  // New: the first item is made and its title editor opens.
  prompts_.AnswerSaveFile(QString::fromStdString(path));
  form.Menu_NewDocClick(nullptr);
  ASSERT_NE(form.Document(), nullptr);
  EXPECT_EQ(form.DocFileName(), path);
  TypeTitle("Groceries");
  TTreeNode* groceries = form.GetFirstNode();
  ASSERT_NE(groceries, nullptr);
  EXPECT_EQ(form.GetNodeData(groceries)->Name, "0");
  EXPECT_EQ(form.GetNodeData(groceries)->Hint, "Groceries");
  EXPECT_EQ(form.GetNodePath(groceries), "\\Ventrel\\data\\0\\");

  // A formatted note.
  EXPECT_FALSE(form.MyRichEdit1->ReadOnly());
  form.MyRichEdit1->setFocus();
  QTest::keyClicks(form.MyRichEdit1, "Milk and ");
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  form.MyRichEdit1->mergeCurrentCharFormat(bold);
  QTest::keyClicks(form.MyRichEdit1, "bread");
  EXPECT_TRUE(form.MyRichEdit1->Modified());

  // A sibling and a child of it; leaving an item stores its note.
  form.Menu_SiblingBelowClick(nullptr);
  TypeTitle("Bakery");
  TTreeNode* bakery = form.SelectedNode();
  form.Menu_NewSubClick(nullptr);
  TypeTitle("Rye");
  TTreeNode* rye = form.SelectedNode();
  EXPECT_EQ(form.GetNodePath(rye), "\\Ventrel\\data\\1\\0\\");
  form.MyRichEdit1->setFocus();
  QTest::keyClicks(form.MyRichEdit1, "sourdough");
  EXPECT_EQ(DocumentsTest::Outline(form.MyTreeView1), "Groceries\nBakery\n  Rye\n");

  // Back and forth: each item shows its own note.
  ASSERT_TRUE(form.SelectNode(groceries));
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "Milk and bread");
  EXPECT_FALSE(form.MyRichEdit1->Modified());
  ASSERT_TRUE(form.SelectNode(rye));
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "sourdough");
  EXPECT_EQ(form.History().BackItems(), (std::vector<TTreeNode*>{groceries, bakery, rye, groceries}));

  // Delete the Bakery branch to the recycle bin, then undelete it.
  ASSERT_TRUE(form.SelectNode(bakery));
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_DeleteNodeClick(nullptr);
  EXPECT_EQ(form.GetNodeData(bakery)->Name, "1.~.1");
  EXPECT_TRUE(form.GetNodeData(bakery)->Attributes & DVK_ATTR_REMOVED);
  EXPECT_FALSE(form.Dvk()->dvk_path_exists(form.Document(), "\\Ventrel\\data\\1\\"));
  ASSERT_TRUE(form.SelectNode(bakery));
  form.Menu_UndeleteNodeClick(nullptr);
  EXPECT_EQ(form.GetNodeData(bakery)->Name, "1");
  EXPECT_FALSE(form.GetNodeData(bakery)->Attributes & DVK_ATTR_REMOVED);

  // Save and close: nothing is asked, the window is empty.
  form.Menu_SaveDocClick(nullptr);
  EXPECT_FALSE(form.IsDocModified());
  form.Menu_CloseDocClick(nullptr);
  EXPECT_EQ(form.Document(), nullptr);
  EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 0);

  // Reopen from the reopen list: the tree, the notes and the last item.
  ASSERT_GE(ConfigOptions.GetReopenCount(), 1);
  EXPECT_EQ(std::string(ConfigOptions.GetReopenEntry(0)->path.c_str()), path);
  QAction entry;
  entry.setData(0);
  form.ReopenItemClick(&entry);
  ASSERT_NE(form.Document(), nullptr);
  EXPECT_EQ(DocumentsTest::Outline(form.MyTreeView1), "Groceries\nBakery\n  Rye\n");
  EXPECT_EQ(form.GetNodePath(form.SelectedNode()), "\\Ventrel\\data\\1\\") << "the item selected last";
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "Milk and bread");
  QTextCursor cursor(form.MyRichEdit1->document());
  cursor.setPosition(12);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold) << "bread is bold";
  cursor.setPosition(3);
  EXPECT_NE(cursor.charFormat().fontWeight(), QFont::Bold);
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()->treeWidget()->topLevelItem(1)->child(0)));
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "sourdough");
  EXPECT_TRUE(QFile::exists(QString::fromStdString(folder_ + "road.bak"))) << "backup on open";
  form.Menu_CloseDocClick(nullptr);

  // The file itself, read with the library alone.
  const std::string rtf = ReadEntry(path, "\\Ventrel\\data\\0\\_~_~_notes.rtf");
  EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u) << rtf;
  EXPECT_NE(rtf.find("\\b"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("bread"), std::string::npos) << rtf;
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
