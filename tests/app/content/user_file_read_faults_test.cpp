// A read of the user's file that fails after a good open (a failing USB
// stick, a network disk): every command that reads such a file is run from
// the window once for each read it makes, failing that read (the n-th, for
// every n until the command makes no more), and must keep the note as it
// was, say which file could not be read, and store nothing. A read that
// fails is never an empty or shorter file.
#include <QApplication>
#include <QTreeWidgetItem>

#include <unistd.h>

#include <functional>

#include "common/my_file_stream.h"
#include "forms/list_view.h"
#include "support/disk_bytes.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"

namespace {

class UserFileReadFaultsTest : public DocumentsTest {
 protected:
  TMainForm& OpenNote() {
    const std::string path = MakeDocument("faults.ozt", {{"0\\", "First", "kept words"}, {"1\\", "Second", ""}});
    TMainForm& form = Start();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    prompts_.asked.clear();
    return form;
  }

  // Whether the first item holds an attachment of that name.
  bool HoldsAttachment(TMainForm& form, const std::string& name) {
    return Dvk().dvk_get_file(form.Document(), (form.GetNodePath(form.GetFirstNode()) + name).c_str(), false);
  }

  static QString Joined(const std::vector<TPromptRecord>& asked) {
    QStringList texts;
    for (const TPromptRecord& r : asked) texts << r.text;
    return texts.join(" | ");
  }
};

TEST_F(UserFileReadFaultsTest, EveryCommandThatReadsAPickedFileKeepsTheNoteAndNamesTheFileWhenARead) {
  TMainForm& form = OpenNote();
  const std::string text = folder_ + "words.txt";
  Write(text, "new words from the file");
  const std::string rich = folder_ + "words.rtf";
  Write(rich, "{\\rtf1\\ansi rich words from the file\\par}");
  const std::string bookmarks = folder_ + "bookmarks.html";
  Write(bookmarks,
        "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>\n<DT><A HREF=\"https://example.org/\">Example</A>\n</DL><p>\n");
  const std::string page = folder_ + "page.htm";
  Write(page, "<html><body><img src=\"page_files/dot.png\"> words of a page</body></html>");
  // A PNG of one pixel.
  const std::string picture = folder_ + "dot.png";
  Write(picture, QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx"
                                        "0gAAAABJRU5ErkJggg==")
                     .toStdString());
  struct Command {
    const char* name;
    std::string file;
    std::function<void()> run;
    std::function<void()> scriptBefore;  // answers asked before the file dialog
    std::function<void()> scriptAfter;   // answers after it
  };
  const Command commands[] = {
      {"Utilities > Load from file, text",
       text,
       [&] { form.Menu_LoadTextFileClick(nullptr); },
       {},
       [&] { prompts_.AnswerMessageBox(IDYES); }},
      {"Utilities > Load from file, rich text",
       rich,
       [&] { form.Menu_LoadTextFileClick(nullptr); },
       {},
       [&] { prompts_.AnswerMessageBox(IDYES); }},
      {"Insert > Text file", text, [&] { form.Menu_EditorInsTextFileClick(nullptr); }, {}, {}},
      {"Insert > Picture", picture, [&] { form.Menu_InsObjClick(nullptr); }, {}, {}},
      {"Import > Browser bookmarks",
       bookmarks,
       [&] { form.Menu_ImportBookmarksIEClick(nullptr); },
       [&] { prompts_.AnswerMessageBox(IDYES); },
       {}},
      {"Attachment > Add attachments, a web page", page, [&] { form.Menu_AddAttachmentsClick(nullptr); }, {}, {}},
  };
  // What the commands leave in the window and the document.
  const auto state = [&] {
    return form.MyRichEdit1->WideGetText().toStdString() +
           std::to_string(form.MyTreeView1->topLevelItem(0)->childCount()) +
           (HoldsAttachment(form, "page.htm") ? "+page.htm" : "");
  };
  // What the command did when every read worked is put back.
  const auto undo = [&] {
    form.MyRichEdit1->WideSetText("kept words");
    form.MyRichEdit1->SetModified(false);
    while (form.MyTreeView1->topLevelItem(0)->childCount() > 0) delete form.MyTreeView1->topLevelItem(0)->child(0);
    if (HoldsAttachment(form, "page.htm")) {
      const std::string entry = form.GetNodePath(form.GetFirstNode()) + "page.htm";
      EXPECT_NE(Dvk().dvk_mark_removed(form.Document(), entry.c_str()), 0);
      EXPECT_TRUE(Dvk().dvk_purge(form.Document(), true));
      form.ListView1->clear();
    }
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    // First every read works, counted: the command reads the file through
    // the reader.
    int reads = 0;
    {
      prompts_.asked.clear();
      if (command.scriptBefore) command.scriptBefore();
      prompts_.AnswerFiles({QString::fromStdString(command.file)});
      if (command.scriptAfter) command.scriptAfter();
      FileFaults::TScope count(0, FileFaults::kRead, false, command.file.c_str());
      command.run();
      reads = FileFaults::Seen();
    }
    prompts_.DropPending();
    EXPECT_GT(reads, 0) << "the file was not read through the reader";
    EXPECT_NE(state(), "kept words0") << "the command did nothing with a file that reads";
    undo();
    for (int nth = 1; nth <= reads; ++nth) {
      SCOPED_TRACE("read " + std::to_string(nth) + " of " + std::to_string(reads) + " fails");
      prompts_.asked.clear();
      if (command.scriptBefore) command.scriptBefore();
      prompts_.AnswerFiles({QString::fromStdString(command.file)}).AnswerMessageBox(IDOK);
      {
        FileFaults::TScope fault(nth, FileFaults::kRead, false, command.file.c_str());
        command.run();
        EXPECT_TRUE(FileFaults::Fired());
      }
      EXPECT_EQ(prompts_.Pending(), 0);
      prompts_.DropPending();
      const QString said = Joined(prompts_.asked);
      EXPECT_TRUE(said.contains(QString::fromStdString(command.file))) << said.toStdString();
      EXPECT_TRUE(said.contains("Input/output error")) << said.toStdString();
      ASSERT_NE(form.Document(), nullptr);
      EXPECT_EQ(state(), "kept words0");
      EXPECT_FALSE(form.MyRichEdit1->Modified());
      EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 2);
      undo();
    }
  }
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// The kernel's /proc/self/mem opens, and its first read fails with EIO: it
// was loaded as an empty note, and the empty note was stored. It is never
// read now, the note stays, and the message names the file and says why.
TEST_F(UserFileReadFaultsTest, LoadingProcSelfMemKeepsTheNoteAndTheStoredNote) {
  TMainForm& form = OpenNote();
  prompts_.AnswerFiles({QStringLiteral("/proc/self/mem")}).AnswerMessageBox(IDYES).AnswerMessageBox(IDOK);
  form.Menu_LoadTextFileClick(nullptr);
  const QString said = Joined(prompts_.asked);
  EXPECT_TRUE(said.contains("'/proc/self/mem' cannot be read: it lies on the kernel file system 'proc'"))
      << said.toStdString();
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "kept words");
  prompts_.DropPending();
  // Leaving the item and saving stores nothing new: the note is as it was.
  EXPECT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  EXPECT_TRUE(form.SaveDocument(false));
  EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "kept words");
}

