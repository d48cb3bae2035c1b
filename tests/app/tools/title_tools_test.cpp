// Title tools and stepping: the numbering rule as a pure function, the
// commands against the library, trimming stopped by Esc, stepping in full
// depth-first order, and the expanding guard with a cancelled password.
#include "tools/title_tools.h"

#include <QAction>
#include <QToolButton>
#include <cstdio>

#include "forms/list_view.h"
#include "platform/clock.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/paint_counter.h"
#include "support/escape_poller_double.h"
#include "tools/custom_sort.h"
#include <QCheckBox>
#include <QPushButton>

namespace {

// One row of the numbering table: the number is written between header and tail, and the result
// goes in front of the title once an old number there is dropped.
struct NumberingCase {
  const char* title;
  const char* header;
  const char* tail;
  int number;
  const char* expected;
};

class NumberedTitleTest : public ::testing::TestWithParam<NumberingCase> {};

TEST_P(NumberedTitleTest, ReplacesAnOldNumberOnce) {
  const NumberingCase& c = GetParam();
  EXPECT_EQ(NumberedTitle(c.title, c.header, c.tail, c.number), c.expected);
}

// An old number counts only at the very start and only with the tail right behind its digits. So
// "x (7) " keeps its "(7) " and becomes "(4) x (7) ", and "0x1F. hex" stays whole because an x
// follows the 0. A minus sign goes with the number: "-3. minus" becomes "1. minus".
INSTANTIATE_TEST_SUITE_P(Cases, NumberedTitleTest,
                         ::testing::Values(NumberingCase{"Alpha", "", ". ", 1, "1. Alpha"},
                                           NumberingCase{"1. Alpha", "", ". ", 1, "1. Alpha"},  // a second run
                                           NumberingCase{"7. Beta", "", ". ", 2, "2. Beta"},    // renumbered
                                           NumberingCase{"2024 Plans", "", ". ", 3,
                                                         "3. 2024 Plans"},  // a year is no number
                                           NumberingCase{"(7) x", "(", ") ", 1, "(1) x"},
                                           NumberingCase{"(x", "(", ") ", 1, "(1) x"},  // the header alone goes
                                           NumberingCase{"x (7) ", "(", ") ", 4, "(4) x (7) "},
                                           NumberingCase{"0x1F. hex", "", ". ", 5, "5. 0x1F. hex"},
                                           NumberingCase{"-3. minus", "", ". ", 1, "1. minus"}));

// A name without a dot is kept whole. The time 09:05:59 gives "09:05", so the seconds are cut and
// not rounded up.
TEST(TitleToolsText, FileNameCutAtTheLastDotAndTimestampInTheCLocale) {
  EXPECT_EQ(FileNameTitle("report.final.txt"), "report.final");
  EXPECT_EQ(FileNameTitle("README"), "README");
  // The short formats of the C locale the tests run in, without seconds.
  EXPECT_EQ(TitleTimestamp(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 59))), "4 Mar 2026 09:05");
}

// The tests run commands through their menu actions, then compare two sides that can differ: the
// titles stored in the document, read by HintOf, and the rows of the outline, read by Find and
// Outline.
class TitleToolsTest : public DocumentsTest {
 protected:
  // Builds and saves the document in an inner block, so the builder is gone before the window
  // opens the same path. It does not call show(); a test that counts paints must do that itself.
  TMainForm& Open(const std::function<void(TDocBuilder&)>& build) {
    const std::string path = folder_ + "titles.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      build(doc);
      doc.Save();
    }
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    return form;
  }
  // Matches the text a row shows, at any depth, and gives null when there is none. With
  // ShowDvkPath set the rows show entry names, so a search by title no longer works and the tests
  // take rows by index.
  TTreeNode* Find(const QString& text) {
    auto found = form_->MyTreeView1->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  std::string HintOf(const std::string& path) {
    TFolderEntry* folder = Dvk().dvk_get_folder(form_->Document(), (kDocRoot + path).c_str(), false);
    const char* hint = folder ? Dvk().dvk_entry_gethint(reinterpret_cast<_TEntryBase*>(folder)) : nullptr;
    return hint ? hint : "<none>";
  }
  // Triggering a disabled action does nothing, so the window's state is brought up to date first.
  // Prompts come up inside trigger(), which is why callers set the answers before Run. A failed
  // ASSERT here leaves only Run, not the calling test.
  void Run(const char* action) {
    QAction* a = form_->findChild<QAction*>(action);
    ASSERT_NE(a, nullptr);
    form_->UpdateUIState();
    a->trigger();
  }
};

