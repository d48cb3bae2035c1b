// Opening attachments in their programs with a launcher double: the copies
// and their folder, write-back of what the program changed, the wait
// dialog's Cancel and "done editing", read-only documents, shortcuts, web
// pages with their pictures and names a crafted document could hold.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidgetItem>

#include "common/my_tools.h"
#include "content/attachment_rows.h"
#include "content/wait_app_dialog.h"
#include "forms/list_view.h"
#include "platform/scripted_launcher.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/fake_desktop.h"
#include "support/wait_for.h"
#include "support/widget_shots.h"

namespace {

// Data role that MarkRows sets and Reloaded looks for. It has to differ from the roles the list
// fills itself, or a freshly built row would look marked.
constexpr int kReloadMark = Qt::UserRole + 77;

// Fixture for the tests that use the launcher double. A command blocks until its wait is over, so
// a test does the program's and the user's part in launcher_.onStart, directly or through timers
// that run inside the wait, and checks the document once the command has returned.
class AttachmentOpenTest : public DocumentsTest {
 protected:
  // Opens the document in the window, started on first use.
  TMainForm& Open(const std::string& path, bool readOnly = false) {
    // A second call in the same test opens the next document in the window that is already there,
    // which the case table further down relies on.
    TMainForm& form = form_ ? *form_ : Start();
    EXPECT_TRUE(form.OpenDocument(path, readOnly, false, false));
    // Tests work on the first top-level item, and ItemPath, Stored and Exists go by this
    // selection. Selecting another node changes what they look at.
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    return form;
  }
  // Entry names are appended to this path as they are, so it has to end with the storage
  // separator.
  std::string ItemPath(TMainForm& form) { return form.GetNodePath(form.SelectedNode()); }
  static QTreeWidgetItem* RowOf(const TMainForm& form, const QString& name) {
    // Matches the text shown in column 0, not the name bytes kept in the row's data. Without a
    // match the result is null.
    for (int i = 0; i < form.ListView1->RowCount(); ++i)
      if (form.ListView1->topLevelItem(i)->text(0) == name) return form.ListView1->topLevelItem(i);
    return nullptr;
  }
  // Selects the rows; the first one is the current row.
  static void Select(TMainForm& form, const QStringList& names) {
    // Rows selected by an earlier call would otherwise stay selected and be copied along with the
    // new ones.
    form.ListView1->clearSelection();
    for (const QString& name : names)
      if (QTreeWidgetItem* row = RowOf(form, name)) row->setSelected(true);
    // NoUpdate moves the current row and leaves the selection alone. The tests need both apart:
    // the current row is what gets opened, the selection is what gets copied beside it.
    if (!names.isEmpty()) form.ListView1->setCurrentItem(RowOf(form, names.first()), 0, QItemSelectionModel::NoUpdate);
  }
  // Marks every row, so that a test sees whether the list was loaded anew.
  static void MarkRows(TMainForm& form) {
    for (int i = 0; i < form.ListView1->RowCount(); ++i) form.ListView1->topLevelItem(i)->setData(0, kReloadMark, 1);
  }
  // Looks at the first row only, since a reload replaces all of them. It means something only
  // after MarkRows, because rows never marked look reloaded too, and an empty list counts as not
  // reloaded.
  static bool Reloaded(TMainForm& form) {
    return form.ListView1->RowCount() > 0 && !form.ListView1->topLevelItem(0)->data(0, kReloadMark).isValid();
  }
  // Reads an entry by exporting it to a scratch file on disk. The two bracketed results keep a
  // missing entry and an unreadable file apart from an entry that is merely empty.
  std::string Stored(TMainForm& form, const std::string& entry) {
    const std::string scratch = folder_ + "scratch.out";
    // Without this, an export that wrote nothing could leave the previous call's content to be
    // read as the answer.
    QFile::remove(QString::fromStdString(scratch));
    if (form.Dvk()->dvk_export_file(form.Document(), (ItemPath(form) + entry).c_str(), scratch.c_str()) < 0)
      return "<none>";
    QFile f(QString::fromStdString(scratch));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<unreadable>";
  }
  bool Exists(TMainForm& form, const std::string& entry) {
    return form.Dvk()->dvk_path_exists(form.Document(), (ItemPath(form) + entry).c_str());
  }
  std::string Comment(TMainForm& form, const std::string& entry) {
    return form.Dvk()->dvk_get_hint(form.Document(), (ItemPath(form) + entry).c_str());
  }
  // What a program does to a file it saves: new content, a new time.
  static void Change(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
    f.close();
    // The time is set after the close, because a later flush would overwrite it. A fixed time in
    // the year 2030 differs from the copy's own even when the program saves in the same instant
    // the copy was made.
    const timespec later[2] = {{1900000000, 123}, {1900000000, 123}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0), 0);
  }
  // Null when no wait is going on. Look it up again for each use rather than keeping the pointer,
  // since the dialog is gone after the command.
  static TDlgBox_WaitApp* WaitDialog(TMainForm& form) { return form.findChild<TDlgBox_WaitApp*>("DlgBox_WaitApp"); }
  // The copies' folder of the one request made.
  QString CopyFolder() const {
    // Takes the latest request, so it also serves tests that run several commands in a row. It is
    // empty if nothing was launched.
    return launcher_.requests.empty() ? QString() : QFileInfo(launcher_.requests.back().target).absolutePath();
  }

