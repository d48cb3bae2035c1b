// The notes texts a search keeps for the searches after: whatever the user
// does to the document between two searches, a search that uses the kept
// texts finds exactly what a search that reads every note afresh finds.
#include <QTest>
#include <random>

#include "forms/list_view.h"
#include "mainform/document_session.h"
#include "search_fixture.h"
#include "tools/find_commands.h"
#include "tools/found_list.h"

namespace {

class NotesTextCacheTest : public SearchTest {
 protected:
  // Every row of a found-list search from no selection, with what it found.
  std::string FoundListSearch(TMainForm& form, int options, int direction) {
    ClearFoundList(false);
    EXPECT_TRUE(form.SelectNode(nullptr));
    __TFindOptions& request = ConfigOptions.FindOptions;
    request.FindText = "zebra";
    request.Scope = F::kInOutline | F::kInEditor | F::kInFileName | F::kInFileBody;
    request.Options = options | F::kFoundList;
    request.Direction = direction;
    EXPECT_TRUE(form.TriggerCommand(direction == F::kUp ? form.Menu_FindPrev : form.Menu_FindNext));
    std::string rows;
    for (int i = 0; i < form.ListView2->RowCount(); ++i) {
      const __TFoundNode* found = FoundRecordOf(form.ListView2->topLevelItem(i));
      if (!found) continue;
      __TFoundNode copy;
      copy = *found;
      rows += std::string(found->NodePath.c_str()) + (found->TitleMatch ? " title " : " ") + MatchList(copy) + " [" +
              FileList(*found) + "]\n";
    }
    return rows;
  }

  // The same search with the kept texts, and with none (the kept ones are
  // put back afterwards, so that they keep aging over the steps). Where the
  // search without them found each item's entries is what the items
  // remember into the next step.
  void ExpectSameAsUncached(TMainForm& form, int options, int direction, const std::string& step) {
    TNotesTextCache& texts = form.Session().NotesTexts();
    const std::string cached = FoundListSearch(form, options, direction);
    TNotesTextCache kept = std::move(texts);
    texts.Clear();
    const std::string fresh = FoundListSearch(form, options, direction);
    texts = std::move(kept);
    ASSERT_EQ(cached, fresh) << "after " << step;
  }

