// The password prompt and the set-password dialog, driven as a user does,
// and pictures of the set-password and compression dialogs.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

#include "content/pack_options_dialog.h"
#include "content/password_dialogs.h"
#include "content/restore_pwd_frame.h"
#include "foundation/config_options.h"
#include "foundation/dll_wrapper.h"
#include "platform/message_box.h"
#include "platform/scripted_prompts.h"
#include "support/widget_shots.h"

namespace {

// Drives the password prompt, the set-password dialog and the compression dialog the way a user
// would, by filling fields, clicking buttons and pressing keys, and checks the result, the focus
// and the values handed back. Message boxes and dialogs opened by the called functions go to
// scripted prompts, which a test loads with answers first and whose record it reads afterwards.
// The tests of the compression dialog also use the shared library and the global options, and put
// both back at the end. The two texts here are the errors of the set-password dialog, compared in
// full.
const QString kWrongOld = "The old password you entered is incorrect!";
const QString kDiffers = "The new password and confirm password you entered are different. Please retry!";

class PasswordDialogsTest : public ::testing::Test {
 protected:
  // The order of these two members matters: they are destroyed in reverse, so the scope that
  // refers to the prompts ends while the prompts still exist.
  TScriptedPrompts prompts_;
  TScopedPromptService scoped_{prompts_};
};

TEST_F(PasswordDialogsTest, SetPasswordDialogChecksOldPasswordAndConfirmation) {
  struct Case {
    const char* name;
    const char* stored;  // the password the verify accepts
    const char *old, *fresh, *again;
    bool accepted;
    QString message;  // the error shown; empty: none
  } cases[] = {
      {"no password, empty old", "", "", "new", "new", true, {}},
      {"no password, typed old", "", "x", "new", "new", false, kWrongOld},
      {"right old", "abc", "abc", "n1", "n1", true, {}},
      {"wrong old", "abc", "abd", "n1", "n1", false, kWrongOld},
      {"old differs in case", "abc", "ABC", "n1", "n1", false, kWrongOld},
      {"confirmation differs in case", "", "", "abc", "ABC", false, kDiffers},
      {"empty new password", "abc", "abc", "", "", true, {}},
  };
  // Each case gets a dialog of its own, so fields, focus and result never carry over. For example,
  // "abd" typed against the stored "abc" makes the callback return false: one error box appears
  // and the dialog stays open.
  for (const Case& c : cases) {
    prompts_.asked.clear();
    // An answer is queued only where an error is expected; a box shown in an accepted case would
    // turn up in the record, which must be empty there.
    if (!c.message.isEmpty()) prompts_.AnswerMessageBox(IDOK);
    const QString stored = QString::fromUtf8(c.stored);
    TDlgBox_SetPwd2 dialog(
        nullptr, [&](const QString& old) { return old == stored; }, "Document Password");
    dialog.show();
    dialog.Edit_Old->setText(c.old);
    dialog.Edit_Pwd->setText(c.fresh);
    dialog.Edit_PwdAgain->setText(c.again);
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.name;
    EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.name << ": a refused OK keeps the dialog open";
    if (c.message.isEmpty()) {
      EXPECT_TRUE(prompts_.asked.empty()) << c.name;
      EXPECT_EQ(dialog.GetNewPassword(), QString::fromUtf8(c.fresh)) << c.name;
    } else {
      ASSERT_EQ(prompts_.asked.size(), 1u) << c.name;
      EXPECT_EQ(prompts_.asked[0].text, c.message) << c.name;
      // The mask keeps only the icon bits of the flags, so the buttons of the box play no part in
      // the comparison.
      EXPECT_EQ(prompts_.asked[0].flags & 0xF0, MB_ICONSTOP) << c.name;
    }
    // After a mismatch both new fields are emptied and the first gets the focus, so the user types
    // both again. "abc" against "ABC" counts as a mismatch, as case matters.
    if (c.message == kDiffers) {
      EXPECT_TRUE(dialog.Edit_Pwd->text().isEmpty() && dialog.Edit_PwdAgain->text().isEmpty()) << c.name;
      EXPECT_EQ(dialog.focusWidget(), dialog.Edit_Pwd) << c.name;
    }
    // A wrong old password sends the focus back to that field.
    if (c.message == kWrongOld) {
      EXPECT_EQ(dialog.focusWidget(), dialog.Edit_Old) << c.name;
    }
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(PasswordDialogsTest, EnterWalksTheFieldsThenConfirmsAndEscCancels) {
  int verified = 0;
  // The callback counts its calls before it compares, so the test can tell when the old password
  // is checked, not only whether it fits.
  TDlgBox_SetPwd2 dialog(
      nullptr, [&](const QString& old) { return ++verified, old == "old"; }, "Branch Password");
  dialog.show();
  // The application has a focus widget only while one of its windows is active, so the focus
  // checks below depend on this call.
  QApplication::setActiveWindow(&dialog);
  ASSERT_EQ(QApplication::focusWidget(), dialog.Edit_Old);
  QTest::keyClicks(dialog.Edit_Old, "old");
  // The key goes to whichever widget has the focus rather than to a named field, so each step
  // relies on the previous one having moved the focus.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), dialog.Edit_Pwd);
  QTest::keyClicks(dialog.Edit_Pwd, "pw");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), dialog.Edit_PwdAgain);
  EXPECT_EQ(verified, 0) << "nothing is checked before the last field";
  QTest::keyClicks(dialog.Edit_PwdAgain, "pw");
  // This is the Enter key of the number pad, a different key code from Return; in the last field
  // it confirms the dialog.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
  EXPECT_EQ(verified, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.GetNewPassword(), "pw");

  TDlgBox_SetPwd2 other(
      nullptr, [](const QString&) { return true; }, "Set Window Password");
  other.show();
  QApplication::setActiveWindow(&other);
  QTest::keyClick(other.Edit_Old, Qt::Key_Escape);
  // A new dialog already has the result Rejected, so it is the check below, that the dialog is
  // hidden, which proves Escape closed it.
  EXPECT_EQ(other.result(), QDialog::Rejected);
  EXPECT_FALSE(other.isVisible());
}

TEST_F(PasswordDialogsTest, ExecuteSetPwd2StoresOnlyOnOk) {
  QString stored = "kept";
  // The handler fills in a password, but the script ends the dialog with Rejected, so the text
  // must not reach the caller's string.
  prompts_.AnswerDialog(QDialog::Rejected,
                        [](QDialog& d) { static_cast<TDlgBox_SetPwd2&>(d).Edit_Pwd->setText("ignored"); });
  EXPECT_FALSE(ExecuteSetPwd2(
      "Caption", [](const QString&) { return true; }, stored));
  EXPECT_EQ(stored, "kept");
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Caption");
    // Only the first of the two new fields is filled. The handler does not click OK, so the
    // scripted result alone accepts the dialog and the confirmation is not compared.
    static_cast<TDlgBox_SetPwd2&>(d).Edit_Pwd->setText("taken");
  });
  EXPECT_TRUE(ExecuteSetPwd2(
      "Caption", [](const QString&) { return true; }, stored));
  EXPECT_EQ(stored, "taken");
}

