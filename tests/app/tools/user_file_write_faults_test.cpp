// Every command of the window that writes a user's file, against each way
// the write can fail: the disk full at once, the disk full part way, the
// disk full with no file of the name yet, a write-protected target, a file
// of the kernel, a document another window holds open. Each time the target
// keeps its old bytes (or stays missing) and one message names it. The disk is a small one of the test's own where the machine lets the
// test mount one; the rows that need it are left out elsewhere.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/user_file_writer.h"
#include "platform/printer.h"
#include "controls/my_rich_edit.h"
#include "forms/list_view.h"
#include "foundation/user_folders.h"
#include "mainform/document_session.h"
#include "mainform/open_document_check.h"
#include "support/doc_builder.h"
#include "support/scratch_dir.h"
#include "support/documents_fixture.h"
#include "support/outside_tool.h"
#include "tools/html_export.h"
#include "support/small_disk.h"

namespace {

// Answers every prompt: a file dialog with the target, a folder dialog with
// the target's folder, the command's own question before it writes with
// Yes, any other question with No, any other message with OK, a dialog (the
// error dialog) with Close; keeps every other text shown.
class TFaultPrompts : public TScriptedPrompts {
 public:
  QString target;
  QString folder;
  const char* agree = nullptr;  // a part of the question answered Yes
  std::vector<QString> shown;

