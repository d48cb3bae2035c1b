// The attachment commands against real documents and real disk files:
// adding (web pages with their pictures, small files, bad names, special
// files), deleting and restoring, renaming, creating, commenting, and
// exporting into a folder.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTextCursor>
#include <QTreeWidgetItem>

#include "content/attachment_rows.h"
#include "content/attachment_texts.h"
#include "forms/list_view.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/fixture_package.h"

namespace {

class AttachmentCommandsTest : public DocumentsTest {
 protected:
  TMainForm& OpenFirstItem(const std::string& path) {
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    return form;
  }
  std::string ItemPath(TMainForm& form) { return form.GetNodePath(form.SelectedNode()); }
  static QStringList Names(const TMainForm& form) {
    QStringList names;
    for (int i = 0; i < form.ListView1->RowCount(); ++i) names << form.ListView1->topLevelItem(i)->text(0);
    return names;
  }
  static QTreeWidgetItem* RowOf(const TMainForm& form, const QString& name) {
    for (int i = 0; i < form.ListView1->RowCount(); ++i)
      if (form.ListView1->topLevelItem(i)->text(0) == name) return form.ListView1->topLevelItem(i);
    return nullptr;
  }
  static void SelectOnly(TMainForm& form, const QStringList& names) {
    form.ListView1->clearSelection();
    for (const QString& name : names)
      if (QTreeWidgetItem* row = RowOf(form, name)) row->setSelected(true);
  }
  // Opens the attachment in the editor and types text at its end.
  static bool TypeIntoAttachment(TMainForm& form, const QString& name, const QString& text) {
    form.ListView1->setCurrentItem(RowOf(form, name));
    form.Menu_OpenWithEditorClick(nullptr);
    if (form.EditorFileName() != name.toStdString()) return false;
    form.MyRichEdit1->moveCursor(QTextCursor::End);
    QTest::keyClicks(form.MyRichEdit1, text);
    return true;
  }
  std::string Disk(const std::string& name, const std::string& bytes) {
    const std::string path = folder_ + name;
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path;
    f.write(bytes.data(), qint64(bytes.size()));
    return path;
  }
  static std::string ReadDisk(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
  }
  std::string Stored(TMainForm& form, const std::string& name) {
    const std::string scratch = folder_ + "scratch.out";
    QFile::remove(QString::fromStdString(scratch));
    if (form.Dvk()->dvk_export_file(form.Document(), (ItemPath(form) + name).c_str(), scratch.c_str()) < 0)
      return "<none>";
    return ReadDisk(scratch);
  }
  int32_t PackMethod(TMainForm& form, const std::string& name) {
    TFileEntry* f = form.Dvk()->dvk_get_file(form.Document(), (ItemPath(form) + name).c_str(), false);
    return f ? form.Dvk()->dvk_file_getpackmethod(f) : -99;
  }
  std::string EmptyDocument(const std::string& name) {
    const std::string path = folder_ + name;
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("A");
    doc.Save();
    return path;
  }
};

TEST_F(AttachmentCommandsTest, AddingWebPagesSmallFilesAndOddNames) {
  TMainForm& form = OpenFirstItem(EmptyDocument("add.ozt"));
  const std::string page =
      Disk("web/report.htm", "<html><img src=\"report_files/a.png\"><img src=\"REPORT_FILES/c.JPG\"></html>");
  Disk("web/report_files/a.png", "png bytes");
  Disk("web/report_files/b.css", "css");
  Disk("web/report_files/c.JPG", "jpg bytes");
  prompts_.AnswerFiles({QString::fromStdString(page)});
  ASSERT_TRUE(form.TriggerCommand(form.Menu_AddAttachments));
  EXPECT_EQ(Names(form), (QStringList{"report.htm", "a.png", "c.JPG"}));
  EXPECT_EQ(Stored(form, "report.htm"), "<html><img src=\"a.png\"><img src=\"c.JPG\"></html>");
  EXPECT_EQ(form.SelectedAttachmentRows().size(), 3);

  // Again: the page is asked about, the pictures that exist are neither
  // replaced nor asked about.
  Disk("web/report_files/a.png", "new png");
  prompts_.AnswerMessageBox(IDYES);
  bool stopped = false;
  EXPECT_EQ(form.AddAttachmentFiles(form.SelectedNode(), {QString::fromStdString(page)}, &stopped), 1);
  ASSERT_EQ(prompts_.asked.size(), 2u);  // the file dialog, then the one question
  EXPECT_EQ(prompts_.asked[1].text.toStdString(), "File exists: ' report.htm '. Do you want to overwrite it?");
  EXPECT_EQ(prompts_.asked[1].flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) << "No is the default";
  EXPECT_EQ(Stored(form, "a.png"), "png bytes");
  EXPECT_EQ(Names(form).count("report.htm"), 1);
  // The replaced page is in the recycle bin.
  EXPECT_TRUE(form.Dvk()->dvk_path_exists(form.Document(), (ItemPath(form) + "report.htm.~.1").c_str()));

  // No skips the file, Cancel ends the run.
  const std::string x = Disk("x.txt", "x"), y = Disk("y.txt", "y");
  EXPECT_EQ(form.AddAttachmentFiles(form.SelectedNode(), {QString::fromStdString(x)}, &stopped), 1);
  Disk("x.txt", "x2");
  prompts_.AnswerMessageBox(IDNO).AnswerMessageBox(IDCANCEL);
  EXPECT_EQ(form.AddAttachmentFiles(
                form.SelectedNode(),
                {QString::fromStdString(x), QString::fromStdString(page), QString::fromStdString(y)}, &stopped),
            0);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(Stored(form, "x.txt"), "x");
  EXPECT_EQ(Stored(form, "y.txt"), "<none>");

  // 128 bytes are stored as they are, 129 with the document's method; a
  // name entries forbid is repaired and the files after it still come; a
  // FIFO and a folder are skipped, and named.
  const std::string small = Disk("small.bin", std::string(128, 's'));
  const std::string big = Disk("big.bin", std::string(129, 'b'));
  const std::string odd = Disk("a:b*c.txt", "odd");
  const std::string fifo = folder_ + "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  stopped = false;
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDOK);
  EXPECT_EQ(
      form.AddAttachmentFiles(form.SelectedNode(),
                              {QString::fromStdString(fifo), QString::fromStdString(folder_ + "web"),
                               QString::fromStdString(small), QString::fromStdString(odd), QString::fromStdString(big)},
                              &stopped),
      3);
  EXPECT_EQ(PackMethod(form, "small.bin"), DVK_PACK_STORED);
  EXPECT_EQ(PackMethod(form, "big.bin"), form.Dvk()->dvk_get_defpackmethod(form.Document()));
  EXPECT_EQ(Stored(form, "a_b_c.txt"), "odd");
  EXPECT_EQ(Stored(form, "pipe"), "<none>");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(),
            "These are not regular files (named pipes, devices, sockets or folders) and were left out:\n" + fifo +
                "\n" + folder_ + "web");
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(AttachmentCommandsTest, DeleteUndeleteRenameCreateComment) {
  const std::string path = folder_ + "edit.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0")
        .Title("A")
        .Attach("1.txt", "1")
        .Attach("2.txt", "2")
        .Attach("3.txt", "3")
        .Attach("4.txt", "4")
        .Attach("5.txt", "5");
    doc.Save();
  }
  TMainForm& form = OpenFirstItem(path);
  ASSERT_EQ(Names(form).size(), 5);
  // Rows 2 and 3 go; the row that moves up is not skipped.
  SelectOnly(form, {"2.txt", "3.txt"});
  prompts_.AnswerMessageBox(IDYES);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DeleteAttachments));
  EXPECT_EQ(Names(form), (QStringList{"1.txt", "4.txt", "5.txt"}));
  EXPECT_TRUE(prompts_.asked.back().text.contains("attachments ?"));
  SelectOnly(form, {"4.txt"});
  prompts_.AnswerMessageBox(IDNO);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DeleteAttachments));
  EXPECT_TRUE(prompts_.asked.back().text.contains("attachment ?"));
  EXPECT_EQ(Names(form).size(), 3);

  // Shown while removed, then back under its name; undeleting a file that
  // is not removed changes nothing.
  ConfigOptions.DataSafe.DisplayRemoved = true;
  SelectOnly(form, {"1.txt"});
  prompts_.AnswerMessageBox(IDYES);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DeleteAttachments));
  EXPECT_EQ(Names(form), (QStringList{"1.txt.~.1", "4.txt", "5.txt"}));
  SelectOnly(form, {"1.txt.~.1", "4.txt"});
  ASSERT_TRUE(form.TriggerCommand(form.Menu_UndeleteAttachments));
  EXPECT_EQ(Names(form), (QStringList{"1.txt", "4.txt", "5.txt"}));
  ConfigOptions.DataSafe.DisplayRemoved = false;

  // New attachments take the first free number, whatever the case.
  ASSERT_TRUE(form.Dvk()->dvk_get_file(form.Document(), (ItemPath(form) + "newfile_1.rtf").c_str(), true));
  ASSERT_TRUE(form.Dvk()->dvk_get_file(form.Document(), (ItemPath(form) + "NewFile_2.RTF").c_str(), true));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_NewAttachment));
  EXPECT_EQ(Names(form).last(), "newfile_3.rtf");
  EXPECT_TRUE(RowOf(form, "newfile_3.rtf")->isSelected());

  // Renaming onto an existing name keeps the old name and shows the error;
  // a rename of the file in the editor moves the editor with it.
  QTreeWidgetItem* row = RowOf(form, "4.txt");
  QString text = "5.TXT";
  prompts_.AnswerDialog(QDialog::Accepted);
  form.ListView1Edited(row, text);
  EXPECT_EQ(text, "4.txt");
  EXPECT_EQ(row->text(0), "4.txt");
  EXPECT_EQ(prompts_.asked.back().caption, "error");
  form.SetEditorFileName("4.txt");
  text = "four.txt";
  form.ListView1Edited(row, text);
  EXPECT_EQ(row->text(0), "four.txt");
  EXPECT_EQ(form.EditorFileName(), "four.txt");
  EXPECT_EQ(Stored(form, "four.txt"), "4");
  // Deleting the file in the editor brings the note back first.
  SelectOnly(form, {"four.txt"});
  prompts_.AnswerMessageBox(IDYES);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DeleteAttachments));
  EXPECT_EQ(form.EditorFileName(), "_~_~_notes.rtf");

  // A comment that changes only in case is written; an unchanged one is not.
  SelectOnly(form, {"5.txt"});
  form.ListView1->setCurrentItem(RowOf(form, "5.txt"), 0, QItemSelectionModel::NoUpdate);
  prompts_.AnswerText("Note");
  ASSERT_TRUE(form.TriggerCommand(form.Menu_AttachmentComment));
  prompts_.AnswerText("note");
  ASSERT_TRUE(form.TriggerCommand(form.Menu_AttachmentComment));
  EXPECT_EQ(RowOf(form, "5.txt")->text(kColComment), "note");
  auto* entry = reinterpret_cast<_TEntryBase*>(
      form.Dvk()->dvk_get_file(form.Document(), (ItemPath(form) + "5.txt").c_str(), false));
  EXPECT_STREQ(form.Dvk()->dvk_entry_gethint(entry), "note");
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(AttachmentCommandsTest, CurrentRowIsNeverAnUnselectedOne) {
  const std::string path = folder_ + "current.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("A").Attach("a.txt", "a").Attach("b.txt", "b").Attach("c.txt", "c");
    doc.Save();
  }
  TMainForm& form = OpenFirstItem(path);
  form.ListView1->setCurrentItem(RowOf(form, "a.txt"), 0, QItemSelectionModel::NoUpdate);
  SelectOnly(form, {"b.txt", "c.txt"});
  EXPECT_EQ(form.GetCurrentListItem(), RowOf(form, "b.txt"));
  form.ListView1->setCurrentItem(RowOf(form, "c.txt"), 0, QItemSelectionModel::NoUpdate);
  EXPECT_EQ(form.GetCurrentListItem(), RowOf(form, "c.txt"));
  form.ListView1->clearSelection();
  EXPECT_EQ(form.GetCurrentListItem(), nullptr);
}

