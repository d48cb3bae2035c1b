// A document that does not open says which file and why, in words a user
// can act on; the library's identifiers stay in the error dialog's details.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrlQuery>
#include <sys/resource.h>

#include <csignal>
#include <memory>

#include "common/my_tools.h"
#include "foundation/error_dialog.h"
#include "mainform/document_session.h"
#include "mainform/open_failure.h"
#include "platform/scripted_launcher.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/file_size_limit.h"
#include "support/small_disk.h"

namespace {

class OpenFailuresTest : public DocumentsTest {
 protected:
  struct Shown {
    QString message;
    QString details;
  };
  // Queues an answer for the error dialog that keeps what it showed.
  void ExpectErrorDialog(Shown& shown) {
    prompts_.AnswerDialog(QDialog::Rejected, [&shown](QDialog& dialog) {
      auto* error = dynamic_cast<TDlgBox_ErrMsgForm*>(&dialog);
      ASSERT_NE(error, nullptr);
      shown.message = error->Label_Msg->text();
      shown.details = error->Memo1->toPlainText();
    });
  }
  std::string WriteFile(const std::string& name, const QByteArray& bytes) {
    const std::string path = folder_ + name;
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
};

TEST_F(OpenFailuresTest, EachCauseIsNamedWithTheFile) {
  const std::string held = MakeDocument("held.ozt", {{"0\\", "Item", "note"}});
  const std::string foreign = WriteFile("foreign.ozt", "This is a letter, not a document.\n");
  std::string damaged = MakeDocument("damaged.ozt", {{"0\\", "Item", std::string(3000, 'x')}});
  {
    QFile f(QString::fromStdString(damaged));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
  }
  // A block index whose record count runs past the end of the file.
  const std::string badTable = MakeDocument("table.ozt", {{"0\\", "Item", "note"}});
  {
    QFile f(QString::fromStdString(badTable));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    int32_t fat = 0;
    memcpy(&fat, bytes.data() + 9, 4);
    bytes[fat + 9] = char(0x7f);  // the high byte of the record count
    f.seek(0);
    f.write(bytes);
  }
  // Another program (here: the library, opened for writing) holds the file.
  TStructStorageDocument* holder = Dvk().dvk_open(held.c_str(), false, nullptr);
  ASSERT_NE(holder, nullptr);

  TMainForm& form = Start();
  struct Case {
    std::string path;
    bool readOnly;
    const char* cause;
    const char* identifier;
  } cases[] = {
      {held, false, "is open in another Orlune window or another program", "TMyFileStream.OpenFileErr"},
      {held, true, "is open in another Orlune window or another program", "TMyFileStream.OpenFileErr"},
      {damaged, false, "is damaged", ""},
      {badTable, true, "is damaged", "TMyStream.ReadErr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + (c.readOnly ? " read-only" : ""));
    Shown shown;
    ExpectErrorDialog(shown);
    EXPECT_FALSE(form.OpenDocument(c.path, c.readOnly, false, false));
    EXPECT_EQ(prompts_.Pending(), 0) << "no error dialog";
    EXPECT_TRUE(shown.message.contains(QString::fromStdString(c.path))) << shown.message.toStdString();
    EXPECT_TRUE(shown.message.contains(c.cause)) << shown.message.toStdString();
    EXPECT_FALSE(shown.message.contains("MsgID")) << shown.message.toStdString();
    EXPECT_TRUE(shown.details.contains("MsgID = " + QString(c.identifier))) << shown.details.toStdString();
  }
  Dvk().dvk_close(holder);
  // A file that is no document is refused before the library opens it.
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDOK);
  EXPECT_FALSE(form.OpenDocument(foreign, false, false, false));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text.toStdString(), "' " + foreign + " ' is not an Orlune document.");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  // Nothing that failed to open was changed.
  QFile f(QString::fromStdString(foreign));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "This is a letter, not a document.\n");
}

