/*
 * Checks the message box flags and the prompts reached through Prompts(), with nobody there to
 * answer. TScriptedPrompts keeps a queue of answers, and TScopedPromptService puts it in place for
 * the length of a test. Answers are queued first and taken in order; a prompt that finds none, or
 * one of another kind, acts as cancelled and adds to failures. What was asked is kept in asked for
 * later comparison.
 */
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <gtest/gtest.h>

#include "platform/app_title.h"
#include "platform/message_box.h"
#include "platform/prompt_service.h"
#include "platform/scripted_prompts.h"

TEST(PromptServiceTest, MessageBoxAnswersAreTheButtonsOfItsFlags) {
  struct Case {
    int flags;
    std::vector<int> buttons;
    // The answer for a box closed without a button: Cancel where there is one, No for Yes/No,
    // Ignore for Abort/Retry/Ignore, and OK when it stands alone.
    int escape;
  } cases[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OKCANCEL | MB_ICONQUESTION, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING, {IDYES, IDNO}, IDNO},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
  };
  for (const Case& c : cases) {
    // The largest sets have three buttons; n says how many entries were filled, and the rest stay
    // uninitialised.
    int out[3];
    const int n = MessageBoxButtons(c.flags, out);
    EXPECT_EQ(std::vector<int>(out, out + n), c.buttons) << c.flags;
    EXPECT_EQ(MessageBoxEscapeAnswer(c.flags), c.escape) << c.flags;
  }
}

TEST(PromptServiceTest, AppMessageBoxGoesThroughTheInstalledService) {
  TScriptedPrompts script;
  TScopedPromptService installed(script);
  SetApplicationTitle("My Outline");
  script.AnswerMessageBox(IDNO).AnswerMessageBox(IDOK);
  EXPECT_EQ(ShowAppMessageBox("Save the changes?", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  // IDOK is not a button of a Yes/No box: the box answers as if closed.
  EXPECT_EQ(ShowAppMessageBox(std::string("Really?"), MB_YESNO), IDNO);
  ASSERT_EQ(script.asked.size(), 2u);
  EXPECT_EQ(script.asked[0].caption, "My Outline");
  EXPECT_EQ(script.asked[0].text, "Save the changes?");
  EXPECT_EQ(script.asked[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(script.failures.size(), 1u);
  // A title of blanks alone counts as none, so the default name comes back.
  SetApplicationTitle("  ");
  EXPECT_EQ(ApplicationTitle(), "Orlune");
}

TEST(PromptServiceTest, UnscriptedOrMismatchedPromptsAreCancelledAndReported) {
  TScriptedPrompts script;
  TScopedPromptService installed(script);
  QString value = "keep";
  EXPECT_FALSE(Prompts().InputText("Rename", "New title:", value));
  EXPECT_EQ(value, "keep");
  script.AnswerFolder("/tmp");
  QString password;
  EXPECT_FALSE(Prompts().AskPassword("Locked", "Password:", password));
  // The folder answer does not fit a password prompt and stays in the queue, where ChooseFolder
  // picks it up below.
  EXPECT_EQ(script.Pending(), 1);
  ASSERT_EQ(script.failures.size(), 2u);
  EXPECT_TRUE(script.failures[1].contains("password prompt")) << script.failures[1].toStdString();
  EXPECT_EQ(Prompts().ChooseFolder("Where", "/home"), "/tmp");
}

TEST(PromptServiceTest, ScriptedAnswersOfEveryKind) {
  TScriptedPrompts script;
  TScopedPromptService installed(script);
  // The calls below have to follow this order. An empty file name or menu text plays a user who
  // cancels, and is not a failure.
  script.AnswerText("New name")
      .AnswerPassword("s3cret")
      .AnswerFiles({"/a.txt", "/b.txt"})
      .AnswerSaveFile("")
      .AnswerMenu("&Paste")
      .AnswerMenu("")
      .AnswerDialog(QDialog::Accepted, [](QDialog& d) { d.setObjectName("seen"); });

  QString value;
  EXPECT_TRUE(Prompts().InputText("Rename", "Title:", value));
  EXPECT_EQ(value, "New name");
  QString password;
  EXPECT_TRUE(Prompts().AskPassword("Open", "Password:", password));
  EXPECT_EQ(password, "s3cret");
  EXPECT_EQ(Prompts().OpenFiles({"Add", "/", "", "", ""}, true), (QStringList{"/a.txt", "/b.txt"}));
  EXPECT_EQ(Prompts().SaveFile({"Save", "/", "x.ozt", "", "ozt"}), QString());

  QMenu menu;
  menu.addAction("&Copy");
  QMenu* sub = menu.addMenu("More");
  QAction* paste = sub->addAction("Paste");
  int triggered = 0;
  QObject::connect(paste, &QAction::triggered, [&] { ++triggered; });
  // The action is found inside the submenu, and the "&" of the scripted text does not matter. It
  // is triggered as well as returned.
  EXPECT_EQ(Prompts().PopupMenu(menu, QPoint(0, 0)), paste);
  EXPECT_EQ(triggered, 1);
  EXPECT_EQ(Prompts().PopupMenu(menu, QPoint(0, 0)), nullptr);

  QDialog dialog;
  dialog.setWindowTitle("Options");
  EXPECT_EQ(Prompts().ExecDialog(dialog, "options"), int(QDialog::Accepted));
  EXPECT_EQ(dialog.objectName(), "seen");
  EXPECT_EQ(script.asked.back().caption, "options");
  EXPECT_TRUE(script.failures.empty());
  EXPECT_EQ(script.Pending(), 0);
}