TEST_F(PasswordDialogsTest, PasswordPromptShowsTheObjectAndAnswersTheTypedText) {
  TDlgBox_Get_Pwd dialog(nullptr, "/home/u/doc.ozt", "Unlock document:", nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Enter Your Password");
  EXPECT_EQ(dialog.Label_ObjectName->text(), "/home/u/doc.ozt");
  EXPECT_EQ(dialog.Label_EnterPwd->text(), "Please enter your password :");
  // The dialog is never shown, so isVisible would be false for every label; isVisibleTo tells
  // whether this one would appear if the dialog did.
  EXPECT_FALSE(dialog.Label_Prompt->isVisibleTo(&dialog));
  EXPECT_EQ(dialog.Edit_Password->echoMode(), QLineEdit::Password);

  QString typed;
  // Two prompts are scripted in one go: an empty entry confirmed with OK, then "x" typed and
  // cancelled.
  prompts_.AnswerPassword("").AnswerPassword("x", false);
  EXPECT_TRUE(InputPassword("Enter your password", "Unlock document:", "doc.ozt", typed));
  EXPECT_EQ(typed, "") << "OK with an empty entry is an empty password, not a cancel";
  EXPECT_FALSE(InputPassword(nullptr, "", "doc.ozt", typed));
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[0].caption, "Enter your password");
  EXPECT_EQ(prompts_.asked[0].text, "doc.ozt");
  // The second call passed a null caption, and the prompt fell back to its default title.
  EXPECT_EQ(prompts_.asked[1].caption, "Enter Your Password");
}

