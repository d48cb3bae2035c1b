// The configuration commands on a real window: options applied with the
// item selected again, the configuration saved and reloaded, the undelete
// mode, the example document and the auto-save tick.
#include <sys/stat.h>

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <climits>

#include "forms/panel.h"
#include "foundation/user_folders.h"
#include "mainform/main_form_state.h"
#include "support/documents_fixture.h"
#include "support/scratch_dir.h"
#include "tools/options_dialog.h"

namespace {

// Looks at outcomes from two sides: the selection as an entry path and the document as raw bytes
// on disk. The bytes tell a real save from a change that so far lives in the open document alone.
class ConfigCommandsTest : public DocumentsTest {
 protected:
  // Gives a path instead of a node pointer, so the value can still be compared after the outline
  // has been built anew. With nothing selected the result is an empty string, and no null node
  // reaches GetNodePath.
  std::string SelectedPath(TMainForm& form) {
    return form.GetSelectedNode() ? form.GetNodePath(form.GetSelectedNode()) : "";
  }
  // A file that cannot be opened gives the same empty array as an empty one; no error is raised
  // here.
  QByteArray FileBytes(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

// Opens the options dialog twice on one window, first cancelled and then confirmed. The second
// item is selected because falling back to the first item after a reload would then show up as a
// different path.
TEST_F(ConfigCommandsTest, OptionsOKAppliesAndSelectsTheSameItemCancelAppliesNothing) {
  const std::string path = MakeDocument("opt.ozt", {{"0\\", "First", "one"}, {"1\\", "Second", "two"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  const std::string selected = SelectedPath(form);
  const bool autoSave = ConfigOptions.DataSafe.AutoSave;
  // The answer is queued before the command that opens the dialog. toggle() flips whatever the box
  // shows, so the edit differs from the stored value for either starting state, and a cancelled
  // dialog that still applied it would fail the comparison below.
  prompts_.AnswerDialog(QDialog::Rejected,
                        [](QDialog& d) { static_cast<TDlgBox_Options&>(d).CheckBox_AutoSave->toggle(); });
  form.Menu_OptionsClick(nullptr);
  EXPECT_EQ(ConfigOptions.DataSafe.AutoSave, autoSave);
  // Here the box is set instead of toggled, so the expected result does not depend on the starting
  // value. Clicking the OK button runs the dialog's own handling of the fields, which is where the
  // typed text has to become an interval.
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& d) {
    auto& options = static_cast<TDlgBox_Options&>(d);
    options.CheckBox_AutoSave->setChecked(true);
    options.Edit_AutoSaveInterval->setText("0.5");
    options.OKBtn->click();
  });
  form.Menu_OptionsClick(nullptr);
  EXPECT_TRUE(ConfigOptions.DataSafe.AutoSave);
  EXPECT_TRUE(form.Timer_AutoSave->isActive());
  // The field is in minutes and the timer in milliseconds: 0.5 * 60 * 1000 = 30000.
  EXPECT_EQ(form.Timer_AutoSave->interval(), 30000);
  // Applying the options may rebuild the outline, so the same entry has to be selected again,
  // compared by its path.
  EXPECT_EQ(SelectedPath(form), selected);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(ConfigCommandsTest, AutoSaveIntervalIsClampedAndOffAtZero) {
  // Minutes against expected milliseconds, where 0 means no auto-save. 15 minutes give 900000. 1e9
  // minutes would be 6e13 ms, far above what an int holds, so the result stops at INT_MAX. NaN
  // needs its own row because comparisons such as "less than or equal to 0" are false for it.
  const struct {
    double minutes;
    int ms;
  } cases[] = {{0.5, 30000}, {0, 0}, {-3, 0}, {1e9, INT_MAX}, {15, 900000}, {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(AutoSaveIntervalMs(c.minutes), c.ms) << c.minutes;
  TMainForm& form = Start();
  // Auto-save stays switched on for the whole loop, so the interval alone decides whether the
  // timer runs.
  ConfigOptions.DataSafe.AutoSave = true;
  // One window goes through the rows in order, which also tests the changes of state: 0 after 0.5
  // and NaN after 15 must stop a timer that is already running.
  for (const auto& c : cases) {
    ConfigOptions.DataSafe.IntervalAutoSave = c.minutes;
    form.ApplyOptions();
    EXPECT_EQ(form.Timer_AutoSave->isActive(), c.ms > 0) << c.minutes;
    // The interval is checked for a running timer only; what a stopped one keeps as its interval
    // is left open.
    if (c.ms > 0) {
      EXPECT_EQ(form.Timer_AutoSave->interval(), c.ms);
    }
  }
}

// Calls the timer's handler directly, so no time has to pass. A busy session, a modal dialog and a
// locked document are put in its way one after another, and a last tick with none of them must
// save.
TEST_F(ConfigCommandsTest, AnAutoSaveTickSavesOnlyWhenNothingElseHoldsTheDocument) {
  const std::string path = MakeDocument("tick.ozt", {{"0\\", "First", "one"}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  // Without an unsaved change a tick would have nothing to write, and an unchanged file would
  // prove nothing.
  form.InsertEditorText("typed ");
  ASSERT_TRUE(form.IsDocModified());
  const QByteArray before = FileBytes(path);
  {
    // The flag is taken back before the next block, so that the modal dialog is tested as a reason
    // of its own.
    form.Session().SetBusy(true);
    form.Timer_AutoSaveTimer(form.Timer_AutoSave);
    form.Session().SetBusy(false);
  }
  {
    // The dialog lives in this block alone. Its destructor closes it, and the later ticks run
    // without a modal window.
    QDialog modal;
    modal.setModal(true);
    modal.show();
    // Confirms that Qt really counts the dialog as modal at this moment; otherwise the tick below
    // would not be testing that case.
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    form.Timer_AutoSaveTimer(form.Timer_AutoSave);
  }
  // One comparison covers both held ticks, since a save by either would have changed the bytes.
  EXPECT_EQ(FileBytes(path), before);
  // Locking writes its mark into the file; the tick writes nothing more.
  ASSERT_TRUE(form.Dvk()->dvk_lock(form.Document(), "pw"));
  // Taken after the lock, as the earlier bytes no longer serve as the reference.
  const QByteArray locked = FileBytes(path);
  form.Timer_AutoSaveTimer(form.Timer_AutoSave);
  EXPECT_EQ(FileBytes(path), locked);
  ASSERT_TRUE(form.Dvk()->dvk_unlock(form.Document(), "pw"));
  // The typed text is still unsaved after three ticks, so none of them cleared the modified mark
  // without saving.
  EXPECT_TRUE(form.IsDocModified());
  form.Timer_AutoSaveTimer(form.Timer_AutoSave);
  EXPECT_FALSE(form.IsDocModified());
  EXPECT_NE(FileBytes(path), before);
}

// Runs the same menu command four times, twice without a document and twice with one, so each
// switch on is followed by a switch off.
TEST_F(ConfigCommandsTest, UndeleteModeSwitchesItsThreeSettingsOutlineAndCaption) {
  const std::string path = MakeDocument("undelete.ozt", {{"0\\", "First", ""}, {"1\\", "Second", ""}});
  TMainForm& form = Start();
  // Without a document only the settings change.
  form.Menu_AdvancedUndoModeClick(nullptr);
  EXPECT_TRUE(ConfigOptions.DataSafe.DisplayRemoved);
  EXPECT_TRUE(ConfigOptions.TreeView.ShowDvkPath);
  EXPECT_TRUE(ConfigOptions.DvkPathBar.visible);
  // Switching back here matters for what follows: the document has to open with removed items
  // hidden.
  form.Menu_AdvancedUndoModeClick(nullptr);
  EXPECT_FALSE(ConfigOptions.DataSafe.DisplayRemoved);

  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  // The deleted item leaves the outline but not the document, which is why the mode can list it
  // again further down.
  ASSERT_TRUE(form.DeleteBranch(form.MyTreeView1->topLevelItem(1), false));
  ASSERT_EQ(form.MyTreeView1->topLevelItemCount(), 1);
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  // The path does not depend on whether the outline shows titles or entry names, so it can be
  // compared across the switch.
  const std::string selected = SelectedPath(form);
  form.Menu_AdvancedUndoModeClick(nullptr);
  EXPECT_TRUE(ConfigOptions.DataSafe.DisplayRemoved && ConfigOptions.TreeView.ShowDvkPath &&
              ConfigOptions.DvkPathBar.visible);
  EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 2) << "the removed item is listed";
  EXPECT_NE(form.GetFirstNode()->text(0), "First") << "entry names are shown";
  EXPECT_EQ(form.Panel_PathBar->Caption(), "Caption");
  EXPECT_EQ(SelectedPath(form), selected);
  form.Menu_AdvancedUndoModeClick(nullptr);
  // The negated OR holds only if all three settings are off.
  EXPECT_FALSE(ConfigOptions.DataSafe.DisplayRemoved || ConfigOptions.TreeView.ShowDvkPath ||
               ConfigOptions.DvkPathBar.visible);
  EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 1);
  EXPECT_EQ(form.GetFirstNode()->text(0), "First");
  EXPECT_EQ(form.Panel_PathBar->Caption(), "Path");
}

TEST_F(ConfigCommandsTest, SavedConfigurationReloadsAndTheOutlineWithIt) {
  const std::string path = MakeDocument("conf.ozt", {{"0\\", "First", ""}, {"1\\", "Second", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.MyTreeView1->topLevelItem(1)));
  // Both settings are saved as false and then turned to true in memory. Finding false again after
  // the reload therefore means the values came from the file.
  ConfigOptions.editor.WordWrap = false;
  ConfigOptions.TreeView.ShowDvkPath = false;
  form.Menu_SaveConfigFileClick(nullptr);
  ConfigOptions.editor.WordWrap = true;
  ConfigOptions.TreeView.ShowDvkPath = true;
  // This text exists in the outline widget alone. It disappears only when the item's title is read
  // from the document again.
  form.MyTreeView1->topLevelItem(0)->setText(0, "stale");
  form.Menu_ReloadConfigFileClick(nullptr);
  EXPECT_FALSE(ConfigOptions.editor.WordWrap);
  EXPECT_FALSE(ConfigOptions.TreeView.ShowDvkPath);
  EXPECT_EQ(form.MyTreeView1->topLevelItem(0)->text(0), "First") << "the outline was reloaded";
  ASSERT_NE(form.GetSelectedNode(), nullptr);
  EXPECT_EQ(form.GetSelectedNode()->text(0), "Second");
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(ConfigCommandsTest, TheExampleDocumentOpensOnTheItemLastShownInIt) {
  const std::string example = folder_ + "example.ozt";
  TMainForm& form = Start();
  // The first call finds no example in the program folder and reports that; the answer closes the
  // message.
  prompts_.AnswerMessageBox(IDOK);
  form.Menu_LoadExampleClick(nullptr);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "The example document was missing.");
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORLUNE_PROGRAM_DIR "/example.ozt"), QString::fromStdString(example)));
  ASSERT_TRUE(form.OpenDocument(example, false, false, false));
  ASSERT_GE(form.MyTreeView1->topLevelItemCount(), 2);
  // The second item is used because the first could also be selected without any remembered place.
  const std::string last = form.GetNodePath(form.MyTreeView1->topLevelItem(1));
  // The document is closed first, so the next command has to open it, and the reopen entry added
  // afterwards supplies the item to show.
  ASSERT_TRUE(form.UnloadDocument());
  ConfigOptions.AddReopenFile(example.c_str(), last.c_str(), false, true);
  form.Menu_LoadExampleClick(nullptr);
  ASSERT_EQ(form.DocFileName(), example);
  EXPECT_EQ(SelectedPath(form), last);
}

// An installed program folder is the package's: the example opens as the
// user's own copy in the data folder, writable and without a question, and
// that copy is kept from then on, changes and all.
TEST_F(ConfigCommandsTest, AnInstalledProgramOpensTheUsersCopyOfTheExample) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  // Set before the window starts, so the example is looked for in a temporary data folder and not
  // in the real one of whoever runs the test.
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  const QString shipped = QString::fromStdString(folder_ + "example.ozt");
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORLUNE_PROGRAM_DIR "/example.ozt"), shipped));
  // The shipped file is read-only. A copy that took over these permissions would open read-only
  // too, which the check on IsDocReadOnly() below rules out.
  ASSERT_TRUE(QFile::setPermissions(shipped, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  const QByteArray before = FileBytes(shipped.toStdString());
  WriteWholeFile(folder_ + kInstalledMarkerName, "");
  const std::string copy = data.filePath("orlune/example.ozt").toStdString();

  TMainForm& form = Start();
  form.Menu_LoadExampleClick(nullptr);
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(prompts_.asked.empty()) << prompts_.asked.front().text.toStdString();
  ASSERT_EQ(form.DocFileName(), copy);
  EXPECT_FALSE(form.IsDocReadOnly());
  EXPECT_EQ(FileBytes(copy), before);
  ASSERT_TRUE(form.UnloadDocument());

  // Opened again: the same file, not a fresh copy over it.
  struct stat first {};
  // The inode number identifies the file itself, where the path would look the same after a
  // replacement.
  ASSERT_EQ(::stat(copy.c_str(), &first), 0);
  form.Menu_LoadExampleClick(nullptr);
  EXPECT_EQ(form.DocFileName(), copy);
  struct stat again {};
  ASSERT_EQ(::stat(copy.c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, first.st_ino) << "the user's copy was copied over";
  EXPECT_EQ(FileBytes(shipped.toStdString()), before);
  qunsetenv("XDG_DATA_HOME");
}

// The window that closes in an installed program folder stores its
// settings in the user's configuration folder, even where it could write
// into the program folder (as root can).
TEST_F(ConfigCommandsTest, AnInstalledProgramStoresItsSettingsInTheUsersFolder) {
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  // Has to be in place before Start(), since the settings folder is looked up from it while the
  // window lives.
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  WriteWholeFile(folder_ + kInstalledMarkerName, "");
  Start();
  // Destroying the window is what writes the settings, so it comes before the two checks.
  form_.reset();
  EXPECT_TRUE(QFileInfo::exists(config.filePath("orlune/ventrel.ini")));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder_ + "ventrel.ini")));
  qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