  // Writes a document with one item and three attachments. a.txt is packed and has a comment, so a
  // test can see whether the comment outlives a write-back; c.txt is the one no test selects.
  std::string TwoFiles(const std::string& name) {
    const std::string path = folder_ + name;
    TDocBuilder doc(Dvk(), path);
    doc.Item("0")
        .Title("Item")
        .Notes(FormattedNote("the note"))
        .Attach("a.txt", "alpha", DVK_PACK_ZLIB, "keep me")
        .Attach("b.txt", "beta")
        .Attach("c.txt", "gamma");
    doc.Save();
    return path;
  }

  TScriptedLauncher launcher_;
  // Declared after launcher_, so it is built later and destroyed first, and the double it refers
  // to is alive all the while.
  TScopedLauncher scopedLauncher_{launcher_};
};

TEST_F(AttachmentOpenTest, ChangedCopiesAreStoredBackAndUntouchedOnesAreNot) {
  TMainForm& form = Open(TwoFiles("two.ozt"));
  // a.txt becomes the current row and b.txt is merely selected; c.txt is left out to show that it
  // is not copied.
  Select(form, {"a.txt", "b.txt"});
  MarkRows(form);
  QString folder;
  // Runs while the command is still in progress. An ASSERT that fails in here leaves just this
  // lambda, and the test goes on after the command.
  launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
    // Only the current row is opened, from a private copy; the other
    // selected attachment is copied beside it and the rest is not.
    folder = QFileInfo(request.target).absolutePath();
    EXPECT_EQ(request.kind, TScriptedLauncher::Request::Document);
    EXPECT_EQ(QFileInfo(request.target).fileName(), "a.txt");
    EXPECT_TRUE(QFileInfo(request.target).isAbsolute());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.txt", "b.txt"}));
    for (const char* name : {"a.txt", "b.txt"}) {
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(folder + "/" + name).constData(), &st), 0);
      // The mask drops the file type bits. What remains must be read and write for the owner and
      // nothing for anyone else.
      EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    struct stat dir {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &dir), 0);
    // Only the bits for group and others are checked; they have to be clear, so that no other user
    // can list the folder or reach into it.
    EXPECT_EQ(dir.st_mode & 0077, 0u);
    // The dialog is already up when the program is started, so the window takes no input from the
    // first moment on.
    ASSERT_TRUE(WaitDialog(form) && WaitDialog(form)->isVisible());
    EXPECT_EQ(WaitDialog(form)->windowModality(), Qt::ApplicationModal);

    // The program saves both files and ends, while the window waits.
    QTimer::singleShot(0, [&process, folder, f = &form] {
      // Closing the window (from the tray, say) waits for the end of the wait.
      EXPECT_TRUE(f->IsBusyOrAsking());
      // Starts as true so that a false afterwards can only come from the close handler's refusal.
      bool canClose = true;
      f->FormCloseQuery(nullptr, canClose);
      EXPECT_FALSE(canClose);
      // Both files are saved before Finish, because the end of the process ends the wait and the
      // copies are compared after that.
      Change(folder + "/a.txt", "alpha 2");
      Change(folder + "/b.txt", "beta 2");
      process.Finish();
    });
  };
  // Returns only when the wait is over and the write-back is done, so the checks below see the
  // final state.
  ASSERT_TRUE(form.TriggerCommand(form.Btn_OpenAttachments));
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_EQ(Stored(form, "a.txt"), "alpha 2");
  // Replacing the content must not drop the comment that belongs to the entry.
  EXPECT_EQ(Comment(form, "a.txt"), "keep me");
  EXPECT_EQ(Stored(form, "b.txt"), "beta 2");
  EXPECT_EQ(Stored(form, "c.txt"), "gamma");
  // The earlier versions are in the recycle bin.
  for (const char* recycled : {"a.txt.~.1", "b.txt.~.1"}) {
    ASSERT_TRUE(Exists(form, recycled)) << recycled;
    TFileEntry* old = form.Dvk()->dvk_get_file(form.Document(), (ItemPath(form) + recycled).c_str(), false);
    // The version's name alone does not prove where it went, so the attribute bit is checked as
    // well.
    EXPECT_TRUE(form.Dvk()->dvk_entry_getattr(reinterpret_cast<_TEntryBase*>(old)) & 4) << recycled;
  }
  EXPECT_EQ(Stored(form, "a.txt.~.1"), "alpha");
  EXPECT_TRUE(Reloaded(form));
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_EQ(WaitDialog(form), nullptr);
  // The reload after the write-back must not empty the editor: the item's note is still shown.
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().contains("the note"));

  // Opened again and closed without saving: nothing is stored, nothing
  // loaded anew.
  Select(form, {"a.txt", "b.txt"});
  // The first round's reload built rows without the mark, so they are marked again. Otherwise
  // Reloaded would say true although nothing was loaded.
  MarkRows(form);
  QString secondFolder;
  launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
    secondFolder = QFileInfo(request.target).absolutePath();
    QTimer::singleShot(0, [p = &process] { p->Finish(); });  // taken by the wait's own loop
  };
  ASSERT_TRUE(form.TriggerCommand(form.Menu_OpenWithDefProgram));
  EXPECT_EQ(launcher_.requests.size(), 2u);
  // The first round left a.txt.~.1, so another write-back would show up as a.txt.~.2.
  EXPECT_FALSE(Exists(form, "a.txt.~.2"));
  EXPECT_FALSE(Exists(form, "b.txt.~.2"));
  EXPECT_FALSE(Reloaded(form));
  // Covers both rounds: neither storing back nor leaving the files alone asks the user anything.
  EXPECT_TRUE(prompts_.asked.empty());
  // Each operation has a folder of its own.
  EXPECT_NE(secondFolder, folder);
  EXPECT_FALSE(QFileInfo::exists(secondFolder));
}