// The keyboard follows a command's new attachment: Del right after it
// deletes that attachment, never the item it belongs to.
TEST_F(AttachmentCommandsTest, DelAfterANewAttachmentDeletesTheAttachment) {
  const std::string picked = Disk("picked.txt", "picked");
  const std::string path = folder_ + "del.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("A").Attach("older.txt", "older");
    doc.Item("1").Title("B").Attach("older.txt", "older");
    doc.Save();
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const struct {
    const char* command;
    QAction* TMainForm::*action;
    QString made;
  } cases[] = {{"New attachment", &TMainForm::Menu_NewAttachment, "newfile_1.rtf"},
               {"Attach file", &TMainForm::Menu_AddAttachments, "picked.txt"}};
  int item = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(item++)));
    // The older row selected, the outline with the keyboard: as after a
    // click on the item.
    ASSERT_NE(RowOf(form, "older.txt"), nullptr);
    RowOf(form, "older.txt")->setSelected(true);
    form.MyTreeView1->setFocus();
    const int items = form.GetNodeCount();
    if (c.action == &TMainForm::Menu_AddAttachments) prompts_.AnswerFiles({QString::fromStdString(picked)});
    ASSERT_TRUE(form.TriggerCommand(form.*c.action));
    QApplication::processEvents();
    ASSERT_TRUE(Names(form).contains(c.made));
    EXPECT_EQ(QApplication::focusWidget(), form.ListView1->ShownView());
    ASSERT_NE(form.ListView1->currentItem(), nullptr);
    EXPECT_EQ(form.ListView1->currentItem()->text(0), c.made);

    prompts_.AnswerMessageBox(IDYES);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(form.GetNodeCount(), items) << "the item was deleted";
    EXPECT_EQ(Names(form), QStringList{"older.txt"}) << "only the new attachment goes";
  }
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(AttachmentCommandsTest, ExportWritesTimesAsksAndStaysInItsFolder) {
  const std::string docPath = folder_ + "export.ozt";
  {
    TDocBuilder doc(Dvk(), docPath);
    doc.Item("0")
        .Title("A")
        .Attach("a.txt", "alpha")
        .Attach("b.txt", "beta")
        .Shortcut("s1.url", "/nowhere/1")
        .Shortcut("s2.url", "/nowhere/2");
    doc.Save();
  }
  TMainForm& form = OpenFirstItem(docPath);
  const std::string out = folder_ + "out";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out)));
  SelectOnly(form, {"a.txt", "s1.url", "s2.url"});
  prompts_.AnswerFolder(QString::fromStdString(out)).AnswerMessageBox(IDOK);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ExportAttachments));
  EXPECT_EQ(ReadDisk(out + "/a.txt"), "alpha");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(out + "/s1.url")));
  EXPECT_EQ(prompts_.asked.size(), 2u);  // the folder and one notice
  EXPECT_EQ(
      form.Dvk()->dvk_updatefile_bytime(form.Document(), (ItemPath(form) + "a.txt").c_str(), (out + "/a.txt").c_str()),
      -2);
  // Without prompts everything is written, shortcuts as their text.
  EXPECT_EQ(form.ExportAttachmentFiles(out + "/", false), 3);
  EXPECT_NE(ReadDisk(out + "/s1.url").find("URL=file:///nowhere/1"), std::string::npos);

  // No keeps the file on disk, Cancel ends the walk.
  SelectOnly(form, {"a.txt", "b.txt"});
  Disk("out/a.txt", "mine");
  Disk("out/b.txt", "mine too");
  prompts_.AnswerMessageBox(IDNO).AnswerMessageBox(IDCANCEL);
  EXPECT_EQ(form.ExportAttachmentFiles(out, true), 0);
  EXPECT_EQ(ReadDisk(out + "/a.txt"), "mine");
  EXPECT_EQ(ReadDisk(out + "/b.txt"), "mine too");

  // A link planted under an attachment's name is not written through.
  const std::string victim = Disk("victim.txt", "keep");
  QFile::remove(QString::fromStdString(out + "/b.txt"));
  ASSERT_EQ(symlink(victim.c_str(), (out + "/b.txt").c_str()), 0);
  SelectOnly(form, {"b.txt"});
  prompts_.AnswerMessageBox(IDOK);
  EXPECT_EQ(form.ExportAttachmentFiles(out, true), 0);
  EXPECT_EQ(ReadDisk(victim), "keep");
  EXPECT_TRUE(prompts_.failures.empty());
}

