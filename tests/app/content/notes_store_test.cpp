// Storing what the editor holds: a note kept in an outside file is never
// written over a document or through a link, an attachment edited in the
// editor keeps its properties, and a store that fails keeps the text.
#include <QTest>
#include <QTreeWidgetItem>
#include <QTextCursor>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "common/my_file_stream.h"
#include "forms/list_view.h"
#include "support/disk_bytes.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/fixture_package.h"
#include "support/wait_for.h"

namespace {

// Waits until a file written now gets a later modify time, to the
// millisecond an entry keeps, than one written before the wait: the next
// store then has a modify time of its own. File times follow the kernel's
// coarse clock, so this is the state to wait on, not the wall clock.
bool FileTimesMoveOn(const std::string& folder) {
  const std::string probe = folder + "/clock-probe";
  auto written = [&probe]() -> long long {
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    const bool ok = ::write(fd, "t", 1) == 1;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    ::close(fd);
    return ok && known ? (long long)st.st_mtim.tv_sec * 1000 + st.st_mtim.tv_nsec / 1000000 : -1;
  };
  const long long before = written();
  const bool moved = before >= 0 && WaitFor([&] { return written() > before; });
  ::unlink(probe.c_str());
  return moved;
}

class NotesStoreTest : public DocumentsTest {
 protected:
  void TypeAtEnd(TMainForm& form, const QString& text) {
    QTextCursor end = form.MyRichEdit1->textCursor();
    end.movePosition(QTextCursor::End);
    form.MyRichEdit1->setTextCursor(end);
    QTest::keyClicks(form.MyRichEdit1, text);
  }
  static QString Joined(const std::vector<TPromptRecord>& asked) {
    QStringList texts;
    for (const TPromptRecord& r : asked) texts << r.text;
    return texts.join(" | ");
  }
};

// A shortcut note may point at anything: the program's own document, a link
// to it, a document another window holds, a link to a plain file. Each is
// refused with a message naming the file and the reason, whatever the user
// answers, and the typed text stays in the editor and on the item.
TEST_F(NotesStoreTest, AnOutsideNoteIsNeverWrittenOverADocumentOrThroughALink) {
  const std::string path = folder_ + "own.ozt";
  const std::string other = folder_ + "other.ozt";
  const std::string plain = folder_ + "plain.txt";
  Write(plain, "plain words");
  ASSERT_TRUE(MakeFixture("basic", other));
  ASSERT_EQ(::symlink(path.c_str(), (folder_ + "to-own.txt").c_str()), 0);
  ASSERT_EQ(::symlink(plain.c_str(), (folder_ + "to-plain.txt").c_str()), 0);
  const struct {
    std::string target;
    const char* reason;
  } cases[] = {
      {path, "is an open document"},
      {folder_ + "to-own.txt", "is a symbolic link"},
      {other, "is an open document"},
      {folder_ + "to-plain.txt", "is a symbolic link"},
  };
  {
    TDocBuilder doc(Dvk(), path);
    for (size_t i = 0; i < std::size(cases); ++i)
      doc.Item(std::to_string(i)).Title("note " + std::to_string(i)).Shortcut("_~_~_notes.rtf", cases[i].target);
    doc.Item("z").Title("plain item");
    doc.Save();
  }
  // Another window's document: held under its lock as that window holds it.
  const int held = ::open(other.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  QTreeWidgetItem* rest = form.MyTreeView1->topLevelItem(int(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string& target = cases[i].target;
    const std::string before = Bytes(target), documentBefore = Bytes(path);
    QTreeWidgetItem* item = form.MyTreeView1->topLevelItem(int(i));
    ASSERT_TRUE(form.SelectNode(item));
    TypeAtEnd(form, "typed");
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDOK).AnswerMessageBox(IDNO);  // the refusal; then stay
    EXPECT_FALSE(form.SelectNode(rest)) << target;
    ASSERT_EQ(prompts_.asked.size(), 2u) << target << ": " << Joined(prompts_.asked).toStdString();
    EXPECT_TRUE(prompts_.asked[0].text.contains(QString::fromStdString(target)))
        << prompts_.asked[0].text.toStdString();
    EXPECT_TRUE(prompts_.asked[0].text.contains(cases[i].reason)) << prompts_.asked[0].text.toStdString();
    EXPECT_TRUE(prompts_.asked[0].text.contains("Your text stays in the editor"));
    EXPECT_EQ(prompts_.asked[0].flags, MB_OK | MB_ICONERROR) << "refused, not asked";
    EXPECT_TRUE(prompts_.asked[1].text.contains("Leave the item and lose your changes?"));
    EXPECT_EQ(Bytes(target), before) << target;
    EXPECT_EQ(Bytes(path), documentBefore) << target;
    EXPECT_EQ(form.SelectedNode(), item);
    EXPECT_TRUE(form.MyRichEdit1->toPlainText().endsWith("typed")) << target;
    EXPECT_TRUE(form.MyRichEdit1->Modified());
    // Leaving anyway drops the text, as the user chose.
    prompts_.AnswerMessageBox(IDOK).AnswerMessageBox(IDYES);
    EXPECT_TRUE(form.SelectNode(rest));
  }
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  ::close(held);
}

// An outside note is written only as a whole new file beside the old one:
// a file of a kernel file system is refused by name, a file the user made
// read-only is replaced only when they agree to override that (and stays
// read-only), and where the new file cannot be made the old one stays as it
// was, never rewritten where it is.
TEST_F(NotesStoreTest, AnOutsideNoteNeverGoesIntoAKernelFileOrOverAProtectionUnasked) {
  const std::string path = folder_ + "own.ozt";
  const std::string kernel = "/proc/self/comm";
  const std::string locked = folder_ + "locked.txt";
  const std::string plain = folder_ + "plain.txt";
  Write(locked, "locked words");
  ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
  Write(plain, "plain words");
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("kernel").Shortcut("_~_~_notes.rtf", kernel);
    doc.Item("1").Title("locked").Shortcut("_~_~_notes.rtf", locked);
    doc.Item("2").Title("plain").Shortcut("_~_~_notes.rtf", plain);
    doc.Item("z").Title("plain item");
    doc.Save();
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  QTreeWidgetItem* rest = form.MyTreeView1->topLevelItem(3);
  // Types into the item's note and leaves it, answering as given; returns
  // what was asked.
  auto typeAndLeave = [&](int row, std::initializer_list<int> answers) {
    EXPECT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(row)));
    TypeAtEnd(form, " typed");
    prompts_.asked.clear();
    for (int answer : answers) prompts_.AnswerMessageBox(answer);
    form.SelectNode(rest);
    return prompts_.asked;
  };