TEST_F(AttachmentOpenTest, TheNotesFileOpenedAndChangedIsReloadedIntoTheEditor) {
  TMainForm& form = Open(TwoFiles("notes.ozt"));
  ConfigOptions.ListView.ShowNoteFile = true;
  // Open has already filled the list with the option as it was then, so it is loaded once more to
  // make the notes row appear.
  form.LoadAttachmentList(ItemPath(form));
  ASSERT_TRUE(RowOf(form, "_~_~_notes.rtf"));
  Select(form, {"_~_~_notes.rtf"});
  launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
    Change(request.target, QByteArray::fromStdString(FormattedNote("changed elsewhere")));
    // Called straight from onStart, so the program has ended before the start returns. The command
    // has to cope with a process that is over before the wait begins.
    process.Finish();
  };
  form.Menu_OpenAttachmentsClick(nullptr);
  // The editor has to show the new text without the item being selected again, or the old text in
  // it could later be saved over the change.
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().contains("changed elsewhere"));
}

TEST_F(AttachmentOpenTest, StoppingTheWaitAReadOnlyDocumentAndAFailedStartStoreNothing) {
  // Each case: the program changes the copy; what ends the wait decides
  // that nothing is stored back.
  struct Case {
    const char* name;
    bool readOnly;
    // Plays what happens once the wait is up; each entry has to bring the wait to an end, or the
    // command would not return.
    std::function<void(TMainForm&, TScriptedProcess&)> then;
    // Used up in order, one for each question. An empty list means that no question may come up.
    std::vector<int> answers;  // the stop question's answers
  } cases[] = {
      {"Cancel, No, Cancel, Yes",
       false,
       [](TMainForm& form, TScriptedProcess&) {
         // The click returns after the question has been answered, so the next line already sees
         // the effect of the No.
         WaitDialog(form)->CancelBtn->click();  // No: it keeps waiting
         ASSERT_TRUE(WaitDialog(form)->isVisible());
         WaitDialog(form)->CancelBtn->click();  // Yes
       },
       {IDNO, IDYES}},
      {"done form, then Cancel and Yes",
       false,
       [](TMainForm& form, TScriptedProcess& process) {
         // Ends the process as a hand-off to a running program: the dialog changes to its done
         // form instead of closing, and Cancel has to work there too.
         process.Finish(true);
         OnceTrue([f = &form] { return WaitDialog(*f) && WaitDialog(*f)->IsDoneForm(); },
                  [f = &form] {
                    ASSERT_TRUE(WaitDialog(*f)->IsDoneForm());
                    WaitDialog(*f)->CancelBtn->click();
                  });
       },
       {IDYES}},
      {"read-only document", true, [](TMainForm&, TScriptedProcess& process) { process.Finish(); }, {}},
      {"the program failed", false, [](TMainForm&, TScriptedProcess& process) { process.Fail(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one fixture, and questions left from the case before would spoil the count
    // below.
    prompts_.asked.clear();
    // The case's name becomes the file's name, so each case starts from a fresh document that
    // still holds "alpha".
    TMainForm& form = Open(TwoFiles(std::string(c.name) + ".ozt"), c.readOnly);
    Select(form, {"a.txt"});
    // Queued before the command, since the questions come up while it runs. In the first case the
    // first Cancel gets No and the second gets Yes.
    for (int answer : c.answers) prompts_.AnswerMessageBox(answer);
    launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
      // The copy is changed in every case, so that "nothing stored" cannot be explained by an
      // untouched file.
      Change(request.target, "changed");
      // Once the wait shows (a read-only document waits without a dialog).
      OnceTrue(
          [f = &form, readOnly = c.readOnly] { return readOnly || (WaitDialog(*f) && WaitDialog(*f)->isVisible()); },
          [f = &form, p = &process, then = c.then] { then(*f, *p); });
    };
    form.Menu_OpenAttachmentsClick(nullptr);
    EXPECT_EQ(Stored(form, "a.txt"), "alpha");
    EXPECT_FALSE(Exists(form, "a.txt.~.1"));
    EXPECT_FALSE(QFileInfo::exists(CopyFolder()));
    EXPECT_EQ(WaitDialog(form), nullptr);
    // The first case asks twice and the done form once; the read-only document and the failed
    // program must end without a question.
    EXPECT_EQ(prompts_.asked.size(), c.answers.size());
    for (const TPromptRecord& asked : prompts_.asked) EXPECT_EQ(asked.text, "Do you really want to stop listening?");
    EXPECT_TRUE(prompts_.failures.empty());
  }
}

TEST_F(AttachmentOpenTest, DoneEditingStoresBackWhatTheRunningProgramSaved) {
  TMainForm& form = Open(TwoFiles("done.ozt"));
  Select(form, {"b.txt"});
  launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
    // The handler passes the file to a running copy and returns; the user
    // edits on and says when done.
    process.Finish(true);
    // The target is captured by value because this runs later, from the event loop, when the
    // request passed to onStart may be gone.
    OnceTrue([&form] { return WaitDialog(form) && WaitDialog(form)->IsDoneForm(); },
             [&form, target = request.target] {
               TDlgBox_WaitApp* dialog = WaitDialog(form);
               ASSERT_TRUE(dialog && dialog->IsDoneForm() && dialog->DoneBtn->isVisible());
               // Saved after the process has ended, so the write-back must compare the copy at the
               // moment of the click and not when the process exits.
               Change(target, "beta edited later");
               dialog->DoneBtn->click();
             });
  };
  form.Menu_OpenAttachmentsClick(nullptr);
  EXPECT_EQ(Stored(form, "b.txt"), "beta edited later");
  EXPECT_TRUE(Exists(form, "b.txt.~.1"));
}

TEST_F(AttachmentOpenTest, AShortcutOpensItsTargetWithoutWaiting) {
  const std::string target = folder_ + "outside file.txt";
  {
    QFile f(QString::fromStdString(target));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("outside");
  }
  const std::string path = folder_ + "links.ozt";
  {
    // The targets of gone.txt and folder do not exist yet. A shortcut just stores the path, and
    // whether there is a file is decided when it is opened.
    TDocBuilder doc(Dvk(), path);
    doc.Item("0")
        .Title("Links")
        .Notes(FormattedNote("n"))
        .Shortcut("here.txt", target)
        .Shortcut("gone.txt", folder_ + "missing.txt")
        .Shortcut("folder", folder_ + "sub")
        .Attach("x.txt", "x");
    doc.Save();
  }
  TMainForm& form = Open(path);
  // The program keeps running; the command does not wait for it.
  Select(form, {"here.txt", "x.txt"});
  // No onStart is set and nothing ends the process, so a command that waited for it would hang
  // here.
  form.Menu_OpenAttachmentsClick(nullptr);
  ASSERT_EQ(launcher_.requests.size(), 1u);
  // The launcher gets the outside file's own path, not that of a copy, so there is nothing to
  // write back. x.txt is selected too, but only the current row is opened.
  EXPECT_EQ(launcher_.requests[0].target.toStdString(), target);
  EXPECT_TRUE(launcher_.processes[0]->IsRunning());
  EXPECT_TRUE(prompts_.asked.empty());

  // The answer for the error message has to be queued before the command that shows it.
  prompts_.AnswerMessageBox(IDOK);
  Select(form, {"gone.txt"});
  form.Menu_OpenAttachmentsClick(nullptr);
  // Still the one request from here.txt: a missing target is found out before the launcher is
  // called.
  EXPECT_EQ(launcher_.requests.size(), 1u);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(), "The source file '" + folder_ + "missing.txt' does not exist!");
  EXPECT_TRUE(prompts_.asked[0].flags & MB_ICONSTOP);
  // A folder is no file to open.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder_ + "sub")));
  prompts_.AnswerMessageBox(IDOK);
  Select(form, {"folder"});
  form.Menu_OpenAttachmentsClick(nullptr);
  EXPECT_EQ(launcher_.requests.size(), 1u);
  ASSERT_EQ(prompts_.asked.size(), 2u);
  // The directory exists by now, yet it gets the same message as a missing file.
  EXPECT_EQ(prompts_.asked[1].text.toStdString(), "The source file '" + folder_ + "sub' does not exist!");
}

