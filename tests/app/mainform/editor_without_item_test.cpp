// The note editor takes typing only where a note can be stored: with no item
// selected, typed text would be shown as a modification that no save stores.
#include <QCloseEvent>

#include "support/documents_fixture.h"

namespace {

class EditorWithoutItemTest : public DocumentsTest {
 protected:
  void TypeIntoEditor(TMainForm& form, const QString& text) {
    form.MyRichEdit1->setFocus();
    QTest::keyClicks(form.MyRichEdit1, text);
    QApplication::processEvents();
  }
  // Typing where no note can keep it: every letter is answered with why.
  void TypeWithoutItem(TMainForm& form, const QString& text) {
    int letters = 0;
    for (QChar c : text)
      if (c.isLetter()) ++letters, prompts_.AnswerMessageBox(IDOK);
    const size_t before = prompts_.asked.size();
    TypeIntoEditor(form, text);
    ASSERT_EQ(prompts_.asked.size(), before + size_t(letters));
    for (size_t i = before; i < prompts_.asked.size(); ++i)
      EXPECT_TRUE(prompts_.asked[i].text.startsWith("Please select an item in the left outline"));
    prompts_.asked.resize(before);
  }
};

TEST_F(EditorWithoutItemTest, AnEmptyDocumentTakesNoTypingAndAsksNothingAtExit) {
  const std::string path = folder_ + "empty.ozt";
  {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TMainFormStartup startup;
  startup.arguments = QStringList{QString::fromStdString(path)};
  form_ = std::make_unique<TMainForm>(nullptr, std::move(startup));
  prompts_.asked.clear();
  TMainForm& form = *form_;
  ASSERT_NE(form.Document(), nullptr);
  ASSERT_EQ(form.SelectedNode(), nullptr);

  TypeWithoutItem(form, "text with no place to go");
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), QString());
  EXPECT_FALSE(form.MyRichEdit1->Modified());
  EXPECT_FALSE(form.IsDocModified());
  EXPECT_EQ(form.MyRichEdit1->statusTip(), QString()) << "the editor claims no note";
  // Closing the window asks nothing: there is nothing that could be saved.
  QCloseEvent close;
  QApplication::sendEvent(&form, &close);
  EXPECT_TRUE(close.isAccepted());
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_TRUE(prompts_.failures.empty()) << (prompts_.failures.empty() ? "" : prompts_.failures[0].toStdString());
}

TEST_F(EditorWithoutItemTest, TypingIsTakenOnlyWhileAnItemIsSelected) {
  const std::string path = MakeDocument("items.ozt", {{"0\\", "First", "first note"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  form.SelectNode(nullptr);
  TypeWithoutItem(form, "lost");
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), QString());
  EXPECT_FALSE(form.IsDocModified());

  // An item selected: the editor is its note's, and typing goes into it.
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  form.MyRichEdit1->moveCursor(QTextCursor::End);
  TypeIntoEditor(form, " kept");
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "first note kept");
  EXPECT_TRUE(form.IsDocModified());
  // Leaving the item stores its note and leaves nothing to type into.
  form.SelectNode(nullptr);
  TypeWithoutItem(form, "lost again");
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), QString());
  ASSERT_TRUE(form.SaveDocument(false));
  EXPECT_FALSE(form.IsDocModified());
  form_.reset();
  const std::string stored = ReadEntry(path, "\\Ventrel\\data\\0\\_~_~_notes.rtf");
  EXPECT_NE(stored.find("first note kept"), std::string::npos) << stored;
  EXPECT_EQ(stored.find("lost"), std::string::npos) << stored;
  EXPECT_TRUE(prompts_.failures.empty()) << (prompts_.failures.empty() ? "" : prompts_.failures[0].toStdString());
}

}  // namespace
