// Opening, the close question, the backup on open and the first launch.
#include <QMenu>
#include <QTimer>
#include <QCheckBox>
#include <QFileDialog>
#include <sys/stat.h>

#include "platform/qt_prompt_service.h"
#include "support/documents_fixture.h"

namespace {

// Drives a real main form through its document commands: open, close, new, backup on open, first
// launch and the reopen menu. The tests share one pattern: build documents on disk, set
// ConfigOptions where a case depends on them, queue answers in prompts_, then run the command that
// will ask. Answers go in first because the questions come up inside the call. Results are read
// from three places: the prompts recorded in prompts_.asked, the state of the form, and the file
// itself, reopened through Dvk() after the form has closed it.
class DocumentLifecycleTest : public DocumentsTest {};

TEST_F(DocumentLifecycleTest, OpenRefusalsKeepTheOpenDocument) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Open", ""}});
  const std::string locked = MakeDocument("locked.ozt", {{"0\\", "Read only", ""}});
  // Mode 0444 leaves the file readable but not writable, which is what brings up the read/write
  // question below.
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));

  prompts_.AnswerMessageBox(IDOK);
  EXPECT_FALSE(form.OpenDocument(folder_ + "missing.ozt", false, false, false));
  EXPECT_EQ(prompts_.asked.back().text.toStdString(), "The file does not exist ' " + folder_ + "missing.ozt '");
  EXPECT_EQ(form.DocFileName(), open);

  // No declines the read-only offer, so the call returns false and the first document stays open.
  // The same file opens further down once the answer is Yes.
  prompts_.AnswerMessageBox(IDNO);
  EXPECT_FALSE(form.OpenDocument(locked, false, false, false));
  EXPECT_TRUE(prompts_.asked.back().text.startsWith("The document will not open in READ/WRITE mode."));
  EXPECT_EQ(form.DocFileName(), open);

  // This option together with a true last argument is what makes the backup test below get its
  // .bak file. Here the same pair must leave no locked.bak, because the document opens read-only.
  ConfigOptions.DataSafe.BackupOnOpen = true;
  prompts_.AnswerMessageBox(IDYES);
  EXPECT_TRUE(form.OpenDocument(locked, false, false, true));
  EXPECT_TRUE(form.IsDocReadOnly());
  EXPECT_TRUE(form.MyRichEdit1->ReadOnly());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_ + "locked.bak")));
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(DocumentLifecycleTest, CloseQuestion) {
  const std::string path = MakeDocument("close.ozt", {{"0\\", "A", ""}});
  // One row per way of closing. An answer of 0 can stand for no question because IDYES, IDNO and
  // IDCANCEL are all nonzero.
  struct Case {
    // Also becomes the new title, so a title found on disk can be traced to its row: after "yes"
    // the file holds "Title yes", while after "no" it still holds "A".
    const char* name;
    bool modify;
    int answer;  // 0: no question expected
    bool closes;
    bool saved;
  } cases[] = {
      {"unmodified", false, 0, true, false},
      {"no", true, IDNO, true, false},
      {"cancel", true, IDCANCEL, false, false},
      {"yes", true, IDYES, true, true},
  };
  TMainForm& form = Start();
  for (const Case& c : cases) {
    ASSERT_TRUE(form.OpenDocument(path, false, false, false)) << c.name;
    if (c.modify) {
      QString title = QString("Title ") + c.name;
      ASSERT_TRUE(form.RenameItem(form.GetFirstNode(), title, true));
    }
    // Drops what was recorded up to here, so the count below covers the close alone.
    prompts_.asked.clear();
    if (c.answer) prompts_.AnswerMessageBox(c.answer);
    EXPECT_EQ(form.CloseDocument(), c.closes) << c.name;
    EXPECT_EQ(int(prompts_.asked.size()), c.answer ? 1 : 0) << c.name;
    EXPECT_EQ(form.Document() == nullptr, c.closes) << c.name;
    // After Cancel the document is still open and modified. Answering No discards the change, so
    // the file can be checked unsaved and the next row starts with nothing open.
    if (!c.closes) {
      prompts_.AnswerMessageBox(IDNO);
      ASSERT_TRUE(form.CloseDocument());
    }
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
    const std::string hint = Dvk().dvk_get_hint(doc, "\\Ventrel\\data\\0\\");
    Dvk().dvk_close(doc);
    EXPECT_EQ(hint == std::string("Title ") + c.name, c.saved) << c.name;
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(DocumentLifecycleTest, BackupIsTheDocumentAsOpenedAndReplacesTheOldOne) {
  const std::string path = MakeDocument("backup.ozt", {{"0\\", "A", "note"}});
  const QString bak = QString::fromStdString(folder_ + "backup.bak");
  {
    QFile old(bak);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older backup");
  }
  ConfigOptions.DataSafe.BackupOnOpen = true;
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, true));
  // Reading the note out of the .bak proves two things: the old text there was replaced, and the
  // backup is itself a document that opens.
  EXPECT_EQ(ReadEntry(bak.toStdString(), "\\Ventrel\\data\\0\\_~_~_notes.rtf"), "note");
  EXPECT_TRUE(QDir(dir_.path()).entryList({"~zv*"}, QDir::Files).isEmpty());
}

