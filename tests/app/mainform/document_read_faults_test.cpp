// A document whose reads fail after a good open (a failing disk) is told as a
// file that cannot be read, with the system's reason, never as a damaged
// one; and a document that does not open leaves the open one as it was.
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include "foundation/dll_wrapper.h"
#include "foundation/error_dialog.h"
#include "mainform/document_session.h"
#include "support/documents_fixture.h"

namespace {

// The library on a failing disk: reads of one file fail after a good open.
// The library's own streams keep the system's errno in its record (its own
// tests prove that); here the binding stands in for it, so an open or a
// mirror of that file fails with the record the library then gives.
TDvkExports gReal;
std::string gFailingFile;
bool gFailed = false;
std::string gParameters;

bool FailRead(const std::string& file) {
  gFailed = !gFailingFile.empty() && file == gFailingFile;
  gParameters = "AvailableSize = 0\nRequiredSize = 128\nStreamName = " + file +
                "\nErrorCode = 5\nReason = Input/output error";
  return gFailed;
}
TStructStorageDocument* OpenOnFailingDisk(const char* path, bool readOnly, GetPasswdCallback ask) {
  return FailRead(path) ? nullptr : gReal.dvk_open(path, readOnly, ask);
}
int32_t ImportOnFailingDisk(TStructStorageDocument* doc, const char* entryPath, const char* diskFile) {
  return FailRead(diskFile) ? -1 : gReal.dvk_import_file(doc, entryPath, diskFile);
}
// The file check's own read fails on this file (the library's test proves
// the record it then gives).
std::string gFailingCheck;
int32_t CheckOnFailingDisk(const char* path) {
  gFailed = !gFailingCheck.empty() && path == gFailingCheck;
  gParameters = "DvkFile = " + gFailingCheck + "\nErrorCode = 5\nReason = Input/output error";
  return gFailed ? 0 : gReal._dvk_checkfile(path);
}
int32_t MirrorOnFailingDisk(TStructStorageDocument* doc, const char* path) {
  return FailRead(gFailingFile) ? -1 : gReal.dvk_make_mirror(doc, path);
}
const char* FailedId() { return gFailed ? "TMyStream.ReadErr" : gReal._error_getid(); }
const char* FailedMessage() { return gFailed ? "Fails to read data from stream!" : gReal._error_getmsg(); }
const char* FailedWhere() { return gFailed ? "TMyStream::read()" : gReal._error_getwhere(); }
const char* FailedParameters() { return gFailed ? gParameters.c_str() : gReal._error_getparameters(); }
const char* FailedComments() { return gFailed ? "" : gReal._error_getcomments(); }

class DocumentReadFaultsTest : public DocumentsTest {
 protected:
  void TearDown() override {
    gFailingFile.clear();
    gFailingCheck.clear();
    gFailed = false;
    DocumentsTest::TearDown();
  }
  TMainForm& StartOnFailingDisk() {
    TMainFormStartup startup;
    startup.libraryBound = [](TDVK_DllWrapper& d) {
      gReal = d;
      d.dvk_open = &OpenOnFailingDisk;
      d._dvk_checkfile = &CheckOnFailingDisk;
      d.dvk_make_mirror = &MirrorOnFailingDisk;
      d.dvk_import_file = &ImportOnFailingDisk;
      d._error_getid = &FailedId;
      d._error_getmsg = &FailedMessage;
      d._error_getwhere = &FailedWhere;
      d._error_getparameters = &FailedParameters;
      d._error_getcomments = &FailedComments;
    };
    return Start(std::move(startup));
  }

  // Queues an answer for the error dialog that keeps its headline.
  void ExpectErrorDialog(QString& headline) {
    prompts_.AnswerDialog(QDialog::Rejected, [&headline](QDialog& dialog) {
      auto* error = dynamic_cast<TDlgBox_ErrMsgForm*>(&dialog);
      ASSERT_NE(error, nullptr);
      headline = error->Label_Msg->text();
    });
  }

  static QByteArray FileBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }

