// The options dialog on a settings object of its own: what it shows, what OK
// writes back, what Cancel leaves, and the buttons that act at once.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "content/font_dialog.h"
#include "foundation/config_options.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"
#include "support/widget_shots.h"
#include "tools/options_dialog.h"

namespace {

// Each test has its own settings and its own scripted answers. A dialog reads the settings when it
// is built and writes them back on OK, so the tests compare options_ before and after, or open a
// further dialog on the same settings to see what was stored.
class OptionsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    options_.SetDefaultOptions();
    // The last page is static and outlives both dialog and fixture. It is reset before and after
    // each test, so that no test opens on a tab another one left.
    TDlgBox_Options::LastPageIndex = 0;
  }
  void TearDown() override { TDlgBox_Options::LastPageIndex = 0; }

  TConfigOptions options_;
  TScriptedPrompts prompts_;
  // Declared after prompts_, because it is built from it and must be destroyed before it.
  TScopedPromptService scoped_{prompts_};
};

// Leading blanks are skipped and reading stops at the first character that does not fit: "
// 7.25min" gives 7.25, and "2,5" gives 2 because a comma is no decimal point. Text without a
// number gives 0. The sign is kept, so "-3" comes back as -3 and is not raised to a valid interval
// here.
TEST(IntervalTextTest, ReadsAsTheCLibraryDoesWithAPoint) {
  const struct {
    const char* text;
    double minutes;
  } cases[] = {{"2.5", 2.5}, {"15", 15}, {"  7.25min", 7.25}, {"abc", 0},    {"", 0},
               {"-3", -3},   {"+4", 4},  {"2,5", 2},          {"1e3", 1000}, {".5", 0.5}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseIntervalText(c.text), c.minutes) << c.text;
  EXPECT_EQ(IntervalText(15), "15");
  EXPECT_EQ(IntervalText(2.5), "2.5");
  EXPECT_EQ(IntervalText(0.1), "0.1");
}

TEST_F(OptionsDialogTest, EverySettingItShowsRoundTrips) {
  // Flip every check box's setting away from its default, then OK without
  // touching anything: the settings are what they were.
  TDlgBox_Options first(nullptr, &options_);
  // findChildren also searches the nested tab pages, so boxes on pages that were never shown are
  // flipped too.
  for (QCheckBox* box : first.findChildren<QCheckBox*>()) box->setChecked(!box->isChecked());
  first.Edit_AutoSaveInterval->setText("2.5");
  first.OKBtnClick();
  const bool loadLast = options_.reopen.LoadLast;

  // Built from the settings the first dialog wrote. Its OK stores them again untouched, so a
  // setting that is read one way and written another would change here.
  TDlgBox_Options second(nullptr, &options_);
  second.OKBtnClick();
  EXPECT_EQ(options_.reopen.LoadLast, loadLast);
  EXPECT_DOUBLE_EQ(options_.DataSafe.IntervalAutoSave, 2.5);
  for (QCheckBox* box : second.findChildren<QCheckBox*>()) {
    TDlgBox_Options third(nullptr, &options_);
    // Boxes are matched by object name, so each check box needs a name of its own.
    QCheckBox* same = third.findChild<QCheckBox*>(box->objectName());
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(same->isChecked(), box->isChecked()) << box->objectName().toStdString();
  }
  // Every box shows its setting: the flipped values differ from the defaults.
  TConfigOptions defaults;
  defaults.SetDefaultOptions();
  TDlgBox_Options fresh(nullptr, &defaults);
  // The loop above cannot catch a box that is never stored, because the second and third dialog
  // would both show its default. Here such a box equals its default and fails. A box that is off
  // by default must now be on, and the other way round.
  for (QCheckBox* box : second.findChildren<QCheckBox*>())
    EXPECT_NE(fresh.findChild<QCheckBox*>(box->objectName())->isChecked(), box->isChecked())
        << box->objectName().toStdString();
  // Pins the number of boxes, so the loops cannot pass by finding none. Adding or removing a check
  // box means changing this number.
  EXPECT_EQ(second.findChildren<QCheckBox*>().size(), 35);
  // The three font and colour groups.
  EXPECT_STREQ(options_.TreeView.TextFontName.c_str(), defaults.TreeView.TextFontName.c_str());
  // Neither dialog had its fonts or colours touched, so two rounds of OK must leave them at their
  // defaults.
  EXPECT_STREQ(options_.editor.DefFontName.c_str(), defaults.editor.DefFontName.c_str());
  EXPECT_EQ(options_.editor.DefFontSize, defaults.editor.DefFontSize);
  EXPECT_EQ(options_.editor.bkColor, defaults.editor.bkColor);
  EXPECT_EQ(options_.ListView.bkColor, defaults.ListView.bkColor);
}