TEST_F(DocumentLifecycleTest, NewDocumentNamesAndFirstItem) {
  ConfigOptions.application.title = "My Notes";
  ConfigOptions.TreeView.AutoEditing = false;
  TMainForm& form = Start();
  // Two rounds in one form show the proposed number rising from My Notes_0 to My Notes_1, whatever
  // file name the answer picks.
  for (int i = 0; i < 2; ++i) {
    const std::string path = folder_ + "new" + std::to_string(i) + ".ozt";
    {
      QFile existing(QString::fromStdString(path));  // an old file is emptied first
      ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
      existing.write("not a package");
    }
    prompts_.AnswerSaveFile(QString::fromStdString(path));
    form.Menu_NewDocClick(nullptr);
    const TPromptRecord& asked = prompts_.asked.back();
    EXPECT_EQ(asked.text, QString("My Notes_%1").arg(i)) << "the proposed name";
    ASSERT_NE(form.Document(), nullptr);
    EXPECT_EQ(DocumentsTest::Outline(form.MyTreeView1), "new item\n");
    ASSERT_TRUE(form.CloseDocument()) << "nothing left unsaved";
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
    ASSERT_NE(doc, nullptr) << "saved as a package";
    EXPECT_TRUE(Dvk().dvk_path_exists(doc, "\\Ventrel\\data\\0\\"));
    // The outline shows "new item", but the stored title is empty: the shown text is a placeholder
    // and is not written to the file.
    EXPECT_EQ(std::string(Dvk().dvk_get_hint(doc, "\\Ventrel\\data\\0\\")), "");
    Dvk().dvk_close(doc);
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(DocumentLifecycleTest, FirstLaunchOpensTheExample) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORLUNE_PROGRAM_DIR "/example.ozt"), dir_.filePath("example.ozt")));
  // Must be queued before the form exists, since the constructor itself asks.
  prompts_.AnswerMessageBox(IDYES);
  TMainFormStartup startup;
  // Engages the optional with an empty list, which differs from leaving it unset.
  startup.arguments.emplace();  // no arguments: the first-use path
  form_ = std::make_unique<TMainForm>(nullptr, std::move(startup));
  ASSERT_NE(form_->Document(), nullptr);
  EXPECT_EQ(form_->DocFileName(), folder_ + "example.ozt");
  EXPECT_EQ(form_->MyTreeView1->topLevelItemCount(), 3);
}

}  // namespace

