// File shortcuts added from real files and redirected in a branch: the
// mark, plain storage, the overwrite question, the pack method after a
// failure, rows of the attachment list, and the recycle bin left alone.
#include "tools/file_shortcuts.h"

#include <sys/stat.h>

#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <stdexcept>

#include "common/my_tools.h"
#include "forms/list_view.h"
#include "platform/escape_poller.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs the add-shortcuts and redirect commands against a document opened in a real main form and
// reads the outcome back from the document's entries. Each case writes its files and builds the
// document first, then queues the answers to the coming prompts, because a command runs to its end
// inside the call that triggers it. The prompts shown are recorded in prompts_ and checked
// afterwards. ConfigOptions is shared with the commands, both as the source of a dialog's
// proposals and as the place where the choices are remembered. The poller below forces an
// exception in the middle of a run.
class TThrowingPoller : public TEscapePoller {
 public:
  bool PeekEscapeKey(QWidget*) override { throw std::runtime_error("injected"); }
};

class FileShortcutsTest : public DocumentsTest {
 protected:
  // Leaves the first top-level item selected, because the menu commands act on the selection.
  TMainForm& Open(const std::function<void(TDocBuilder&)>& build) {
    const std::string path = folder_ + "doc.ozt";
    {
      // The inner block destroys the builder before the form opens the same path.
      TDocBuilder doc(Dvk(), path);
      build(doc);
      doc.Save();
    }
    TMainForm& form = Start();
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function returning
    // a reference cannot do.
    EXPECT_TRUE(form.OpenDocument(path, false, false, false));
    form.SelectNode(form.MyTreeView1->topLevelItem(0));
    return form;
  }
  // The entry is the full path inside the document, so callers put the item's node path in front
  // of the file name.
  std::string Target(TMainForm& form, const std::string& entry) {
    return form.GetShortcutTarget(Dvk().dvk_get_file(form.Document(), entry.c_str(), false));
  }
  TScratchDir scratch_;
};

TEST_F(FileShortcutsTest, RealFilesBecomeMarkedPlainShortcutsWithRows) {
  const std::string a = scratch_.Write("report a.txt", std::string(5000, 'a'));
  // The colon does not survive in the entry name, which becomes "x_y.txt", while the stored target
  // must keep the real name "x:y.txt".
  const std::string odd = scratch_.Write("x:y.txt", "odd");
  fs::create_directories(scratch_ / "folder");
  // The attachment differs from "report a.txt" only in case, so adding that file has to count as a
  // clash and raise the overwrite question.
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("0").Title("Top").Attach("REPORT A.TXT", "old body"); });
  const std::string top = form.GetNodePath(form.MyTreeView1->topLevelItem(0));
  // Set to something other than DVK_PACK_STORED, so that a default left changed after the entries
  // were stored would show up below.
  Dvk().dvk_set_defpackmethod(form.Document(), DVK_PACK_ZLIB);
  form.ShowAttachmentPane(true);
  // The list is loaded before the command runs, so the row of the old attachment is there to be
  // replaced.
  form.LoadAttachmentList(top);
  ASSERT_EQ(form.ListView1->topLevelItemCount(), 1);

  prompts_
      .AnswerFiles(
          {QString::fromStdString(scratch_ / "folder"), QString::fromStdString(a), QString::fromStdString(odd)})
      .AnswerMessageBox(IDYES);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_AddShortcuts));
  EXPECT_TRUE(prompts_.failures.empty());
  ASSERT_EQ(prompts_.asked.size(), 2u);  // the dialog and one question; the folder is skipped
  EXPECT_NE(prompts_.asked[1].text.indexOf("report a.txt"), -1);
  // The mask 0xF00 keeps only the default-button bits of the message box flags; the third button
  // must be the preselected one.
  EXPECT_EQ(prompts_.asked[1].flags & 0xF00, MB_DEFBUTTON3);
  // The first path chosen is remembered, even though it is the folder that gets no shortcut.
  EXPECT_EQ(std::string(ConfigOptions.PathHistory.AddAttachment.c_str()), scratch_ / "folder");
  EXPECT_EQ(Dvk().dvk_get_defpackmethod(form.Document()), DVK_PACK_ZLIB);

  for (const auto& [entry, target] : std::map<std::string, std::string>{{"report a.txt", a}, {"x_y.txt", odd}}) {
    TFileEntry* file = Dvk().dvk_get_file(form.Document(), (top + entry).c_str(), false);
    ASSERT_NE(file, nullptr) << entry;
    // Bit 1 of the application attribute is the shortcut mark.
    EXPECT_EQ(Dvk().dvk_entry_getappattr(reinterpret_cast<_TEntryBase*>(file)) & 1, 1);
    EXPECT_EQ(Dvk().dvk_file_getpackmethod(file), DVK_PACK_STORED);
    EXPECT_EQ(Target(form, top + entry), target);
  }
  // The replaced row went, the new rows came, the last selected.
  QStringList rows;
  // Names are compared in lower case because the clash was between two spellings; a leftover old
  // row would still make the list one entry too long.
  for (int i = 0; i < form.ListView1->topLevelItemCount(); ++i)
    rows << form.ListView1->topLevelItem(i)->text(0).toLower();
  EXPECT_EQ(rows, (QStringList{"report a.txt", "x_y.txt"}));
  ASSERT_NE(form.ListView1->currentItem(), nullptr);
  EXPECT_EQ(form.ListView1->currentItem()->text(0), "x_y.txt");
  // The staging files are gone with their folder.
  TMyString temp;
  ASSERT_TRUE(MyTools::GetTempFolder(temp));
  // Other tests' files come and go in the same folder meanwhile: an entry
  // that vanished during the walk is no fault.
  std::error_code ec;
  // The error_code overloads turn a failed step into the end iterator, where a range-for would
  // throw.
  for (auto it = fs::recursive_directory_iterator(temp.c_str(), ec); it != fs::recursive_directory_iterator();
       it.increment(ec))
    EXPECT_NE(it->path().filename(), "x_y.txt") << it->path();
}