// The notes file among the exported attachments is the note as the editor
// shows it, typed text and all.
TEST_F(AttachmentCommandsTest, ExportWritesTheNotesFileAsTheEditorShowsIt) {
  const std::string docPath = folder_ + "shown.ozt";
  {
    TDocBuilder doc(Dvk(), docPath);
    doc.Item("0").Title("A").Notes(FormattedNote("stored words")).Attach("a.txt", "alpha");
    doc.Save();
  }
  ConfigOptions.ListView.ShowNoteFile = true;
  TMainForm& form = OpenFirstItem(docPath);
  form.ShowAttachmentPane(true);
  QTextCursor end = form.MyRichEdit1->textCursor();
  end.movePosition(QTextCursor::End);
  form.MyRichEdit1->setTextCursor(end);
  QTest::keyClicks(form.MyRichEdit1, " typed");
  const std::string out = folder_ + "out";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out)));
  SelectOnly(form, {"_~_~_notes.rtf"});
  prompts_.AnswerFolder(QString::fromStdString(out));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ExportAttachments));
  EXPECT_NE(ReadDisk(out + "/_~_~_notes.rtf").find("stored words typed"), std::string::npos)
      << ReadDisk(out + "/_~_~_notes.rtf");
  EXPECT_FALSE(form.MyRichEdit1->Modified());

  // So is an attachment open in the editor; its store lists the
  // attachments again, and the export still has its selection.
  ASSERT_TRUE(TypeIntoAttachment(form, "a.txt", " typed"));
  SelectOnly(form, {"a.txt"});
  prompts_.AnswerFolder(QString::fromStdString(out));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ExportAttachments));
  EXPECT_EQ(ReadDisk(out + "/a.txt"), "alpha typed");
  EXPECT_TRUE(prompts_.failures.empty());
}