  // The window on `path` with its first item's note edited and not stored.
  TMainForm& OpenWithUnsavedEdit(const std::string& path) {
    TMainForm& form = StartOnFailingDisk();
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    form.MyRichEdit1->WideSetText("unsaved words");
    form.MyRichEdit1->SetModified(true);
    prompts_.asked.clear();
    return form;
  }
};

// File > Open of a document that fails to read, or is cut short, with
// unsaved edits in the open one: nothing is asked, the open document stays
// with its edits, and the other file is named with its cause. A document
// that opens then closes the old one, asking to save it first.
TEST_F(DocumentReadFaultsTest, FileOpenOfADocumentThatFailsKeepsTheOpenOne) {
  const std::string current = MakeDocument("current.ozt", {{"0\\", "First", "stored words"}});
  const std::string failing = MakeDocument("failing.ozt", {{"0\\", "Other", std::string(3000, 'o')}});
  const std::string cut = MakeDocument("cut.ozt", {{"0\\", "Cut", std::string(3000, 'x')}});
  {
    QFile f(QString::fromStdString(cut));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
  }
  TMainForm& form = OpenWithUnsavedEdit(current);
  struct Case {
    const char* name;
    std::string path;
    bool failingDisk;
    std::string said;
  } cases[] = {
      {"a read fails", failing, true, "' " + failing + " ' cannot be read: Input/output error."},
      {"cut short", cut, false, "' " + cut + " ' is damaged and cannot be opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts_.asked.clear();
    QString headline;
    ExpectErrorDialog(headline);
    gFailingFile = c.failingDisk ? c.path : std::string();
    EXPECT_FALSE(form.OpenDocument(c.path, false, true, true));
    gFailingFile.clear();
    EXPECT_EQ(prompts_.Pending(), 0) << "no error dialog";
    prompts_.DropPending();
    EXPECT_EQ(headline.toStdString(), c.said);
    for (const TPromptRecord& r : prompts_.asked)
      EXPECT_FALSE(r.text.contains("Do you want to save")) << "asked to save before the open failed";
    EXPECT_NE(form.Document(), nullptr);
    EXPECT_EQ(form.DocFileName(), current);
    EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 1);
    EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "unsaved words");
    EXPECT_TRUE(form.IsDocModified());
  }
  // A document that opens: the old one is asked about and closed.
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDNO);
  EXPECT_TRUE(form.OpenDocument(failing, false, true, false));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(),
            "The document was modified. Do you want to save the modifications before close?");
  EXPECT_EQ(form.DocFileName(), failing);
  EXPECT_EQ(form.MyTreeView1->topLevelItem(0)->text(0).toStdString(), "Other");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// The library's file check, the first read of a document, fails on a