  int MessageBox(const QString& text, const QString&, int flags) override {
    const bool question = (flags & 0xF) == MB_YESNO || (flags & 0xF) == MB_YESNOCANCEL;
    if (question && agree && text.contains(QString::fromUtf8(agree))) return IDYES;
    shown.push_back(text);
    return question ? IDNO : IDOK;
  }
  QString SaveFile(const TFileDialogRequest&) override { return target; }
  QString ChooseFolder(const QString&, const QString&) override { return folder; }
  int ExecDialog(QDialog& dialog, const QString&) override {
    QString text;
    for (QLabel* label : dialog.findChildren<QLabel*>()) text += label->text() + "\n";
    shown.push_back(text);
    return QDialog::Rejected;
  }
  bool Named(const std::string& file) const {
    for (const QString& text : shown)
      if (text.contains(QString::fromStdString(file))) return true;
    return false;
  }
};

enum class TFault { kFullAtOnce, kFullPartWay, kFullNewName, kWriteProtected, kKernelFile, kOtherWindowsDocument };

const char* NameOf(TFault fault) {
  switch (fault) {
    case TFault::kFullAtOnce: return "disk full at once";
    case TFault::kFullPartWay: return "disk full part way";
    case TFault::kFullNewName: return "disk full, a new name";
    case TFault::kWriteProtected: return "0444 target";
    case TFault::kKernelFile: return "kernel file";
    case TFault::kOtherWindowsDocument: return "another window's document";
  }
  return "";
}

class UserFileWriteFaultsTest : public DocumentsTest {
 protected:
  void TearDown() override {
    TUserFileWriter::SetOpenDocumentCheck(nullptr);
    DocumentsTest::TearDown();
  }
};

TEST_F(UserFileWriteFaultsTest, EachCommandKeepsTheOldBytesAndNamesTheFileForEachFault) {
  TSmallDisk disk(folder_ + "disk", "1m");
  // A document larger than the room a part way full disk leaves.
  const std::string source = folder_ + "source.ozt";
  {
    TDocBuilder doc(Dvk(), source);
    std::string big;
    uint32_t seed = 7;
    for (int i = 0; i < 300000; ++i) big += char('a' + int(((seed = seed * 1103515245u + 12345u) >> 16) % 26));
    doc.Item("0").Title("Top").Notes("top note").Attach("big.bin", big, DVK_PACK_STORED);
    doc.Save();
  }
  const std::string held = folder_ + "held.ozt";
  {
    TDocBuilder doc(Dvk(), held);
    doc.Item("0").Title("Held");
    doc.Save();
  }

  // Each command, with the folder it writes into: it returns the target it
  // wrote (the file chosen, or the file named after the document).
  struct TCommand {
    const char* name;
    std::function<std::string(const std::string& folder)> target;
    std::function<void(TMainForm&, TFaultPrompts&, const std::string& folder)> run;
    off_t room;   // what a part way full disk leaves, less than it writes; 0: it writes too little
    bool chosen;  // the user names the file (a kernel file can be chosen)
    const char* agree = nullptr;  // the question the command asks before it writes over a file
    bool newName = true;          // the command can write where no file is yet
  };
  const std::vector<TCommand> commands = {
      {"Save configuration", [](const std::string& folder) { return folder + "/ventrel.ini"; },
       [](TMainForm& form, TFaultPrompts&, const std::string& folder) {
         ConfigOptions.programFolder = folder + "/";
         form.Menu_SaveConfigFileClick(nullptr);
         ConfigOptions.programFolder = "";
       },
       4096, false},
      {"Backup on open", [](const std::string& folder) { return folder + "/copy.bak"; },
       [&](TMainForm& form, TFaultPrompts&, const std::string& folder) {
         ConfigOptions.DataSafe.BackupOnOpen = true;
         form.CloseDocument();
         form.OpenDocument(folder + "/copy.ozt", false, false, true);
       },
       64 * 1024, false},
      {"Save a copy, byte for byte", [](const std::string& folder) { return folder + "/mirror.ozt"; },
       [](TMainForm& form, TFaultPrompts&, const std::string&) {
         ConfigOptions.DataSafe.FastMirror = true;
         form.Menu_SaveMirrorClick(nullptr);
       },
       64 * 1024, true},
      {"Save a copy, rebuilt", [](const std::string& folder) { return folder + "/rebuilt.ozt"; },
       [](TMainForm& form, TFaultPrompts&, const std::string&) {
         ConfigOptions.DataSafe.FastMirror = false;
         form.Menu_SaveMirrorClick(nullptr);
       },
       64 * 1024, true},
      {"Export branch", [](const std::string& folder) { return folder + "/branch.ozt"; },
       [](TMainForm& form, TFaultPrompts&, const std::string&) {
         form.SelectNode(form.GetFirstNode());
         form.Menu_ExportTreeBranchClick(nullptr);
       },
       64 * 1024, true},
      {"Save to file (the editor's text)", [](const std::string& folder) { return folder + "/text.rtf"; },
       [](TMainForm& form, TFaultPrompts&, const std::string&) {
         form.SelectNode(form.GetFirstNode());
         form.MyRichEdit1->WideSetText(QString(20000, 'e'));
         form.MyRichEdit1->SetModified(false);  // no question about the note on close
         form.Menu_SaveToTextFileClick(nullptr);
       },
       4096, true},
      {"Export a branch to an HTML file", [](const std::string& folder) { return folder + "/branch.html"; },
       [](TMainForm& form, TFaultPrompts&, const std::string&) {
         form.SelectNode(form.GetFirstNode());
         form.TriggerCommand(form.Menu_ExportToHTML);
       },
       0, true},
      {"New document", [](const std::string& folder) { return folder + "/new.ozt"; },
       [](TMainForm& form, TFaultPrompts&, const std::string&) { form.Menu_NewDocClick(nullptr); }, 0, true},
      {"Print to file (PDF)", [](const std::string& folder) { return folder + "/printed.pdf"; },
       [](TMainForm& form, TFaultPrompts&, const std::string&) {
         form.SelectNode(form.GetFirstNode());
         form.MyRichEdit1->WideSetText(QString(20000, 'p'));
         form.MyRichEdit1->SetModified(false);
         GlobalPrinter().setOutputFormat(QPrinter::PdfFormat);
         GlobalPrinter().setOutputFileName(QString());  // the file dialog names it
         form.Guarded([&form] { form.Menu_PrintRTFClick(form.Menu_PrintRTF); });
         GlobalPrinter().setOutputFileName(QString());
       },
       4096, true},
      {"Export attachments to a folder", [](const std::string& folder) { return folder + "/big.bin"; },
       [](TMainForm& form, TFaultPrompts& prompts, const std::string& folder) {
         form.SelectNode(form.GetFirstNode());
         for (int i = 0; i < form.ListView1->RowCount(); ++i)
           form.ListView1->topLevelItem(i)->setSelected(form.ListView1->topLevelItem(i)->text(0) == "big.bin");
         prompts.folder = QString::fromStdString(folder);
         form.Menu_ExportAttachmentsClick(nullptr);
       },
       64 * 1024, false, "Do you want to overwrite it?"},
      {"Export branch to folder", [](const std::string& folder) { return folder + "/Top/big.bin"; },
       [](TMainForm& form, TFaultPrompts& prompts, const std::string& folder) {
         form.SelectNode(form.GetFirstNode());
         prompts.folder = QString::fromStdString(folder);
         form.Menu_ExportToWinFolderClick(nullptr);
       },
       64 * 1024, false, "Do you want to overwrite it?"},
      {"A note kept in an outside file, saved back", [](const std::string& folder) { return folder + "/outside.txt"; },
       [&](TMainForm& form, TFaultPrompts&, const std::string& folder) {
         // The document lies outside the small disk: only the note's file is on it.
         const std::string doc = folder_ + "outside-note.ozt";
         {
           TDocBuilder builder(Dvk(), doc);
           builder.Item("0").Title("outside").Shortcut("_~_~_notes.rtf", folder + "/outside.txt");
           builder.Item("1").Title("rest");
           builder.Save();
         }
         form.CloseDocument();
         if (!form.OpenDocument(doc, false, false, false)) return;
         form.SelectNode(form.GetFirstNode());
         form.MyRichEdit1->WideSetText(QString(20000, 'n'));
         form.MyRichEdit1->SetModified(true);
         (void)form.CommitNotes();
         form.MyRichEdit1->SetModified(false);  // no question about the note on close
       },
       // A note whose file lies on a kernel file system is not shown to edit,
       // so there is no write of it to fail.
       4096, false, "Save your changes into it?", false},
  };
  const TFault faults[] = {TFault::kFullAtOnce,      TFault::kFullPartWay, TFault::kFullNewName,
                           TFault::kWriteProtected, TFault::kKernelFile,  TFault::kOtherWindowsDocument};

  // The templates the HTML export reads from the program folder.
  for (const char* name : {kHtmlPageTemplate, kHtmlNoteTemplate})
    std::filesystem::copy_file(std::string(ORLUNE_SOURCE_DIR "/data/") + name, folder_ + name);
  // The rows this machine cannot run, each with why.
  std::vector<std::string> left;
  TMainForm& form = Start();
  InstallOpenDocumentCheck();
  const std::string plainFolder = folder_ + "plain";
  std::filesystem::create_directories(plainFolder);
  for (const TCommand& command : commands) {
    for (const TFault fault : faults) {
      const bool full = fault == TFault::kFullAtOnce || fault == TFault::kFullPartWay || fault == TFault::kFullNewName;
      if (full && !disk.mounted()) {
        left.push_back(NameOf(fault) + std::string(" / ") + command.name + ": no small disk could be mounted");
        continue;
      }
      if (fault == TFault::kFullPartWay && !command.room) continue;   // too small to fail part way
      if (fault == TFault::kKernelFile && !command.chosen) continue;  // its file is never on one
      if (fault == TFault::kFullNewName && !command.newName) continue;
      const std::string where = NameOf(fault) + std::string(" / ") + command.name;
      SCOPED_TRACE(where);
      ConfigOptions.SetDefaultOptions();
      ConfigOptions.programFolder = folder_;
      const std::string folder = full ? disk.folder() : plainFolder;
      std::string target = command.target(folder);
      std::filesystem::create_directories(std::filesystem::path(target).parent_path());
      // The document the command works on, beside its backup for the
      // backup's row; the window holds it open.
      std::filesystem::copy_file(source, folder + "/copy.ozt", std::filesystem::copy_options::overwrite_existing);
      ASSERT_TRUE(form.OpenDocument(folder + "/copy.ozt", false, false, false));
      TStructStorageDocument* other = nullptr;
      if (fault == TFault::kKernelFile) {
        target = "/proc/self/comm";
      } else if (fault == TFault::kOtherWindowsDocument) {
        std::filesystem::copy_file(held, target, std::filesystem::copy_options::overwrite_existing);
        other = Dvk().dvk_open(target.c_str(), false, nullptr);  // as another window holds its document
        ASSERT_NE(other, nullptr);
      } else if (fault != TFault::kFullNewName) {
        WriteWholeFile(target, "old bytes");
        if (fault == TFault::kWriteProtected) {
          ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
        }
      }
      // The settings go to the program folder only where it takes them.
      if (std::string(command.name) == "Save configuration" && GetConfigFilePath(folder + "/", true) != target) {
        left.push_back(where + ": the program folder does not take the settings here (a 0444 file fails access "
                               "unless the test runs as root)");
        if (fault == TFault::kWriteProtected) ::chmod(target.c_str(), 0644);
        form.CloseDocument();
        continue;
      }
      const bool newName = fault == TFault::kFullNewName;
      const std::string before = newName ? std::string() : ReadWholeFile(target);
      TFaultPrompts prompts;
      prompts.target = QString::fromStdString(target);
      prompts.agree = command.agree;
      {
        TScopedPromptService use(prompts);
        if (fault == TFault::kFullAtOnce || fault == TFault::kFullNewName) disk.Fill();
        if (fault == TFault::kFullPartWay) disk.FillLeaving(command.room);
        command.run(form, prompts, folder);
        disk.Free();
      }
      if (newName) {
        EXPECT_FALSE(std::filesystem::exists(target)) << "no file is left of a new name";
        for (const QString& text : prompts.shown)
          EXPECT_FALSE(text.contains("as it was")) << "no file was there: " << text.toStdString();
      } else {
        EXPECT_EQ(ReadWholeFile(target), before);
      }
      // A chosen name that is a link may be named as the file it leads to.
      std::error_code ec;
      const std::string resolved = std::filesystem::canonical(target, ec).string();
      EXPECT_TRUE(prompts.Named(target) || (!resolved.empty() && prompts.Named(resolved))) << (prompts.shown.empty() ? std::string("nothing shown")
                                                                   : prompts.shown.front().toStdString());
      EXPECT_EQ(prompts.shown.size(), 1u) << "one message, or the one question";
      EXPECT_NE(form.Document(), nullptr) << "the open document stays open";
      if (other) Dvk().dvk_close(other);
      form.CloseDocument();
      if (fault != TFault::kKernelFile) {
        std::filesystem::remove(target);
        // A folder the command wrote into below the chosen one goes too.
        if (std::filesystem::path(target).parent_path() != std::filesystem::path(folder))
          std::filesystem::remove_all(std::filesystem::path(target).parent_path());
      }
      // Nothing is left beside the target.
      for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(e.path().filename().string().rfind(".~or", 0), std::string::npos) << e.path();
    }
  }
  if (!left.empty()) {
    std::string why;
    for (const std::string& row : left) why += "\n  " + row;
    if (OutsideToolsRequired()) FAIL() << "rows not run:" << why;
    GTEST_SKIP() << "rows not run:" << why;
  }
}

}  // namespace