namespace {

TEST_F(DocumentLifecycleTest, OpenDialogReadOnlyBox) {
  const std::string path = MakeDocument("dialog.ozt", {{"0\\", "Chosen", ""}});
  TMainForm& form = Start();
  // The cleared pass comes second, so it also shows that the tick from the first pass is not
  // carried over and that the history entry's read-only flag is updated.
  for (bool readOnly : {true, false}) {
    prompts_.AnswerDialog(QDialog::Accepted, [&](QDialog& d) {
      auto& files = static_cast<QFileDialog&>(d);
      files.selectFile(QString::fromStdString(path));
      auto* box = d.findChild<QCheckBox*>("ReadOnlyBox");
      // A fatal assertion here leaves only the lambda; the test body goes on after the command.
      ASSERT_NE(box, nullptr);
      EXPECT_FALSE(box->isChecked()) << "the box starts cleared";
      box->setChecked(readOnly);
      if (readOnly) {
        QDir().mkpath(QStringLiteral(ORLUNE_PROGRAM_DIR "/artifacts"));
        d.resize(640, 420);
        EXPECT_TRUE(d.grab().save(QStringLiteral(ORLUNE_PROGRAM_DIR "/artifacts/documents_open_dialog.png")));
      }
    });
    form.Menu_OpenDocClick(nullptr);
    ASSERT_NE(form.Document(), nullptr);
    EXPECT_EQ(form.IsDocReadOnly(), readOnly);
    EXPECT_EQ(std::string(ConfigOptions.PathHistory.AppFile.c_str()), path);
    EXPECT_EQ(std::string(ConfigOptions.GetReopenEntry(0)->path.c_str()), path);
    EXPECT_EQ(ConfigOptions.GetReopenEntry(0)->readonly, readOnly);
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace

namespace {

TEST_F(DocumentLifecycleTest, TheReopenMenuShowsTheDocumentsOpenedThisSession) {
  const std::string first = MakeDocument("first.ozt", {{"0\\", "One", ""}});
  const std::string second = MakeDocument("second.ozt", {{"0\\", "Two", ""}});
  TMainForm& form = Start();
  for (const std::string& path : {first, second}) {
    prompts_.AnswerDialog(QDialog::Accepted,
                          [&](QDialog& d) { static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(path)); });
    form.Menu_OpenDocClick(nullptr);
    ASSERT_EQ(form.DocFileName(), path);
  }
  // The File menu opens from the menu bar, as on the desktop.
  TQtPromptService desktop;
  TScopedPromptService onDesktop(desktop);
  QStringList shown;
  // Looked at once the menu shows, from inside its own loop.
  QTimer look;
  look.setInterval(5);
  QObject::connect(&look, &QTimer::timeout, [&] {
    if (!form.PopMenu_File->isVisible()) return;
    // Stopped before the items are read, so a later tick cannot append them twice.
    look.stop();
    for (QAction* item : form.PopMenu_Reopen->actions()) shown << item->text();
    // Closing the menu ends its loop and lets PopupMenuBarButton return.
    form.PopMenu_File->close();
  });
  // Has to run before the menu opens, as that call does not return while the menu is up.
  look.start();
  form.show();
  form.PopupMenuBarButton(0);
  // Newest first: the second document gets number 0. The ampersand marks the shortcut key.
  EXPECT_EQ(shown, (QStringList{"&0. " + QString::fromStdString(second), "&1. " + QString::fromStdString(first)}));
  EXPECT_TRUE(form.Menu_Reopen->isEnabled());
}

}  // namespace

namespace {

// A file that is no document is refused before the open document is closed:
// the document, its unsaved note and its selection stay, and nothing asks
// whether to save.
TEST_F(DocumentLifecycleTest, OpeningAFileThatIsNoDocumentKeepsTheOpenDocument) {
  const std::string open = MakeDocument("open.ozt", {{"0\\", "Kept", "saved note"}});
  const std::string letter = folder_ + "letter.txt";
  {
    QFile f(QString::fromStdString(letter));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Four times 73 characters gives 292 bytes.
    f.write(QByteArray("A letter, not a document, long enough to pass for one by its size alone. ").repeated(4));
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(open, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  form.MyRichEdit1->WideSetText("unsaved note");
  form.MyRichEdit1->SetModified(true);
  // Both passes work on the same unsaved note, so the second also proves that the first refusal
  // left it alone.
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "read-write");
    prompts_.asked.clear();
    prompts_.AnswerDialog(QDialog::Accepted, [&](QDialog& d) {
      static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(letter));
      d.findChild<QCheckBox*>("ReadOnlyBox")->setChecked(readOnly);
    });
    prompts_.AnswerMessageBox(IDOK);
    form.Menu_OpenDocClick(nullptr);
    EXPECT_EQ(prompts_.Pending(), 0);
    // Fatal because the next line indexes entry 1. A save question would make the count three.
    ASSERT_EQ(prompts_.asked.size(), 2u) << "the dialog and the refusal, no save question";
    EXPECT_EQ(prompts_.asked[1].text.toStdString(), "' " + letter + " ' is not an Orlune document.");
    ASSERT_NE(form.Document(), nullptr);
    EXPECT_EQ(form.DocFileName(), open);
    ASSERT_NE(form.SelectedNode(), nullptr);
    EXPECT_EQ(form.SelectedNode()->text(0).toStdString(), "Kept");
    EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "unsaved note");
    EXPECT_TRUE(form.MyRichEdit1->Modified());
  }
  // The streamed text is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
