// Keys around the in-place title editor, sent to the real window: Tab ends
// an edit and edits nothing else (what is typed next must not rename the
// item below), Tab from the outline goes on to the note editor, and a
// rename begun by a click gives way to whatever takes the keyboard first.
#include "support/documents_fixture.h"

namespace {

class TitleEditingKeysTest : public DocumentsTest {
 protected:
  QLineEdit* OpenTitleEditor(TMainForm& form) {
    QApplication::processEvents();
    for (QLineEdit* e : form.MyTreeView1->findChildren<QLineEdit*>())
      if (e->isVisible()) return e;
    return nullptr;
  }
  // A key sent where the window sends it: to the widget with the focus.
  void Key(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
    QApplication::processEvents();
  }
  void Type(const QString& text) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
    QApplication::processEvents();
  }
  // The window active with the document open, its first item selected and
  // the outline holding the keyboard.
  TMainForm& StartOnOutline(const std::string& path) {
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    form.MyTreeView1->setFocus();
    return form;
  }
  std::string Title(TMainForm& form, const char* path) {
    TFolderEntry* folder = form.Dvk()->dvk_get_folder(form.Document(), path, false);
    const char* hint = folder ? form.Dvk()->dvk_entry_gethint(reinterpret_cast<_TEntryBase*>(folder)) : nullptr;
    return hint ? hint : "<none>";
  }
};

