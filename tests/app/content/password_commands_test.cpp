// The document, branch and window password commands against real documents.
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "content/password_dialogs.h"
#include "foundation/window_password.h"
#include "support/documents_fixture.h"

namespace {

// Runs the password commands of a main form on document files made for each test, with every
// dialog and message box answered from a script. A test queues its answers in the order the
// prompts will come, triggers the command, then checks the recorded prompts, the document's state
// through the library and, where it matters, what was written to disk. The record of prompts grows
// until a test clears it, so counts are taken either after a clear or by kind.
class PasswordCommandsTest : public DocumentsTest {
 protected:
  // The set-password dialog answered as a user fills it and presses OK.
  void AnswerSetPassword(const QString& old, const QString& fresh, const QString& caption) {
    // The handler runs later, when the command opens the dialog, and by then this method has
    // returned; the strings are therefore captured by value, as references would dangle.
    prompts_.AnswerDialog(QDialog::Accepted, [=](QDialog& d) {
      auto& dialog = static_cast<TDlgBox_SetPwd2&>(d);
      EXPECT_EQ(dialog.windowTitle(), caption);
      dialog.Edit_Old->setText(old);
      dialog.Edit_Pwd->setText(fresh);
      dialog.Edit_PwdAgain->setText(fresh);
      QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
      // The click has to accept the dialog by itself, which shows that its checks of the old
      // password and the confirmation passed.
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
    });
  }
  int Count(TPromptKind kind) const {
    int n = 0;
    // Each comparison adds 0 or 1 to the count.
    for (const TPromptRecord& r : prompts_.asked) n += r.kind == kind;
    return n;
  }
};

TEST_F(PasswordCommandsTest, DocumentPasswordWithYesSavesAndReopensTheOwnFile) {
  const std::string path = MakeDocument("doc.ozt", {{"0\\", "First", "note"}});
  const std::string other = MakeDocument("other.ozt", {{"0\\", "Other", ""}});
  TMainForm& form = Start();
  // The reopen list starts with another document: the offer reopens this one.
  ASSERT_TRUE(form.OpenDocument(other, false, true, false));
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  AnswerSetPassword("", "s3cret", "Document Password");
  // Yes accepts the offer that follows the new password. The answers are queued in the order they
  // are used: set-password dialog, this box, then the password prompt.
  prompts_.AnswerMessageBox(IDYES);
  prompts_.AnswerPassword("s3cret");  // the reopened file asks for it
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DocPasswd));
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  // The first open happened while the file had no password, so the single prompt comes from the
  // reopening.
  ASSERT_EQ(Count(TPromptKind::Password), 1);
  ASSERT_NE(form.Document(), nullptr);
  EXPECT_EQ(form.DocFileName(), path);
  EXPECT_TRUE(form.Dvk()->dvk_doc_passwdok(form.Document(), "s3cret"));
  EXPECT_FALSE(form.Dvk()->dvk_ismodified(form.Document()));
  // The file on disk holds the new password.
  EXPECT_EQ(
      Dvk().dvk_open(path.c_str(), true, [](const char*, const char*, int32_t) -> const char* { return nullptr; }),
      nullptr);
}

TEST_F(PasswordCommandsTest, DocumentPasswordNeedsTheOldOne) {
  const std::string path = MakeDocument("pw.ozt", {{"0\\", "First", ""}}, "old");
  TMainForm& form = Start();
  // Opening the protected file already asks for its password, so the answer has to be queued
  // before the call.
  prompts_.AnswerPassword("old");
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  prompts_.asked.clear();
  // The script ends the dialog with Rejected because the refused OK leaves it open. Capturing by
  // reference works here: the handler runs inside the menu call below, while the test's locals are
  // alive.
  prompts_.AnswerDialog(QDialog::Rejected, [&](QDialog& d) {
    auto& dialog = static_cast<TDlgBox_SetPwd2&>(d);
    dialog.Edit_Old->setText("wrong");
    dialog.Edit_Pwd->setText("new");
    dialog.Edit_PwdAgain->setText("new");
    // The error box appears during the click on the next line, so its answer must be queued first.
    prompts_.AnswerMessageBox(IDOK);
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
    EXPECT_NE(dialog.result(), QDialog::Accepted) << "a wrong old password keeps the dialog open";
  });
  form.Menu_DocPasswdClick(nullptr);
  // The old password still fits and the document is unmodified, so the failed attempt left no
  // trace.
  EXPECT_TRUE(form.Dvk()->dvk_doc_passwdok(form.Document(), "old"));
  EXPECT_FALSE(form.Dvk()->dvk_ismodified(form.Document()));
}

