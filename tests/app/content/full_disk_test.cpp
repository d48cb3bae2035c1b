// A full disk loses nothing: the outside file a note is kept in, an
// attachment's copy on the disk and the document itself are whole after
// every write that did not fit, and each message says the disk is full and
// names the file. The disk is a small tmpfs where the machine lets the test
// mount one; elsewhere the program's writes fail with ENOSPC by an injected
// fault and the library's by a file size limit.
#include <QLabel>
#include <QTest>
#include <QTreeWidgetItem>
#include <QTextCursor>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "common/my_file_stream.h"
#include "forms/list_view.h"
#include "mainform/open_failure.h"
#include "support/disk_bytes.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/file_size_limit.h"
#include "support/small_disk.h"

namespace {

long long NoRoom(const std::string&) { return 0; }

class FullDiskTest : public DocumentsTest {
 protected:
  void TearDown() override {
    FileFaults::Disarm();
    SetFreeSpaceProbe(nullptr);
    DocumentsTest::TearDown();
  }
  void TypeAtEnd(TMainForm& form, const QString& text) {
    QTextCursor end = form.MyRichEdit1->textCursor();
    end.movePosition(QTextCursor::End);
    form.MyRichEdit1->setTextCursor(end);
    QTest::keyClicks(form.MyRichEdit1, text);
  }
  // The texts of the error dialog, which answers Close.
  void AnswerErrorDialog(QString* shown) {
    prompts_.AnswerDialog(QDialog::Rejected, [shown](QDialog& dialog) {
      for (QLabel* label : dialog.findChildren<QLabel*>()) *shown += label->text() + "\n";
    });
  }
};

TEST_F(FullDiskTest, TheOutsideFileTheAttachmentAndTheDocumentStayWhole) {
  TSmallDisk disk(folder_ + "disk");
  const std::string root = folder_ + "disk/";
  const std::string path = root + "notes.ozt";
  const std::string outside = root + "outside.txt";
  const std::string copy = root + "big.txt";
  Write(outside, "outside before");
  Write(copy, "disk copy before");
  const std::string attachment = "attachment before " + std::string(8000, 'a');
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("outside").Shortcut("_~_~_notes.rtf", outside);
    doc.Item("1").Title("attachment").Notes("note before").Attach("big.txt", attachment);
    doc.Item("2").Title("plain");
    doc.Save();
  }
  // Far more than a full disk holds, and too irregular to pack small.
  QString many;
  uint32_t seed = 42;
  for (int i = 0; i < 40000; ++i) {
    seed = seed * 1103515245u + 12345u;
    many += QChar('a' + int((seed >> 16) % 26));
  }

  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  QTreeWidgetItem* plain = form.MyTreeView1->topLevelItem(2);
  disk.Fill();
  // Without a disk of its own the writes fail as on a full one.
  std::unique_ptr<FileFaults::TScope> fault;
  std::unique_ptr<TFileSizeLimit> limit;
  if (!disk.mounted()) {
    fault = std::make_unique<FileFaults::TScope>(1, FileFaults::kWrite, true, outside.c_str());
    limit = std::make_unique<TFileSizeLimit>(4096);
    SetFreeSpaceProbe(&NoRoom);
  }

  // 1. The note kept in the outside file.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  form.MyRichEdit1->WideSetText(many);
  form.MyRichEdit1->SetModified(true);
  {
    TScriptedPrompts step;  // its own script: what is not asked here is asked nowhere
    TScopedPromptService use(step);
    step.AnswerMessageBox(IDYES).AnswerMessageBox(IDOK).AnswerMessageBox(IDNO);  // write; the message; stay
    EXPECT_FALSE(form.SelectNode(plain));
    EXPECT_EQ(step.asked.size(), 3u);
    const QString said = step.asked.size() > 1 ? step.asked[1].text : QString();
    EXPECT_TRUE(said.startsWith("The disk is full: ' " + QString::fromStdString(outside) + " '")) << said.toStdString();
    EXPECT_EQ(Bytes(outside), "outside before");
    EXPECT_EQ(form.MyRichEdit1->WideGetText(), many);
    EXPECT_TRUE(form.MyRichEdit1->Modified());
    form.MyRichEdit1->SetModified(false);
    form.SelectNode(plain);
  }

  // 2. The attachment exported over its earlier copy on the disk.
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  if (!form.IsAttachmentPaneVisible()) form.ShowAttachmentPane(true);
  ASSERT_EQ(form.ListView1->RowCount(), 1);
  form.ListView1->topLevelItem(0)->setSelected(true);
  QString shown;
  prompts_.AnswerMessageBox(IDYES);  // overwrite
  AnswerErrorDialog(&shown);
  EXPECT_EQ(form.ExportAttachmentFiles(root, true), 0);
  EXPECT_EQ(Bytes(copy), "disk copy before");
  // The message names the copy being written, not the document.
  EXPECT_TRUE(shown.contains("' " + QString::fromStdString(copy) + " ' cannot be written: the disk is full."))
      << shown.toStdString();

  // 3. The attachment edited in the editor, and the note: stored into the
  // document, which cannot grow.
  form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
  form.Menu_OpenWithEditorClick(nullptr);
  ASSERT_EQ(form.EditorFileName(), "big.txt");
  form.MyRichEdit1->WideSetText(many);
  form.MyRichEdit1->SetModified(true);
  QString stored;
  AnswerErrorDialog(&stored);
  EXPECT_FALSE(form.CommitNotes());
  if (disk.mounted()) {  // elsewhere the working copy in the temporary folder is what cannot grow
    EXPECT_TRUE(stored.contains("' " + QString::fromStdString(path) + " ' cannot be written: the disk is full."))
        << stored.toStdString();
  }
  EXPECT_EQ(form.MyRichEdit1->WideGetText(), many);
  form.MyRichEdit1->SetModified(false);
  form_.reset();
  limit.reset();

  EXPECT_EQ(Bytes(outside), "outside before");
  EXPECT_EQ(Bytes(copy), "disk copy before");
  EXPECT_EQ(ReadEntry(path, "\\Ventrel\\data\\1\\big.txt"), attachment);
  EXPECT_EQ(ReadEntry(path, "\\Ventrel\\data\\1\\_~_~_notes.rtf"), "note before");
}

}  // namespace
