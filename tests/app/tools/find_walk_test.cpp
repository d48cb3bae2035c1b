// Find, find next and find previous over the outline, answered by scripted
// prompts, and the found list the found-list mode fills.
#include <QApplication>
#include <QFile>
#include <QSplitter>
#include <QToolButton>
#include <functional>

#include "forms/list_view.h"
#include "forms/panel.h"
#include "search_fixture.h"
#include "support/escape_poller_double.h"
#include "tools/find_commands.h"
#include "tools/found_list.h"

namespace {

// Runs a check at every Esc poll of the walk (once per item searched).
class TPollProbe : public TEscapePoller {
 public:
  explicit TPollProbe(std::function<void()> probe) : probe_(std::move(probe)) {}
  // Returning false reports that Esc was not pressed, so the walk goes on after the probe.
  bool PeekEscapeKey(QWidget*) override {
    probe_();
    return false;
  }

 private:
  std::function<void()> probe_;
};

class FindWalkTest : public SearchTest {
 protected:
  // Top: "Alpha" (sub-items "Alpha one", "Alpha two"), "Beta", "Gamma".
  TMainForm& OpenOutline() {
    return OpenBuilt([](TDocBuilder& doc) {
      doc.Item("0").Title("Alpha");
      doc.Item("0\\0").Title("Alpha one");
      doc.Item("0\\1").Title("Alpha two");
      doc.Item("1").Title("Beta");
      doc.Item("2").Title("Gamma");
    });
  }
  // The global request, titles only.
  static __TFindOptions& Request(const char* text, int options = F::kRewind, int scope = F::kInOutline) {
    // Changes the global options in place, since the find commands read them from there. Direction
    // is not reset and keeps what an earlier command left.
    __TFindOptions& r = ConfigOptions.FindOptions;
    r.FindText = text;
    r.Scope = scope;
    r.Options = options;
    return r;
  }
  // The placeholder keeps "nothing selected" apart from an item with an empty title.
  std::string Selected() const {
    TTreeNode* item = form_->SelectedNode();
    return item ? item->text(0).toStdString() : "<none>";
  }
};

TEST_F(FindWalkTest, OrderOfTheOutlineIncludesCollapsedItems) {
  TMainForm& form = OpenOutline();
  std::string forward, backward;
  // A null start gives the first item, and a null result ends the walk.
  for (TTreeNode* n = NextOutlineNode(form.MyTreeView1, nullptr); n; n = NextOutlineNode(form.MyTreeView1, n))
    forward += n->text(0).toStdString() + ";";
  // Backward, the item before "Beta" is "Alpha two", the last one inside the preceding branch, not
  // "Alpha" itself.
  for (TTreeNode* n = PrevOutlineNode(form.MyTreeView1, nullptr); n; n = PrevOutlineNode(form.MyTreeView1, n))
    backward += n->text(0).toStdString() + ";";
  EXPECT_EQ(forward, "Alpha;Alpha one;Alpha two;Beta;Gamma;");
  EXPECT_EQ(backward, "Gamma;Beta;Alpha two;Alpha one;Alpha;");
}

TEST_F(FindWalkTest, FindNextAndPreviousScenarios) {
  TMainForm& form = OpenOutline();
  // F3 with nothing selected searches everything and never offers to wrap.
  ASSERT_TRUE(form.SelectNode(nullptr));
  // The request has Rewind on by default, so it is the missing selection alone that suppresses the
  // question.
  Request("zzz");
  prompts_.AnswerMessageBox(IDOK);
  form.Menu_FindNextClick(nullptr);
  EXPECT_EQ(Asked(), "Search 'zzz' not found.");

  // On the last item: Yes wraps to the first item, the selected one included.
  const struct {
    int answer;
    const char* asked;
    const char* selected;
  } wraps[] = {
      {IDNO, "Search next 'alpha' not found. Do you want to rewind and go on searching? | Search 'alpha' not found.",
       "Gamma"},
      {IDCANCEL, "Search next 'alpha' not found. Do you want to rewind and go on searching?", "Gamma"},
      {IDYES, "Search next 'alpha' not found. Do you want to rewind and go on searching?", "Alpha"},
  };
  for (const auto& w : wraps) {
    // "Gamma" is the last item, so nothing lies ahead and a match can only come after the wrap.
    ASSERT_TRUE(form.SelectNode(Item("2")));
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(w.answer);
    // Declining the wrap brings the "not found" message, which needs an answer of its own; Cancel
    // ends the search without it.
    if (w.answer == IDNO) prompts_.AnswerMessageBox(IDOK);
    Request("alpha");
    form.Menu_FindNextClick(nullptr);
    EXPECT_EQ(Asked(), w.asked);
    EXPECT_EQ(Selected(), w.selected);
  }

  // Find next goes on from the item found.
  prompts_.asked.clear();
  // Relies on the IDYES row being the last in the table: it leaves "Alpha" selected and the
  // request for "alpha" in place.
  form.Menu_FindNextClick(nullptr);
  EXPECT_EQ(Selected(), "Alpha one");
  // Ctrl+F3 on the first item with Rewind off reports at once.
  ASSERT_TRUE(form.SelectNode(Item("0")));
  // "Gamma" does exist in the outline, but nothing precedes the first item, and without Rewind the
  // search may not go round to it.
  Request("Gamma", 0);
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDOK);
  form.Menu_FindPrevClick(nullptr);
  EXPECT_EQ(Asked(), "Search 'Gamma' not found.");
  EXPECT_EQ(ConfigOptions.FindOptions.Direction, F::kUp);
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

TEST_F(FindWalkTest, OneItemNeverAsksToWrap) {
  TMainForm& form = OpenBuilt([](TDocBuilder& doc) { doc.Item("0").Title("Only"); });
  ASSERT_TRUE(form.SelectNode(Item("0")));
  // The selected item's own title matches, yet the search starts behind it, and with a single item
  // there is nothing to wrap to. The result is "not found" despite Rewind.
  Request("Only");
  prompts_.AnswerMessageBox(IDOK);
  form.Menu_FindNextClick(nullptr);
  EXPECT_EQ(Asked(), "Search 'Only' not found.");
}

TEST_F(FindWalkTest, SubItemsOnlyNeverWrapsButFindPreviousWalksEverything) {
  TMainForm& form = OpenOutline();
  ASSERT_TRUE(form.SelectNode(Item("0")));
  // Going forward, the sub-item scope limits the search to the branch of "Alpha", which holds
  // "Alpha two" but not "Gamma".
  Request("Alpha two", F::kRewind, F::kInOutline | F::kInSubNodes);
  form.Menu_FindNextClick(nullptr);
  EXPECT_EQ(Selected(), "Alpha two");
  prompts_.AnswerMessageBox(IDOK);
  Request("Gamma", F::kRewind, F::kInOutline | F::kInSubNodes);
  // The first search moved the selection to "Alpha two", so the starting point has to be set
  // again.
  ASSERT_TRUE(form.SelectNode(Item("0")));
  form.Menu_FindNextClick(nullptr);
  EXPECT_EQ(Asked(), "Search 'Gamma' not found.") << "no wrap-around below the selection";
  EXPECT_EQ(Selected(), "Alpha");
  // Backward the whole outline is walked, with the wrap-around question.
  prompts_.asked.clear();
  // Nothing comes before "Alpha", so the question appears at once; after Yes the walk starts from
  // the end, where "Gamma" is the first item met.
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_FindPrevClick(nullptr);
  EXPECT_EQ(Asked(), "Search previous 'Gamma' not found. Do you want to rewind and go on searching ?");
  EXPECT_EQ(Selected(), "Gamma");
}

TEST_F(FindWalkTest, FoundListModeAsksTheFixedQuestionAndCollectsEveryHit) {
  TMainForm& form = OpenOutline();
  ASSERT_TRUE(form.SelectNode(Item("1")));
  // Every title contains an "a", so the rows show the order of the walk: "Gamma" after the
  // selected "Beta", then the top items, and "Beta" itself last.
  Request("a", F::kRewind | F::kFoundList);
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_FindNextClick(nullptr);
  EXPECT_EQ(Asked(), "Do you want to rewind and go on searching?");
  EXPECT_TRUE(form.IsFoundListVisible());
  // After the selection first, then from the top up to the selection.
  std::string rows;
  for (int i = 0; i < form.ListView2->RowCount(); ++i) {
    QTreeWidgetItem* row = form.ListView2->topLevelItem(i);
    // Column 0 is the running number, 1 the title, 3 the number of matches in the notes, 5 the
    // text searched for and 6 the state, which stays empty until the row is visited.
    for (int c = 0; c < 7; ++c) rows += row->text(c).toStdString() + (c < 6 ? "|" : "\n");
  }
  EXPECT_EQ(rows,
            "1|Gamma|Yes|0|0|a|\n"
            "2|Alpha|Yes|0|0|a|\n"
            "3|Alpha one|Yes|0|0|a|\n"
            "4|Alpha two|Yes|0|0|a|\n"
            "5|Beta|Yes|0|0|a|\n");
  EXPECT_EQ(Selected(), "Beta") << "found-list mode leaves the selection";
  // A second search goes on numbering.
  Request("Gamma", F::kFoundList);
  form.Menu_FindNextClick(nullptr);
  ASSERT_EQ(form.ListView2->RowCount(), 6);
  EXPECT_EQ(form.ListView2->topLevelItem(5)->text(0), "6");
  EXPECT_EQ(form.ListView2->topLevelItem(5)->text(5), "Gamma");
}

TEST_F(FindWalkTest, TheFindDialogTakesTheLanguageFilesFormFont) {
  // A failed ASSERT leaves only this lambda, not the whole case.
  auto write = [&](const std::string& name, const QByteArray& lines) {
    QFile f(QString::fromStdString(folder_ + name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lines);
  };
  // The ini file names the language whose .lcf file holds the font, and both must be on disk
  // before the form starts.
  write("ventrel.ini", "Language.abbr3\t\t=XYZ\r\n");
  write("XYZ.lcf", ".FormFontName\t\t=Courier\r\n.FormFontSize\t\t=14\r\n");
  TMainForm& form = OpenOutline();
  QFont shown;
  // The font is copied inside the callback, while the dialog exists, and rejecting the dialog
  // keeps a search from starting.
  prompts_.AnswerDialog(QDialog::Rejected, [&](QDialog& d) { shown = d.font(); });
  form.Menu_FindClick(nullptr);
  EXPECT_EQ(shown.family(), "Courier");
  EXPECT_EQ(shown.pointSize(), 14);
}

TEST_F(FindWalkTest, EscAsksAfterTheCurrentItemAndNoGoesOn) {
  TMainForm& form = OpenOutline();
  {
    ASSERT_TRUE(form.SelectNode(nullptr));
    TEscapeAfterPolls esc(2);  // while the second item is searched
    TScopedEscapePoller scoped(esc);
    // No answers the question about cancelling; the walk then runs to its end, and the second
    // answer closes the "not found" message.
    prompts_.AnswerMessageBox(IDNO).AnswerMessageBox(IDOK);
    Request("zzz");
    form.Menu_FindNextClick(nullptr);
    EXPECT_EQ(Asked(), "Cancel search ? | Search 'zzz' not found.");
    EXPECT_EQ(esc.polls, 5) << "every item was searched";
  }
  {
    // The request for "zzz" from the block above is still in the global options. Yes stops the
    // walk at the second poll, with three items left unsearched.
    TEscapeAfterPolls esc(2);
    TScopedEscapePoller scoped(esc);
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDYES);
    form.Menu_FindNextClick(nullptr);
    EXPECT_EQ(Asked(), "Cancel search ?") << "Yes ends the search without a message";
    EXPECT_EQ(esc.polls, 2);
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(FindWalkTest, CancelledPasswordEndsTheSearchSilently) {
  TMainForm& form = OpenBuilt([](TDocBuilder& doc) {
    doc.Item("0").Title("Open").Notes("plain");
    doc.Item("1").Title("Locked").Notes("secret words");
    doc.Item("2").Title("After").Notes("secret too");
    doc.FolderPassword("1", "pw");
  });
  const std::string before = Selected();
  prompts_.AnswerPassword("", false);
  // "After" holds the word in notes that need no password. If the walk merely skipped the locked
  // item, the selection would move there.
  Request("secret", F::kRewind, F::kInEditor);
  form.Menu_FindNextClick(nullptr);
  // The password prompt must be the only one: no "not found" message follows the cancel.
  ASSERT_EQ(prompts_.asked.size(), 1u) << Asked();
  EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::Password);
  EXPECT_EQ(Selected(), before);
}

TEST_F(FindWalkTest, LifecycleCommandsRefuseWhileASearchRuns) {
  TMainForm& form = OpenOutline();
  ASSERT_TRUE(form.SelectNode(nullptr));
  int probes = 0;
  // The lambda changes the counter by reference, so the counter is declared first and outlives the
  // probe.
  TPollProbe probe([&] {
    ++probes;
    EXPECT_TRUE(form.IsBusyOrAsking());
    EXPECT_FALSE(form.CloseDocument());
    form.Menu_FindNextClick(nullptr);  // a second find does nothing
  });
  TScopedEscapePoller scoped(probe);
  // The probe runs once for each of the five items, and each refused close uses one answer; the
  // sixth answer is for the final "not found" message.
  for (int i = 0; i < 5; ++i) prompts_.AnswerMessageBox(IDOK);  // each refusal is shown
  prompts_.AnswerMessageBox(IDOK);
  Request("zzz");
  form.Menu_FindNextClick(nullptr);
  // A nested find that really started would poll as well and push the count above five.
  EXPECT_EQ(probes, 5);
  EXPECT_NE(form.Document(), nullptr);
  // The busy state has to end with the search, or later commands would be refused too.
  EXPECT_FALSE(form.IsBusyOrAsking());
}

class FoundListTest : public FindWalkTest {
 protected:
  // Items with notes matches: "One" twice, "Two" once, "Three" none but a title.
  TMainForm& OpenNotes() {
    return OpenBuilt([](TDocBuilder& doc) {
      doc.Item("0").Title("One").Notes("word and word");
      doc.Item("0\\0").Title("Two").Notes("a word");
      doc.Item("1").Title("word three");
    });
  }
  std::string Accessible() const {
    std::string out;
    for (int i = 0; i < form_->ListView2->RowCount(); ++i)
      out += form_->ListView2->topLevelItem(i)->text(6).toStdString() + ";";
    return out;
  }
  // The end position is exclusive: "word" at the start of the notes reads "0-4".
  std::string EditorSelection() const {
    const CHARRANGE r = form_->MyRichEdit1->GetSelection();
    return std::to_string(r.cpMin) + "-" + std::to_string(r.cpMax);
  }
};

TEST_F(FoundListTest, SeekingStepsThroughEveryMatchAndWraps) {
  TMainForm& form = OpenNotes();
  form.Menu_SeekNextFoundClick(nullptr);  // an empty list: nothing happens
  EXPECT_EQ(form.FoundList().Index(), -1);
  Request("word", 0, F::kInOutline | F::kInEditor);
  // Replaces the options with found-list mode alone; without Rewind no wrap question needs an
  // answer.
  ConfigOptions.FindOptions.Options = F::kFoundList;
  form.Menu_FindNextClick(nullptr);
  ASSERT_EQ(form.ListView2->RowCount(), 3);
  // Two matches in the notes of "One" share one row and appear there as a count.
  EXPECT_EQ(form.ListView2->topLevelItem(0)->text(3), "2");
  EXPECT_TRUE(form.Btn_SeekNextFound->isEnabled());
  // There are four stops for three rows, since "One" has two matches; the fifth step shows the
  // wrap to the start.
  const char* expected[] = {"One 0-4", "One 9-13", "Two 2-6", "word three", "One 0-4"};
  for (const char* step : expected) {
    form.Menu_SeekNextFoundClick(nullptr);
    // A match in a title has no range in the editor, so the editor selection is left out of the
    // comparison for that item.
    const std::string shown = Selected() + (Selected() == "word three" ? "" : " " + EditorSelection());
    EXPECT_EQ(shown, step);
  }
  form.Menu_SeekPrevFoundClick(nullptr);
  EXPECT_EQ(Selected(), "word three") << "before the first entry comes the last";
  // Each row has been visited by now, and a visit that finds its match sets the state column.
  EXPECT_EQ(Accessible(), "OK.;OK.;OK.;");
  // Go shows the selected row's first match.
  form.ListView2->setCurrentItem(form.ListView2->topLevelItem(1));
  form.Menu_FoundListGoClick(nullptr);
  EXPECT_EQ(Selected() + " " + EditorSelection(), "Two 2-6");
}

TEST_F(FoundListTest, EachItemHasOneRowPerFindTextHoweverOftenItIsFound) {
  TMainForm& form = OpenNotes();
  ASSERT_TRUE(form.SelectNode(Item("0")));
  Request("word", F::kRewind | F::kFoundList, F::kInOutline | F::kInEditor);
  // The selected item's notes first, the items after it, then from the top
  // up to and with the selected item again; and the same step once more.
  for (int pass = 0; pass < 2; ++pass) {
    // The caret goes back to the start of the notes, so that both passes begin at the same point.
    form.MyRichEdit1->SetSelection(0, 0, false);
    prompts_.AnswerMessageBox(IDYES);
    form.Menu_FindNextClick(nullptr);
    std::string rows;
    for (int i = 0; i < form.ListView2->RowCount(); ++i)
      rows += form.ListView2->topLevelItem(i)->text(0).toStdString() + " " +
              form.ListView2->topLevelItem(i)->text(1).toStdString() + ";";
    // The second pass must not add rows: the same item found for the same text keeps its row and
    // its number.
    EXPECT_EQ(rows, "1 One;2 Two;3 word three;") << "pass " << pass;
  }
  // Seeking visits each notes match once.
  const char* expected[] = {"One 0-4", "One 9-13", "Two 2-6", "word three", "One 0-4"};
  for (const char* step : expected) {
    form.Menu_SeekNextFoundClick(nullptr);
    EXPECT_EQ(Selected() + (Selected() == "word three" ? "" : " " + EditorSelection()), step);
  }
}

TEST_F(FoundListTest, DeletedItemIsOutOfDateAndItsParentSelected) {
  TMainForm& form = OpenNotes();
  Request("word", F::kFoundList, F::kInEditor);
  form.Menu_FindNextClick(nullptr);
  ASSERT_EQ(form.ListView2->RowCount(), 2);
  // The item goes after the list was filled, so its row stays behind and points to nothing until
  // Go looks for it.
  ASSERT_TRUE(form.DeleteBranch(Item("0\\0"), false));
  form.ListView2->setCurrentItem(form.ListView2->topLevelItem(1));
  form.Menu_FoundListGoClick(nullptr);
  EXPECT_EQ(form.ListView2->topLevelItem(1)->text(6), "Out-of-date!");
  EXPECT_EQ(Selected(), "One");
}

TEST_F(FoundListTest, TheToolStripHoldsCloseAtTheTopAndTheSeekButtonsAtTheBottom) {
  TMainForm& form = OpenNotes();
  form.resize(800, 600);
  // The layout gives final positions only once the form is shown and its pending events are
  // processed.
  form.show();
  ShowFoundListPanel(true);
  QApplication::processEvents();
  for (const int height : {140, 300}) {
    // The list gets the wanted height and the upper pane the rest, so the strip is measured both
    // low and tall.
    form.Splitter3->setSizes({form.Splitter3->height() - height, height});
    QApplication::processEvents();
    const QWidget* strip = form.Panel_FoundListTool;
    EXPECT_EQ(form.Btn_CloseFoundList->y(), 2) << height;
    EXPECT_LT(form.Btn_CloseFoundList->geometry().bottom(), form.Btn_SeekPrevFound->y());
    EXPECT_LT(form.Btn_SeekPrevFound->geometry().bottom(), form.Btn_SeekNextFound->y());
    // QRect::bottom() is the last pixel row inside the button. In a strip 100 high the last row is
    // 99 and the button ends at 97, which leaves two free rows as above the close button.
    EXPECT_EQ(form.Btn_SeekNextFound->geometry().bottom(), strip->height() - 3) << "at the bottom edge";
  }
}

TEST_F(FoundListTest, ClearAllAnsweredNoKeepsRowsAndPosition) {
  TMainForm& form = OpenNotes();
  Request("word", F::kFoundList, F::kInEditor);
  form.Menu_FindNextClick(nullptr);
  form.Menu_SeekNextFoundClick(nullptr);
  form.Menu_SeekNextFoundClick(nullptr);
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDNO);
  form.Menu_FoundListClearClick(nullptr);
  EXPECT_EQ(Asked(), "Do you really want to remove all the found entries from list?");
  EXPECT_EQ(form.ListView2->RowCount(), 2);
  // After two steps the index is 1 although both matches lie in the row of "One": it counts
  // matches from 0, not rows.
  EXPECT_EQ(form.FoundList().Index(), 1);
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_FoundListClearClick(nullptr);
  EXPECT_EQ(form.ListView2->RowCount(), 0);
  // An emptied list goes back to -1, the same value as before the first step.
  EXPECT_EQ(form.FoundList().Index(), -1);
  EXPECT_FALSE(form.Btn_SeekNextFound->isEnabled());
  // Closing the document empties and hides the list.
  form.Menu_FindNextClick(nullptr);
  // The list must hold something again, or the checks after closing would prove nothing.
  ASSERT_GT(form.ListView2->RowCount(), 0);
  ASSERT_TRUE(form.CloseDocument());
  EXPECT_EQ(form.ListView2->RowCount(), 0);
  EXPECT_FALSE(form.IsFoundListVisible());
}

}  // namespace