// An attachment open in the editor, deleted, goes to the recycle bin with
// its last edit: the edit is stored first, as the latest version.
TEST_F(AttachmentCommandsTest, DeletingTheAttachmentInTheEditorKeepsItsEdit) {
  const std::string docPath = folder_ + "deleted.ozt";
  {
    TDocBuilder doc(Dvk(), docPath);
    doc.Item("0").Title("A").Attach("a.txt", "alpha");
    doc.Save();
  }
  TMainForm& form = OpenFirstItem(docPath);
  form.ShowAttachmentPane(true);
  ASSERT_TRUE(TypeIntoAttachment(form, "a.txt", " typed"));
  SelectOnly(form, {"a.txt"});
  prompts_.AnswerMessageBox(IDYES);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DeleteAttachments));
  EXPECT_FALSE(form.MyRichEdit1->Modified());
  EXPECT_EQ(Stored(form, "a.txt.~.2"), "alpha typed") << "the edit, deleted last";
  EXPECT_EQ(Stored(form, "a.txt.~.1"), "alpha");
  EXPECT_TRUE(prompts_.failures.empty());
}

// Attachments whose names differ only in case (a package made by hand) are
// written under names that no disk takes for one, and without a question:
// only a file that was there before the export is asked about.
TEST_F(AttachmentCommandsTest, ExportOfNamesThatDifferInCaseAsksOnlyAboutFilesThatWereThere) {
  const std::string docPath = folder_ + "cases.ozt";
  ASSERT_TRUE(MakeFixture("case-names", docPath));
  TMainForm& form = OpenFirstItem(docPath);
  if (!form.IsAttachmentPaneVisible()) form.ShowAttachmentPane(true);
  const std::string out = folder_ + "out";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out)));
  SelectOnly(form, {"Report.txt", "report.txt"});
  prompts_.AnswerFolder(QString::fromStdString(out));
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ExportAttachments));
  EXPECT_EQ(prompts_.asked.size(), 1u) << "the folder only";
  const QStringList written = QDir(QString::fromStdString(out)).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(written, (QStringList{"Report.txt", "report1.txt"}));
  EXPECT_EQ(ReadDisk(out + "/Report.txt"), "upper report");
  EXPECT_EQ(ReadDisk(out + "/report1.txt"), "lower report");

  // Again into the same folder: both files were there before, so each is asked about.
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDYES).AnswerMessageBox(IDYES);
  EXPECT_EQ(form.ExportAttachmentFiles(out, true), 2);
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_TRUE(prompts_.asked[0].text.contains("Report.txt"));
  EXPECT_TRUE(prompts_.asked[1].text.contains("report1.txt"));
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(AttachmentCommandsTest, ExportRefusesNamesThatLeaveTheFolder) {
  // Entry names a crafted document can hold: the library checks names only
  // when they are made, so they are put in by renaming the entries'
  // records directly is not possible; the program must refuse them anyway.
  const std::string docPath = folder_ + "crafted.ozt";
  {
    TDocBuilder doc(Dvk(), docPath);
    doc.Item("0").Title("A").Attach("crafted.ozt", "not the document");
    doc.Save();
  }
  TMainForm& form = OpenFirstItem(docPath);
  const std::string out = folder_ + "deep/out";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(out)));
  // Rows stand for entries by their name bytes; rows with hostile names
  // stand for what a crafted document lists.
  for (const char* name : {"..", "../evil", "a/b", "ctl\x01name"}) {
    auto* row = new QTreeWidgetItem(form.ListView1, QStringList{QString::fromLatin1(name)});
    row->setData(0, kAttachmentNameRole, QByteArray(name));
  }
  SelectOnly(form, {"..", "../evil", "a/b", QString::fromLatin1("ctl\x01name")});
  prompts_.AnswerMessageBox(IDOK);
  EXPECT_EQ(form.ExportAttachmentFiles(out, true), 0);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  const QString report = prompts_.asked.back().text;
  for (const char* name : {"..", "../evil", "a/b", "name"}) EXPECT_TRUE(report.contains(name)) << name;
  EXPECT_EQ(report.count('\n'), 4);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder_ + "deep/evil")));
  EXPECT_TRUE(QDir(QString::fromStdString(out)).isEmpty());

  // The attachment named like the open document, exported into its folder,
  // is refused rather than written over it.
  const std::string before = ReadDisk(docPath);
  SelectOnly(form, {"crafted.ozt"});
  prompts_.AnswerMessageBox(IDOK);
  EXPECT_EQ(form.ExportAttachmentFiles(folder_, true), 0);
  EXPECT_EQ(ReadDisk(docPath), before);
  EXPECT_TRUE(prompts_.asked.back().text.contains("crafted.ozt"));
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(AttachmentCommandsTest, PageFilesInScanOrder) {
  const std::string page = Disk("page.htm",
                                "<html><body background=\"img/bg.gif\">"
                                "<a href=\"http://example.org/x.html\">x</a><a href=page2.html>2</a>"
                                "<img src=\"pic.png\"><img src=\"kept.png\">"
                                "</body></html>                              ");
  std::vector<std::string> names = {"kept.png"};
  EXPECT_EQ(TMainForm::CollectPageFiles(page, names), 3);
  EXPECT_EQ(names, (std::vector<std::string>{"kept.png", "pic.png", "page2.html"}));
}

}  // namespace
