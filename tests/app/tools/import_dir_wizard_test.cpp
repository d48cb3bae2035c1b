// The directory import wizard clicked through headless: page order and
// checks, kept values, the wildcard rules, Cancel, the stored mode, the
// volume caption of a root path, and the import it starts.
#include "tools/import_dir_wizard.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <filesystem>

#include "platform/volume_info.h"
#include "support/doc_builder.h"
#include "support/documents_fixture.h"
#include "support/scratch_dir.h"
#include "support/widget_shots.h"

namespace fs = std::filesystem;

namespace {

// Clicks the directory import wizard through its pages, first as a dialog built on its own and
// then through the main form's menu command. The standalone tests compare the wizard's widgets
// with ConfigOptions.TreeImport, which supplies its starting values and must stay as it was after
// Cancel. The last test queues a callback that clicks the wizard to its end while the command is
// running, then examines the item created in a real document. Answers go into prompts_ before the
// click or command that needs them, and the texts asked are read back in order.
class ImportDirWizardTest : public DocumentsTest {
 protected:
  // A click, then the posted page change.
  static void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
  }
  static void Type(QLineEdit* edit, const QString& text) {
    // keyClicks inserts into what is already there, so without the clear a second path would be
    // joined to the first.
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  TScratchDir scratch_;
};

TEST_F(ImportDirWizardTest, PagesChecksAndKeptValues) {
  // The path page has to begin empty to give the first refusal below, and the check after Cancel
  // expects this value unchanged.
  ConfigOptions.TreeImport.DiskDir = "";
  TDlgBox_ImportDirWiz wizard(nullptr);
  wizard.show();
  EXPECT_EQ(wizard.PageName(), "start");
  EXPECT_FALSE(wizard.Btn_Prev->isEnabled());
  EXPECT_EQ(wizard.Btn_Next->text(), "&Next >>");
  // The index counts from zero, so 2 is the third radio button.
  EXPECT_EQ(wizard.SelectedMode(), 2);
  wizard.grab().save(ScreenshotPath("import_dir_wizard_start.png"));

  Click(wizard.Btn_Next);
  EXPECT_EQ(wizard.PageName(), "mode");
  EXPECT_TRUE(wizard.Btn_Prev->isEnabled());
  // Picks a mode other than the preselected one, so that a kept choice can be told from a fresh
  // default later on.
  wizard.RadioGroup_Modes[0]->click();
  wizard.grab().save(ScreenshotPath("import_dir_wizard_mode.png"));
  Click(wizard.Btn_Next);
  EXPECT_EQ(wizard.PageName(), "path");

  // The path page refuses an empty path and one that does not exist; a
  // file passes.
  prompts_.AnswerMessageBox(IDOK).AnswerMessageBox(IDOK);
  // Two answers are queued at once: this click meets the empty path, and the one after typing
  // meets the missing folder.
  Click(wizard.Btn_Next);
  Type(wizard.Edit_Path, QString::fromStdString(scratch_ / "missing"));
  Click(wizard.Btn_Next);
  EXPECT_EQ(wizard.PageName(), "path");
  // Stops the test here on a wrong count, because the next two lines index into the list.
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[0].text, "Please enter a path to import from!");
  EXPECT_EQ(prompts_.asked[1].text, "The path you entered does not exist. Please re-enter!");
  const std::string file = scratch_.Write("a file.txt", "x");
  Type(wizard.Edit_Path, QString::fromStdString(file));
  wizard.grab().save(ScreenshotPath("import_dir_wizard_path.png"));
  Click(wizard.Btn_Next);
  EXPECT_EQ(wizard.PageName(), "wildcards");

  // Emptied wildcards: the folder one comes back as "*.*", the file one
  // stays empty.
  wizard.Edit_FolderFilter->clear();
  wizard.Edit_FileFilter->clear();
  wizard.grab().save(ScreenshotPath("import_dir_wizard_wildcards.png"));
  Click(wizard.Btn_Next);
  EXPECT_EQ(wizard.PageName(), "finish");
  EXPECT_EQ(wizard.Edit_FolderFilter->text(), "*.*");
  EXPECT_EQ(wizard.Edit_FileFilter->text(), "");
  EXPECT_EQ(wizard.Btn_Next->text(), "&Finish");
  wizard.grab().save(ScreenshotPath("import_dir_wizard_finish.png"));

  // Back to the start and on again keeps everything typed.
  for (const char* page : {"wildcards", "path", "mode", "start"}) {
    Click(wizard.Btn_Prev);
    EXPECT_EQ(wizard.PageName(), page);
  }
  EXPECT_FALSE(wizard.Btn_Prev->isEnabled());
  // Four clicks lead from start over mode, path and wildcards to finish. A fifth would press
  // Finish.
  for (int i = 0; i < 4; ++i) Click(wizard.Btn_Next);
  EXPECT_EQ(wizard.PageName(), "finish");
  EXPECT_EQ(wizard.SelectedMode(), 0);
  EXPECT_EQ(wizard.Edit_Path->text().toStdString(), file);
  EXPECT_EQ(wizard.Edit_FileFilter->text(), "");