TEST_F(FileShortcutsTest, TheDialogProposesTheRememberedFileAndNoNameForTheDefault) {
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("0").Title("Top"); });
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(0)));
  // The text after the last slash is the proposed file name and the rest is the folder, so
  // "/home/u/" proposes no name. The first row copies the setting before the loop overwrites it.
  const struct {
    std::string remembered;
    QString folder, fileName;
  } cases[] = {
      {ConfigOptions.PathHistory.AddAttachment.c_str(), "./", ""},  // the default
      {"/home/u/notes/a.txt", "/home/u/notes/", "a.txt"},
      {"/home/u/", "/home/u/", ""},
  };
  for (const auto& c : cases) {
    ConfigOptions.PathHistory.AddAttachment = c.remembered.c_str();
    prompts_.asked.clear();
    prompts_.AnswerFiles({});  // cancelled
    ASSERT_TRUE(form.TriggerCommand(form.Menu_AddShortcuts));
    // A cancelled dialog must lead to no further prompt, yet the command still counts as
    // triggered.
    ASSERT_EQ(prompts_.asked.size(), 1u);
    EXPECT_EQ(prompts_.asked[0].text, c.folder) << c.remembered;
    EXPECT_EQ(prompts_.asked[0].fileName, c.fileName) << c.remembered;
  }
}

TEST_F(FileShortcutsTest, CancelEndsTheLoopAndAFailureRestoresThePackMethod) {
  const std::string a = scratch_.Write("a.txt", "a");
  const std::string b = scratch_.Write("b.txt", "b");
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("0").Title("Top").Attach("a.txt", "old"); });
  QTreeWidgetItem* top = form.MyTreeView1->topLevelItem(0);
  const std::string path = form.GetNodePath(top);
  Dvk().dvk_set_defpackmethod(form.Document(), DVK_PACK_LZ);
  prompts_.AnswerMessageBox(IDCANCEL);
  // The clash on a.txt is answered with Cancel, so b.txt, which has no clash, is never reached and
  // the count stays 0.
  EXPECT_EQ(AddFileShortcuts(form, top, {QString::fromStdString(a), QString::fromStdString(b)}), 0);
  EXPECT_EQ(Dvk().dvk_get_file(form.Document(), (path + "b.txt").c_str(), false), nullptr);

  {
    // Declared before the scope object that refers to it, so it is destroyed after it.
    TThrowingPoller failing;
    TScopedEscapePoller scoped(failing);
    // b.txt clashes with nothing, so no question comes up before the poll throws.
    EXPECT_THROW(AddFileShortcuts(form, top, {QString::fromStdString(b)}), std::runtime_error);
  }
  EXPECT_EQ(Dvk().dvk_get_defpackmethod(form.Document()), DVK_PACK_LZ);
  // A missing item gives -1, which keeps it apart from 0 for an empty file list.
  EXPECT_EQ(AddFileShortcuts(form, nullptr, {}), -1);
  EXPECT_EQ(AddFileShortcuts(form, top, {}), 0);
}