  // 1. The kernel's file: never read, so the note is held unloaded with the
  // reason, nothing can be typed into it, and nothing is written.
  const std::string kernelBefore = Bytes(kernel);
  auto asked = typeAndLeave(0, {});
  EXPECT_TRUE(asked.empty()) << Joined(asked).toStdString();
  EXPECT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  EXPECT_TRUE(
      form.HeldNoteLine().contains("' /proc/self/comm ' cannot be read: it lies on the kernel file system "
                                   "'proc'"))
      << form.HeldNoteLine().toStdString();
  EXPECT_EQ(Bytes(kernel), kernelBefore);

  // 2. The read-only file: No keeps it, Yes replaces it and it stays read-only.
  asked = typeAndLeave(1, {IDNO});
  ASSERT_EQ(asked.size(), 1u) << Joined(asked).toStdString();
  EXPECT_TRUE(asked[0].text.startsWith("' " + QString::fromStdString(locked) + " ' is write-protected. Override"))
      << asked[0].text.toStdString();
  EXPECT_EQ(Bytes(locked), "locked words");
  asked = typeAndLeave(1, {IDYES});
  ASSERT_EQ(asked.size(), 1u) << Joined(asked).toStdString();
  EXPECT_EQ(Bytes(locked), "locked words typed");
  struct stat st {};
  ASSERT_EQ(::stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);

