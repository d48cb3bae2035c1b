// A note kept in an outside file, left after another window wrote that file
// while the note was shown: the user keeps the file, replaces it, or saves
// the note elsewhere, and nothing is written over the file unasked.
#include <QTest>
#include <QTextCursor>
#include <QTreeWidgetItem>

#include "controls/my_rich_edit.h"
#include "support/disk_bytes.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"

namespace {

class OutsideNoteChangeTest : public DocumentsTest {};

TEST_F(OutsideNoteChangeTest, AFileAnotherWindowWroteSinceTheNoteWasShownIsReplacedOnlyWhenTheUserSays) {
  const std::string shared = folder_ + "shared.txt";
  const std::string elsewhere = folder_ + "elsewhere.rtf";
  const std::string pathB = folder_ + "b.ozt";
  const std::string pathA = folder_ + "a.ozt";
  {
    TDocBuilder doc(Dvk(), pathB);
    doc.Item("0").Title("shared note").Shortcut("_~_~_notes.rtf", shared);
    doc.Item("1").Title("rest");
    doc.Save();
  }
  {
    TDocBuilder doc(Dvk(), pathA);
    doc.Item("0").Title("A's item").Notes("A's words");
    doc.Save();
  }
  TMainForm& b = Start();
  ASSERT_TRUE(b.OpenDocument(pathB, false, false, false));
  auto a = std::make_unique<TMainForm>(nullptr, TMainFormStartup{});
  ASSERT_TRUE(a->OpenDocument(pathA, false, false, false));
  ASSERT_TRUE(a->SelectNode(a->MyTreeView1->topLevelItem(0)));
  QTreeWidgetItem* note = b.MyTreeView1->topLevelItem(0);
  QTreeWidgetItem* rest = b.MyTreeView1->topLevelItem(1);

  const struct {
    const char* what;
    int answer;
    bool left;            // B left the item
    bool replaced;        // shared.txt holds B's note
    bool savedElsewhere;  // elsewhere.rtf holds B's note
  } cases[] = {
      {"replace it", IDYES, true, true, false},
      {"keep it, save the note elsewhere", IDNO, true, false, true},
      {"keep it, the note stays in the editor", IDCANCEL, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write(shared, "shared words");
    ::unlink(elsewhere.c_str());
    ASSERT_TRUE(b.SelectNode(note));
    ASSERT_EQ(b.MyRichEdit1->toPlainText(), "shared words");
    QTextCursor end = b.MyRichEdit1->textCursor();
    end.movePosition(QTextCursor::End);
    b.MyRichEdit1->setTextCursor(end);
    QTest::keyClicks(b.MyRichEdit1, " typed in B");

    // Window A saves its editor's text onto the file B shows.
    prompts_.asked.clear();
    prompts_.AnswerSaveFile(QString::fromStdString(shared), 1);
    ASSERT_TRUE(a->ExportEditorText(a->MyRichEdit1));
    const std::string fromA = Bytes(shared);
    ASSERT_NE(fromA.find("A's words"), std::string::npos);

    prompts_.asked.clear();
    prompts_.AnswerMessageBox(c.answer);
    if (c.savedElsewhere) prompts_.AnswerSaveFile(QString::fromStdString(elsewhere), 1);
    EXPECT_EQ(b.SelectNode(rest), c.left);
    // Cancel was the answer: nothing more is asked.
    ASSERT_EQ(prompts_.asked.size(), 1u + c.savedElsewhere);
    EXPECT_TRUE(prompts_.asked[0].text.startsWith("' " + QString::fromStdString(shared) +
                                                  " ' has changed since this note was shown"))
        << prompts_.asked[0].text.toStdString();
    EXPECT_EQ(prompts_.asked[0].flags & MB_TYPEMASK, MB_YESNOCANCEL);
    EXPECT_EQ(Bytes(shared), c.replaced ? std::string("shared words typed in B") : fromA);
    EXPECT_EQ(Bytes(elsewhere).find("typed in B") != std::string::npos, c.savedElsewhere);
    EXPECT_EQ(prompts_.Pending(), 0);
    if (!c.left) {
      EXPECT_EQ(b.SelectedNode(), note);
      EXPECT_TRUE(b.MyRichEdit1->Modified());
      EXPECT_TRUE(b.MyRichEdit1->toPlainText().endsWith(" typed in B"));
      // Each leave asks once more, and Cancel keeps the note each time.
      prompts_.asked.clear();
      prompts_.AnswerMessageBox(IDCANCEL);
      EXPECT_FALSE(b.SelectNode(rest));
      EXPECT_EQ(prompts_.asked.size(), 1u);
      EXPECT_EQ(Bytes(shared), fromA);
      EXPECT_TRUE(b.MyRichEdit1->Modified());
      b.MyRichEdit1->SetModified(false);
    }
  }
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  a.reset();
}

// A file nobody wrote since the note was shown is asked about as usual, and
// the note's own write does not count as a change at the next store.
TEST_F(OutsideNoteChangeTest, AFileOnlyThisNoteWroteIsNotTakenForAChangedOne) {
  const std::string shared = folder_ + "shared.txt";
  const std::string path = folder_ + "b.ozt";
  Write(shared, "shared words");
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("shared note").Shortcut("_~_~_notes.rtf", shared);
    doc.Item("1").Title("rest");
    doc.Save();
  }
  TMainForm& b = Start();
  ASSERT_TRUE(b.OpenDocument(path, false, false, false));
  ASSERT_TRUE(b.SelectNode(b.MyTreeView1->topLevelItem(0)));
  bool first = true;
  for (const char* typed : {" one", " two"}) {
    QTextCursor end = b.MyRichEdit1->textCursor();
    end.movePosition(QTextCursor::End);
    b.MyRichEdit1->setTextCursor(end);
    QTest::keyClicks(b.MyRichEdit1, typed);
    prompts_.asked.clear();
    if (first) prompts_.AnswerMessageBox(IDYES);  // "Save your changes into it?", asked once
    first = false;
    ASSERT_TRUE(b.CommitNotes());
    ASSERT_EQ(prompts_.asked.size(), typed[1] == 'o' ? 1u : 0u);
    for (const TPromptRecord& r : prompts_.asked)
      EXPECT_TRUE(r.text.contains("Save your changes into it?")) << r.text.toStdString();
  }
  EXPECT_EQ(Bytes(shared), "shared words one two");
}

}  // namespace