TEST_F(FileShortcutsTest, RedirectRewritesTheBranchButNotTheRecycleBin) {
  TMainForm& form = Open([](TDocBuilder& doc) {
    doc.Item("0").Title("Top").Shortcut("one.url", "/data/old/one.txt").Shortcut("keep.url", "/elsewhere/k.txt");
    doc.Item("0\\1").Title("Child").Shortcut("two.url", "/data/old/sub/two.txt").Attach("plain.txt", "/data/old/");
    doc.Item("0\\1").RemovedFile("binned.url", ShortcutText("/data/old/binned.txt"));
    doc.Item("9").Title("Outside").Shortcut("out.url", "/data/old/out.txt");
  });
  const std::string top = form.GetNodePath(form.MyTreeView1->topLevelItem(0));
  // The removed file is found under its name plus ".~.1". It gets the shortcut mark by hand, so
  // that only its place in the recycle bin can keep it from being redirected.
  Dvk().dvk_entry_setappattr(
      reinterpret_cast<_TEntryBase*>(Dvk().dvk_get_file(form.Document(), (top + "1\\binned.url.~.1").c_str(), false)),
      1);
  ConfigOptions.RedirectShortcuts.from = "stale";
  // The callback runs while the dialog is open. The blanks and the tab around both paths must be
  // trimmed before they are used and remembered.
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& dialog) {
    auto& box = static_cast<TDlgBox_RedirectShortcuts&>(dialog);
    EXPECT_EQ(box.Edit_From->text(), "stale");
    box.Edit_From->setText("  /data/old\t");
    box.Edit_To->setText(" /data/new ");
    box.OKBtnClick();
  });
  ASSERT_TRUE(form.TriggerCommand(form.Menu_RedirectShortcuts));
  EXPECT_TRUE(prompts_.failures.empty());
  EXPECT_EQ(std::string(ConfigOptions.RedirectShortcuts.from.c_str()), "/data/old");
  EXPECT_EQ(std::string(ConfigOptions.RedirectShortcuts.to.c_str()), "/data/new");
  // Only the leading part is exchanged: "/data/old/sub/two.txt" becomes "/data/new/sub/two.txt". A
  // target that starts otherwise, or an item outside the selected branch, stays as it was.
  EXPECT_EQ(Target(form, top + "one.url"), "/data/new/one.txt");
  EXPECT_EQ(Target(form, top + "keep.url"), "/elsewhere/k.txt");
  EXPECT_EQ(Target(form, top + "1\\two.url"), "/data/new/sub/two.txt");
  EXPECT_EQ(Target(form, top + "1\\binned.url.~.1"), "/data/old/binned.txt");
  EXPECT_EQ(Target(form, form.GetNodePath(form.MyTreeView1->topLevelItem(1)) + "out.url"), "/data/old/out.txt");
  EXPECT_EQ(form.SelectedNode(), form.MyTreeView1->topLevelItem(0));

  // The dialog's checks keep it open.
  TDlgBox_RedirectShortcuts box(nullptr);
  box.Edit_From->setText(" ");
  prompts_.asked.clear();
  // One answer for each of the two clicks on OK: first the old path is blank, then only the new
  // one is, as a lone tab counts as empty.
  prompts_.AnswerMessageBox(IDOK).AnswerMessageBox(IDOK);
  box.OKBtnClick();
  box.Edit_From->setText("/a/");
  box.Edit_To->setText("\t");
  box.OKBtnClick();
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[0].text, "Please enter old path!");
  EXPECT_EQ(prompts_.asked[1].text, "Please enter new path!");
  // Neither click may have accepted the dialog, so its result is still the initial 0.
  EXPECT_EQ(box.result(), 0);
}

}  // namespace

namespace {

// What links to no file that can be read (a named pipe, a device, a file of
// the kernel's) is left out and named once, as Add attachments names it; the
// file beside them gets its shortcut.
TEST_F(FileShortcutsTest, WhatIsNoFileToReadIsLeftOutAndNamed) {
  const std::string real = scratch_.Write("real.txt", "real");
  const std::string pipe = scratch_ / "pipe";
  // Opening a pipe for reading blocks while nobody writes to it, so the command must recognise it
  // without trying to read it.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  TMainForm& form = Open([](TDocBuilder& doc) { doc.Item("0").Title("Top"); });
  const std::string top = form.GetNodePath(form.MyTreeView1->topLevelItem(0));
  prompts_.asked.clear();
  // The ordinary file stands between refused ones, which shows that a refusal does not end the
  // loop.
  prompts_.AnswerFiles({QString::fromStdString(pipe), "/dev/null", QString::fromStdString(real), "/proc/self/mem"})
      .AnswerMessageBox(IDOK);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_AddShortcuts));
  EXPECT_TRUE(prompts_.failures.empty()) << prompts_.failures.front().toStdString();
  ASSERT_EQ(prompts_.asked.size(), 2u);
  // One message lists the refused paths in the order chosen, and only the kernel's file carries a
  // reason.
  EXPECT_EQ(prompts_.asked[1].text.toStdString(),
            "These files cannot be read and were left out:\n" + pipe +
                "\n/dev/null\n/proc/self/mem (it lies on the kernel file system 'proc', which holds no user's files)");
  EXPECT_NE(Dvk().dvk_get_file(form.Document(), (top + "real.txt").c_str(), false), nullptr);
  for (const char* name : {"pipe", "null", "mem"})
    EXPECT_EQ(Dvk().dvk_get_file(form.Document(), (top + name).c_str(), false), nullptr) << name;
}

}  // namespace
