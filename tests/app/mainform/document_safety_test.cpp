// Passwords of documents and branches, a note store that fails, and the
// dangerous cases the window refuses.
#include <QDialog>
#include <QLabel>
#include <sys/stat.h>
#include <unistd.h>

#include "content/notes_store.h"
#include "content/password_callback.h"
#include "mainform/document_session.h"
#include "support/documents_fixture.h"

namespace {

// Runs a main window against real documents made on disk and checks that passwords, failing note
// stores and refused commands leave the open document, the typed text and the files as they were.
// A test makes its document, starts the window, queues in prompts_ the answers the next command
// will need, runs it, then reads prompts_.asked for what was shown. Library failures are staged by
// overwriting entries in the window's table of exports, which have to be put back before a step
// that needs the real call. Documents are prepared, or held open as another program would hold
// them, through the fixture's Dvk().
class DocumentSafetyTest : public DocumentsTest {
 protected:
  // Adds each comparison as 0 or 1 over everything recorded since prompts_.asked was last cleared,
  // so a test that counts per case has to clear the record first.
  int Count(TPromptKind kind) const {
    int n = 0;
    for (const TPromptRecord& r : prompts_.asked) n += r.kind == kind;
    return n;
  }
};

TEST_F(DocumentSafetyTest, DocumentPasswordRightWrongAndCancel) {
  const std::string path = MakeDocument("locked.ozt", {{"0\\", "Inside", ""}}, "secret");
  TMainForm& form = Start();
  // ok tells whether the prompt is confirmed or cancelled, opens whether the document is then
  // expected to open, and errorDialogs how many dialogs follow the last prompt.
  struct Case {
    const char* name;
    QString typed;
    bool ok;
    bool opens;
    int errorDialogs;
  } cases[] = {
      {"cancel", "", false, false, 0},
      {"wrong", "guess", true, false, 1},
      {"right", "secret", true, true, 0},
  };
  // The right password comes last: the first two cases expect no document in the window, and the
  // outline check after the loop needs the one that the last case opens.
  for (const Case& c : cases) {
    prompts_.asked.clear();
    // A wrong password is asked for again, three times in all.
    const int prompts = c.ok && !c.opens ? 3 : 1;
    // With "wrong", ok is true and opens is false, so "guess" is queued three times and one dialog
    // answer follows. A cancel ends the asking at once, so it gets a single answer and no dialog.
    for (int i = 0; i < prompts; ++i) prompts_.AnswerPassword(c.typed, c.ok);
    if (c.errorDialogs) prompts_.AnswerDialog(QDialog::Accepted);
    EXPECT_EQ(form.OpenDocument(path, false, false, false), c.opens) << c.name;
    EXPECT_EQ(form.Document() != nullptr, c.opens) << c.name;
    EXPECT_EQ(Count(TPromptKind::Password), prompts) << c.name;
    EXPECT_EQ(Count(TPromptKind::Dialog), c.errorDialogs) << c.name;
    EXPECT_EQ(prompts_.asked.front().text, QString::fromStdString(path))
        << "the prompt names the file";
    // The asking state has to end with the prompt, whether it was cancelled, failed or succeeded.
    EXPECT_FALSE(IsAskingPassword());
  }
  EXPECT_EQ(DocumentsTest::Outline(form.MyTreeView1), "Inside\n");
  EXPECT_TRUE(prompts_.failures.empty());
}

// The document's password is 8 bytes, with one byte for each accented letter, while the same word
// typed as Unicode takes 10 bytes in UTF-8. The two match only if the typed text is also tried in
// the older encoding. In the literal, each hex escape ends because the next letter is not a hex
// digit; a letter from a to f there would be swallowed by it.
TEST_F(DocumentSafetyTest, PasswordSetInTheLegacyCodePageOpens) {
  // Set by a program that wrote the password in windows-1252.
  const std::string path = MakeDocument("legacy.ozt", {{"0\\", "Inside", ""}}, "p\xe4ssw\xf6rd");
  TMainForm& form = Start();
  // Only one answer is queued, so the second encoding has to be tried with the text already typed.
  prompts_.AnswerPassword(QString::fromUtf8("p\u00e4ssw\u00f6rd"));
  EXPECT_TRUE(form.OpenDocument(path, false, false, false));
  EXPECT_EQ(Count(TPromptKind::Password), 1) << "the second form is tried without asking again";
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(DocumentSafetyTest, ProtectedBranchCancelKeepsTheSelection) {
  const std::string path = MakeDocument("branch.ozt", {{"0\\", "Open", "open note"}, {"1\\", "", "hidden note"}});
  {
    // The branch is locked and saved through the library before the window starts, and the handle
    // is closed again so that it does not hold the file when the window opens it.
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), false, nullptr);
    ASSERT_TRUE(Dvk().dvk_set_folderpasswd(doc, "\\Ventrel\\data\\1\\", "pw"));
    ASSERT_TRUE(Dvk().dvk_save(doc));
    Dvk().dvk_close(doc);
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  EXPECT_EQ(DocumentsTest::Outline(form.MyTreeView1), "Open\nnew item\n") << "titles are listed without a prompt";
  TTreeNode* open = form.GetFirstNode();
  TTreeNode* locked = form.MyTreeView1->topLevelItem(1);
  ASSERT_TRUE(form.SelectNode(open));
  // Taken after the open item is selected, so the later comparison shows whether the refused
  // selection added a step of its own.
  const auto history = form.History().BackItems();

  prompts_.asked.clear();
  prompts_.AnswerPassword("", false);
  EXPECT_FALSE(form.SelectNode(locked));
  // A refusal leaves the selection, the editor and the history on the old item, and the item
  // turned away is remembered apart from them in RefusedNode().
  EXPECT_EQ(form.SelectedNode(), open);
  EXPECT_EQ(form.RefusedNode(), locked);
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "open note");
  EXPECT_EQ(form.History().BackItems(), history);
  ASSERT_EQ(Count(TPromptKind::Password), 1);
  EXPECT_EQ(prompts_.asked.front().text, "new item") << "an untitled branch";
  EXPECT_EQ(Count(TPromptKind::Dialog), 0) << "a cancel shows no error";