// The notes of the items ahead are read many at once, on several threads:
// each item still gets the matches of its own notes, notes with embedded
// objects and empty notes included, and a protected item asks for its
// password only when the walk reaches it.
TEST_F(FoundListTest, NotesReadAheadFindWhatEachItemHolds) {
  TMainForm& form = OpenBuilt([](TDocBuilder& doc) {
    for (int i = 0; i < 150; ++i) {
      // Ten items form one branch: 30 becomes "3", and 37 becomes "3\7" below it.
      const std::string path = std::to_string(i / 10) + (i % 10 ? "\\" + std::to_string(i % 10) : "");
      auto item = doc.Item(path).Title("Item " + std::to_string(i));
      std::string words;
      // Item i holds i % 4 matches, so neighbours differ and notes handed to the wrong item would
      // show in the counts.
      for (int k = 0; k < i % 4; ++k) words += " word";
      // Item 37 keeps its one match behind an embedded object. Item 51 would have had three, but
      // its notes are empty, so it must get no row.
      if (i == 37)
        item.Notes("{\\rtf1 a{\\object\\objemb{\\*\\objdata 00}}" + words + "}");
      else if (i == 51)
        item.Notes("");
      else
        item.Notes("{\\rtf1 note " + std::to_string(i) + words + "}");
    }
    // The password covers the branch of items 90 to 99, and one answer must do for all ten.
    doc.FolderPassword("9", "pw");
  });
  // With nothing selected the walk starts at the first item, so all 150 are searched without a
  // wrap.
  ASSERT_TRUE(form.SelectNode(nullptr));
  prompts_.AnswerPassword("pw");
  Request("word", F::kFoundList, F::kInEditor);
  form.Menu_FindNextClick(nullptr);
  ASSERT_EQ(prompts_.asked.size(), 1u) << Asked();
  EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::Password);
  std::string rows, expected;
  for (int i = 0; i < form.ListView2->RowCount(); ++i)
    rows += form.ListView2->topLevelItem(i)->text(1).toStdString() + " " +
            form.ListView2->topLevelItem(i)->text(3).toStdString() + ";";
  // Counting upward gives the order of the outline, because each parent comes right before its
  // nine sub-items. Multiples of four have no match and so no row.
  for (int i = 0; i < 150; ++i)
    if (i % 4 != 0 && i != 51) expected += "Item " + std::to_string(i) + " " + std::to_string(i % 4) + ";";
  EXPECT_EQ(rows, expected);
}
