// Removing blanks and line breaks from a selected text.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "content/remove_special.h"
#include "support/documents_fixture.h"

namespace {

// Checks the removal of blanks and line breaks twice: RemoveSpecial alone on a table of texts,
// then the editor's menu command with its dialog. The helper switches on one flag through a
// pointer to member, so a table row can test that flag by itself. The dialog test changes options
// that outlive a dialog, so it copies them first and puts them back last.
TRemoveSpecialOptions Only(bool TRemoveSpecialOptions::*option) {
  // All six flags are written out because O{} is not empty: the defaults row shows it already
  // removing text.
  TRemoveSpecialOptions o{false, false, false, false, false, false};
  o.*option = true;
  return o;
}

TEST(RemoveSpecialTest, EachOptionAndTheirOrder) {
  using O = TRemoveSpecialOptions;
  struct Case {
    const char* name;
    QString text;
    TRemoveSpecialOptions options;
    QString expected;
  };
  // With both return flags on, "a\r\rb" becomes "ab"; extra returns alone would leave "a\rb".
  const Case cases[] = {
      {"defaults", "  one\r\r\r\tb  two\r", O{}, "one\rb  two"},
      {"all spaces keep tabs", " a b\tc ", Only(&O::allSpaces), "ab\tc"},
      {"leading takes tabs and drops the last break", "\t a\r  b\r", Only(&O::leadingSpaces), "a\rb"},
      {"leading keeps empty lines", "a\r\r b", Only(&O::leadingSpaces), "a\r\rb"},
      {"tailing", "a \t\rb  ", Only(&O::tailingSpaces), "a\rb"},
      {"extra spaces", "a     b  c", Only(&O::extraSpaces), "a b c"},
      {"all returns", "a\rb\r\rc", Only(&O::allReturns), "abc"},
      {"extra returns", "a\r\r\r\rb\r", Only(&O::extraReturns), "a\rb\r"},
      {"all returns before extra", "a\r\rb", O{false, false, false, false, true, true}, "ab"},
      {"nothing chosen", " a \r\r", O{false, false, false, false, false, false}, " a \r\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoveSpecial(c.text, c.options), c.expected) << c.name;
}

class RemoveSpecialCommandTest : public DocumentsTest {};

TEST_F(RemoveSpecialCommandTest, TheDialogKeepsItsOptionsAfterOkButNotAfterCancel) {
  const std::string path = MakeDocument("rs.ozt", {{"0\\", "First", "  a  b\r\n\r\n  c"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  const TRemoveSpecialOptions before = RememberedRemoveSpecialOptions();
  form.MyRichEdit1->SelectAll();
  // The answer is queued first, because the dialog runs inside the click below.
  prompts_.AnswerDialog(QDialog::Rejected,
                        [](QDialog& d) { d.findChild<QCheckBox*>("CheckBox_AllSpaces")->setChecked(true); });
  form.Menu_EditorRemoveSpecialClick(nullptr);
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "  a  b\r\r  c");
  EXPECT_EQ(RememberedRemoveSpecialOptions(), before);

  form.MyRichEdit1->SelectAll();
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& d) {
    auto& dialog = static_cast<TDlgBox_RemoveSpaceReturn&>(d);
    dialog.CheckBox_ExtraSpaces->setChecked(true);
    dialog.OKBtnClick();
  });
  form.Menu_EditorRemoveSpecialClick(nullptr);
  // Extra spaces shortens the gap between a and b. The leading blanks and the second break go as
  // in the defaults row above.
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "a b\rc");
  EXPECT_TRUE(RememberedRemoveSpecialOptions().extraSpaces);
  TDlgBox_RemoveSpaceReturn next(&form);
  EXPECT_TRUE(next.CheckBox_ExtraSpaces->isChecked());
  // Later tests in the same process would otherwise start with extra spaces on.
  RememberedRemoveSpecialOptions() = before;
}

}  // namespace
