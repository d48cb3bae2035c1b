// Removing blanks and line breaks from a selected text.
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

#include "content/remove_space_return.h"
#include "support/documents_fixture.h"
#include "support/title_bar.h"
#include "support/widget_shots.h"

namespace {

TRemoveSpaceReturnOptions Only(bool TRemoveSpaceReturnOptions::*option) {
  TRemoveSpaceReturnOptions o{false, false, false, false, false, false};
  o.*option = true;
  return o;
}

// The dialog is wide enough for its caption in a title bar, in English and
// in a longer translation.
TEST(RemoveSpaceReturnTest, CaptionShowsWhole) {
  TDlgBox_RemoveSpaceReturn dialog(nullptr);
  dialog.adjustSize();
  EXPECT_TRUE(WithTitleBar(dialog).save(ScreenshotPath("remove_special_dialog.png")));
  EXPECT_TRUE(CaptionShowsWhole(dialog)) << dialog.width() << " px for '" << dialog.windowTitle().toStdString() << "'";
  dialog.setWindowTitle("Sonderzeichen und Leerraum entfernen");
  dialog.adjustSize();
  EXPECT_TRUE(CaptionShowsWhole(dialog)) << dialog.width();
}

TEST(RemoveSpaceReturnTest, EachOptionAndTheirOrder) {
  using O = TRemoveSpaceReturnOptions;
  struct Case {
    const char* name;
    QString text;
    TRemoveSpaceReturnOptions options;
    QString expected;
  };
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
  for (const Case& c : cases) EXPECT_EQ(RemoveSpaceReturn(c.text, c.options), c.expected) << c.name;
}

class RemoveSpaceReturnCommandTest : public DocumentsTest {};

TEST_F(RemoveSpaceReturnCommandTest, TheDialogKeepsItsOptionsAfterOkButNotAfterCancel) {
  const std::string path = MakeDocument("rs.ozt", {{"0\\", "First", "  a  b\r\n\r\n  c"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  const TRemoveSpaceReturnOptions before = RememberedRemoveSpaceReturnOptions();
  form.MyRichEdit1->SelectAll();
  prompts_.AnswerDialog(QDialog::Rejected,
                        [](QDialog& d) { d.findChild<QCheckBox*>("CheckBox_AllSpaces")->setChecked(true); });
  form.Menu_EditorRemoveSpecialClick(nullptr);
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "  a  b\r\r  c");
  EXPECT_EQ(RememberedRemoveSpaceReturnOptions(), before);

  form.MyRichEdit1->SelectAll();
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& d) {
    auto& dialog = static_cast<TDlgBox_RemoveSpaceReturn&>(d);
    dialog.CheckBox_ExtraSpaces->setChecked(true);
    dialog.OKBtnClick();
  });
  form.Menu_EditorRemoveSpecialClick(nullptr);
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "a b\rc");
  EXPECT_TRUE(RememberedRemoveSpaceReturnOptions().extraSpaces);
  TDlgBox_RemoveSpaceReturn next(&form);
  EXPECT_TRUE(next.CheckBox_ExtraSpaces->isChecked());
  RememberedRemoveSpaceReturnOptions() = before;
}

}  // namespace
