// Every command of the window that writes a user's file, against each way
// the write can fail: the disk full at once, the disk full part way, a
// write-protected target, a file of the kernel, a document another window
// holds open. Each time the target keeps its old bytes and a message names
// it. The disk is a small one of the test's own where the machine lets the
// test mount one; the rows that need it are left out elsewhere.
#include <QLabel>
#include <QPlainTextEdit>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/user_file_writer.h"
#include "controls/my_rich_edit.h"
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

// Answers every prompt: a file dialog with the target, a question with No,
// any other message with OK, a dialog (the error dialog) with Close; keeps
// every text shown.
class TFaultPrompts : public TScriptedPrompts {
 public:
  QString target;
  std::vector<QString> shown;

  int MessageBox(const QString& text, const QString&, int flags) override {
    shown.push_back(text);
    return (flags & 0xF) == MB_YESNO || (flags & 0xF) == MB_YESNOCANCEL ? IDNO : IDOK;
  }
  QString SaveFile(const TFileDialogRequest&) override { return target; }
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

enum class TFault { kFullAtOnce, kFullPartWay, kWriteProtected, kKernelFile, kOtherWindowsDocument };

const char* NameOf(TFault fault) {
  switch (fault) {
    case TFault::kFullAtOnce: return "disk full at once";
    case TFault::kFullPartWay: return "disk full part way";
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
  };
  const TFault faults[] = {TFault::kFullAtOnce, TFault::kFullPartWay, TFault::kWriteProtected, TFault::kKernelFile,
                           TFault::kOtherWindowsDocument};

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
      const bool full = fault == TFault::kFullAtOnce || fault == TFault::kFullPartWay;
      if (full && !disk.mounted()) {
        left.push_back(NameOf(fault) + std::string(" / ") + command.name + ": no small disk could be mounted");
        continue;
      }
      if (fault == TFault::kFullPartWay && !command.room) continue;   // too small to fail part way
      if (fault == TFault::kKernelFile && !command.chosen) continue;  // its file is never on one
      const std::string where = NameOf(fault) + std::string(" / ") + command.name;
      SCOPED_TRACE(where);
      ConfigOptions.SetDefaultOptions();
      ConfigOptions.programFolder = folder_;
      const std::string folder = full ? disk.folder() : plainFolder;
      std::string target = command.target(folder);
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
      } else {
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
      const std::string before = ReadWholeFile(target);
      TFaultPrompts prompts;
      prompts.target = QString::fromStdString(target);
      {
        TScopedPromptService use(prompts);
        if (fault == TFault::kFullAtOnce) disk.Fill();
        if (fault == TFault::kFullPartWay) disk.FillLeaving(command.room);
        command.run(form, prompts, folder);
        disk.Free();
      }
      EXPECT_EQ(ReadWholeFile(target), before);
      // A chosen name that is a link may be named as the file it leads to.
      std::error_code ec;
      const std::string resolved = std::filesystem::canonical(target, ec).string();
      EXPECT_TRUE(prompts.Named(target) || (!resolved.empty() && prompts.Named(resolved))) << (prompts.shown.empty() ? std::string("nothing shown")
                                                                   : prompts.shown.front().toStdString());
      EXPECT_EQ(prompts.shown.size(), 1u) << "one message, or the one question";
      EXPECT_NE(form.Document(), nullptr) << "the open document stays open";
      if (other) Dvk().dvk_close(other);
      form.CloseDocument();
      if (fault != TFault::kKernelFile) std::filesystem::remove(target);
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