TEST_F(TitleToolsTest, NumberingTwiceGivesTheSameTitlesAndShowsEntryNamesWhenAsked) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("p").Title("P");
    doc.Item("p\\a").Title("Alpha");
    // The blanks around the title are dropped when it is numbered, giving "2. Beta", and the empty
    // title below becomes "3. new item".
    doc.Item("p\\b").Title("  Beta  ");
    doc.Item("p\\c").Title("");
  });
  ASSERT_TRUE(form.SelectNode(Find("P")));
  // The second pass starts from "1. Alpha" and must drop that number before adding its own, or the
  // title would grow to "1. 1. Alpha".
  for (int run = 0; run < 2; ++run) {
    prompts_.AnswerMessageBox(IDYES);
    Run("Menu_NumberItems");
    EXPECT_EQ(HintOf("p\\a"), "1. Alpha");
    EXPECT_EQ(HintOf("p\\b"), "2. Beta");
    EXPECT_EQ(HintOf("p\\c"), "3. new item");
    EXPECT_EQ(Outline(form.MyTreeView1), "P\n  1. Alpha\n  2. Beta\n  3. new item\n");
  }
  // With entry names shown the titles are stored and the names stay.
  ConfigOptions.TreeView.ShowDvkPath = true;
  ConfigOptions.numbering.start = 10;
  // The rows take up the entry names only when they are reloaded. The top row then reads "p", not
  // "P", so it is selected by index.
  form.ReloadChildren(nullptr);
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  prompts_.AnswerMessageBox(IDYES);
  Run("Menu_NumberItems");
  EXPECT_EQ(HintOf("p\\a"), "10. Alpha");
  EXPECT_EQ(Outline(form.MyTreeView1), "p\n  a\n  b\n  c\n");
  // No is no change.
  prompts_.AnswerMessageBox(IDNO);
  // With the start back at 1, a command that ignored the No would store "1. Alpha", so the
  // unchanged "10. Alpha" proves that nothing was written.
  ConfigOptions.numbering.start = 1;
  Run("Menu_NumberItems");
  EXPECT_EQ(HintOf("p\\a"), "10. Alpha");
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(TitleToolsTest, TimestampAndFileNameReplaceTheWholeTitle) {
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("a").Title("Old").Attach("plan.v2.txt", "x"); });
  // The clock stands still for the whole test, so the expected stamp can be worked out from the
  // same moment.
  TScopedClock clock([] { return QDateTime(QDate(2026, 12, 18), QTime(4, 30)); });
  ASSERT_TRUE(form.SelectNode(Find("Old")));
  prompts_.AnswerMessageBox(IDYES);
  Run("Menu_TimestampTitle");
  EXPECT_EQ(HintOf("a"), TitleTimestamp(QDateTime(QDate(2026, 12, 18), QTime(4, 30))).toStdString());
  EXPECT_EQ(form.SelectedNode()->text(0).toStdString(), HintOf("a"));

  // The attachment's row, as the attachment list shows it.
  if (form.ListView1->topLevelItemCount() == 0) form.ListView1->addTopLevelItem(new QTreeWidgetItem({"plan.v2.txt"}));
  form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
  prompts_.AnswerMessageBox(IDYES);
  Run("Menu_FilenameToTitle");
  EXPECT_EQ(HintOf("a"), "plan.v2");
  // The question shows the title as it will be stored, "plan.v2", with only the part from the last
  // dot removed.
  EXPECT_EQ(prompts_.asked.back().text.toStdString(),
            "This will apply file name 'plan.v2' to node title. Are you sure?");
}

TEST_F(TitleToolsTest, TrimmingIsRecursiveStopsQuietlyOnEscAndKeepsEntryNames) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title(" A ");
    doc.Item("a\\b").Title("  B");
    doc.Item("a\\b\\c").Title("C  ");
    doc.Item("a\\d").Title(" D");
  });
  ConfigOptions.TreeView.ShowDvkPath = true;
  form.ReloadChildren(nullptr);
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  {
    // Esc arrives at the third poll: A and B are trimmed, C and D are not.
    TEscapeAfterPolls esc(3);
    // The replaced poller lasts to the end of this block, so the second run below is not
    // interrupted and trims what the first one left.
    TScopedEscapePoller scoped(esc);
    prompts_.AnswerMessageBox(IDYES);
    Run("Menu_RemoveTitleSpace");
  }
  EXPECT_EQ(HintOf("a"), "A");
  EXPECT_EQ(HintOf("a\\b"), "B");
  EXPECT_EQ(HintOf("a\\b\\c"), "C  ");
  EXPECT_EQ(HintOf("a\\d"), " D");
  // The one prompt is the question before the command, which was answered Yes.
  EXPECT_EQ(prompts_.asked.size(), 1u) << "no message after Esc";
  prompts_.AnswerMessageBox(IDYES);
  Run("Menu_RemoveTitleSpace");
  EXPECT_EQ(HintOf("a\\b\\c"), "C");
  EXPECT_EQ(HintOf("a\\d"), "D");
  // The titles have changed in the document, but the rows must go on showing entry names.
  EXPECT_EQ(Outline(form.MyTreeView1), "a\n  b\n    c\n  d\n");
}