  // Neither a click nor a key gets past a cancelled prompt.
  prompts_.AnswerPassword("", false).AnswerPassword("", false);
  // Two cancels are queued, one for this click and one for the Down key, which moves from the
  // first row to the locked second one. The later check that nothing is pending proves that both
  // inputs really reached the prompt.
  QTest::mouseClick(form.MyTreeView1->viewport(), Qt::LeftButton, {},
                    form.MyTreeView1->visualItemRect(locked).center());
  EXPECT_EQ(form.SelectedNode(), open);
  QTest::keyClick(form.MyTreeView1, Qt::Key_Down);
  EXPECT_EQ(form.SelectedNode(), open);
  // The window's own selection model leaves QTreeWidgetItem's selected flag
  // unset, so ask the view which rows are highlighted.
  EXPECT_FALSE(form.MyTreeView1->selectedItems().contains(locked));
  EXPECT_EQ(prompts_.Pending(), 0);
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "open note");

  // Earlier cancels must not lock the branch for good: the next attempt asks again and the right
  // password shows the note.
  prompts_.AnswerPassword("pw");
  EXPECT_TRUE(form.SelectNode(locked));
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "hidden note");
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(DocumentSafetyTest, NothingSavesOrClosesWhileAPasswordIsAsked) {
  const std::string path = MakeDocument("asking.ozt", {{"0\\", "Open", ""}, {"1\\", "Locked", ""}});
  {
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), false, nullptr);
    ASSERT_TRUE(Dvk().dvk_set_folderpasswd(doc, "\\Ventrel\\data\\1\\", "pw"));
    ASSERT_TRUE(Dvk().dvk_save(doc));
    Dvk().dvk_close(doc);
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  // The rename leaves the document modified, so the auto-save inside the prompt has something to
  // write and the last check can tell whether it did.
  QString title = "Changed";
  ASSERT_TRUE(form.RenameItem(form.GetFirstNode(), title, true));
  // While the prompt is open the timer fires and the window is asked to close.
  struct Meanwhile : TScriptedPrompts {
    TMainForm* form = nullptr;
    // canClose starts as true, so only a refusal by FormCloseQuery can make it false. closed
    // becomes true only if the guarded call succeeds and the document is gone.
    bool canClose = true, closed = false;
    // Runs in the middle of SelectNode, when the branch is not yet unlocked. Returning false then
    // acts as a cancel, so the selection itself fails as well.
    bool AskPassword(const QString&, const QString&, QString&) override {
      form->Timer_AutoSaveTimer(nullptr);
      form->FormCloseQuery(nullptr, canClose);
      closed = form->Guarded([&] { form->CloseDocument(); }) && !form->Document();
      return false;
    }
  } meanwhile;
  meanwhile.form = &form;
  meanwhile.AnswerMessageBox(IDOK);
  {
    // The scripted service is in place for this block only; the window must not be left with a
    // pointer to it once the test's local object is gone.
    TScopedPromptService use(meanwhile);
    EXPECT_FALSE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  }
  EXPECT_FALSE(meanwhile.canClose);
  EXPECT_FALSE(meanwhile.closed);
  ASSERT_NE(form.Document(), nullptr);
  // The library's own modified mark is asked, since a save from the timer would have cleared it.
  EXPECT_TRUE(form.Dvk()->dvk_ismodified(form.Document())) << "not saved from inside the prompt";
}