TEST_F(OptionsDialogTest, ABoldItalicFontStoresBoldOnly) {
  TDlgBox_Options dialog(nullptr, &options_);
  // The callback runs on the font dialog before it is accepted. The cast holds only as long as the
  // button clicked below opens a TFontDialog.
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& d) {
    auto& font = static_cast<TFontDialog&>(d);
    font.CheckBox_Bold->setChecked(true);
    font.CheckBox_Italic->setChecked(true);
    font.CheckBox_StrikeOut->setChecked(true);
    font.CheckBox_Underline->setChecked(false);
  });
  dialog.Btn_DefTextFont->click();
  dialog.OKBtnClick();
  EXPECT_TRUE(options_.editor.DefFontBold);
  EXPECT_FALSE(options_.editor.DefFontUnderline);
  // Italic is dropped in the preview panel as well, so the panel does not promise a style that is
  // not kept.
  EXPECT_FALSE(dialog.Panel_EditorBkColor->font().italic());
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(OptionsDialogTest, OnlyTheOutlineColourChangedLeavesItsFontKeys) {
  // Writing back the font a widget has resolved would replace this name by that of an installed
  // font. The values must therefore survive an OK that changed only the background colour.
  options_.TreeView.TextFontName = "Some Font That Is Not Installed";
  options_.TreeView.TextFontSize = 11;
  options_.TreeView.TextFontColor = 0x123456;
  options_.TreeView.TextFontBold = true;
  options_.TreeView.TextFontUnderline = false;
  TDlgBox_Options dialog(nullptr, &options_);
  prompts_.AnswerDialog(QDialog::Accepted,
                        [](QDialog& d) { static_cast<QColorDialog&>(d).setCurrentColor(QColor(0, 128, 0)); });
  dialog.Btn_OutlineBkColor->click();
  dialog.OKBtnClick();
  EXPECT_EQ(options_.TreeView.bkColor, RGBColor(0, 128, 0));
  EXPECT_STREQ(options_.TreeView.TextFontName.c_str(), "Some Font That Is Not Installed");
  EXPECT_EQ(options_.TreeView.TextFontSize, 11);
  EXPECT_EQ(options_.TreeView.TextFontColor, 0x123456);
  EXPECT_TRUE(options_.TreeView.TextFontBold);
  EXPECT_FALSE(options_.TreeView.TextFontUnderline);
  // A confirmed outline font is stored.
  TDlgBox_Options again(nullptr, &options_);
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& d) {
    auto& font = static_cast<TFontDialog&>(d);
    font.CheckBox_Bold->setChecked(false);
    font.CheckBox_Underline->setChecked(true);
  });
  again.Btn_OutlineFont->click();
  again.OKBtnClick();
  EXPECT_FALSE(options_.TreeView.TextFontBold);
  EXPECT_TRUE(options_.TreeView.TextFontUnderline);
}