TEST_F(OpenFailuresTest, TheErrorDialogsSupportButtonWritesToSupport) {
  const std::string damaged = MakeDocument("damaged.ozt", {{"0\\", "Item", std::string(3000, 'x')}});
  {
    QFile f(QString::fromStdString(damaged));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() / 2));
  }
  TScriptedLauncher launcher;
  TScopedLauncher scoped(launcher);
  ConfigOptions.application.title = "Notes";
  TMainForm& form = Start();
  bool enabled = false;
  prompts_.AnswerDialog(QDialog::Rejected, [&enabled](QDialog& dialog) {
    auto* error = dynamic_cast<TDlgBox_ErrMsgForm*>(&dialog);
    ASSERT_NE(error, nullptr);
    enabled = error->Btn_TechSupport->isEnabled();
    error->Btn_TechSupport->click();
  });
  EXPECT_FALSE(form.OpenDocument(damaged, false, false, false));
  EXPECT_EQ(prompts_.Pending(), 0) << "no error dialog";
  EXPECT_TRUE(enabled);
  ASSERT_EQ(launcher.requests.size(), 1u);
  const QUrl mail(launcher.requests[0].target);
  EXPECT_EQ(mail.scheme(), "mailto");
  EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded), "For Notes Tech Support");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

TEST_F(OpenFailuresTest, AFolderOrAMissingPathOnTheCommandLineSaysSo) {
  const std::string missing = folder_ + "missing.ozt";
  struct Case {
    std::string argument;
    QString said;
  } cases[] = {
      {folder_ + "sub", "' " + QString::fromStdString(folder_ + "sub") + " ' is a folder, not a document."},
      {missing, "The file does not exist ' " + QString::fromStdString(missing) + " '"},
  };
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder_ + "sub")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    prompts_.asked.clear();
    prompts_.AnswerMessageBox(IDOK);
    TMainFormStartup startup;
    startup.arguments = QStringList{QString::fromStdString(c.argument)};
    form_ = std::make_unique<TMainForm>(nullptr, std::move(startup));
    EXPECT_EQ(form_->Document(), nullptr);
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text, c.said);
    form_.reset();
  }
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