TEST_F(AttachmentOpenTest, AWebPageOpensWithThePicturesItNames) {
  const std::string path = folder_ + "page.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0")
        .Title("Page")
        .Notes(FormattedNote("n"))
        .Attach("page.htm",
                "<html><body background=\"bg.gif\"><img src=\"pic.png\"><img src=\"../pic.png\">"
                "<img src=\"sub/pic.png\"><a href=\"http://example.org/x.png\">x</a></body></html>")
        .Attach("bg.gif", "gif")
        .Attach("pic.png", "png")
        .Attach("other.png", "other");
    doc.Save();
  }
  TMainForm& form = Open(path);
  Select(form, {"page.htm"});
  launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
    const QString folder = QFileInfo(request.target).absolutePath();
    // Only page.htm is selected. bg.gif comes along through the body's background and pic.png
    // through an image, while other.png stays behind because the page does not name it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"bg.gif", "page.htm", "pic.png"}));
    // The user did not select the picture, but its copy is watched for changes like that of the
    // page.
    Change(folder + "/pic.png", "png retouched");
    process.Finish();
  };
  form.Menu_OpenAttachmentsClick(nullptr);
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_EQ(Stored(form, "pic.png"), "png retouched");
  EXPECT_EQ(Stored(form, "bg.gif"), "gif");
  EXPECT_FALSE(Exists(form, "bg.gif.~.1"));
}