// A screen reader names every control of the password prompts that takes the
// keyboard: the password fields by their labels, since they read out no text.
TEST_F(PasswordDialogsTest, EveryFieldOfThePasswordPromptsIsNamed) {
  TDlgBox_Get_Pwd prompt(nullptr, "doc.ozt", "", nullptr);
  TDlgBox_SetPwd2 setPassword(
      nullptr, [](const QString&) { return true; }, "Set password");
  TFrame_RestorePwd lockFrame(nullptr);
  const struct {
    QLineEdit* field;
    const char* name;
  } fields[] = {
      {prompt.Edit_Password, "Please enter your password"},
      {setPassword.Edit_Old, "Old Password"},
      {setPassword.Edit_Pwd, "New Password"},
      {setPassword.Edit_PwdAgain, "Confirm Password"},
      {lockFrame.Edit1, "Please enter your password to restore"},
  };
  // The expected names leave out the colon that ends a label: "Please enter your password :" is
  // read as "Please enter your password".
  for (const auto& f : fields) EXPECT_EQ(f.field->accessibleName(), f.name) << f.field->objectName().toStdString();
  for (QWidget* form : std::initializer_list<QWidget*>{&prompt, &setPassword, &lockFrame}) {
    for (QWidget* w : form->findChildren<QWidget*>()) {
      // Widgets that cannot take the focus, such as plain labels, need no name of their own.
      if (w->focusPolicy() == Qt::NoFocus) continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
      ASSERT_NE(a, nullptr);
      EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty()) << w->objectName().toStdString();
    }
  }
}