// failing disk: the file is named as one that cannot be read, with the
// system's reason, never as a file of another kind; nothing closes.
TEST_F(DocumentReadFaultsTest, AFileCheckWhoseReadFailsSaysTheFileCannotBeRead) {
  const std::string current = MakeDocument("current.ozt", {{"0\\", "First", "stored words"}});
  const std::string failing = MakeDocument("failing.ozt", {{"0\\", "Other", "other words"}});
  TMainForm& form = OpenWithUnsavedEdit(current);
  prompts_.AnswerMessageBox(IDOK);
  gFailingCheck = failing;
  EXPECT_FALSE(form.OpenDocument(failing, false, true, true));
  gFailingCheck.clear();
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(), "' " + failing + " ' cannot be read: Input/output error.");
  EXPECT_EQ(form.DocFileName(), current);
  EXPECT_TRUE(form.IsDocModified());
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// Cancel at the save question keeps the open document and lets the other
// go; the same document opened again is closed first, since its own lock
// holds the file, and opens again.
TEST_F(DocumentReadFaultsTest, CancelKeepsTheOpenDocumentAndTheSameFileReopens) {
  const std::string current = MakeDocument("current.ozt", {{"0\\", "First", "stored words"}});
  const std::string other = MakeDocument("other.ozt", {{"0\\", "Other", "other words"}});
  TMainForm& form = OpenWithUnsavedEdit(current);
  prompts_.AnswerMessageBox(IDCANCEL);
  EXPECT_FALSE(form.OpenDocument(other, false, true, false));
  EXPECT_EQ(form.DocFileName(), current);
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "unsaved words");
  // The other file was let go: the library opens it for writing.
  TStructStorageDocument* held = Dvk().dvk_open(other.c_str(), false, nullptr);
  EXPECT_NE(held, nullptr);
  Dvk().dvk_close(held);

  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDNO);
  EXPECT_TRUE(form.OpenDocument(current, false, true, false));
  EXPECT_EQ(form.DocFileName(), current);
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  EXPECT_EQ(form.MyRichEdit1->WideGetText().toStdString(), "stored words");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// Add attachments and Import branch of a file whose reads fail name that
// file with the system's reason, not the open document as damaged, and
// store nothing of it.
TEST_F(DocumentReadFaultsTest, AddAttachmentsAndImportBranchNameTheFileThatCannotBeRead) {
  const std::string path = MakeDocument("notes.ozt", {{"0\\", "First", "stored words"}});
  const std::string attachment = folder_ + "attached.txt";
  {
    QFile f(QString::fromStdString(attachment));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3000, 'a'));
  }
  const std::string other = MakeDocument("other.ozt", {{"0\\", "Imported", "imported words"}});
  const struct {
    const char* name;
    std::string file;
    void (TMainForm::*run)(QObject*);
  } commands[] = {
      {"Add attachments", attachment, &TMainForm::Menu_AddAttachmentsClick},
      {"Import branch", other, &TMainForm::Menu_ImportTreeBranchClick},
  };
  TMainForm& form = StartOnFailingDisk();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  const std::string item = form.GetNodePath(form.GetFirstNode());
  for (const auto& c : commands) {
    SCOPED_TRACE(c.name);
    prompts_.asked.clear();
    QString headline;
    prompts_.AnswerFiles({QString::fromStdString(c.file)});
    ExpectErrorDialog(headline);
    gFailingFile = c.file;
    (form.*c.run)(nullptr);
    gFailingFile.clear();
    EXPECT_EQ(prompts_.Pending(), 0) << "no error dialog";
    prompts_.DropPending();
    EXPECT_EQ(headline.toStdString(), "' " + c.file + " ' cannot be read: Input/output error.");
    TFolderEntry* folder = Dvk().dvk_get_folder(form.Document(), item.c_str(), false);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(Dvk().dvk_folder_subfoldercount(folder, true) + Dvk().dvk_folder_filescount(folder, true), 1)
        << "only the note";
    EXPECT_EQ(form.DocFileName(), path);
  }
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// An optimize whose backup cannot read the document names the document as
// unreadable, with the system's reason, and changes no file.
TEST_F(DocumentReadFaultsTest, ABackupWhoseReadsFailSaysTheDocumentCannotBeRead) {
  const std::string path = MakeDocument("doc.ozt", {{"0\\", "First", std::string(5000, 'f')}, {"1\\", "Second", ""}});
  TMainForm& form = StartOnFailingDisk();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  const std::string backup = TDocumentSession::BackupPathOf(path);
  const QByteArray before = FileBytes(path);
  const std::string unreadable = "' " + path + " ' cannot be read: Input/output error.";
  {
    ConfigOptions.DataSafe.BackupOnOptimize = true;
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDYES);
    QString headline;
    ExpectErrorDialog(headline);
    gFailingFile = path;
    form.Menu_OptimizeForSizeClick(nullptr);
    gFailingFile.clear();
    EXPECT_EQ(prompts_.Pending(), 0) << "no error dialog";
    prompts_.DropPending();
    EXPECT_EQ(headline.toStdString(), "Fails to back up ' " + path + " ' to ' " + backup + " ': " + unreadable);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(backup)));
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(form.DocFileName(), path);
  }
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

}  // namespace
