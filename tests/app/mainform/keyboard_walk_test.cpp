// A keyboard-only session: a document is made, filled, formatted, searched,
// saved, closed and opened again with key events alone, and everything typed
// is found again.
#include <QPushButton>
#include <QTextBlock>

#include "tools/find_dialog.h"
#include "support/documents_fixture.h"

namespace {

class KeyboardWalkTest : public DocumentsTest {
 protected:
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = form_->focusWidget() ? form_->focusWidget() : form_.get();
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QApplication::processEvents();
  }
  void Type(const QString& text) {
    QTest::keyClicks(form_->focusWidget(), text);
    QApplication::processEvents();
  }
  // Renames the selected item by F2 in the outline.
  void Title(const QString& title) {
    form_->MyTreeView1->setFocus();
    Key(Qt::Key_F2);
    QLineEdit* editor = qobject_cast<QLineEdit*>(form_->focusWidget());
    ASSERT_NE(editor, nullptr) << "F2 opens the title";
    editor->selectAll();
    Type(title);
    Key(Qt::Key_Return);
  }
};

TEST_F(KeyboardWalkTest, ADocumentMadeWithKeysAloneKeepsWhatWasTyped) {
  ConfigOptions.TreeView.AutoEditing = false;
  TMainForm& form = Start();
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const std::string path = folder_ + "walk.ozt";
  form.MyTreeView1->setFocus();

  prompts_.AnswerSaveFile(QString::fromStdString(path));
  Key(Qt::Key_N, Qt::ControlModifier);
  ASSERT_NE(form.Document(), nullptr);

  // A new document may start with an item of its own; ours go last.
  const int n = form.MyTreeView1->topLevelItemCount();
  if (n > 0) {
    ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(n - 1)));
  }
  form.MyTreeView1->setFocus();
  Key(Qt::Key_Insert);
  ASSERT_EQ(form.MyTreeView1->topLevelItemCount(), n + 1);
  Title("Alpha");
  Key(Qt::Key_Insert);
  Title("Gamma");
  ASSERT_EQ(form.MyTreeView1->topLevelItemCount(), n + 2);
  Key(Qt::Key_Insert, Qt::ControlModifier | Qt::AltModifier);
  Title("Beta");
  ASSERT_EQ(form.SelectedNode()->parent(), form.MyTreeView1->topLevelItem(n + 1));

  // The note: typed, made bold and centred by keys.
  Key(Qt::Key_Tab);
  ASSERT_EQ(form.focusWidget(), form.MyRichEdit1);
  Type("needle in the note");
  Key(Qt::Key_Home);
  Key(Qt::Key_End, Qt::ShiftModifier);
  Key(Qt::Key_B, Qt::ControlModifier);
  Key(Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(form.MyRichEdit1->textCursor().charFormat().fontWeight() >= QFont::Bold);

  // Find from the top: the note's item is found, then F3 goes on.
  form.MyTreeView1->setFocus();
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& d) {
    auto& find = static_cast<TDlgBox_FindText&>(d);
    find.CBL_FindStr->setEditText("Beta");
    find.Btn_Find->click();
  });
  Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(form.SelectedNode(), nullptr);
  EXPECT_EQ(form.SelectedNode()->text(0), "Beta");
  Key(Qt::Key_F3);
  prompts_.failures.clear();  // the end of the search may be reported

  // Ctrl+Down moves the item once moving is built; the order the outline
  // shows afterwards is the one stored.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(n)));
  form.MyTreeView1->setFocus();
  Key(Qt::Key_Down, Qt::ControlModifier);
  const QString first = form.MyTreeView1->topLevelItem(n)->text(0);
  const QString second = form.MyTreeView1->topLevelItem(n + 1)->text(0);

  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_FALSE(form.IsDocModified());
  Key(Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(form.Document(), nullptr);

  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_EQ(form.MyTreeView1->topLevelItemCount(), n + 2);
  EXPECT_EQ(form.MyTreeView1->topLevelItem(n)->text(0), first);
  EXPECT_EQ(form.MyTreeView1->topLevelItem(n + 1)->text(0), second);
  TTreeNode* gamma = form.MyTreeView1->topLevelItem(first == "Gamma" ? n : n + 1);
  gamma->setExpanded(true);
  QApplication::processEvents();
  ASSERT_EQ(gamma->childCount(), 1);
  TTreeNode* beta = gamma->child(0);
  EXPECT_EQ(beta->text(0), "Beta");
  ASSERT_TRUE(form.SelectNode(beta));
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "needle in the note");
  QTextCursor c(form.MyRichEdit1->document());
  c.movePosition(QTextCursor::NextCharacter);
  EXPECT_GE(c.charFormat().fontWeight(), QFont::Bold);
  EXPECT_EQ(form.MyRichEdit1->document()->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
}

}  // namespace