TEST_F(OptionsDialogTest, HistoryButtonsActAtOnceAndCancelKeepsThem) {
  options_.AddReopenFile("/tmp/a.ozt", "", false, true);
  options_.FindOptions.AddHistory("needle", true);
  {
    TDlgBox_Options dialog(nullptr, &options_);
    // The first click is answered with No and must leave the one entry in place.
    prompts_.AnswerMessageBox(IDNO);
    dialog.Btn_ClearReopenFiles->click();
    EXPECT_EQ(options_.GetReopenCount(), 1);
    // Two answers are queued ahead, one for each of the two clicks that follow.
    prompts_.AnswerMessageBox(IDYES).AnswerMessageBox(IDYES);
    dialog.Btn_ClearReopenFiles->click();
    dialog.Btn_PurgeFindStrings->click();
    EXPECT_EQ(options_.GetReopenCount(), 0);
    EXPECT_EQ(options_.FindOptions.History.Count(), 0);
    dialog.CancelBtn->click();
  }
  // The buttons have already changed the settings themselves, so closing with Cancel does not
  // bring the entries back.
  EXPECT_EQ(options_.GetReopenCount(), 0);
  ASSERT_EQ(prompts_.asked.size(), 3u);
  EXPECT_EQ(prompts_.asked[0].text, "Do you really want to clear Reopen Filename History ?");
  // The mask picks out the bits that name the default button. The second button must be the
  // default, so that pressing Enter does not confirm the deletion by accident.
  EXPECT_EQ(prompts_.asked[0].flags & 0xF00, MB_DEFBUTTON2);
  // Index 2, because the first two prompts both belong to the reopen list: the one answered with
  // No and the one answered with Yes.
  EXPECT_EQ(prompts_.asked[2].text, "Do you really want to clear Find String History ?");
}

TEST_F(OptionsDialogTest, CancelReopensOnTheTabOfTheLastOK) {
  {
    TDlgBox_Options dialog(nullptr, &options_);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet_General);
    dialog.PageControl1->setCurrentWidget(dialog.TabSheet_Text);
    // OK records the current tab. The Cancel in the next block leaves that record alone, so the
    // last dialog opens on Text and not on Advanced.
    dialog.OKBtn->click();
  }
  {
    TDlgBox_Options dialog(nullptr, &options_);
    EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet_Text);
    dialog.PageControl1->setCurrentWidget(dialog.TabSheet_Advanced);
    dialog.CancelBtn->click();
  }
  TDlgBox_Options dialog(nullptr, &options_);
  EXPECT_EQ(dialog.PageControl1->currentWidget(), dialog.TabSheet_Text);
}

TEST_F(OptionsDialogTest, WithoutSettingsOKChangesNothing) {
  // The dialog has to cope with null settings twice, when it is built and again on OK.
  TDlgBox_Options dialog(nullptr, nullptr);
  dialog.CheckBox_AutoSave->setChecked(true);
  dialog.OKBtnClick();  // nothing to write into; must not crash
  SUCCEED();
}

// The English text is spelt right; the key it is found by is the one the
// language files use.
TEST_F(OptionsDialogTest, TheOutlineLinesBoxSaysHierarchy) {
  TDlgBox_Options dialog(nullptr, &options_);
  EXPECT_EQ(dialog.CheckBox_OutlineLines->text(), "Show hierarchy lines");
  EXPECT_EQ(dialog.CheckBox_OutlineLines->objectName(), "CheckBox_OutlineLines");
}

TEST_F(OptionsDialogTest, Screenshots) {
  TDlgBox_Options dialog(nullptr, &options_);
  dialog.show();
  for (int i = 0; i < dialog.PageControl1->count(); ++i) {
    dialog.PageControl1->setCurrentIndex(i);
    // Lets the newly chosen page lay itself out and paint before it is grabbed.
    QApplication::processEvents();
    // The page's object name is part of the file name, so two pages with the same name would
    // overwrite each other's picture.
    const QString file = ScreenshotPath("options_" + dialog.PageControl1->widget(i)->objectName() + ".png");
    EXPECT_TRUE(dialog.grab().save(file)) << file.toStdString();
  }
}

}  // namespace