  std::vector<TTreeNode*> Items(TMainForm& form) {
    std::vector<TTreeNode*> items;
    for (TTreeNode* n = NextOutlineNode(form.MyTreeView1, nullptr); n; n = NextOutlineNode(form.MyTreeView1, n))
      items.push_back(n);
    return items;
  }
};

TEST_F(NotesTextCacheTest, KeptTextsNeverGiveAStaleMatch) {
  TMainForm& form = OpenBuilt([](TDocBuilder& doc) {
    for (int i = 0; i < 6; ++i) {
      auto item = doc.Item(std::to_string(i)).Title("Item " + std::to_string(i));
      item.Notes(i % 2 ? "plain words, a zebra here" : "nothing to see");
      if (i == 2) item.Attach("zebra.txt", "striped", DVK_PACK_STORED, "comment");
    }
  });
  ShowFoundListPanel(true);
  std::mt19937 random(3107);
  auto pick = [&](size_t n) { return size_t(random() % n); };
  const char* words[] = {" zebra", " Zebra", " zeb", "ra", " plain", " ZEBRAS", " stripes", "\n"};
  auto typeWords = [&] {
    for (int w = 1 + int(pick(3)); w > 0; --w) {
      const std::string word = words[pick(8)];
      if (word == "\n")
        QTest::keyClick(form.MyRichEdit1, Qt::Key_Return);
      else
        QTest::keyClicks(form.MyRichEdit1, QString::fromStdString(word));
    }
  };
  int attachments = 0;
  for (int step = 0; step < 300; ++step) {
    std::vector<TTreeNode*> items = Items(form);
    TTreeNode* item = items[pick(items.size())];
    const int action = int(pick(10));
    std::string what;
    switch (action) {
      case 0:
      case 1: {  // typing somewhere in the notes
        what = "typing";
        ASSERT_TRUE(form.SelectNode(item));
        QTextCursor cursor = form.MyRichEdit1->textCursor();
        cursor.setPosition(int(pick(size_t(form.MyRichEdit1->document()->characterCount()))));
        form.MyRichEdit1->setTextCursor(cursor);
        typeWords();
        if (pick(2)) {
          EXPECT_TRUE(form.CommitNotes());  // else the next selection saves it
        }
        break;
      }
      case 2: {  // replacing all of the notes
        what = "replacing the notes";
        ASSERT_TRUE(form.SelectNode(item));
        form.MyRichEdit1->selectAll();
        typeWords();
        break;
      }
      case 3: {  // typing, saving, undoing and saving again
        what = "undo";
        ASSERT_TRUE(form.SelectNode(item));
        form.MyRichEdit1->moveCursor(QTextCursor::End);
        typeWords();
        EXPECT_TRUE(form.CommitNotes());
        form.TriggerCommand(form.Menu_EditorUndo);
        EXPECT_TRUE(form.CommitNotes());
        break;
      }
      case 4: {
        what = "renaming";
        QString title = QString::fromStdString("Item" + std::string(words[pick(8)]));
        form.RenameItem(item, title, true);
        break;
      }
      case 5: {
        what = "adding an item";
        TTreeNode* added = pick(2) ? form.NewChildItem(item) : form.NewSiblingItem(item, true);
        if (added && form.SelectNode(added)) typeWords();
        break;
      }
      case 6: {
        what = "deleting an item";
        if (items.size() > 3) form.DeleteBranch(item, false);
        break;
      }
      case 7: {
        what = "adding an attachment";
        ASSERT_TRUE(form.SelectNode(item));
        const std::string name = std::string(pick(2) ? "zebra" : "file") + std::to_string(attachments++) + ".txt";
        const std::string disk = folder_ + name;
        QFile file(QString::fromStdString(disk));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pick(2) ? "a zebra inside" : "nothing inside");
        file.close();
        bool stopped = false;
        form.AddAttachmentFiles(item, {QString::fromStdString(disk)}, &stopped);
        break;
      }
      case 8: {
        what = "deleting an attachment";
        ASSERT_TRUE(form.SelectNode(item));
        if (form.ListView1->RowCount() == 0) break;
        form.ListView1->clearSelection();
        form.ListView1->topLevelItem(int(pick(size_t(form.ListView1->RowCount()))))->setSelected(true);
        form.DeleteAttachments(false);
        break;
      }
      default: {
        const bool purge = pick(2);
        what = purge ? "saving and purging" : "saving";
        form.SaveDocument(purge);
        break;
      }
    }
    ExpectSameAsUncached(form, pick(2) ? F::kCaseSens : 0, pick(4) ? F::kDown : F::kUp,
                         "step " + std::to_string(step) + ", " + what);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(form.Session().NotesTexts().Count(), 0u);
}

// Find next from the item shown searches its notes in the editor, and comes
// round to its stored notes only after the rewind: those are read with the
// rest all the same, so that Find next again, from the item found, reads no
// note from the package.
TEST_F(NotesTextCacheTest, FindNextKeepsTheNotesOfTheItemItStartedAt) {
  TMainForm& form = OpenBuilt([](TDocBuilder& doc) {
    for (int i = 0; i < 6; ++i) doc.Item(std::to_string(i)).Title("Item").Notes(i == 5 ? "a zebra" : "no match");
  });
  TNotesTextCache& texts = form.Session().NotesTexts();
  __TFindOptions& request = ConfigOptions.FindOptions;
  request = __TFindOptions("zebra", F::kInEditor, F::kRewind, F::kDown);
  ASSERT_TRUE(form.SelectNode(Item("0")));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_FindNext));
  EXPECT_EQ(form.SelectedNode(), Item("5"));
  EXPECT_EQ(texts.Count(), 6u) << "the notes of the item the search started at are kept too";

  prompts_.AnswerMessageBox(IDYES);  // rewind
  ASSERT_TRUE(form.TriggerCommand(form.Menu_FindNext));
  EXPECT_EQ(form.SelectedNode(), Item("5"));
  EXPECT_EQ(Asked(), "Search next 'zebra' not found. Do you want to rewind and go on searching?");
  EXPECT_EQ(texts.Count(), 6u);
}

// A purge frees entries, whose handles may come back as new ones: the
// purged items' texts go with them, the others stay.
TEST_F(NotesTextCacheTest, PurgingAndClosingGiveTheTextsBack) {
  TMainForm& form = OpenBuilt([](TDocBuilder& doc) {
    doc.Item("0").Title("One").Notes("a zebra");
    doc.Item("1").Title("Two").Notes("no match");
    doc.Item("2").Title("Three").Notes("zebra \u1234");
  });
  ShowFoundListPanel(true);
  EXPECT_EQ(FoundListSearch(form, 0, F::kDown), "\\Ventrel\\data\\0\\ (2,7) []\n\\Ventrel\\data\\2\\ (0,5) []\n");
  TNotesTextCache& texts = form.Session().NotesTexts();
  EXPECT_EQ(texts.Count(), 3u);
  EXPECT_EQ(texts.TextBytes(), 15u + 14u);  // Latin-1 text one byte a character, other text two

  ASSERT_TRUE(form.DeleteBranch(Item("2"), false));
  ASSERT_TRUE(form.SaveDocument(false));
  EXPECT_EQ(texts.Count(), 3u) << "in the recycle bin the entries live on";
  ASSERT_TRUE(form.SaveDocument(true));
  EXPECT_EQ(texts.Count(), 2u);
  EXPECT_EQ(texts.TextBytes(), 15u);
  ASSERT_TRUE(form.CloseDocument());
  EXPECT_EQ(texts.Count(), 0u);
  EXPECT_EQ(texts.TextBytes(), 0u);
}

}  // namespace
