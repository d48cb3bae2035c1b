// File-link shortcuts: the text format, the mark, redirecting, and a note
// kept in an outside file through a shortcut.
#include <QDateTime>
#include <QTest>
#include <QTextCursor>
#include <tuple>

#include "common/file_time.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"

namespace {

// Drives file-link shortcuts through a real document: entries whose text names a target file and
// whose attribute marks them as links. Entries are stored by importing a temporary disk file, then
// read, redirected or opened as a note through the form. The later tests put such an entry under a
// note's own name, so selecting the item shows the outside file and leaving it writes the editor's
// text back there. Prompts are answered from a script queued before the step that asks.
class FileLinkShortcutTest : public DocumentsTest {
 protected:
  // Stores text as a file entry of the open document, marked as a shortcut.
  TFileEntry* PutShortcut(TMainForm& form, const std::string& entryPath, const std::string& text, bool mark = true) {
    // The import takes a path on the disk, so the text goes through a temporary file, closed
    // before the import so that all its bytes are there, and removed afterwards.
    const std::string disk = folder_ + "shortcut.tmp";
    QFile f(QString::fromStdString(disk));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
    f.close();
    EXPECT_GE(form.Dvk()->dvk_import_file(form.Document(), entryPath.c_str(), disk.c_str()), 0);
    TFileEntry* entry = form.Dvk()->dvk_get_file(form.Document(), entryPath.c_str(), false);
    // The mark is an attribute of the entry, not part of its text. With mark false the same text
    // is stored as an ordinary file, which the readers must turn down.
    if (mark) form.Dvk()->dvk_entry_setappattr(reinterpret_cast<_TEntryBase*>(entry), 1);
    QFile::remove(QString::fromStdString(disk));
    return entry;
  }
  static std::string FileText(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
  }
};

TEST_F(FileLinkShortcutTest, TextFormatAndMark) {
  const std::string path = MakeDocument("links.ozt", {{"0\\", "A", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  const std::string item = "\\Ventrel\\data\\0\\";

  // Written and read back, blanks and all; the size words of the target.
  const std::string target = folder_ + "a file with blanks.txt";
  {
    QFile t(QString::fromStdString(target));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("12345");
  }
  const std::string disk = folder_ + "written.url";
  ASSERT_TRUE(TMainForm::WriteFileLinkShortcut(disk, target, true));
  EXPECT_FALSE(TMainForm::WriteFileLinkShortcut(disk, "", true));
  const std::string written = FileText(disk);
  // rfind with position 0 matches only at the start, so this checks the opening lines exactly and
  // leaves the FileInfo values open, as they vary with the target.
  EXPECT_EQ(written.rfind("[InternetShortcut]\r\nURL=file://" + target + "\r\nFileInfo=", 0), 0u) << written;
  TFileEntry* entry = PutShortcut(form, item + "link", written);
  EXPECT_TRUE(form.IsShortcutFile(item + "link"));
  EXPECT_EQ(form.GetShortcutTarget(entry), target);
  uint32_t info[9] = {};
  std::string read;
  EXPECT_TRUE(form.ReadFileLinkShortcut(entry, info, &read));
  EXPECT_EQ(read, target);
  // The size is split over two words, the high one in info[7] and the low one in info[8]: the five
  // bytes "12345" give 0 and 5.
  EXPECT_EQ(info[7], 0u);
  EXPECT_EQ(info[8], 5u);
  // The target's times: live while it exists, then the ones kept in the text.
  SYSTEMTIME created{}, live{}, kept{};
  ASSERT_TRUE(form.GetShortcutTimes(entry, &created, &live));
  const QDateTime modifiedAt = QFileInfo(QString::fromStdString(target)).lastModified();
  EXPECT_EQ(live.wYear, modifiedAt.date().year());
  EXPECT_EQ(live.wMinute, modifiedAt.time().minute());
  // With the target gone, the times can only come from the FileInfo line. They are compared down
  // to the second; milliseconds are left out.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(target)));
  ASSERT_TRUE(form.GetShortcutTimes(entry, &created, &kept));
  EXPECT_EQ(std::tie(kept.wYear, kept.wMonth, kept.wDay, kept.wHour, kept.wMinute, kept.wSecond),
            std::tie(live.wYear, live.wMonth, live.wDay, live.wHour, live.wMinute, live.wSecond));

  // Lines the readers do not take.
  struct Case {
    // target and info are expected separately, because a bad FileInfo line does not spoil the
    // link: with eight values the target is still "/x" while ReadFileLinkShortcut returns false.
    // In the last case the two-value line is passed over and the nine-value line after it is
    // taken.
    const char* name;
    std::string text;
    bool mark;
    std::string target;
    bool info;
  } cases[] = {
      {"lower-case prefix", "[InternetShortcut]\r\nurl=file:///x\r\n", true, "", false},
      {"not marked", "URL=file:///x\r\n", false, "", false},
      {"eight values", "URL=file:///x\nFileInfo=1,2,3,4,5,6,7,8\n", true, "/x", false},
      {"nine values after eight", "URL=file:///x\rFileInfo=1,2\rFileInfo=1,2,3,4,5,6,7,8,a\r", true, "/x", true},
  };
  for (const Case& c : cases) {
    TFileEntry* e = PutShortcut(form, item + "case", c.text, c.mark);
    EXPECT_EQ(form.GetShortcutTarget(e), c.target) << c.name;
    EXPECT_EQ(form.ReadFileLinkShortcut(e, info, nullptr), c.info) << c.name;
    // Frees the path, since the next case stores its text under the same name.
    form.Dvk()->dvk_mark_removed(form.Document(), (item + "case").c_str());
  }
  // With shortcuts switched off a marked entry is an ordinary file.
  ConfigOptions.shortcuts.enabled = false;
  // The entry still carries its mark and its text here; the option alone makes both calls turn it
  // down.
  EXPECT_FALSE(form.IsShortcutEntry(entry));
  EXPECT_EQ(form.GetShortcutTarget(entry), "");
}

TEST_F(FileLinkShortcutTest, Redirect) {
  const std::string path = MakeDocument("redirect.ozt", {{"0\\", "A", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  const std::string entry = "\\Ventrel\\data\\0\\doc";
  struct Case {
    std::string text;
    bool result;
    std::string target;
  } cases[] = {
      {"URL=file://C:\\OLD\\data\\a.doc\r\n", true, "E:\\new\\data\\a.doc"},
      {"URL=file://D:\\old\\a.doc\r\n", true, "D:\\old\\a.doc"},
      // The first line that matches is changed; the target is still the first line's.
      {"URL=file://D:\\x\r\nURL=file://c:\\old\\b\r\n", true, "D:\\x"},
  };
  for (const Case& c : cases) {
    PutShortcut(form, entry, c.text);
    // The result tells that the entry was handled as a shortcut, not that its target moved:
    // D:\old\a.doc does not match c:\old, yet true is expected. Drive paths match whatever their
    // letter case, so C:\OLD\data\a.doc becomes E:\new\data\a.doc, the rest of the path kept as it
    // was.
    EXPECT_EQ(form.RedirectShortcut(entry, "c:\\old", "E:\\new"), c.result) << c.text;
    TFileEntry* now = form.Dvk()->dvk_get_file(form.Document(), entry.c_str(), false);
    EXPECT_EQ(form.GetShortcutTarget(now), c.target) << c.text;
    const std::string disk = folder_ + "redirected.url";
    ASSERT_GE(form.Dvk()->dvk_file_exportto(now, disk.c_str()), 0);
    // This matters for the case with two URL lines. Its target reads D:\x before and after, so
    // only the exported text shows that the second line, c:\old\b, was changed.
    EXPECT_EQ(FileText(disk).find("c:\\old"), std::string::npos) << FileText(disk);
    form.Dvk()->dvk_mark_removed(form.Document(), entry.c_str());
  }
  // A Linux target keeps its letter case: /home/Old is not /home/old.
  const struct {
    const char* target;
    bool moved;
  } linuxCases[] = {{"/home/old/a.doc", true}, {"/home/Old/a.doc", false}};
  for (const auto& c : linuxCases) {
    PutShortcut(form, entry, std::string("URL=file://") + c.target + "\r\n");
    // True is expected for both targets, moved or not; the target read back below is what tells
    // them apart.
    EXPECT_TRUE(form.RedirectShortcut(entry, "/home/old", "/srv/new"));
    TFileEntry* now = form.Dvk()->dvk_get_file(form.Document(), entry.c_str(), false);
    EXPECT_EQ(form.GetShortcutTarget(now), c.moved ? std::string("/srv/new/a.doc") : std::string(c.target));
    form.Dvk()->dvk_mark_removed(form.Document(), entry.c_str());
  }
  PutShortcut(form, entry, "URL=file://c:\\old\\x\r\n", false);
  EXPECT_FALSE(form.RedirectShortcut(entry, "c:\\old", "E:\\new")) << "not a shortcut";
}

TEST_F(FileLinkShortcutTest, NoteInAnOutsideFileIsWrittenBackOnlyThere) {
  const std::string path = MakeDocument("outside.ozt", {{"0\\", "Linked", ""}, {"1\\", "Other", ""}});
  const std::string outside = folder_ + "outside note.txt";
  {
    QFile f(QString::fromStdString(outside));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("outside text");
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  // The entry takes the name under which the item's note is stored, so it must be in place before
  // the item is selected and its note loaded.
  PutShortcut(form, "\\Ventrel\\data\\0\\_~_~_notes.rtf", "[InternetShortcut]\r\nURL=file://" + outside + "\r\n");
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), "outside text");
  EXPECT_TRUE(form.MyRichEdit1->statusTip().contains(QString::fromStdString(outside))) << "the hint names the file";

  form.MyRichEdit1->WideSetText("changed outside");
  form.MyRichEdit1->SetModified(true);
  prompts_.AnswerMessageBox(IDYES);  // the first write into the outside file
  // Selecting another item is what commits the note. The write goes through to the outside file,
  // and the entry in the document must stay a shortcut rather than be replaced by the text.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  EXPECT_EQ(FileText(outside), "changed outside");
  EXPECT_FALSE(form.MyRichEdit1->statusTip().contains(QString::fromStdString(outside))) << "the hint follows the item";
  EXPECT_FALSE(form.MyRichEdit1->toolTip().contains(QString::fromStdString(outside))) << "the tip follows the item";
  EXPECT_TRUE(form.IsShortcutFile("\\Ventrel\\data\\0\\_~_~_notes.rtf")) << "the document keeps the shortcut";

  // The file goes away while the note is shown: nothing is created.
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  ASSERT_TRUE(QFile::remove(QString::fromStdString(outside)));
  form.MyRichEdit1->WideSetText("typed later");
  form.MyRichEdit1->SetModified(true);
  prompts_.AnswerMessageBox(IDOK);
  // A failed write returns false and leaves the editor modified, so the typed text is not taken
  // for stored. The file must not be made anew at the old target.
  EXPECT_FALSE(form.CommitNotes());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(outside)));
  EXPECT_TRUE(form.MyRichEdit1->Modified());
  EXPECT_TRUE(prompts_.failures.empty());
}

// Typing into a note kept in an outside file: the editor names the file,
// the first write asks, and the file keeps its encoding and line ends.
TEST_F(FileLinkShortcutTest, AnOutsideNoteAsksBeforeItsFirstWriteAndKeepsTheFilesForm) {
  const struct {
    const char* name;
    // Both are raw bytes. The UTF-16 case gives its lengths because the text holds zero bytes: it
    // grows from 8 to 10, as "+" takes two bytes there. In the legacy case the single byte E9 must
    // come back as it was, not as UTF-8.
    QByteArray before, after;  // "+" typed at the end of the text
  } cases[] = {
      {"lf.txt", "one\ntwo", "one\ntwo+"},
      {"crlf.txt", "one\r\ntwo\r\n", "one\r\ntwo\r\n+"},
      {"cr.txt", "one\rtwo", "one\rtwo+"},
      {"utf8.txt", "caf\xc3\xa9\nx", "caf\xc3\xa9\nx+"},
      {"bom.txt", QByteArray("\xEF\xBB\xBF") + "a\nb", QByteArray("\xEF\xBB\xBF") + "a\nb+"},
      {"legacy.txt", "caf\xe9\nx", "caf\xe9\nx+"},  // windows-1252
      {"utf16.txt", QByteArray("\xFF\xFEo\0\n\0k\0", 8), QByteArray("\xFF\xFEo\0\n\0k\0+\0", 10)},
  };
  std::vector<Folder> items;
  for (size_t i = 0; i < std::size(cases); ++i) items.push_back({std::to_string(i) + "\\", cases[i].name, ""});
  // The plain item comes last, so its index equals the number of cases. It has no outside file and
  // serves as the place to go when a note is to be committed.
  items.push_back({"z\\", "Plain item", ""});
  const std::string path = MakeDocument("forms.ozt", items);
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string file = folder_ + cases[i].name;
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cases[i].before);
    f.close();
    PutShortcut(form, "\\Ventrel\\data\\" + std::to_string(i) + "\\_~_~_notes.rtf",
                "[InternetShortcut]\r\nURL=file://" + file + "\r\n");
  }
  QTreeWidgetItem* plain = form.MyTreeView1->topLevelItem(int(std::size(cases)));
  // Sends real key events at the end of the text, so the editor marks itself modified and no
  // SetModified call is needed.
  auto typeAtEnd = [&](const QString& text) {
    QTextCursor end = form.MyRichEdit1->textCursor();
    end.movePosition(QTextCursor::End);
    form.MyRichEdit1->setTextCursor(end);
    QTest::keyClicks(form.MyRichEdit1, text);
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string file = folder_ + cases[i].name;
    ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(int(i))));
    // The tip, the status text and the status bar all name the file.
    EXPECT_TRUE(form.MyRichEdit1->toolTip().contains(QString::fromStdString(file))) << cases[i].name;
    EXPECT_TRUE(form.MyRichEdit1->statusTip().contains("outside the document")) << cases[i].name;
    EXPECT_TRUE(form.GetHintLine().contains(QString::fromStdString(file))) << cases[i].name;
    if (i == 0) {
      form.resize(900, 600);
      form.show();
      EXPECT_TRUE(form.grab().save(ScreenshotPath("outside_note.png")));
    }
    typeAtEnd("+");
    // Cleared after the note is shown, so the count below covers only what leaving the item asks.
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDYES);
    ASSERT_TRUE(form.SelectNode(plain));
    ASSERT_EQ(prompts_.asked.size(), 1u) << cases[i].name;
    EXPECT_EQ(prompts_.asked[0].text,
              "' " + QString::fromStdString(file) + " ' is a file outside the document. Save your changes into it?");
    // Compares the whole file byte for byte, so a changed line end, a lost byte order mark or
    // another encoding shows up. In crlf.txt the text ends with a line end, so "+" stands alone on
    // a third line.
    EXPECT_EQ(FileText(file), cases[i].after.toStdString()) << cases[i].name;
  }

  // Asked once: a second edit of the same file is written without a word.
  const std::string lf = folder_ + "lf.txt";
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  typeAtEnd("!");
  prompts_.asked.clear();
  // No answer is queued, as the consent given for this file in the loop still holds.
  ASSERT_TRUE(form.SelectNode(plain));
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_EQ(FileText(lf), "one\ntwo+!");

  // In the next document session it asks again; No leaves the file alone.
  prompts_.AnswerMessageBox(IDYES);  // the document keeps its shortcuts
  ASSERT_TRUE(form.CloseDocument());
  // Reopening the same document starts a new session, in which the earlier consent no longer
  // counts.
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  typeAtEnd("?");
  prompts_.AnswerMessageBox(IDNO);
  // A refusal counts as a finished commit, unlike the write to a vanished file in the test before,
  // which returns false. The file keeps "+!" without the "?", and the editor stays modified.
  EXPECT_TRUE(form.CommitNotes()) << "declined: nothing is left that the user wants stored";
  EXPECT_EQ(FileText(lf), "one\ntwo+!");
  EXPECT_TRUE(form.MyRichEdit1->Modified()) << "the text stays for the user to keep or drop";
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace
