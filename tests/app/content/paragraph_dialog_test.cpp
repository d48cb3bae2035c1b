// The paragraph dialog: what it shows for a paragraph, what OK writes, and
// the page it remembers.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>

#include "content/paragraph_dialog.h"
#include "support/rich_edit_fixture.h"
#include <gtest/gtest.h>

namespace {

// Builds the paragraph dialog on a real editor without showing it: a test sets attributes on the
// editor's paragraph, changes the dialog's controls, calls the OK handler and reads the same
// paragraph back. The remembered page is shared by all dialog objects, so the fixture resets it
// along with the text and the caret. The last test needs no editor and checks only how a language
// list is split.
class ParagraphDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    edit->WideSetText("one\rtwo");
    edit->SetSelection(0, 0, false);
    TDlgBox_Paragraph::RememberedPage() = 0;
  }
  EditorFixture edit;
};

TEST_F(ParagraphDialogTest, TheLineSpacingRuleIsShownByItsNearestName) {
  struct Case {
    TLineSpacingRule rule;
    double value;
    const char* shown;
    const char* valueText;
    bool valueEnabled;
  };
  // A multiple with a name of its own, such as 1.5 or 2, shows that name and locks the value; 1.2
  // has none, so it falls back to "Multiple" with the value open to change. The text drops
  // needless decimals: 2.0 reads "2".
  const Case cases[] = {{lsMultiple, 1.5, "One and half", "1.5", false},
                        {lsMultiple, 1.2, "Multiple", "1.2", true},
                        {lsMultiple, 2.0, "Double", "2", false},
                        {lsSpecified, 14, "Specified", "14", true}};
  for (const Case& c : cases) {
    edit->Paragraph().SetLineSpacing(c.rule, c.value);
    TDlgBox_Paragraph dialog(nullptr, edit.edit.get());
    EXPECT_EQ(dialog.CBox_LineSpacing->currentText(), c.shown) << c.value;
    EXPECT_EQ(dialog.Edit_LineSpacingValue->text(), c.valueText) << c.value;
    EXPECT_EQ(dialog.UpDown_LineSpacing->isEnabled(), c.valueEnabled) << c.value;
  }
}

TEST_F(ParagraphDialogTest, OkWritesOnlyWhatChanged) {
  edit->Paragraph().SetSpaceBefore(6);
  edit->Paragraph().SetAlignment(paCenter);
  TDlgBox_Paragraph dialog(nullptr, edit.edit.get());
  EXPECT_EQ(dialog.CBox_Alignment->currentText(), "Center");
  dialog.Edit_Fore->clear();  // emptied: left alone
  dialog.Edit_Rear->setText("4");
  dialog.CBox_Alignment->setCurrentIndex(0);    // "Left Justify"
  dialog.CBox_LineSpacing->setCurrentIndex(3);  // "At least"
  dialog.Edit_LineSpacingValue->setText("9");
  dialog.Edit_First->setText("10");
  // The dialog takes both indents from the margin, while the paragraph keeps the left one relative
  // to its first line: 30 typed here with 10 above is stored as 30 - 10 = 20.
  dialog.Edit_Left->setText("30");
  dialog.CBox_Numbering->setCurrentIndex(2);  // arabic
  dialog.OKBtnClick();
  TMyParaAttributes& p = edit->Paragraph();
  EXPECT_EQ(p.SpaceBefore(), 6);
  EXPECT_EQ(p.SpaceAfter(), 4);
  EXPECT_EQ(p.Alignment(), paLeftJustify);
  EXPECT_EQ(p.LineSpacingRule(), lsSpecifiedOrMore);
  EXPECT_EQ(p.LineSpacing(), 0);
  EXPECT_EQ(p.FirstIndent(), 10);
  EXPECT_EQ(p.LeftIndent(), 20);
  EXPECT_EQ(p.Numbering(), nsArabicNumbers);
  EXPECT_EQ(p.NumberingStart(), 1);
}

TEST_F(ParagraphDialogTest, ThePageIsRememberedAfterOkOnly) {
  {
    TDlgBox_Paragraph dialog(nullptr, edit.edit.get());
    dialog.ListView1->setCurrentRow(4);
    EXPECT_EQ(dialog.Notebook1->currentIndex(), 4);
    // Selecting the row has already turned the page, so only the cancel keeps it from being
    // remembered.
    dialog.reject();
  }
  EXPECT_EQ(TDlgBox_Paragraph::RememberedPage(), 0);
  {
    TDlgBox_Paragraph dialog(nullptr, edit.edit.get());
    dialog.ListView1->setCurrentRow(4);
    dialog.OKBtnClick();
  }
  TDlgBox_Paragraph again(nullptr, edit.edit.get());
  EXPECT_EQ(again.Notebook1->currentIndex(), 4);
  EXPECT_EQ(again.ListView1->currentItem()->text(), "Alignment");
}

TEST(ParagraphDialogListTest, LanguageListsKeepEmptyPiecesAndDropAnEmptyEnd) {
  // A leading comma yields an empty first piece, but a trailing one adds nothing: "a,,b," gives
  // three pieces, not four.
  EXPECT_EQ(SplitLanguageList(",Bullet-X"), QStringList({"", "Bullet-X"}));
  EXPECT_EQ(SplitLanguageList("a,,b,"), QStringList({"a", "", "b"}));
}

}  // namespace