TEST_F(TitleEditingKeysTest, TabCommitsTheTitleAndEditsNothingElse) {
  const std::string path = MakeDocument("tab.ozt", {{"0\\", "First", ""}, {"1\\", "Second", ""}, {"2\\", "Third", ""}});
  TMainForm& form = StartOnOutline(path);

  for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
    SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
    ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
    form.Menu_RenameNodeClick(nullptr);
    QLineEdit* editor = OpenTitleEditor(form);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    Type("Renamed");
    Key(key);
    EXPECT_EQ(OpenTitleEditor(form), nullptr) << "another title is being edited";
    EXPECT_EQ(Title(form, "\\Ventrel\\data\\1\\"), "Renamed");
    // What the user types next renames nothing.
    Type("oops");
    Key(Qt::Key_Return);
    EXPECT_EQ(Title(form, "\\Ventrel\\data\\0\\"), "First");
    EXPECT_EQ(Title(form, "\\Ventrel\\data\\2\\"), "Third");
    EXPECT_EQ(Outline(form.MyTreeView1), "First\nRenamed\nThird\n");
    QString restore = "Second";
    form.RenameItem(form.MyTreeView1->topLevelItem(1), restore, true);
    form.MyTreeView1->topLevelItem(1)->setText(0, restore);
    form.MyRichEdit1->Clear();
    form.MyRichEdit1->SetModified(false);
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(TitleEditingKeysTest, TabFromTheOutlineGoesToTheNoteEditor) {
  const std::string path = MakeDocument("focus.ozt", {{"0\\", "First", "note"}});
  TMainForm& form = StartOnOutline(path);
  ASSERT_EQ(QApplication::focusWidget(), form.MyTreeView1);
  Key(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form.MyRichEdit1);
}

// A title emptied or blanked shows the hint a new item shows at once, as the
// next load of the outline would; the row never goes blank.
TEST_F(TitleEditingKeysTest, AnEmptiedTitleShowsAsNewItemAtOnce) {
  const std::string path = MakeDocument("empty.ozt", {{"0\\", "First", ""}, {"1\\", "Second", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  for (const char* typed : {"", "   "}) {
    SCOPED_TRACE(std::string("typed '") + typed + "'");
    TTreeNode* item = form.MyTreeView1->topLevelItem(1);
    ASSERT_TRUE(form.SelectNode(item));
    form.Menu_RenameNodeClick(nullptr);
    QLineEdit* editor = OpenTitleEditor(form);
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(item->text(0), "new item");
    EXPECT_EQ(Title(form, "\\Ventrel\\data\\1\\"), "");
    QString back = "Second";
    form.RenameItem(item, back, true);
    item->setText(0, back);
  }
  // The next load shows the same.
  QString none;
  form.RenameItem(form.MyTreeView1->topLevelItem(0), none, true);
  form.ReloadChildren(nullptr);
  EXPECT_EQ(Outline(form.MyTreeView1), "new item\nSecond\n");
  EXPECT_TRUE(prompts_.failures.empty());
}

// A click on the selected item opens its title editor after the double-click
// time. What the user does before then wins: a click into the note, or a key
// in the outline, cancels the rename and the keys go where the user sent them.
TEST_F(TitleEditingKeysTest, AClickRenameGivesWayToWhatTakesTheKeyboardFirst) {
  const std::string path = MakeDocument("click.ozt", {{"0\\", "First", ""}, {"1\\", "Second", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const auto clickSelectedFirst = [&] {
    ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
    form.MyTreeView1->setFocus();
    const QPoint at = form.MyTreeView1->visualItemRect(form.MyTreeView1->topLevelItem(0)).center();
    QTest::mouseClick(form.MyTreeView1->viewport(), Qt::LeftButton, {}, at);
  };
  const auto waitPastTheRenameDelay = [] { QTest::qWait(QApplication::doubleClickInterval() + 150); };
  struct Case {
    const char* name;
    std::function<void()> before;  // what the user does before the delay ends
    bool titleEditorOpens;
  };
  const Case cases[] = {
      {"nothing: the rename opens", [] {}, true},
      {"a click into the note",
       [&] { QTest::mouseClick(form.MyRichEdit1->viewport(), Qt::LeftButton, {}, QPoint(20, 10)); }, false},
      {"a key in the outline", [&] { Key(Qt::Key_Down); }, false},
      {"a key that goes to another control", [&] { QTest::keyClick(form.MyRichEdit1, Qt::Key_Right); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clickSelectedFirst();
    c.before();
    waitPastTheRenameDelay();
    QLineEdit* editor = OpenTitleEditor(form);
    EXPECT_EQ(editor != nullptr, c.titleEditorOpens);
    if (editor) QTest::keyClick(editor, Qt::Key_Escape);
  }
  // The note has the keys typed after clicking into it.
  clickSelectedFirst();
  QTest::mouseClick(form.MyRichEdit1->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
  Type("typed");
  waitPastTheRenameDelay();
  Type("more");
  EXPECT_EQ(OpenTitleEditor(form), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), form.MyRichEdit1);
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "typedmore");
  EXPECT_EQ(Outline(form.MyTreeView1), "First\nSecond\n");
  EXPECT_EQ(Title(form, "\\Ventrel\\data\\0\\"), "First");
  EXPECT_TRUE(prompts_.failures.empty());
}

// F2 and Enter write nothing back; a long title that is edited is stored
// whole; one longer than the line editor is made for is not opened in place,
// and the window says so.
TEST_F(TitleEditingKeysTest, ALongTitleIsWrittenBackWholeOrNotAtAll) {
  const std::string fits(32767, 'a');
  const std::string longer(40000, 'b');
  const std::string path = MakeDocument("long.ozt", {{"0\\", fits, ""}, {"1\\", longer, ""}});
  TMainForm& form = StartOnOutline(path);

  Key(Qt::Key_F2);
  ASSERT_NE(OpenTitleEditor(form), nullptr);
  Key(Qt::Key_Return);
  EXPECT_EQ(Title(form, "\\Ventrel\\data\\0\\"), fits);
  EXPECT_FALSE(form.Dvk()->dvk_ismodified(form.Document())) << "an unchanged title is not written back";

  Key(Qt::Key_F2);
  ASSERT_NE(OpenTitleEditor(form), nullptr);
  Key(Qt::Key_End);
  Type("!");
  Key(Qt::Key_Return);
  EXPECT_EQ(Title(form, "\\Ventrel\\data\\0\\"), fits + "!");

  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  form.MyTreeView1->setFocus();
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDOK);
  Key(Qt::Key_F2);
  EXPECT_EQ(OpenTitleEditor(form), nullptr);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(),
            "The title of this item has 40000 characters: it is too long to edit in place (at most 32767).");
  Key(Qt::Key_Return);
  EXPECT_EQ(Title(form, "\\Ventrel\\data\\1\\"), longer);
  EXPECT_EQ(form.MyTreeView1->topLevelItem(1)->text(0).size(), 40000);
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace

namespace {

// After Undelete mode reloads the outline, the item that looks selected is
// the one commands work on, whatever the clicks; a click that selects an item
// opens no title editor, so Del then deletes the branch, not the title.
TEST_F(TitleEditingKeysTest, TheSelectionShownIsTheSelectionAndAClickThatSelectsNeverRenames) {
  const std::string path = MakeDocument("shown.ozt", {{"0\\", "First", ""}, {"1\\", "Second", ""}});
  TMainForm& form = StartOnOutline(path);
  form.resize(700, 500);
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  form.Menu_AdvancedUndoModeClick(nullptr);
  QApplication::processEvents();

  TMyTreeView* tree = form.MyTreeView1;
  const auto shown = [tree] {
    std::vector<QTreeWidgetItem*> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
      if (tree->selectionModel()->isSelected(tree->indexFromItem(tree->topLevelItem(i))))
        items.push_back(tree->topLevelItem(i));
    return items;
  };
  const auto click = [tree](const QPoint& at) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(QApplication::doubleClickInterval() + 150);
  };
  using Items = std::vector<QTreeWidgetItem*>;
  ASSERT_NE(form.SelectedNode(), nullptr);
  EXPECT_EQ(shown(), Items{form.SelectedNode()});

  // A click on empty space below the items leaves the selection as it is,
  // and shown.
  click(QPoint(tree->viewport()->width() / 2, tree->viewport()->height() - 5));
  EXPECT_EQ(shown(), Items{form.SelectedNode()});
  EXPECT_EQ(form.SelectedNode(), tree->topLevelItem(1));

  // One click on the other item selects it and renames nothing.
  QTreeWidgetItem* first = tree->topLevelItem(0);
  click(tree->visualItemRect(first).center());
  EXPECT_EQ(OpenTitleEditor(form), nullptr) << "a click that selects opened the title editor";
  EXPECT_EQ(form.SelectedNode(), first);
  EXPECT_EQ(shown(), Items{first});
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDNO);
  Key(Qt::Key_Delete);
  ASSERT_EQ(prompts_.asked.size(), 1u) << "Del went to the title";
  EXPECT_EQ(prompts_.asked[0].text.toStdString(), "Do you really want to delete current branch?");
  EXPECT_EQ(Title(form, "\\Ventrel\\data\\0\\"), "First");

  // A click on the item that is selected still renames it.
  click(tree->visualItemRect(first).center());
  QLineEdit* editor = OpenTitleEditor(form);
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