TEST_F(AttachmentOpenTest, NamesThatAreNoPlainDiskNamesNeverReachTheDisk) {
  TMainForm& form = Open(TwoFiles("crafted.ozt"));
  // Rows stand for entries by their name bytes; these stand for what a
  // crafted document could list.
  for (const char* name : {"..", "../evil.txt", "a/b"}) {
    // Passing the list as the parent appends the row and gives the list ownership of it.
    auto* row = new QTreeWidgetItem(form.ListView1, QStringList{QString::fromLatin1(name)});
    row->setData(0, kAttachmentNameRole, QByteArray(name));
  }
  // Current row ".." : nothing is copied under that name, nothing opened.
  Select(form, {"..", "a.txt"});
  form.Menu_OpenAttachmentsClick(nullptr);
  // a.txt is selected and could be opened, but it must not step in for the current row.
  EXPECT_TRUE(launcher_.requests.empty());

  Select(form, {"a.txt", "../evil.txt", "a/b"});
  launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
    // Lists folders as well as files, so a directory made on the way to "a/b" would be noticed
    // too.
    EXPECT_EQ(QDir(QFileInfo(request.target).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"a.txt"});
    process.Finish();
  };
  form.Menu_OpenAttachmentsClick(nullptr);
  ASSERT_EQ(launcher_.requests.size(), 1u);
  // From the copies' folder, "../evil.txt" would land one level up, so that is where to look.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(CopyFolder()).absolutePath() + "/evil.txt"));
  // The write-back takes none of them either.
  const std::string outside = folder_ + "evil.txt";
  QFile(QString::fromStdString(outside)).open(QIODevice::WriteOnly);
  EXPECT_EQ(form.WriteBackWatchedFiles(ItemPath(form), folder_ + "sub/", {"../evil.txt", "..", "a/b"}), 0);
}