// A web page that is a link to the kernel's /proc/self/mem opens and fails
// its first read: it was added as an empty attachment without a word. It is
// not read now, nothing is added, and the message names the page and why.
TEST_F(UserFileReadFaultsTest, AWebPageLinkedToTheKernelsMemoryIsNotAdded) {
  TMainForm& form = OpenNote();
  const std::string page = folder_ + "memory.htm";
  ASSERT_EQ(::symlink("/proc/self/mem", page.c_str()), 0);
  prompts_.AnswerFiles({QString::fromStdString(page)}).AnswerMessageBox(IDOK);
  form.Menu_AddAttachmentsClick(nullptr);
  EXPECT_EQ(prompts_.Pending(), 0);
  const QString said = Joined(prompts_.asked);
  const std::string told = "'" + page + "' cannot be read: it lies on the kernel file system 'proc'";
  EXPECT_TRUE(said.contains(QString::fromStdString(told))) << said.toStdString();
  EXPECT_FALSE(HoldsAttachment(form, "memory.htm"));
  EXPECT_EQ(form.ListView1->RowCount(), 0);
}

// A file link with size and time of /proc/self/mem said "File Size : 0":
// the kernel's file is left out and named, the note as it was.
TEST_F(UserFileReadFaultsTest, AFileLinkWithItsSizeLeavesOutTheKernelsFile) {
  TMainForm& form = OpenNote();
  prompts_.AnswerFiles({QStringLiteral("/proc/self/mem")}).AnswerMessageBox(IDYES).AnswerMessageBox(IDOK);
  form.Menu_EditorInsFileLinksClick(nullptr);
  EXPECT_EQ(prompts_.Pending(), 0);
  ASSERT_EQ(prompts_.asked.size(), 3u);
  EXPECT_EQ(prompts_.asked[2].text.toStdString(),
            "'/proc/self/mem' cannot be read: it lies on the kernel file system 'proc', which holds no user's files.");
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "kept words");
}

// A note kept in an outside file whose read fails: the editor holds the
// note unloaded with the reason, and nothing is stored from it, so the
// outside file keeps its bytes.
TEST_F(UserFileReadFaultsTest, AnOutsideNoteWhoseReadFailsIsHeldAndItsFileKept) {
  const std::string path = folder_ + "outside.ozt";
  const std::string outside = folder_ + "outside.txt";
  Write(outside, "outside words");
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("outside").Shortcut("_~_~_notes.rtf", outside);
    doc.Item("1").Title("other");
    doc.Save();
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  prompts_.asked.clear();
  {
    FileFaults::TScope fault(1, FileFaults::kRead, false, outside.c_str());
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    EXPECT_TRUE(FileFaults::Fired());
  }
  EXPECT_TRUE(form.HeldNoteLine().contains(QString::fromStdString("' " + outside +
                                                                  " ' cannot be read: Input/output "
                                                                  "error.")))
      << form.HeldNoteLine().toStdString();
  EXPECT_TRUE(form.MyRichEdit1->isReadOnly());
  form.show();
  form.resize(900, 600);
  QApplication::processEvents();
  form.grab().save(ScreenshotPath("outside_note_read_fails.png"));
  EXPECT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  EXPECT_EQ(Bytes(outside), "outside words");
  // Read again when it reads: the note is the file's.
  EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "outside words");
}

}  // namespace
