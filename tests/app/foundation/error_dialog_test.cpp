/*
 * Drives the error dialog with fixed texts and reads its public widgets back, once by way of
 * ShowErrorDialog with a scripted prompt service standing in for the user. The details flag is
 * passed by pointer, so one bool carries the brief or expanded state from a dialog to the next. A
 * loaded language file and the support action are program-wide state, so the tests that set them
 * undo that at their end, and later tests start from the defaults.
 */
#include "foundation/error_dialog.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/config_options.h"
#include "platform/scripted_prompts.h"
#include "support/widget_shots.h"

namespace {

// This is also the key of the translation: the language test writes the same words after a leading
// dot, so the two must change together.
const char* kId = "TLinearStorage.OutOfID";
const char* kMessage = "No free block identifier is left in the package.";
const char* kWhere = "TLinearStorage::AllocID()";
const char* kParams = "FileName = /home/u/notes.ozt\nBlockCount = 65535";
const char* kComments = "Optimise the document, then try again.";

// Blank lines stay in the list as empty strings, so comparing whole lists also checks the spacing
// between the sections.
QStringList MemoLines(const TDlgBox_ErrMsgForm& d) { return d.Memo1->toPlainText().split('\n'); }

}  // namespace

TEST(ErrorDialogTest, RendersMessageAndDetails) {
  bool details = true;
  TDlgBox_ErrMsgForm dialog(nullptr, &details, kId, kMessage, kWhere, kParams, kComments);
  dialog.show();
  EXPECT_EQ(dialog.height(), 240);
  EXPECT_EQ(dialog.width(), 423);
  EXPECT_TRUE(dialog.Memo1->isVisible());
  EXPECT_EQ(dialog.Label_Msg->text(), kMessage);
  EXPECT_EQ(dialog.Btn_Details->text(), "&Less <<");
  EXPECT_EQ(dialog.CancelBtn->text(), "OK");
  // After the two head lines, each section is two blank lines, a heading, a blank line and its
  // text; the line break inside kParams makes two entries.
  EXPECT_EQ(MemoLines(dialog), (QStringList{"MsgID = TLinearStorage.OutOfID", "Where = TLinearStorage::AllocID()", "",
                                            "", "Messages ---------", "", kMessage, "", "", "Parameters ---------", "",
                                            "FileName = /home/u/notes.ozt", "BlockCount = 65535", "", "",
                                            "Notes ---------", "", kComments}));
  EXPECT_TRUE(dialog.grab().save(ScreenshotPath("error_dialog_details.png")));
}

TEST(ErrorDialogTest, DetailsToggleFlipsTheOptionAndTheNextDialogKeepsIt) {
  bool details = false;
  {
    TDlgBox_ErrMsgForm dialog(nullptr, &details, kId, kMessage, kWhere, "", "");
    dialog.show();
    EXPECT_EQ(dialog.height(), 140);
    EXPECT_EQ(dialog.Btn_Details->text(), "&More >>");
    EXPECT_FALSE(dialog.Memo1->isVisible());
    EXPECT_TRUE(dialog.grab().save(ScreenshotPath("error_dialog_brief.png")));
    // The click writes through the pointer at once, so the flag is already true while the dialog
    // is still open.
    dialog.Btn_Details->click();
    EXPECT_TRUE(details);
    EXPECT_EQ(dialog.height(), 240);
    EXPECT_EQ(dialog.Btn_Details->text(), "&Less <<");
    EXPECT_TRUE(dialog.Memo1->isVisible());
  }
  // This dialog is never shown, so only its height can tell the state; isVisible would be false
  // for the memo either way.
  TDlgBox_ErrMsgForm next(nullptr, &details, kId, kMessage, kWhere, "", "");
  EXPECT_EQ(next.height(), 240);
  next.Btn_Details->click();
  EXPECT_FALSE(details);
  EXPECT_EQ(next.height(), 140);

  TDlgBox_ErrMsgForm plain(nullptr);  // no option: the toggle does nothing
  plain.Btn_Details->click();
  EXPECT_EQ(plain.height(), 140);
}

TEST(ErrorDialogTest, EmptyTextsGiveTwoDetailLines) {
  TDlgBox_ErrMsgForm dialog(nullptr, nullptr, "", "", "", "", "");
  // An empty message, parameter or comment text drops its whole section, while the two head lines
  // stay even without a value.
  EXPECT_EQ(MemoLines(dialog), (QStringList{"MsgID = ", "Where = "}));
}

TEST(ErrorDialogTest, ALanguageFileTranslatesTheMessageByIdentifier) {
  QTemporaryDir dir;
  const QString lcf = dir.filePath("DEU.lcf");
  QFile f(lcf);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(".TLinearStorage.OutOfID\t\t=Kein freier Block mehr.\r\n.OKBtn\t\t=Gut\r\n");
  f.close();
  ASSERT_TRUE(ConfigOptions.LoadLanguageFile(lcf.toUtf8().constData()));
  {
    TDlgBox_ErrMsgForm dialog(nullptr, nullptr, kId, kMessage, kWhere, "", "");
    EXPECT_EQ(dialog.Label_Msg->text(), "Kein freier Block mehr.");
    EXPECT_EQ(dialog.CancelBtn->text(), "Gut");
    // Only the label is translated; the details keep the message as the caller passed it.
    EXPECT_TRUE(MemoLines(dialog).contains(kMessage));
    TDlgBox_ErrMsgForm other(nullptr, nullptr, "TFolderEntry.Other", "Library text", "", "", "");
    EXPECT_EQ(other.Label_Msg->text(), "Library text");
  }
  // No such file exists in the folder, so this load drops the German texts from the global
  // options.
  ConfigOptions.LoadLanguageFile(dir.filePath("none.lcf").toUtf8().constData());
}

TEST(ErrorDialogTest, ShownThroughThePromptServiceWithTheSupportAction) {
  int supportClicks = 0;
  // The action holds a reference to a local counter, so it has to be removed before the test
  // returns.
  SetErrorDialogSupportAction([&] { ++supportClicks; });
  TScriptedPrompts script;
  TScopedPromptService installed(script);
  bool details = false;
  QString label;
  // The answer runs while the dialog is open inside ShowErrorDialog, so the label is copied out
  // here for the checks that follow the call.
  script.AnswerDialog(0, [&](QDialog& d) {
    auto& form = static_cast<TDlgBox_ErrMsgForm&>(d);
    label = form.Label_Msg->text();
    form.Btn_TechSupport->click();
    form.Btn_Details->click();
  });
  // A name in the legacy code page is shown readable.
  ShowErrorDialog(kId, "Cannot open \"caf\xE9.txt\"", kWhere, "", "", &details);
  ASSERT_EQ(script.asked.size(), 1u);
  EXPECT_EQ(script.asked[0].caption, "error");
  EXPECT_EQ(script.asked[0].text, "Orlune");
  EXPECT_EQ(label, QStringLiteral(u"Cannot open \"café.txt\""));
  EXPECT_EQ(supportClicks, 1);
  EXPECT_TRUE(details);
  EXPECT_TRUE(script.failures.empty());
  SetErrorDialogSupportAction(nullptr);
  TDlgBox_ErrMsgForm without(nullptr);
  EXPECT_FALSE(without.Btn_TechSupport->isEnabled());
}