// Files whose times lie at the edges of daylight saving time: a copy left
// alone keeps its entry's time to the 100 ns, whatever the local clock did.
TEST_F(AttachmentOpenTest, UntouchedCopiesCompareEqualAcrossDaylightSavingEdges) {
  // Switches the whole process to another time zone. The destructor also runs when an ASSERT
  // leaves the test early, so later tests do not inherit the zone.
  class TScopedZone {
   public:
    // The old value is copied into a string first, because the pointer from getenv may not survive
    // the setenv that follows.
    explicit TScopedZone(const char* zone) : saved_(std::getenv("TZ") ? std::getenv("TZ") : "") {
      ::setenv("TZ", zone, 1);
      ::tzset();
    }
    ~TScopedZone() {
      ::setenv("TZ", saved_.c_str(), 1);
      ::tzset();
    }

   private:
    std::string saved_;
  } berlin("Europe/Berlin");
  // The two autumn times are 3600 seconds apart but show the same wall time, 02:30. A conversion
  // through local time could not tell them apart, and one of the copies would look changed.
  struct Case {
    const char* name;
    time_t utc;  // seconds since 1970, UTC
    // Multiples of 100, the finest step an entry keeps. 999999900 is the last such step before the
    // next second, so rounding up would turn 1774745999 into 1774746000 and cross the edge.
    long nanoseconds;
  } cases[] = {
      {"before-spring-gap.txt", 1774745999, 999999900},  // 2026-03-29 01:59:59.9999999 CET
      {"after-spring-gap.txt", 1774746000, 0},           // 03:00 CEST: 02:00..03:00 never shows
      {"in-spring-hour.txt", 1774747800, 100},           // 03:30 CEST
      {"autumn-first.txt", 1792888200, 123456700},       // 2026-10-25 02:30 CEST
      {"autumn-repeat.txt", 1792891800, 123456700},      // 02:30 CET, the same wall time
  };
  const std::string path = folder_ + "dst.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("Times").Notes(FormattedNote("n"));
    doc.Save();
  }
  {
    // The attachments are imported from real files here, because the entries must take their times
    // from the disk.
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), false, nullptr);
    ASSERT_TRUE(doc);
    for (const Case& c : cases) {
      const std::string disk = folder_ + c.name;
      QFile f(QString::fromStdString(disk));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.name);
      f.close();
      const timespec times[2] = {{c.utc, c.nanoseconds}, {c.utc, c.nanoseconds}};
      // Set after the close and before the import: writing would change the time again, and the
      // import has to find this one.
      ASSERT_EQ(::utimensat(AT_FDCWD, disk.c_str(), times, 0), 0);
      ASSERT_GE(Dvk().dvk_import_file(doc, (kDocRoot + "0\\" + c.name).c_str(), disk.c_str()), 0) << c.name;
    }
    ASSERT_TRUE(Dvk().dvk_save(doc));
    // The document is saved and closed before the window opens the same file.
    ASSERT_TRUE(Dvk().dvk_close(doc));
  }
  TMainForm& form = Open(path);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select(form, {c.name});
    MarkRows(form);
    launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
      struct stat st {};
      ASSERT_EQ(::stat(QFile::encodeName(request.target).constData(), &st), 0);
      // Seconds and nanoseconds must both match exactly, since a difference in either would count
      // as a change by the program.
      EXPECT_EQ(st.st_mtim.tv_sec, c.utc);
      EXPECT_EQ(st.st_mtim.tv_nsec, c.nanoseconds);
      process.Finish();
    };
    form.Menu_OpenAttachmentsClick(nullptr);
    EXPECT_FALSE(Exists(form, std::string(c.name) + ".~.1"));
    EXPECT_FALSE(Reloaded(form));
  }
  // The checks in the loop would also pass if nothing had been opened; five requests for five
  // cases show that each copy really was made and launched.
  EXPECT_EQ(launcher_.requests.size(), std::size(cases));
}