TEST_F(DocumentSafetyTest, FailedNoteStoreKeepsOldNoteAndEditedText) {
  const std::string path = MakeDocument("store.ozt", {{"0\\", "A", "old note"}, {"1\\", "B", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  ASSERT_EQ(form.MyRichEdit1->WideGetText(), "old note");
  form.MyRichEdit1->WideSetText("new text");
  form.MyRichEdit1->SetModified(true);

  // Each step of the store fails in turn.
  struct Case {
    const char* name;
    std::function<void(TDVK_DllWrapper&)> breakIt;
  } cases[] = {
      {"import",
       [](TDVK_DllWrapper& d) {
         // The stub does nothing and returns 0, which the store has to take as a failure. A lambda
         // without captures converts to the plain function pointer the table holds, and the
         // int32_t cast gives it the matching return type.
         d.dvk_import_file = [](TStructStorageDocument*, const char*, const char*) { return int32_t(0); };
       }},
      {"recycle",
       [](TDVK_DllWrapper& d) {
         d.dvk_mark_removed = [](TStructStorageDocument*, const char*) { return int32_t(0); };
       }},
      {"rename",
       [](TDVK_DllWrapper& d) { d.dvk_entry_setname = [](_TEntryBase*, const char*) { return int32_t(0); }; }},
  };
  // Copies only the table of exports out of the wrapper. The cast in the loop assigns that same
  // part back, leaving the rest of the wrapper alone, so one entry at a time is broken.
  const TDvkExports saved = *form.Dvk();
  for (const Case& c : cases) {
    c.breakIt(*form.Dvk());
    EXPECT_FALSE(form.CommitNotes()) << c.name;
    static_cast<TDvkExports&>(*form.Dvk()) = saved;
    // The modified mark and the text have to survive each failure, because the next case and the
    // final store commit this same edit again.
    EXPECT_TRUE(form.MyRichEdit1->Modified()) << c.name;
    EXPECT_EQ(form.MyRichEdit1->WideGetText(), "new text") << c.name;
    // When the rename is broken, the import and the move to the recycle bin still work, so the old
    // note is found under its own name only if the store undoes what it had already done.
    TFileEntry* note = form.Dvk()->dvk_get_file(form.Document(), "\\Ventrel\\data\\0\\_~_~_notes.rtf", false);
    ASSERT_NE(note, nullptr) << c.name;
    EXPECT_EQ(form.Dvk()->dvk_file_getsize(note, false), int32_t(std::string("old note").size())) << c.name;
  }
  // Once the library works again the store goes through.
  EXPECT_TRUE(form.CommitNotes());
  EXPECT_FALSE(form.MyRichEdit1->Modified());
  // Going to the other item and back makes the editor load the note from the document, so the
  // check does not merely see text left over from typing.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "new text");
}

// The library turns the note's import down with an error of its own: the
// disk file it is handed is not there.
decltype(TDvkExports::dvk_import_file) RealImport = nullptr;
// Ignores the disk file it is given and makes the real call fail, so the library fills in its own
// error record, which a stub that only returns 0 would not do. RealImport starts as null and has
// to be set before this goes into the table.
int32_t ImportFromNowhere(TStructStorageDocument* doc, const char* path, const char*) {
  return RealImport(doc, path, "/nonexistent-orlune-folder/note.rtf");
}

// Every command that stores the note before it closes, replaces or writes
// the document stops when the store fails: the document stays open and
// unwritten, and the typed text stays in the editor until a store succeeds.
TEST_F(DocumentSafetyTest, ANoteThatCannotBeStoredStopsWhatWouldDropIt) {
  const std::string path = MakeDocument("pending.ozt", {{"0\\", "A", "old note"}, {"1\\", "B", ""}});
  const std::string other = MakeDocument("other.ozt", {{"0\\", "Other", ""}});
  const char* note = "\\Ventrel\\data\\0\\_~_~_notes.rtf";
  TMainForm& form = Start();
  // The window has to be shown first: a refused quit is recognised by the window still being
  // visible.
  form.show();
  auto bytes = [&] {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  };
  // The note as the open document holds it.
  auto storedNote = [&] {
    const std::string disk = folder_ + "stored.out";
    if (form.Dvk()->dvk_export_file(form.Document(), note, disk.c_str()) < 0) return std::string("<no entry>");
    QFile f(QString::fromStdString(disk));
    const std::string content = f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<unreadable>";
    // Removed after reading, so a later call cannot pick up the copy of an earlier export.
    QFile::remove(f.fileName());
    return content;
  };
  struct Case {
    const char* name;
    const char* newFile;  // the name given in the new document's dialog
    bool asked;           // the question to save before the document goes is answered Yes
    std::function<void()> run;
  } cases[] = {
      {"close, saving", nullptr, true, [&] { form.Menu_CloseDocClick(nullptr); }},
      {"quit, saving", nullptr, true, [&] { form.Menu_ExitClick(nullptr); }},
      {"open another, saving", nullptr, true, [&] { form.OpenDocument(other, false, true, true); }},
      {"new, saving", "fresh.ozt", true, [&] { form.Menu_NewDocClick(nullptr); }},
      {"save", nullptr, false, [&] { form.Menu_SaveDocClick(nullptr); }},
      {"auto-save", nullptr, false, [&] { form.Timer_AutoSaveTimer(nullptr); }},
  };
  // Taken from the window's table before anything is replaced; taken later, it could point to
  // ImportFromNowhere, which would then call itself without end.
  RealImport = form.Dvk()->dvk_import_file;
  for (const Case& c : cases) {
    // Reopened after a command that went through anyway.
    if (form.DocFileName() != path) {
      if (!form.isVisible()) form.show();
      ASSERT_TRUE(form.OpenDocument(path, false, false, false)) << c.name;
    }
    ASSERT_TRUE(form.SelectNode(form.GetFirstNode())) << c.name;
    // A change of its own, so a save would write the file.
    QString title = QString("B ") + c.name;
    ASSERT_TRUE(form.RenameItem(form.MyTreeView1->topLevelItem(1), title, true)) << c.name;
    const QString typed = QString("typed before ") + c.name;
    // Each case finds the text the previous one stored, so it is selected and typed over. Real key
    // presses also set the modified mark by the editor's own path, which the next line checks.
    form.MyRichEdit1->selectAll();
    QTest::keyClicks(form.MyRichEdit1, typed);
    ASSERT_TRUE(form.MyRichEdit1->Modified()) << c.name;
    const QByteArray before = bytes();
    // From the second case on this is the text of the case before: "quit, saving" starts with a
    // note holding "typed before close, saving", stored in the open document at the end of the
    // first round.
    const std::string noteBefore = storedNote();

    QString shown;
    prompts_.asked.clear();
    // Answers are queued in the order they are needed: the new file's name, then the question to
    // save, then the error dialog. "save" and "auto-save" ask nothing, so they get the dialog
    // answer alone.
    if (c.newFile) prompts_.AnswerSaveFile(QString::fromStdString(folder_ + c.newFile));
    if (c.asked) prompts_.AnswerMessageBox(IDYES);
    prompts_.AnswerDialog(QDialog::Accepted, [&](QDialog& dialog) {
      for (QLabel* label : dialog.findChildren<QLabel*>()) shown += label->text() + "\n";
    });
    // The import is broken only while the command runs, so the store at the end of the round uses
    // the real call.
    form.Dvk()->dvk_import_file = ImportFromNowhere;
    c.run();
    form.Dvk()->dvk_import_file = RealImport;

    EXPECT_TRUE(form.isVisible()) << c.name;
    EXPECT_EQ(form.DocFileName(), path) << c.name;
    EXPECT_EQ(form.SelectedNode(), form.GetFirstNode()) << c.name;
    EXPECT_EQ(form.MyRichEdit1->WideGetText(), typed) << c.name;
    EXPECT_TRUE(form.MyRichEdit1->Modified()) << c.name;
    EXPECT_TRUE(bytes() == before) << c.name << ": the document is not saved without the note";
    EXPECT_EQ(storedNote(), noteBefore) << c.name;
    // Stops the test here if nothing was asked, since taking the last element of an empty list is
    // undefined.
    ASSERT_FALSE(prompts_.asked.empty()) << c.name;
    EXPECT_EQ(prompts_.asked.back().kind, TPromptKind::Dialog) << c.name << ": the store's error comes last";
    EXPECT_TRUE(shown.contains("Fails to open file")) << c.name << ": the library's error is shown\n"
                                                     << shown.toStdString();
    // Once the library works again the text is stored.
    EXPECT_TRUE(form.CommitNotes()) << c.name;
    EXPECT_FALSE(form.MyRichEdit1->Modified()) << c.name;
    // Searched for rather than compared, as a stored rich text note has markup around the words.
    EXPECT_NE(storedNote().find(typed.toStdString()), std::string::npos) << c.name;
  }
  EXPECT_TRUE(form.SaveIfWritable());
  ASSERT_TRUE(form.CloseDocument());
  // The document is closed first, so this reads what reached the disk. The auto-save case ran
  // last, so its text is the one the note holds.
  EXPECT_NE(ReadEntry(path, note).find("typed before auto-save"), std::string::npos);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(DocumentSafetyTest, NoteTextsStoredOrNot) {
  const std::string path = MakeDocument("notes.ozt", {{"0\\", "A", ""}, {"1\\", "B", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  // White space alone counts as blank up to 255 characters: 255 spaces are not stored, 256 are, 5
  // tabs are not, and a single letter is.
  struct Case {
    QString text;
    bool stored;
  } cases[] = {
      {"", false}, {QString(255, ' '), false}, {QString(256, ' '), true}, {"a", true}, {QString(5, '\t'), false},
  };
  const char* note = "\\Ventrel\\data\\0\\_~_~_notes.rtf";
  for (const Case& c : cases) {
    EXPECT_EQ(IsBlankNoteText(c.text), !c.stored) << c.text.size();
    ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
    // The empty text is preceded by a stored "x", so that case also shows that emptying a note
    // takes its entry away.
    form.MyRichEdit1->WideSetText(c.text.isEmpty() ? "x" : c.text);
    form.MyRichEdit1->SetModified(true);
    ASSERT_TRUE(form.CommitNotes());  // something is there to replace
    form.MyRichEdit1->WideSetText(c.text);
    form.MyRichEdit1->SetModified(true);
    // Leaving the item stores the edit; no explicit commit is made for the text under test.
    ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
    EXPECT_EQ(form.Dvk()->dvk_path_exists(form.Document(), note), c.stored) << c.text.size();
  }
  // A small note is kept uncompressed, a larger one with the default method.
  for (int size : {60, 4000}) {
    ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
    form.MyRichEdit1->WideSetText(QString(size, 'n'));
    form.MyRichEdit1->SetModified(true);
    ASSERT_TRUE(form.CommitNotes());
    TFileEntry* entry = form.Dvk()->dvk_get_file(form.Document(), note, false);
    ASSERT_NE(entry, nullptr);
    // Judged by the size of the stored entry, not the number of characters typed, because rich
    // text adds bytes of its own. An entry of exactly MinZipSize still counts as small.
    const bool small = form.Dvk()->dvk_file_getsize(entry, false) <= ConfigOptions.application.MinZipSize;
    EXPECT_EQ(form.Dvk()->dvk_file_getpackmethod(entry) == DVK_PACK_STORED, small) << size;
  }
}

TEST_F(DocumentSafetyTest, NoteFormatAndEarlierVersions) {
  const std::string path = MakeDocument("format.ozt", {{"0\\", "A", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  // The rich note is stored first and the plain one replaces it, so the rich one becomes earlier
  // version 1 and the plain one is current.
  for (bool plain : {false, true}) {
    ConfigOptions.editor.PlainText = plain;
    form.MyRichEdit1->WideSetText(plain ? "plain words" : "rich words");
    form.MyRichEdit1->SetModified(true);
    ASSERT_TRUE(form.CommitNotes());
  }
  ASSERT_TRUE(form.SaveIfWritable());
  ASSERT_TRUE(form.CloseDocument());
  EXPECT_EQ(ReadEntry(path, "\\Ventrel\\data\\0\\_~_~_notes.rtf"), "plain words");
  const std::string earlier = ReadEntry(path, "\\Ventrel\\data\\0\\_~_~_notes.rtf.~.1");
  // rfind with start position 0 can only match at the very beginning, so this tests that the entry
  // starts with the RTF header.
  EXPECT_EQ(earlier.rfind("{\\rtf", 0), 0u) << "the earlier version stays in the recycle bin";
  EXPECT_NE(earlier.find("rich words"), std::string::npos);
}

TEST_F(DocumentSafetyTest, DangerousCasesAreRefused) {
  const std::string path = MakeDocument("open.ozt", {{"0\\", "Keep me", "keep"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, true, false));
  // Kept to show that a refused New neither empties nor rewrites the open document's file.
  const auto size = QFileInfo(QString::fromStdString(path)).size();

  // New over the open document's own file.
  prompts_.AnswerSaveFile(QString::fromStdString(path));
  prompts_.AnswerMessageBox(IDOK);
  form.Menu_NewDocClick(nullptr);
  EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), size);
  EXPECT_EQ(DocumentsTest::Outline(form.MyTreeView1), "Keep me\n");
  EXPECT_TRUE(prompts_.asked.back().text.contains("open")) << prompts_.asked.back().text.toStdString();

  // New over a document another program has open.
  const std::string other = MakeDocument("other.ozt", {{"0\\", "Elsewhere", ""}});
  // This handle plays the other program and stays open through the symbolic link case too, as both
  // refusals depend on it.
  TStructStorageDocument* held = Dvk().dvk_open(other.c_str(), false, nullptr);
  ASSERT_NE(held, nullptr);
  const auto otherSize = QFileInfo(QString::fromStdString(other)).size();
  prompts_.AnswerSaveFile(QString::fromStdString(other));
  prompts_.AnswerMessageBox(IDOK);
  form.Menu_NewDocClick(nullptr);
  EXPECT_EQ(QFileInfo(QString::fromStdString(other)).size(), otherSize);
  EXPECT_EQ(form.DocFileName(), path);
  // ... and over it through a symbolic link: the file the link leads to is
  // what counts.
  const std::string link = dir_.filePath("link.ozt").toStdString();
  // The link's path differs from the held document's path, so comparing names alone would not
  // notice that both lead to one file.
  ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);
  prompts_.AnswerSaveFile(QString::fromStdString(link));
  prompts_.AnswerMessageBox(IDOK);
  form.Menu_NewDocClick(nullptr);
  EXPECT_EQ(QFileInfo(QString::fromStdString(other)).size(), otherSize);
  EXPECT_EQ(form.DocFileName(), path);
  // The message has to name the link the user picked, not the file behind it.
  EXPECT_TRUE(prompts_.asked.back().text.startsWith("The file ' " + QString::fromStdString(link) +
                                                    " ' is a document open in a window of the program"))
      << prompts_.asked.back().text.toStdString();
  Dvk().dvk_close(held);

  // New over a file of the user's, cancelled at the question about the
  // modified document: the file keeps its bytes, and a file that did not
  // exist is not left behind.
  const std::string kept = dir_.filePath("kept.ozt").toStdString();
  {
    QFile f(QString::fromStdString(kept));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the user's own bytes");
  }
  const std::string fresh = dir_.filePath("fresh-new.ozt").toStdString();
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  for (const std::string& chosen : {kept, fresh}) {
    SCOPED_TRACE(chosen);
    // The unsaved edit brings up the save question, which is then cancelled. The chosen file must
    // not be created or emptied before that answer is known.
    form.MyRichEdit1->WideSetText("typed");
    form.MyRichEdit1->SetModified(true);
    prompts_.AnswerSaveFile(QString::fromStdString(chosen));
    prompts_.AnswerMessageBox(IDCANCEL);
    form.Menu_NewDocClick(nullptr);
    EXPECT_EQ(form.DocFileName(), path);
    EXPECT_TRUE(form.MyRichEdit1->Modified());
  }
  QFile keptFile(QString::fromStdString(kept));
  ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(keptFile.readAll().toStdString(), "the user's own bytes");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(fresh)));
  // Drops the edit, so the closes and opens that follow do not ask about saving it.
  form.MyRichEdit1->SetModified(false);

  // Close, Open and the window's close while a long operation runs.
  form.SetViewOnlyMode(true);
  prompts_.AnswerMessageBox(IDOK).AnswerMessageBox(IDOK);
  EXPECT_FALSE(form.CloseDocument());
  EXPECT_FALSE(form.OpenDocument(path, false, false, false));
  bool canClose = true;
  form.FormCloseQuery(nullptr, canClose);
  EXPECT_FALSE(canClose);
  EXPECT_NE(form.Document(), nullptr);
  // Has to be switched off before the next part, which opens a document and would be refused as
  // above.
  form.SetViewOnlyMode(false);

  // A document whose backup name is its own.
  const std::string self = MakeDocument("self.bak", {{"0\\", "Self", ""}});
  // The inode number identifies the file itself. If a backup replaced the file under this name,
  // the number would change and the open document would be left on a file the name no longer
  // reaches.
  struct stat before {};
  ASSERT_EQ(::stat(self.c_str(), &before), 0);
  ConfigOptions.DataSafe.BackupOnOpen = true;
  ASSERT_TRUE(form.OpenDocument(self, false, false, true));
  EXPECT_FALSE(form.CreateBackup(self));
  struct stat after {};
  ASSERT_EQ(::stat(self.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "the open file is still the document";
  EXPECT_TRUE(form.SaveIfWritable());
  form.CloseDocument();
  // The item was made with an empty note, so a document still readable after the save has no note
  // entry to return.
  EXPECT_EQ(ReadEntry(self, "\\Ventrel\\data\\0\\_~_~_notes.rtf"), "<no entry>");
  EXPECT_TRUE(QDir(dir_.path()).entryList({"~zv*"}, QDir::Files).isEmpty()) << "no temporary file left";
  EXPECT_TRUE(prompts_.failures.empty());
}

// The backup's name is the program's, not the user's: a backup that another
// window holds open is left alone, and the message offers no name to choose.
TEST_F(DocumentSafetyTest, ABackupOpenInAnotherWindowIsNamedWithNothingToChoose) {
  const std::string path = MakeDocument("kept.ozt", {{"0\\", "Kept", ""}});
  const std::string backup = TDocumentSession::BackupPathOf(path);
  const std::string older = MakeDocument("older.ozt", {{"0\\", "Older", ""}});
  // Puts a real document under the backup's name, so the library can open and hold it in the next
  // step.
  ASSERT_EQ(::rename(older.c_str(), backup.c_str()), 0);
  TMainForm& form = Start();
  TStructStorageDocument* held = Dvk().dvk_open(backup.c_str(), false, nullptr);  // as another window holds it
  ASSERT_NE(held, nullptr);
  struct stat before {};
  ASSERT_EQ(::stat(backup.c_str(), &before), 0);
  ConfigOptions.DataSafe.BackupOnOpen = true;
  prompts_.AnswerMessageBox(IDOK);
  // The document still opens although its backup cannot be made; the failure is only reported.
  EXPECT_TRUE(form.OpenDocument(path, false, false, true));
  Dvk().dvk_close(held);
  struct stat after {};
  ASSERT_EQ(::stat(backup.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "the held backup is not replaced";
  // Exactly one message is expected, and this check also makes it valid to take the last record on
  // the next line.
  ASSERT_EQ(Count(TPromptKind::MessageBox), 1);
  const QString said = prompts_.asked.back().text;
  EXPECT_TRUE(said.contains(QString::fromStdString(backup))) << said.toStdString();
  EXPECT_FALSE(said.contains("choose", Qt::CaseInsensitive)) << said.toStdString();
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace
