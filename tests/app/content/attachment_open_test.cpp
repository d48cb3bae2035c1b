// Opening attachments in their programs with a launcher double: the copies
// and their folder, write-back of what the program changed, the wait
// dialog's Cancel and "done editing", read-only documents, shortcuts, web
// pages with their pictures and names a crafted document could hold.
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidgetItem>

#include "common/my_tools.h"
#include "content/attachment_rows.h"
#include "content/wait_app_dialog.h"
#include "forms/list_view.h"
#include "platform/scripted_launcher.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"

namespace {

constexpr int kReloadMark = Qt::UserRole + 77;

class AttachmentOpenTest : public DocumentsTest {
 protected:
  // Opens the document in the window, started on first use.
  TMainForm& Open(const std::string& path, bool readOnly = false) {
    TMainForm& form = form_ ? *form_ : Start();
    EXPECT_TRUE(form.OpenDocument(path, readOnly, false, false));
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    return form;
  }
  std::string ItemPath(TMainForm& form) { return form.GetNodePath(form.SelectedNode()); }
  static QTreeWidgetItem* RowOf(const TMainForm& form, const QString& name) {
    for (int i = 0; i < form.ListView1->RowCount(); ++i)
      if (form.ListView1->topLevelItem(i)->text(0) == name) return form.ListView1->topLevelItem(i);
    return nullptr;
  }
  // Selects the rows; the first one is the current row.
  static void Select(TMainForm& form, const QStringList& names) {
    form.ListView1->clearSelection();
    for (const QString& name : names)
      if (QTreeWidgetItem* row = RowOf(form, name)) row->setSelected(true);
    if (!names.isEmpty()) form.ListView1->setCurrentItem(RowOf(form, names.first()), 0, QItemSelectionModel::NoUpdate);
  }
  // Marks every row, so that a test sees whether the list was loaded anew.
  static void MarkRows(TMainForm& form) {
    for (int i = 0; i < form.ListView1->RowCount(); ++i) form.ListView1->topLevelItem(i)->setData(0, kReloadMark, 1);
  }
  static bool Reloaded(TMainForm& form) {
    return form.ListView1->RowCount() > 0 && !form.ListView1->topLevelItem(0)->data(0, kReloadMark).isValid();
  }
  std::string Stored(TMainForm& form, const std::string& entry) {
    const std::string scratch = folder_ + "scratch.out";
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
    const timespec later[2] = {{1900000000, 123}, {1900000000, 123}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0), 0);
  }
  static TDlgBox_WaitApp* WaitDialog(TMainForm& form) { return form.findChild<TDlgBox_WaitApp*>("DlgBox_WaitApp"); }
  // The copies' folder of the one request made.
  QString CopyFolder() const {
    return launcher_.requests.empty() ? QString() : QFileInfo(launcher_.requests.back().target).absolutePath();
  }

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
  TScopedLauncher scopedLauncher_{launcher_};
};

TEST_F(AttachmentOpenTest, ChangedCopiesAreStoredBackAndUntouchedOnesAreNot) {
  TMainForm& form = Open(TwoFiles("two.ozt"));
  Select(form, {"a.txt", "b.txt"});
  MarkRows(form);
  QString folder;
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
      EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
    struct stat dir {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &dir), 0);
    EXPECT_EQ(dir.st_mode & 0077, 0u);
    ASSERT_TRUE(WaitDialog(form) && WaitDialog(form)->isVisible());
    EXPECT_EQ(WaitDialog(form)->windowModality(), Qt::ApplicationModal);
    // The program saves both files and ends a while later.
    QTimer::singleShot(30, [&process, folder] {
      Change(folder + "/a.txt", "alpha 2");
      Change(folder + "/b.txt", "beta 2");
      process.Finish();
    });
  };
  form.Menu_OpenAttachmentsClick(nullptr);
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_EQ(Stored(form, "a.txt"), "alpha 2");
  EXPECT_EQ(Comment(form, "a.txt"), "keep me");
  EXPECT_EQ(Stored(form, "b.txt"), "beta 2");
  EXPECT_EQ(Stored(form, "c.txt"), "gamma");
  // The earlier versions are in the recycle bin.
  for (const char* recycled : {"a.txt.~.1", "b.txt.~.1"}) {
    ASSERT_TRUE(Exists(form, recycled)) << recycled;
    TFileEntry* old = form.Dvk()->dvk_get_file(form.Document(), (ItemPath(form) + recycled).c_str(), false);
    EXPECT_TRUE(form.Dvk()->dvk_entry_getattr(reinterpret_cast<_TEntryBase*>(old)) & 4) << recycled;
  }
  EXPECT_EQ(Stored(form, "a.txt.~.1"), "alpha");
  EXPECT_TRUE(Reloaded(form));
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_EQ(WaitDialog(form), nullptr);
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().contains("the note"));

  // Opened again and closed without saving: nothing is stored, nothing
  // loaded anew.
  Select(form, {"a.txt", "b.txt"});
  MarkRows(form);
  launcher_.onStart = [](const TScriptedLauncher::Request&, TScriptedProcess& process) {
    QTimer::singleShot(10, [&process] { process.Finish(); });
  };
  form.Menu_OpenAttachmentsClick(nullptr);
  EXPECT_EQ(launcher_.requests.size(), 2u);
  EXPECT_FALSE(Exists(form, "a.txt.~.2"));
  EXPECT_FALSE(Exists(form, "b.txt.~.2"));
  EXPECT_FALSE(Reloaded(form));
  EXPECT_TRUE(prompts_.asked.empty());
}

TEST_F(AttachmentOpenTest, TheNotesFileOpenedAndChangedIsReloadedIntoTheEditor) {
  TMainForm& form = Open(TwoFiles("notes.ozt"));
  ConfigOptions.ListView.ShowNoteFile = true;
  form.LoadAttachmentList(ItemPath(form));
  ASSERT_TRUE(RowOf(form, "_~_~_notes.rtf"));
  Select(form, {"_~_~_notes.rtf"});
  launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
    Change(request.target, QByteArray::fromStdString(FormattedNote("changed elsewhere")));
    process.Finish();
  };
  form.Menu_OpenAttachmentsClick(nullptr);
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().contains("changed elsewhere"));
}

TEST_F(AttachmentOpenTest, StoppingTheWaitAReadOnlyDocumentAndAFailedStartStoreNothing) {
  // Each case: the program changes the copy; what ends the wait decides
  // that nothing is stored back.
  struct Case {
    const char* name;
    bool readOnly;
    std::function<void(TMainForm&, TScriptedProcess&)> then;
    std::vector<int> answers;  // the stop question's answers
  } cases[] = {
      {"Cancel, No, Cancel, Yes",
       false,
       [](TMainForm& form, TScriptedProcess&) {
         WaitDialog(form)->CancelBtn->click();  // No: it keeps waiting
         ASSERT_TRUE(WaitDialog(form)->isVisible());
         WaitDialog(form)->CancelBtn->click();  // Yes
       },
       {IDNO, IDYES}},
      {"done form, then Cancel and Yes",
       false,
       [](TMainForm& form, TScriptedProcess& process) {
         process.Finish(true);
         QTimer::singleShot(20, [f = &form] {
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
    prompts_.asked.clear();
    TMainForm& form = Open(TwoFiles(std::string(c.name) + ".ozt"), c.readOnly);
    Select(form, {"a.txt"});
    for (int answer : c.answers) prompts_.AnswerMessageBox(answer);
    launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
      Change(request.target, "changed");
      QTimer::singleShot(10, [f = &form, p = &process, then = c.then] { then(*f, *p); });
    };
    form.Menu_OpenAttachmentsClick(nullptr);
    EXPECT_EQ(Stored(form, "a.txt"), "alpha");
    EXPECT_FALSE(Exists(form, "a.txt.~.1"));
    EXPECT_FALSE(QFileInfo::exists(CopyFolder()));
    EXPECT_EQ(WaitDialog(form), nullptr);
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
    QTimer::singleShot(20, [&form, target = request.target] {
      TDlgBox_WaitApp* dialog = WaitDialog(form);
      ASSERT_TRUE(dialog && dialog->IsDoneForm() && dialog->DoneBtn->isVisible());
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
    TDocBuilder doc(Dvk(), path);
    doc.Item("0")
        .Title("Links")
        .Notes(FormattedNote("n"))
        .Shortcut("here.txt", target)
        .Shortcut("gone.txt", folder_ + "missing.txt")
        .Attach("x.txt", "x");
    doc.Save();
  }
  TMainForm& form = Open(path);
  // The program keeps running; the command does not wait for it.
  Select(form, {"here.txt", "x.txt"});
  form.Menu_OpenAttachmentsClick(nullptr);
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_EQ(launcher_.requests[0].target.toStdString(), target);
  EXPECT_TRUE(launcher_.processes[0]->IsRunning());
  EXPECT_TRUE(prompts_.asked.empty());

  prompts_.AnswerMessageBox(IDOK);
  Select(form, {"gone.txt"});
  form.Menu_OpenAttachmentsClick(nullptr);
  EXPECT_EQ(launcher_.requests.size(), 1u);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(), "The source file '" + folder_ + "missing.txt' does not exist!");
  EXPECT_TRUE(prompts_.asked[0].flags & MB_ICONSTOP);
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
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{"bg.gif", "page.htm", "pic.png"}));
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
    auto* row = new QTreeWidgetItem(form.ListView1, QStringList{QString::fromLatin1(name)});
    row->setData(0, kAttachmentNameRole, QByteArray(name));
  }
  // Current row ".." : nothing is copied under that name, nothing opened.
  Select(form, {"..", "a.txt"});
  form.Menu_OpenAttachmentsClick(nullptr);
  EXPECT_TRUE(launcher_.requests.empty());

  Select(form, {"a.txt", "../evil.txt", "a/b"});
  launcher_.onStart = [&](const TScriptedLauncher::Request& request, TScriptedProcess& process) {
    EXPECT_EQ(QDir(QFileInfo(request.target).absolutePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"a.txt"});
    process.Finish();
  };
  form.Menu_OpenAttachmentsClick(nullptr);
  ASSERT_EQ(launcher_.requests.size(), 1u);
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(CopyFolder()).absolutePath() + "/evil.txt"));
  // The write-back takes none of them either.
  const std::string outside = folder_ + "evil.txt";
  QFile(QString::fromStdString(outside)).open(QIODevice::WriteOnly);
  EXPECT_EQ(form.WriteBackWatchedFiles(ItemPath(form), folder_ + "sub/", {"../evil.txt", "..", "a/b"}), 0);
}

}  // namespace