TEST_F(TitleToolsTest, SteppingWalksTheWholeOutlineDepthFirst) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\b").Title("B");
    doc.Item("a\\b\\c").Title("C");
    doc.Item("d").Title("D");
  });
  form.UpdateUIState();
  std::string down, up;
  ASSERT_TRUE(form.SelectNode(Find("A")));
  // The title is read before each click, so the fourth click falls on D, the last item, and must
  // not move. Going from C to D climbs two levels at once.
  for (int i = 0; i < 4; ++i) {
    down += form.SelectedNode()->text(0).toStdString();
    form.Btn_GoDown->click();
  }
  EXPECT_EQ(down, "ABCD");
  EXPECT_EQ(form.SelectedNode(), Find("D")) << "the last item stays";
  // Here the click comes before the reading. From D the step goes to C, the deepest item before
  // it, not to its sibling A; the fourth click finds nothing above A and stays there.
  for (int i = 0; i < 4; ++i) {
    form.Btn_GoUp->click();
    up += form.SelectedNode()->text(0).toStdString();
  }
  EXPECT_EQ(up, "CBAA");
}

TEST_F(TitleToolsTest, AProtectedItemWhosePromptIsCancelledStaysCollapsed) {
  Open([](TDocBuilder& doc) {
    doc.Item("a").Title("A");
    doc.Item("a\\b").Title("B");
    doc.FolderPassword("a", "fp");
  });
  // The false cancels the prompt that expanding brings up. The cancelled try must not be
  // remembered: the next one asks again and opens the item with the right password.
  prompts_.AnswerPassword("", false);
  Find("A")->setExpanded(true);
  EXPECT_FALSE(Find("A")->isExpanded());
  prompts_.AnswerPassword("fp");
  Find("A")->setExpanded(true);
  EXPECT_TRUE(Find("A")->isExpanded());
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(TitleToolsTest, SortingByTitleAndTimeAgainstTheLibrary) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("p").Title("P");
    doc.Item("p\\1").Title("b");
    doc.Item("p\\2").Title("C");
    doc.Item("p\\2\\x").Title("z");
    doc.Item("p\\2\\y").Title("y");
    doc.Item("p\\3").Title("a");
  });
  TTreeNode* p = Find("P");
  p->setExpanded(true);
  ASSERT_TRUE(form.SelectNode(p));
  // Key 0 sorts by title and 1 by creation time; order 0 is ascending and 1 descending. The cast
  // is unchecked, so the next dialog to open must be the sort dialog.
  auto sortWith = [&](int key, int order, bool caseSensitive, bool recursive) {
    prompts_.AnswerDialog(QDialog::Accepted, [=](QDialog& dialog) {
      auto& d = static_cast<TDlgBox_CustomSort&>(dialog);
      d.SetSortKey(key);
      d.SetSortOrder(order);
      d.CheckBox_Case->setChecked(caseSensitive);
      d.CheckBox_Recurse->setChecked(recursive);
      d.OKBtn->click();
    });
    Run("Menu_SortOutline");
  };
  sortWith(0, 0, false, false);
  // Without recursion the children of C keep the order they were created in, z before y.
  EXPECT_EQ(Outline(form.MyTreeView1), "P\n  a\n  b\n  C\n    z\n    y\n");
  EXPECT_TRUE(Find("P")->isExpanded());
  sortWith(0, 0, true, true);  // capitals first, and below too
  EXPECT_EQ(Outline(form.MyTreeView1), "P\n  C\n    y\n    z\n  a\n  b\n");
  sortWith(1, 0, true, false);  // creation order; the hidden case box keeps its state
  // Only the direct children go back to creation order. Those of C stay y, z from the recursive
  // sort before, as this run does not go below.
  EXPECT_EQ(Outline(form.MyTreeView1), "P\n  b\n  C\n    y\n    z\n  a\n");
  sortWith(1, 1, true, false);
  EXPECT_EQ(Outline(form.MyTreeView1), "P\n  a\n  C\n    y\n    z\n  b\n");
  // The dialog starts with the last choices OK'd; the case box shows for
  // titles only.
  prompts_.AnswerDialog(QDialog::Rejected, [](QDialog& dialog) {
    auto& d = static_cast<TDlgBox_CustomSort&>(dialog);
    EXPECT_EQ(d.SortKey(), 1);
    EXPECT_EQ(d.SortOrder(), 1);
    EXPECT_TRUE(d.CheckBox_Case->isHidden());
    d.SetSortKey(0);
    EXPECT_FALSE(d.CheckBox_Case->isHidden());
    EXPECT_TRUE(d.CheckBox_Case->isChecked());
  });
  Run("Menu_SortOutline");
  // The cancelled dialog had its key switched to 0, so a 1 here shows that only OK stores the
  // choices.
  EXPECT_EQ(TDlgBox_CustomSort::Remembered().key, 1) << "Cancel keeps the choices";
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(TitleToolsTest, SortingAndNumberingRepaintTheOutlineOnce) {
  // Enough sub-items for a scroll bar: reloading them item by item would
  // hide and show it and paint the outline again.
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("p").Title("P");
    for (int i = 0; i < 60; ++i) {
      char title[8];
      // As 7 and 60 share no factor, each number from 00 to 59 comes up once, but out of order:
      // T00, T07, T14 and so on. The leading zero makes text order the same as number order.
      std::snprintf(title, sizeof title, "T%02d", (i * 7) % 60);
      doc.Item("p\\" + std::to_string(i)).Title(title);
    }
  });
  form.resize(800, 600);
  form.show();
  Find("P")->setExpanded(true);
  ASSERT_TRUE(form.SelectNode(Find("P")));
  // The paints of showing and expanding are worked off here, so they are not counted against the
  // commands.
  QApplication::processEvents();
  // The answer is a function so that it is set just before its own command. The order of the cases
  // matters: numbering runs on the outline sorted downward, which is why it expects "1. T59".
  struct Case {
    const char* command;
    std::function<void()> answer;
    const char* first;  // the first sub-item's title after the command
  } cases[] = {
      {"Menu_SortOutline",
       [&] {
         prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& dialog) {
           auto& d = static_cast<TDlgBox_CustomSort&>(dialog);
           d.SetSortKey(0);
           d.SetSortOrder(1);
           d.CheckBox_Recurse->setChecked(false);
           d.OKBtn->click();
         });
       },
       "T59"},
      {"Menu_NumberItems", [&] { prompts_.AnswerMessageBox(IDYES); }, "1. T59"},
  };
  for (const Case& c : cases) {
    int paints = 0;
    {
      TPaintCounter counter(form.MyTreeView1->viewport());
      c.answer();
      Run(c.command);
      // Repaints wait in the event queue, so they must be handled while the counter still exists.
      QApplication::processEvents();
      paints = counter.paints;
    }
    EXPECT_EQ(paints, 1) << c.command;
    EXPECT_EQ(Find("P")->child(0)->text(0).toStdString(), c.first) << c.command;
    EXPECT_TRUE(Find("P")->isExpanded()) << c.command;
  }
  // A row whose text was set (as an edit in place sets it) shows the
  // numbered title too.
  Find("P")->child(1)->setText(0, "edited");
  prompts_.AnswerMessageBox(IDYES);
  Run("Menu_NumberItems");
  // The word "edited" was only in the row. The document still held "2. T58", whose number is
  // replaced by the same one, and the row must show that title again.
  EXPECT_EQ(Find("P")->child(1)->text(0).toStdString(), "2. T58");
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(TitleToolsTest, AFailedSortStillReloadsTheOutline) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("p").Title("P");
    doc.Item("p\\1").Title("b");
    doc.Item("p\\2").Title("a");
  });
  TTreeNode* p = Find("P");
  ASSERT_TRUE(form.SelectNode(p));
  // The outline's text of a child is changed behind the document's back;
  // the reload shows the document's titles again.
  p->child(0)->setText(0, "stale");
  // The library's sort by title is swapped for one that only reports failure. The document's order
  // stays b, a, and "stale" can vanish only through a reload.
  form.Dvk()->dvk_folder_sortbyhint = [](TFolderEntry*, bool, bool, bool) -> int32_t { return -1; };
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& dialog) {
    // The dialog opens with the choices last OK'd, which may be by time. Key 0 makes sure the
    // command reaches the replaced function.
    static_cast<TDlgBox_CustomSort&>(dialog).SetSortKey(0);
    static_cast<TDlgBox_CustomSort&>(dialog).OKBtn->click();
  });
  Run("Menu_SortOutline");
  EXPECT_EQ(Outline(form.MyTreeView1), "P\n  b\n  a\n");
}

}  // namespace