  // 3. The new file cannot be made beside it (a folder the user may not
  // write in): the old one is not rewritten where it is.
  {
    FileFaults::TScope noFolder(1, FileFaults::kCreate, true, plain.c_str());
    asked = typeAndLeave(2, {IDOK, IDNO});  // the refusal; stay
  }
  ASSERT_EQ(asked.size(), 2u) << Joined(asked).toStdString();
  EXPECT_TRUE(asked[0].text.contains(QString::fromStdString(plain)) && asked[0].text.contains("Permission denied"))
      << asked[0].text.toStdString();
  EXPECT_EQ(Bytes(plain), "plain words");
  EXPECT_TRUE(form.MyRichEdit1->toPlainText().endsWith(" typed"));
  prompts_.AnswerMessageBox(IDYES);  // "Save your changes into it?" now that it can be written
  EXPECT_TRUE(form.SelectNode(rest));
  EXPECT_EQ(Bytes(plain), "plain words typed");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// An attachment edited in the editor gets new content and a new modify time;
// its comment, create time and flags stay.
TEST_F(NotesStoreTest, AnAttachmentEditedInTheEditorKeepsItsProperties) {
  const std::string path = folder_ + "props.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("A").Attach("words.txt", "old words", DVK_PACK_ZLIB, "my comment", 0x20, 4);
    doc.Item("1").Title("B");
    doc.Save();
  }
  const char* entryPath = "\\Ventrel\\data\\0\\words.txt";
  TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
  ASSERT_NE(doc, nullptr);
  auto* before = reinterpret_cast<_TEntryBase*>(Dvk().dvk_get_file(doc, entryPath, false));
  const TEntryTime created = Dvk().dvk_entry_gettime(before, 0);
  const TEntryTime modified = Dvk().dvk_entry_gettime(before, 1);
  Dvk().dvk_close(doc);

  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  if (!form.IsAttachmentPaneVisible()) form.ShowAttachmentPane(true);
  ASSERT_EQ(form.ListView1->RowCount(), 1);
  form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
  form.Menu_OpenWithEditorClick(nullptr);
  ASSERT_EQ(form.EditorFileName(), "words.txt");
  ASSERT_TRUE(FileTimesMoveOn(folder_));
  form.MyRichEdit1->WideSetText("new words");
  form.MyRichEdit1->SetModified(true);
  ASSERT_TRUE(form.CommitNotes());

  auto* after = reinterpret_cast<_TEntryBase*>(form.Dvk()->dvk_get_file(form.Document(), entryPath, false));
  ASSERT_NE(after, nullptr);
  EXPECT_STREQ(form.Dvk()->dvk_entry_gethint(after), "my comment");
  const TEntryTime createdAfter = form.Dvk()->dvk_entry_gettime(after, 0);
  const TEntryTime modifiedAfter = form.Dvk()->dvk_entry_gettime(after, 1);
  EXPECT_EQ(std::memcmp(&createdAfter, &created, sizeof created), 0) << "the create time stays";
  EXPECT_NE(std::memcmp(&modifiedAfter, &modified, sizeof modified), 0) << "the modify time is the store's";
  EXPECT_EQ(form.Dvk()->dvk_entry_getattr(after), 0x20);
  EXPECT_EQ(form.Dvk()->dvk_entry_getappattr(after), 4);
  EXPECT_TRUE(form.Dvk()->dvk_path_exists(form.Document(), "\\Ventrel\\data\\0\\words.txt.~.1"))
      << "the earlier version is in the recycle bin";
  EXPECT_TRUE(prompts_.failures.empty());
}

// An item whose folder a package stored as "..": its note is stored in that
// folder like any other, and nothing is lost on the way.
TEST_F(NotesStoreTest, ANoteInAFolderStoredAsDotDotIsStored) {
  const std::string path = folder_ + "dots.ozt";
  ASSERT_TRUE(MakeFixture("item-named-dot-dot", path));
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  QTreeWidgetItem* dots = form.MyTreeView1->topLevelItem(0);
  QTreeWidgetItem* plain = form.MyTreeView1->topLevelItem(1);
  ASSERT_NE(plain, nullptr);
  ASSERT_TRUE(form.SelectNode(dots));
  ASSERT_EQ(form.MyRichEdit1->toPlainText(), "old note");
  TypeAtEnd(form, " and more");
  prompts_.asked.clear();
  ASSERT_TRUE(form.SelectNode(plain)) << Joined(prompts_.asked).toStdString();
  EXPECT_TRUE(prompts_.asked.empty()) << Joined(prompts_.asked).toStdString();
  ASSERT_TRUE(form.SelectNode(dots));
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "old note and more");
  ASSERT_TRUE(form.SaveIfWritable());
  form_.reset();
  EXPECT_EQ(ReadEntry(path, "\\Ventrel\\data\\..\\_~_~_notes.rtf").find("old note and more") != std::string::npos,
            true);
}