TEST_F(PasswordDialogsTest, CompressionDialogGivesMethodAndLevel) {
  ConfigOptions.programFolder = ORLUNE_PROGRAM_DIR "/";
  TDVK_DllWrapper* dvk = GetDvkLibrary();
  // A method number that the dialog's list does not offer. Nothing is selected for it, and OK then
  // gives method -1 while the level stays at 6.
  constexpr int kOwnLz = 255;
  struct Case {
    const char* name;
    int level, method;
    std::function<void(TDlgBox_PackDocOptions&)> act;  // before OK; null: Cancel
    int wantMethod, wantLevel;
  } cases[] = {
      {"own LZ method: nothing selected", 6, kOwnLz, [](TDlgBox_PackDocOptions&) {}, -1, 6},
      {"level 6 (default)", 3, 0, [](TDlgBox_PackDocOptions& d) { d.ComboBox_PackDocLevel->setCurrentIndex(6); }, 0, 6},
      {"level 9", 3, 0, [](TDlgBox_PackDocOptions& d) { d.ComboBox_PackDocLevel->setCurrentIndex(9); }, 0, 9},
      {"level 0", 3, 0, [](TDlgBox_PackDocOptions& d) { d.ComboBox_PackDocLevel->setCurrentIndex(0); }, 0, 0},
      {"unchecked keeps the level", 4, 0,
       [](TDlgBox_PackDocOptions& d) {
         d.ComboBox_PackDocLevel->setCurrentIndex(8);
         // Unchecking comes after a level was picked, and the pick is dropped: the result is
         // method -1 with the starting level 4, not 8.
         d.CheckBox_PackDocEnabled->click();
       },
       -1, 4},
      {"checked from stored", 2, -1,
       [](TDlgBox_PackDocOptions& d) {
         // With method -1 the dialog starts unchecked and its method list is disabled, so the box
         // is ticked before a method is chosen. The level remains the 2 passed in.
         d.CheckBox_PackDocEnabled->click();
         d.ComboBox_PackDocMethod->setCurrentIndex(0);
       },
       0, 2},
      {"cancel", 5, 0, nullptr, 0, 5},
  };
  for (const Case& c : cases) {
    TDlgBox_PackDocOptions dialog(nullptr, dvk, c.level, c.method, c.method != -1);
    ASSERT_EQ(dialog.ComboBox_PackDocMethod->count(), 1);
    EXPECT_EQ(dialog.ComboBox_PackDocMethod->itemText(0), "ZLIB");
    // The ten entries are levels 0 to 9, so in these cases an index is also the level.
    EXPECT_EQ(dialog.ComboBox_PackDocLevel->count(), 10);
    EXPECT_EQ(dialog.ComboBox_PackDocMethod->isEnabled(), c.method != -1) << c.name;
    if (c.method == kOwnLz) {
      EXPECT_EQ(dialog.ComboBox_PackDocMethod->currentIndex(), -1) << c.name;
    }
    if (c.act) {
      c.act(dialog);
      QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.name;
    } else {
      // Cancel leaves the method and level as they were passed in, here 0 and 5.
      QTest::mouseClick(dialog.CancelBtn, Qt::LeftButton);
      EXPECT_EQ(dialog.result(), QDialog::Rejected) << c.name;
    }
    EXPECT_EQ(dialog.PackMethod, c.wantMethod) << c.name;
    EXPECT_EQ(dialog.PackLevel, c.wantLevel) << c.name;
  }
  EXPECT_EQ(PackLevelOfText(""), 0) << "no level selected reads as 0";
  // Leading blanks and anything after the digits are ignored. The number is then held within 0 to
  // 9, so "-3" gives 0 and "12" gives 9.
  EXPECT_EQ(PackLevelOfText("  7 x"), 7);
  EXPECT_EQ(PackLevelOfText("-3"), 0);
  EXPECT_EQ(PackLevelOfText("12"), 9);
  // Each dialog was destroyed at the end of its pass, so none still holds the library pointer when
  // the library is freed.
  FreeDvkLibrary();
  ConfigOptions.SetDefaultOptions();
}

TEST_F(PasswordDialogsTest, Screenshots) {
  TDlgBox_SetPwd2 set(
      nullptr, [](const QString&) { return true; }, "Document Password");
  set.Edit_Old->setText("old");
  set.Edit_Pwd->setText("new");
  set.show();
  // Only the saving of the picture is tested; its content is not compared with anything.
  ASSERT_TRUE(set.grab().save(ScreenshotPath("set_password_dialog.png")));
  ConfigOptions.programFolder = ORLUNE_PROGRAM_DIR "/";
  TDlgBox_PackDocOptions pack(nullptr, GetDvkLibrary(), 6, 0, true);
  pack.show();
  ASSERT_TRUE(pack.grab().save(ScreenshotPath("compression_dialog.png")));
  TDlgBox_Get_Pwd ask(nullptr, "/home/user/notes.ozt", "", nullptr);
  ask.show();
  ASSERT_TRUE(ask.grab().save(ScreenshotPath("password_prompt.png")));
  FreeDvkLibrary();
  ConfigOptions.SetDefaultOptions();
}

}  // namespace
