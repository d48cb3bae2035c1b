// The find dialog edits a working copy and gives it back only on Find.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "tools/find_dialog.h"

namespace {

using F = __TFindOptions;

TEST(FindDialog, FindCopiesBackAndCancelLeavesTheRequest) {
  F request;
  {
    TDlgBox_FindText dialog(nullptr, &request);
    EXPECT_EQ(dialog.CBL_FindStr->currentText(), "") << "no history, no text";
  }
  request.AddHistory("older", false);
  request.AddHistory("recent", true);
  {
    TDlgBox_FindText dialog(nullptr, &request);
    EXPECT_EQ(dialog.CBL_FindStr->currentText(), "recent");
    dialog.CBL_FindStr->setEditText("typed");
    dialog.CBL_FindStr->showPopup();  // the drop-down adds it to the working copy only
    dialog.CBL_FindStr->hidePopup();
    EXPECT_EQ(dialog.CBL_FindStr->currentText(), "typed");
    EXPECT_EQ(dialog.CBL_FindStr->count(), 3);
    dialog.CancelBtn->click();
  }
  EXPECT_EQ(request.History.Count(), 2);
  {
    TDlgBox_FindText dialog(nullptr, &request);
    dialog.CBL_FindStr->setEditText("older");
    dialog.CB_Case->click();
    dialog.Radio_Above->click();
    dialog.Btn_Find->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_STREQ(request.FindText.c_str(), "older");
  EXPECT_STREQ(request.History.Text(0), "older") << "moved to the top";
  EXPECT_EQ(request.History.Count(), 2);
  EXPECT_TRUE(request.CaseSens());
  EXPECT_EQ(request.Direction, F::kUp);
}

TEST(FindDialog, DependentControls) {
  F request("x", F::kDefaultScope | F::kInSubNodes, F::kRewind, F::kUp);
  TDlgBox_FindText dialog(nullptr, &request);
  // Sub-items only: no rewind, no direction, and downward.
  EXPECT_FALSE(dialog.CB_Rewind->isEnabled());
  EXPECT_FALSE(dialog.RadioGroup_Dir->isEnabled());
  EXPECT_TRUE(dialog.Radio_Below->isChecked());
  dialog.CB_SubNodes->click();
  EXPECT_TRUE(dialog.RadioGroup_Dir->isEnabled());
  EXPECT_TRUE(dialog.Radio_Below->isChecked());
  EXPECT_EQ(dialog.WorkingCopy().Direction, F::kDown);
  // Without file bodies the linked-file box is off limits but keeps its bit.
  dialog.CB_Filebody->click();
  EXPECT_FALSE(dialog.CB_LinkedFile->isEnabled());
  EXPECT_TRUE(dialog.WorkingCopy().InLinkedFile());
  EXPECT_FALSE(dialog.WorkingCopy().InFileBody());
}

}  // namespace