// Two attachments whose names differ only in case (a package made by hand):
// the one edited in the editor is stored under its own name, its twin keeps
// its content, the earlier version is in the recycle bin. A store that
// fails keeps the attachment listed with its old content and the edit in
// the editor.
TEST_F(NotesStoreTest, AnAttachmentWithACaseTwinIsWrittenBackFromTheEditor) {
  const std::string path = folder_ + "cases.ozt";
  ASSERT_TRUE(MakeFixture("case-names", path));
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  if (!form.IsAttachmentPaneVisible()) form.ShowAttachmentPane(true);
  const auto rows = [&form] {
    QStringList names;
    for (int i = 0; i < form.ListView1->RowCount(); ++i) names << form.ListView1->topLevelItem(i)->text(0);
    return names;
  };
  const auto editRow = [&](const QString& name, const QString& text) {
    const int row = int(rows().indexOf(name));
    ASSERT_GE(row, 0) << name.toStdString();
    form.ListView1->clearSelection();
    form.ListView1->setCurrentItem(form.ListView1->topLevelItem(row));
    form.Menu_OpenWithEditorClick(nullptr);
    ASSERT_EQ(form.EditorFileName(), name.toStdString());
    ASSERT_TRUE(FileTimesMoveOn(folder_));
    form.MyRichEdit1->WideSetText(text);
    form.MyRichEdit1->SetModified(true);
  };
  const std::string item = "\\Ventrel\\data\\0\\";
  const auto content = [&](const std::string& name) {
    const std::string disk = folder_ + "entry.out";
    QFile::remove(QString::fromStdString(disk));
    if (form.Dvk()->dvk_export_file(form.Document(), (item + name).c_str(), disk.c_str()) < 0)
      return std::string("<none>");
    return Bytes(disk);
  };

  editRow("report.txt", "edited lower");
  ASSERT_TRUE(form.CommitNotes()) << (prompts_.asked.empty() ? "" : prompts_.asked.back().text.toStdString());
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(content("Report.txt"), "upper report");
  EXPECT_EQ(content("report.txt"), "edited lower");
  EXPECT_EQ(content("report.txt.~.1"), "lower report");
  EXPECT_TRUE(rows().contains("Report.txt") && rows().contains("report.txt")) << rows().join(' ').toStdString();

  // The store fails inside the library: its copy cannot be read any more.
  static decltype(form.Dvk()->dvk_updatefile_bytime) realUpdate;
  realUpdate = form.Dvk()->dvk_updatefile_bytime;
  form.Dvk()->dvk_updatefile_bytime = [](TStructStorageDocument* doc, const char* entry, const char* disk) {
    ::unlink(disk);
    return realUpdate(doc, entry, disk);
  };
  editRow("Report.txt", "edited upper");
  prompts_.AnswerDialog(QDialog::Rejected);  // the library's error
  EXPECT_FALSE(form.CommitNotes());
  form.Dvk()->dvk_updatefile_bytime = realUpdate;
  EXPECT_EQ(prompts_.Pending(), 0);
  EXPECT_EQ(content("Report.txt"), "upper report");
  EXPECT_EQ(content("report.txt"), "edited lower");
  EXPECT_TRUE(rows().contains("Report.txt")) << rows().join(' ').toStdString();
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "edited upper");
  EXPECT_TRUE(form.MyRichEdit1->Modified());
  EXPECT_EQ(form.EditorFileName(), "Report.txt");
}

}  // namespace