TEST_F(OpenFailuresTest, AWrongDocumentPasswordIsAskedAgainThreeTimes) {
  const std::string path = MakeDocument("locked.ozt", {{"0\\", "Secret item", ""}}, "right");
  TMainForm& form = Start();
  // Right on the third try; the second and third prompts say that the try
  // before was wrong.
  prompts_.AnswerPassword("wrong").AnswerPassword("still wrong").AnswerPassword("right");
  EXPECT_TRUE(form.OpenDocument(path, false, false, false));
  EXPECT_EQ(Outline(form.MyTreeView1), "Secret item\n");
  ASSERT_EQ(prompts_.asked.size(), 3u);
  EXPECT_EQ(prompts_.asked[0].detail, "Please enter your password :");
  for (int i : {1, 2}) EXPECT_TRUE(prompts_.asked[i].detail.contains("was wrong")) << i;
  ASSERT_TRUE(form.CloseDocument());

  // Three wrong answers: the third is reported, naming the file.
  prompts_.asked.clear();
  prompts_.AnswerPassword("a").AnswerPassword("b").AnswerPassword("c");
  Shown shown;
  ExpectErrorDialog(shown);
  EXPECT_FALSE(form.OpenDocument(path, false, false, false));
  EXPECT_EQ(prompts_.asked.size(), 4u);
  EXPECT_TRUE(shown.message.contains(QString::fromStdString(path))) << shown.message.toStdString();
  EXPECT_TRUE(shown.details.contains("MsgID = TDvkDocHeader.IncorrectDocPasswd")) << shown.details.toStdString();

  // A cancelled prompt ends it at once, with nothing to report.
  prompts_.asked.clear();
  prompts_.AnswerPassword("", false);
  EXPECT_FALSE(form.OpenDocument(path, false, false, false));
  EXPECT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

TEST_F(OpenFailuresTest, ANoteThatFailsItsChecksumNamesTheItemAndTheDocument) {
  const std::string marker = "a note whose stored bytes are changed";
  const std::string path = folder_ + "note.ozt";
  {
    TDocBuilder doc(Dvk(), path);
    doc.Item("0").Title("First").Notes("first");
    doc.Item("1").Title("Broken item").Notes(marker);
    doc.Save();
  }
  {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(QByteArray::fromStdString(marker));
    ASSERT_GE(at, 0);
    bytes[at] = 'A';
    f.seek(0);
    f.write(bytes);
  }
  ConfigOptions.DataSafe.IntegrityCheck = true;
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  Shown shown;
  ExpectErrorDialog(shown);
  form.SelectNode(form.MyTreeView1->topLevelItem(1));
  EXPECT_EQ(prompts_.Pending(), 0) << "no error dialog";
  EXPECT_EQ(shown.message.toStdString(), "The note of ' Broken item ' in ' " + path +
                                             " ' is damaged: its stored text fails its checksum.");
  EXPECT_TRUE(shown.details.contains("MsgID = TFileEntry.ChkIntegrityErrors")) << shown.details.toStdString();
}

// The cause is the failed call's: a full disk (a small disk of the test's
// own, where it can mount one) says so, and a write refused for another
// reason (a file size limit) says writing failed, however little room the
// disk shows.
TEST_F(OpenFailuresTest, ASaveOrABackupOnAFullDiskSaysSoAndNamesTheFiles) {
  TSmallDisk disk(folder_ + "disk", "2m");
  const std::string path =
      MakeDocument(disk.mounted() ? "disk/full.ozt" : "full.ozt", {{"0\\", "Item", "note"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  const std::string big = folder_ + "big.bin";
  WriteFile("big.bin", QByteArray(400000, 'b'));
  ASSERT_GE(Dvk().dvk_import_file(form.Document(), "\\Ventrel\\data\\0\\big.bin", big.c_str()), 0);

  struct Case {
    bool fullDisk;  // else a file size limit, with no room shown
    std::string said;
  } cases[] = {
      {true, "Fails to save ' " + path + " ': the disk is full."},
      {false, "Fails to save ' " + path + " ': writing to the disk failed."},
  };
  for (const Case& c : cases) {
    if (c.fullDisk && !disk.mounted()) continue;
    SetFreeSpaceProbe([](const std::string&) { return 0LL; });
    Shown shown;
    ExpectErrorDialog(shown);
    {
      std::unique_ptr<TFileSizeLimit> limit;
      if (c.fullDisk) {
        disk.Fill();
        // Changes whose table needs blocks the disk no longer has.
        for (int i = 0; i < 2000; ++i) {
          const std::string item = "\\Ventrel\\data\\0\\" + std::to_string(i) + "\\";
          ASSERT_NE(Dvk().dvk_get_folder(form.Document(), item.c_str(), true), nullptr);
        }
      } else
        limit = std::make_unique<TFileSizeLimit>(QFileInfo(QString::fromStdString(path)).size());
      EXPECT_FALSE(form.SaveDocument(false));
      disk.Free();
    }
    SetFreeSpaceProbe(nullptr);
    EXPECT_EQ(prompts_.Pending(), 0) << "no error dialog";
    EXPECT_EQ(shown.message.toStdString(), c.said);
  }
  // Nothing was lost: the save goes through once there is room.
  EXPECT_TRUE(form.SaveDocument(false));
  if (!disk.mounted()) return;
  // The backup made on opening: the document opens, the backup is reported.
  ASSERT_TRUE(form.CloseDocument());
  ConfigOptions.DataSafe.BackupOnOpen = true;
  Shown backupShown;
  ExpectErrorDialog(backupShown);
  disk.Fill();
  EXPECT_TRUE(form.OpenDocument(path, false, false, true));
  disk.Free();
  EXPECT_EQ(prompts_.Pending(), 0) << "no error dialog for the backup";
  EXPECT_EQ(backupShown.message.toStdString(), "Fails to back up ' " + path + " ' to ' " +
                                                   TDocumentSession::BackupPathOf(path) + " ': the disk is full.");
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
}

// A failed write is the failure of the file written: an export target or
// the temporary folder is named as such, and the document only when it is
// the document that did not fit.
TEST_F(OpenFailuresTest, AFullDiskNamesTheFileBeingWritten) {
  const std::string path = MakeDocument("doc.ozt", {{"0\\", "Item", "note"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  TMyString temp;
  ASSERT_TRUE(MyTools::GetTempFolder(temp));
  const std::string target = folder_ + "export/page.txt";
  static std::string id, parameters;
  struct Case {
    const char* id;
    std::string parameters;
    std::string target;  // the file the command wrote, when it says
    std::string said;
  } cases[] = {
      // A folder export onto a full disk: the library names its own
      // temporary file beside the target.
      {"TMyStream.WriteErr", "StreamName = " + folder_ + "export/.~orlune-export-x1", target,
       "' " + target + " ' cannot be written: the disk is full."},
      {"TFileEntry.ExportFileErr", "FileName = page.txt\nDiskFile = " + target + "\nReason = x", "",
       "' " + target + " ' cannot be written: the disk is full."},
      // A working copy in the private temporary folder.
      {"TMyStream.WriteErr", "StreamName = " + std::string(temp.c_str()) + "/a1b2/note", "",
       "The temporary folder ' " + std::string(temp.c_str()) +
           " ' is full: the program could not write its working copy there. Your document is as it was. "
           "Free some space there and try again."},
      // An import whose blocks do not fit into the document.
      {"TLinearStorage.AppendOutOfStorageCapacity", "RequiredSpace = 9\nCurStreamSize = 9\nStorageName = " + path,
       "", "' " + path + " ' cannot be written: the disk is full."},
      {"TMyStream.WriteErr", "StreamName = " + path, target, "' " + path + " ' cannot be written: the disk is full."},
  };
  const TDvkExports saved = *form.Dvk();
  form.Dvk()->_error_getid = [] { return id.c_str(); };
  form.Dvk()->_error_getmsg = [] { return "library text"; };
  form.Dvk()->_error_getparameters = [] { return parameters.c_str(); };
  SetFreeSpaceProbe([](const std::string&) { return 0LL; });
  for (const Case& c : cases) {
    id = c.id;
    parameters = c.parameters;
    Shown shown;
    ExpectErrorDialog(shown);
    if (c.target.empty())
      form.ReportDvkError();
    else
      form.ReportDvkWriteError(c.target);
    EXPECT_EQ(shown.message.toStdString(), c.said) << c.id << " " << c.parameters;
  }
  SetFreeSpaceProbe(nullptr);
  static_cast<TDvkExports&>(*form.Dvk()) = saved;
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace

namespace {

// The errno of the call that failed, where the library's error carries it,
// decides a full disk; how much room the disk shows afterwards decides only
// where it does not.
TEST(DiskCauseTest, TheFailedCallsErrnoDecidesBeforeTheRoomLeft) {
  const struct {
    const char* parameters;
    long long room;
    TDiskCause cause;
  } cases[] = {
      {"StreamName = /d/a.ozt\nErrorCode = 28\nReason = the disk is full", 1LL << 40, TDiskCause::kDiskFull},
      {"StreamName = /d/a.ozt\nErrorCode = 122\nReason = the disk is full", 1LL << 40, TDiskCause::kDiskFull},
      {"StreamName = /d/a.ozt\nErrorCode = 5\nReason = Input/output error", 0, TDiskCause::kWriteFailed},
      {"StreamName = /d/a.ozt", 0, TDiskCause::kDiskFull},
      {"StreamName = /d/a.ozt", 1LL << 40, TDiskCause::kWriteFailed},
  };
  static long long room = 0;
  SetFreeSpaceProbe([](const std::string&) { return room; });
  for (const auto& c : cases) {
    room = c.room;
    EXPECT_EQ(ClassifyDiskCause("TMyStream.WriteErr", "/d/a.ozt", c.parameters), c.cause) << c.parameters;
  }
  SetFreeSpaceProbe(nullptr);
}

// A read the system failed is told as such, naming the file read; a read
// that found the end of a file cut short is damage.
TEST(DiskCauseTest, AFailedReadIsNoDamage) {
  const struct {
    const char* identifier;
    const char* parameters;
    TDiskCause cause;
    const char* said;
  } cases[] = {
      {"TMyStream.ReadErr", "StreamName = /d/b.txt\nErrorCode = 5\nReason = Input/output error",
       TDiskCause::kReadFailed, "' /d/b.txt ' cannot be read: Input/output error."},
      {"TMyStream.ReadErr", "DvkFile = /d/c.ozt\nErrorCode = 5\nReason = Input/output error", TDiskCause::kReadFailed,
       "' /d/c.ozt ' cannot be read: Input/output error."},
      // A stream in memory names no file: the document is named.
      {"TMyStream.ReadErr", "StreamName = TMyMemoryStream Instance\nErrorCode = 5\nReason = Input/output error",
       TDiskCause::kReadFailed, "' /d/a.ozt ' cannot be read: Input/output error."},
      {"TMyStream.ReadErr", "AvailableSize = 2\nRequiredSize = 4\nStreamName = /d/a.ozt", TDiskCause::kDamaged,
       "' /d/a.ozt ' is damaged: Fails to read data from stream!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameters);
    const TDiskCause cause = ClassifyDiskCause(c.identifier, "/d/a.ozt", c.parameters);
    EXPECT_EQ(cause, c.cause);
    EXPECT_EQ(DiskCauseText(cause, "Fails to read data from stream!", "/d/a.ozt", c.parameters), c.said);
    EXPECT_EQ(ClassifyOpenFailure(c.identifier, "/d/a.ozt", true, c.parameters),
              c.cause == TDiskCause::kReadFailed ? TOpenFailure::kReadFailed : TOpenFailure::kDamaged);
  }
}

}  // namespace