// The desktop's own launcher, with a handler chosen through a temporary XDG
// tree: a script that records its arguments and edits the file.
class RealLauncherOpenTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    // The window is a setting of the whole process, so TearDown puts the old value back for the
    // tests that follow.
    savedWindow_ = HandOffWindowMs();
    // A handler that exits within 300 ms counts as having passed the file on. One test's script
    // exits at once and the other's sleeps 600 ms, so they fall on either side of it.
    SetHandOffWindowMs(300);
  }
  void TearDown() override {
    SetHandOffWindowMs(savedWindow_);
    DocumentsTest::TearDown();
  }
  // Makes the script the default handler of text files.
  void InstallHandler(const QByteArray& body) {
    const QString script = desktop_.Path("handler.sh");
    ASSERT_TRUE(desktop_.Write("handler.sh", "#!/bin/sh\n" + body, true));
    // The quotes keep a script path with spaces in one piece, and %f stands for a single file
    // path.
    ASSERT_TRUE(
        desktop_.Write("home/applications/orlune-test-editor.desktop",
                       "[Desktop Entry]\nType=Application\nName=Test editor\nExec=\"" + script.toUtf8() + "\" %f\n"));
    ASSERT_TRUE(
        desktop_.Write("config/mimeapps.list", "[Default Applications]\ntext/plain=orlune-test-editor.desktop\n"));
  }
  std::string Stored(TMainForm& form, const std::string& entry) {
    const std::string scratch = folder_ + "scratch.out";
    QFile::remove(QString::fromStdString(scratch));
    const std::string item = form.GetNodePath(form.SelectedNode());
    if (form.Dvk()->dvk_export_file(form.Document(), (item + entry).c_str(), scratch.c_str()) < 0) return "<none>";
    QFile f(QString::fromStdString(scratch));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<unreadable>";
  }
  // Builds a document whose one attachment holds "first", opens it and makes that attachment the
  // current row. The handler has to be installed before the command is run.
  TMainForm& OpenWithSelected(const std::string& name) {
    const std::string path = folder_ + "real.ozt";
    {
      TDocBuilder doc(Dvk(), path);
      doc.Item("0").Title("Real").Notes(FormattedNote("n")).Attach(name, "first");
      doc.Save();
    }
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    form.ListView1->clearSelection();
    for (int i = 0; i < form.ListView1->RowCount(); ++i)
      if (form.ListView1->topLevelItem(i)->text(0) == QString::fromStdString(name))
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(i));
    return form;
  }
  // Empty as long as the script has not written its log, which the polling test uses as a sign to
  // keep waiting.
  QString Log() const {
    QFile f(desktop_.Path("args.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  TFakeDesktop desktop_;
  int savedWindow_ = 0;
};

TEST_F(RealLauncherOpenTest, TheDefaultHandlerGetsTheCopysPathAndItsChangeIsStoredWhenItExits) {
  // It runs longer than the hand-off window: the wait ends with the program.
  InstallHandler("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + desktop_.Path("args.log").toUtf8() +
                 "'; done\nprintf ' and more' >> \"$1\"\nsleep 0.6\n");
  // A name that starts with a dash could be taken for an option, so the handler must get it as an
  // absolute path.
  TMainForm& form = OpenWithSelected("-n.txt");
  form.Menu_OpenAttachmentsClick(nullptr);
  // The script writes one line for each argument, so a single line shows that the path was neither
  // split nor joined by others.
  const QStringList args = Log().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(args.size(), 1) << Log().toStdString();
  EXPECT_TRUE(args[0].startsWith('/') && args[0].endsWith("/-n.txt")) << args[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(args[0]));  // the copy is gone after the command
  EXPECT_EQ(Stored(form, "-n.txt"), "first and more");
}

TEST_F(RealLauncherOpenTest, AHandlerThatReturnsAtOnceLeavesTheWriteBackToDoneEditing) {
  // Writes the path without a line break, so that Log() can be used directly as the file's name
  // further down.
  InstallHandler("printf '%s' \"$1\" > '" + desktop_.Path("args.log").toUtf8() + "'\nexit 0\n");
  TMainForm& form = OpenWithSelected("plan.txt");
  // The user edits in the running program and says when done; the
  // dialog's look in that form is kept for a person to check.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = form.findChild<TDlgBox_WaitApp*>("DlgBox_WaitApp");
    // The log is awaited as well as the done form, because it tells which file to edit.
    if (!dialog || !dialog->IsDoneForm() || Log().isEmpty()) return;
    // Stopped first, so that the edit and the click happen once even if events are handled during
    // the steps below.
    poll.stop();
    EXPECT_TRUE(dialog->DoneBtn->isVisible());
    EXPECT_TRUE(dialog->grab().save(ScreenshotPath("wait_dialog_done_editing.png")));
    QFile copy(Log());
    // Appending keeps what the copy held, so "first" becomes "first edited later".
    ASSERT_TRUE(copy.open(QIODevice::Append));
    copy.write(" edited later");
    copy.close();
    const timespec later[2] = {{1900000000, 0}, {1900000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(Log()).constData(), later, 0), 0);
    dialog->DoneBtn->click();
  });
  // Started before the command, which blocks this function; the timer then fires inside the wait's
  // own event loop.
  poll.start();
  QElapsedTimer clock;
  clock.start();
  form.Menu_OpenAttachmentsClick(nullptr);
  // The wait has to end with the click on the button, so the time stays far below this generous
  // limit.
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(Stored(form, "plan.txt"), "first edited later");
  EXPECT_FALSE(QFileInfo::exists(Log()));
}

}  // namespace