  // Cancel on the last page writes nothing.
  const int8_t modeBefore = ConfigOptions.TreeImport.ImportMode;
  QTest::mouseClick(wizard.CancelBtn, Qt::LeftButton);
  EXPECT_EQ(wizard.result(), QDialog::Rejected);
  EXPECT_EQ(ConfigOptions.TreeImport.ImportMode, modeBefore);
  EXPECT_EQ(std::string(ConfigOptions.TreeImport.DiskDir.c_str()), "");
  EXPECT_EQ(std::string(ConfigOptions.TreeImport.FolderWildcard.c_str()), "*.*");
  // The wizard's own file filter is empty by now, so "*.*" here shows that the edited value never
  // reached the settings.
  EXPECT_EQ(std::string(ConfigOptions.TreeImport.FileWildcard.c_str()), "*.*");
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(ImportDirWizardTest, AStoredModeOutOfRangeKeepsTheThirdItem) {
  // One value above the range and one below it; the setting is signed, so both ends need a check.
  for (int8_t mode : {int8_t(7), int8_t(-1)}) {
    ConfigOptions.TreeImport.ImportMode = mode;
    TDlgBox_ImportDirWiz wizard(nullptr);
    // The cast makes a failure print a number, since int8_t would be streamed as a character.
    EXPECT_EQ(wizard.SelectedMode(), 2) << int(mode);
  }
  ConfigOptions.TreeImport.ImportMode = 1;
  // A valid value must be taken over; otherwise a wizard that ignored the setting would pass the
  // loop above.
  EXPECT_EQ(TDlgBox_ImportDirWiz(nullptr).SelectedMode(), 1);
}

// A volume source that knows a single root. The path is compared as plain text, so a trailing
// slash counts, and for a different path it returns false and leaves out untouched.
class TRootVolume : public TVolumeSource {
 public:
  explicit TRootVolume(std::string root) : root_(std::move(root)) {}
  bool Describe(const std::string& path, TVolumeInfo* out) override {
    if (path != root_) return false;
    out->label = "BACKUP";
    out->serial = 1234;
    out->fileSystem = "udf";
    return true;
  }

 private:
  std::string root_;
};

TEST_F(ImportDirWizardTest, FinishingImportsTheFolderTitledWithTheVolumeOfARootPath) {
  fs::create_directories(scratch_ / "disc/sub");
  scratch_.Write("disc/top.txt", "top");
  scratch_.Write("disc/sub/in.txt", "in");
  const std::string doc = folder_ + "doc.ozt";
  {
    // The builder has a block of its own so that it is gone before the form opens the same
    // document.
    TDocBuilder builder(Dvk(), doc);
    builder.Item("0").Title("Base");
    builder.Save();
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(doc, false, false, false));
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  const std::string root = scratch_ / "disc/";
  TRootVolume volume(root);
  TVolumeSource* before = SetVolumeSource(&volume);

  ConfigOptions.TreeImport.DiskDir = root.c_str();
  ConfigOptions.TreeImport.ImportMode = 0;
  // The callback is queued before the command because the wizard runs inside TriggerCommand, which
  // leaves no chance to click from here.
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& dialog) {
    auto& wizard = static_cast<TDlgBox_ImportDirWiz&>(dialog);
    // Four clicks reach the finish page and the fifth presses Finish.
    for (int i = 0; i < 5; ++i) {
      QTest::mouseClick(wizard.Btn_Next, Qt::LeftButton);
      QApplication::processEvents();
    }
  });
  ASSERT_TRUE(form.TriggerCommand(form.Menu_ImportDiskDir));
  // volume is a local object, so the earlier source has to be back before the test ends.
  SetVolumeSource(before);
  EXPECT_TRUE(prompts_.failures.empty());

  QTreeWidgetItem* branch = form.SelectedNode();
  ASSERT_NE(branch, nullptr);
  EXPECT_EQ(branch->text(0), "BACKUP [s/n:1234] [udf]");
  // The folder holds sub and top.txt, but only the subfolder becomes a child item; the file is
  // stored with the branch itself, as the export below shows.
  ASSERT_EQ(branch->childCount(), 1);
  EXPECT_EQ(branch->child(0)->text(0), "sub");
  const std::string out = folder_ + "top.out";
  ASSERT_GE(Dvk().dvk_export_file(form.Document(), (form.GetNodePath(branch) + "top.txt").c_str(), out.c_str()), 0);
  // Three bytes are the content "top" written above.
  EXPECT_EQ(fs::file_size(out), 3u);

  // A path the volume source cannot name gives "****".
  form.SelectNode(form.MyTreeView1->topLevelItem(0));
  // This path ends in disc/sub/ and so differs from root_, which makes Describe return false.
  ConfigOptions.TreeImport.DiskDir = (scratch_ / "disc/sub/").c_str();
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& dialog) {
    auto& wizard = static_cast<TDlgBox_ImportDirWiz&>(dialog);
    for (int i = 0; i < 5; ++i) {
      QTest::mouseClick(wizard.Btn_Next, Qt::LeftButton);
      QApplication::processEvents();
    }
  });
  TVolumeSource* system = SetVolumeSource(&volume);
  form.TriggerCommand(form.Menu_ImportDiskDir);
  SetVolumeSource(system);
  EXPECT_EQ(form.SelectedNode()->text(0), "****");

  // The outline with the imported item's attachments, for a person to look at.
  form.resize(900, 600);
  form.show();
  form.SelectNode(form.MyTreeView1->topLevelItem(0)->child(0));
  QApplication::processEvents();
  form.grab().save(ScreenshotPath("import_dir_outline.png"));
}

}  // namespace
