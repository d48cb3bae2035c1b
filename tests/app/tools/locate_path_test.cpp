// Finding outline items again by their storage paths, and selecting them.
#include <QToolButton>

#include "support/documents_fixture.h"
#include "tools/find_commands.h"
#include "tools/locate_path.h"
#include "foundation/find_options.h"
#include "mainform/main_form_commands.h"

namespace {

const std::string kRoot = "\\Ventrel\\data\\";

class LocatePathTest : public DocumentsTest {
 protected:
  // Items 1 (with a and b below it) and 2.
  TMainForm& OpenSample() {
    const std::string path =
        MakeDocument("locate.ozt", {{"1\\", "One", ""}, {"1\\a\\", "A", ""}, {"1\\b\\", "B", ""}, {"2\\", "Two", ""}});
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    return form;
  }
  // The storage path of what the path locates; "null" for nothing.
  std::string Located(TMainForm& form, const std::string& path, TTreeNode* start = nullptr) {
    TTreeNode* item = LocateNodeByPath(start, path.c_str());
    return item ? form.GetNodePath(item) : "null";
  }
};

TEST_F(LocatePathTest, FindsTheDeepestItemAlongThePath) {
  TMainForm& form = OpenSample();
  struct Case {
    std::string path, expected;
  } cases[] = {
      {kRoot + "1\\a\\", kRoot + "1\\a\\"},
      {kRoot + "1\\A\\", kRoot + "1\\a\\"},     // names match ignoring case
      {kRoot + "1\\a", kRoot + "1\\a\\"},       // no trailing backslash
      {kRoot + "1\\gone\\x\\", kRoot + "1\\"},  // the nearest surviving ancestor
      {kRoot + "1\\\\a\\", kRoot + "1\\"},      // an empty level ends the walk
      {"\\x\\y\\2\\", kRoot + "2\\"},           // the root's levels are not compared
      {kRoot + "9\\a\\", "null"},               // the first level does not exist
      {kRoot, "null"},                          // the root itself
      {"", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(Located(form, c.path), c.expected) << c.path;
  // Below a given item the walk starts at its children.
  EXPECT_EQ(Located(form, kRoot + "b\\", form.GetFirstNode()), kRoot + "1\\b\\");
  // Another configured root folder is skipped by its own number of levels.
  ConfigOptions.Yoq4DvkStart.RootFolder = "\\Top\\";
  EXPECT_EQ(Located(form, "\\Top\\1\\b\\"), "\\Top\\1\\b\\");
}

TEST_F(LocatePathTest, SelectingMovesTheSelectionOrClearsIt) {
  {
    TMainForm& form = Start();
    EXPECT_EQ(SelectNodeByPath((kRoot + "1\\").c_str()), nullptr) << "no document";
    (void)form;
  }
  TMainForm& form = OpenSample();
  TTreeNode* a = SelectNodeByPath((kRoot + "1\\a\\").c_str());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(form.SelectedNode(), a);
  EXPECT_EQ(form.MyTreeView1->selectedItems(), QList<QTreeWidgetItem*>{a});
  // A path that finds nothing leaves no item selected.
  EXPECT_EQ(SelectNodeByPath((kRoot + "missing\\").c_str()), nullptr);
  EXPECT_EQ(form.SelectedNode(), nullptr);
  EXPECT_TRUE(prompts_.asked.empty());
}

TEST_F(LocatePathTest, RemovedItemsAreFoundByTheirNewName) {
  for (const bool display : {true, false}) {
    TMainForm& form = OpenSample();
    ConfigOptions.DataSafe.DisplayRemoved = display;
    TTreeNode* b = LocateNodeByPath(nullptr, (kRoot + "1\\b\\").c_str());
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(form.DeleteBranch(b, false));
    // The old path leads to the parent now.
    EXPECT_EQ(Located(form, kRoot + "1\\b\\"), kRoot + "1\\") << display;
    if (display) {
      const std::string removed = form.GetNodePath(b);
      EXPECT_NE(removed, kRoot + "1\\b\\");
      EXPECT_EQ(LocateNodeByPath(nullptr, removed.c_str()), b);
    }
    form_.reset();
    ConfigOptions.DataSafe.DisplayRemoved = false;
  }
}

TEST_F(LocatePathTest, ProtectedItemWithCancelledPromptKeepsTheSelection) {
  const std::string path = MakeDocument("locked.ozt", {{"0\\", "Open", "open note"}, {"1\\", "Locked", "hidden"}});
  {
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), false, nullptr);
    ASSERT_TRUE(Dvk().dvk_set_folderpasswd(doc, (kRoot + "1\\").c_str(), "pw"));
    ASSERT_TRUE(Dvk().dvk_save(doc));
    Dvk().dvk_close(doc);
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  TTreeNode* open = SelectNodeByPath((kRoot + "0\\").c_str());
  ASSERT_EQ(form.SelectedNode(), open);

  prompts_.asked.clear();
  prompts_.AnswerPassword("", false);
  TTreeNode* locked = SelectNodeByPath((kRoot + "1\\").c_str());
  EXPECT_EQ(locked, form.MyTreeView1->topLevelItem(1)) << "the item is found, its selection refused";
  EXPECT_EQ(form.SelectedNode(), open);
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "open note");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked.front().kind, TPromptKind::Password);
  EXPECT_TRUE(prompts_.failures.empty());

  prompts_.AnswerPassword("pw");
  EXPECT_EQ(SelectNodeByPath((kRoot + "1\\").c_str()), locked);
  EXPECT_EQ(form.SelectedNode(), locked);
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "hidden");
}

TEST_F(LocatePathTest, ReopeningSelectsTheRememberedItem) {
  const std::string path = MakeDocument("reopen.ozt", {{"1\\", "One", ""}, {"1\\a\\", "A", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, true, false));
  ASSERT_NE(SelectNodeByPath((kRoot + "1\\a\\").c_str()), nullptr);
  ASSERT_TRUE(form.CloseDocument());
  ASSERT_TRUE(form.OpenRecentDocument(0));
  ASSERT_NE(form.SelectedNode(), nullptr);
  EXPECT_EQ(form.GetNodePath(form.SelectedNode()), kRoot + "1\\a\\");
}

TEST_F(LocatePathTest, FindButtonHintsNameTheFindText) {
  TMainForm& form = Start();
  struct Case {
    const char* text;
    const char* next;
    const char* prev;
  } cases[] = {{"", "Find Next", "Find Previous"}, {"abc", "Find Next 'abc'", "Find Previous 'abc'"}};
  // While finding is not built the buttons say that instead.
  const bool next = IsCommandBuilt("Menu_FindNextClick"), prev = IsCommandBuilt("Menu_FindPrevClick");
  for (const Case& c : cases) {
    UpdateFindButtonHints(__TFindOptions(c.text));
    EXPECT_EQ(form.Btn_FindNext->toolTip().toStdString(), next ? c.next : kNotAvailableHint);
    EXPECT_EQ(form.Btn_FindPrev->toolTip().toStdString(), prev ? c.prev : kNotAvailableHint);
  }
}

}  // namespace