TEST_F(PasswordCommandsTest, BranchPasswordWithNoKeepsTheDocumentOpenAndModified) {
  const std::string path = MakeDocument("branch.ozt", {{"0\\", "First", ""}, {"1\\", "Second", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  // The pointer is kept to compare after the command: answering No must leave this same document
  // open, not a reopened one.
  TStructStorageDocument* doc = form.Document();
  AnswerSetPassword("", "fp", "Branch Password");
  prompts_.AnswerMessageBox(IDNO);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_NodePasswd));
  EXPECT_TRUE(prompts_.failures.empty());
  ASSERT_EQ(form.Document(), doc) << "still the same open document";
  EXPECT_TRUE(form.Dvk()->dvk_ismodified(doc));
  // The folder is looked up by the path of the selected item, the one the branch command worked
  // on.
  TFolderEntry* folder = form.Dvk()->dvk_get_folder(doc, form.GetNodePath(form.GetSelectedNode()).c_str(), false);
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(form.Dvk()->dvk_folder_passwdok(folder, "fp"));
  // The empty password fitted before the command; its refusal shows that the branch is now really
  // protected.
  EXPECT_FALSE(form.Dvk()->dvk_folder_passwdok(folder, ""));
  // Changing it again needs the new one as the old.
  EXPECT_FALSE(form.VerifyNodePassword(""));
  EXPECT_TRUE(form.VerifyNodePassword("fp"));
}

TEST_F(PasswordCommandsTest, ReadOnlyAndLockedDocumentsRefuseBothPasswords) {
  const std::string path = MakeDocument("refuse.ozt", {{"0\\", "First", ""}});
  const std::string locked = MakeDocument("locked.ozt", {{"0\\", "First", ""}});
  {
    TStructStorageDocument* doc = Dvk().dvk_open(locked.c_str(), false, nullptr);
    ASSERT_TRUE(Dvk().dvk_lock(doc, "lk"));
    // The lock has to be saved before closing, because the form opens the file from disk and must
    // find it locked there.
    ASSERT_TRUE(Dvk().dvk_save(doc));
    Dvk().dvk_close(doc);
  }
  struct Case {
    const char* name;
    std::string file;
    bool readOnly;
  } cases[] = {{"read-only", path, true}, {"locked", locked, false}};
  TMainForm& form = Start();
  for (const Case& c : cases) {
    // On the second pass the read-only document of the first is still open and has to be closed.
    if (form.Document()) {
      ASSERT_TRUE(form.CloseDocument());
    }
    ASSERT_TRUE(form.OpenDocument(c.file, c.readOnly, false, false)) << c.name;
    ASSERT_TRUE(form.SelectNode(form.GetFirstNode())) << c.name;
    // The document password: the library refuses and its error is shown.
    AnswerSetPassword("", "pw", "Document Password");
    prompts_.AnswerDialog(QDialog::Accepted);  // the library's error
    form.Menu_DocPasswdClick(nullptr);
    ASSERT_EQ(prompts_.asked.size(), 2u) << c.name;
    EXPECT_EQ(prompts_.asked[1].caption, "error") << c.name;
    EXPECT_FALSE(form.GetDvkErrorMsg().empty()) << c.name;
    // The document had no password, so an empty one must still fit after the refusal.
    EXPECT_TRUE(form.Dvk()->dvk_doc_passwdok(form.Document(), "")) << c.name;
    // The branch password is refused before any dialog.
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDOK);
    // The handler is called directly because the menu item is disabled, as checked below. The
    // refusal makes Guarded return false and shows one message box, with no set-password dialog.
    EXPECT_FALSE(form.Guarded([&] { form.Menu_NodePasswdClick(nullptr); })) << c.name;
    ASSERT_EQ(prompts_.asked.size(), 1u) << c.name;
    EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::MessageBox) << c.name;
    EXPECT_TRUE(prompts_.asked[0].text.contains(c.readOnly ? "READONLY" : "Locked")) << c.name;
    EXPECT_FALSE(form.TriggerCommand(form.Menu_NodePasswd)) << c.name << ": the menu item is disabled";
    EXPECT_TRUE(prompts_.failures.empty()) << c.name;
    // The next pass expects exactly two prompts after its first command, so the record must start
    // empty.
    prompts_.asked.clear();
  }
}

TEST_F(PasswordCommandsTest, WindowPasswordIsStoredHashedAndAnEmptyOneRemovesIt) {
  TMainForm& form = Start();
  AnswerSetPassword("", "w1ndow", "Set Window Password");
  ASSERT_TRUE(form.TriggerCommand(form.Menu_SetWinPwd));
  EXPECT_TRUE(HasWindowPassword(ConfigOptions));
  EXPECT_EQ(ConfigOptions.DataSafe.RestorePasswd, 1) << "only a flag; the hash holds the password";
  // The options so far changed only in memory; saving them writes the file that is read next.
  ASSERT_TRUE(form.SaveConfig());
  QFile ini(QString::fromStdString(folder_ + "ventrel.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray text = ini.readAll();
  EXPECT_TRUE(text.contains("RestorePasswdHash\t\t=pbkdf2-sha256$"));
  EXPECT_FALSE(text.contains("w1ndow")) << "no password in the configuration file";
  EXPECT_FALSE(form.GetHintLine().contains("w1ndow"));

  // A wrong old password changes nothing; the right one with an empty new
  // password removes the lock.
  prompts_.AnswerDialog(QDialog::Rejected, [&](QDialog& d) {
    auto& dialog = static_cast<TDlgBox_SetPwd2&>(d);
    dialog.Edit_Old->setText("guess");
    prompts_.AnswerMessageBox(IDOK);
    QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
  });
  form.Menu_SetWinPwdClick(nullptr);
  EXPECT_TRUE(HasWindowPassword(ConfigOptions));
  // An accepted empty password clears the stored one, so the same command both sets and removes
  // the lock.
  AnswerSetPassword("w1ndow", "", "Set Window Password");
  form.Menu_SetWinPwdClick(nullptr);
  EXPECT_FALSE(HasWindowPassword(ConfigOptions));
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace
