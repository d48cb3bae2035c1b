// The document maintenance commands against real documents: lock and
// unlock, properties, emptying the recycle bin, optimising with a backup,
// and the stops when a save or the backup fails.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "content/pack_options_dialog.h"
#include "content/password_dialogs.h"
#include "mainform/document_session.h"
#include "support/doc_builder.h"
#include "platform/escape_poller.h"
#include "platform/qt_prompt_service.h"
#include "support/widget_shots.h"
#include "support/documents_fixture.h"
#include "support/package_dump.h"
#include "tools/maintenance_commands.h"

namespace {

// Faults injected through the binding.
bool gFailSave = false;
bool gFailMirror = false;
int gOptimizeCalls = 0;
// Filled by the hook in StartWrapped, so the wrappers below can forward only in a window started
// that way.
TDvkExports gReal;  // the library's own exports
bool FailingSave(TStructStorageDocument* doc) { return gFailSave ? false : gReal.dvk_save(doc); }
int32_t FailingMirror(TStructStorageDocument* doc, const char* path) {
  return gFailMirror ? -1 : gReal.dvk_make_mirror(doc, path);
}
// The count goes up before the call is passed on, so a count of 0 means that compaction was never
// reached, and not that it ran and failed.
int32_t CountedOptimize(TStructStorageDocument* doc, OptimizeProgressCallback callback, intptr_t user) {
  ++gOptimizeCalls;
  return gReal.dvk_optimizeforsize(doc, callback, user);
}

// The globals above outlive each fixture object, so TearDown puts the two fault switches and the
// counter back; otherwise a fault switched on in one test would still be on in the next.
class MaintenanceTest : public DocumentsTest {
 protected:
  void TearDown() override {
    gFailSave = gFailMirror = false;
    gOptimizeCalls = 0;
    DocumentsTest::TearDown();
  }
  // The window with the save, mirror and optimise exports wrapped.
  TMainForm& StartWrapped() {
    TMainFormStartup startup;
    // The hook captures nothing and works through the globals, because the exports are plain
    // function pointers and cannot carry state of their own.
    startup.libraryBound = [](TDVK_DllWrapper& d) {
      // The copy must come before the three assignments. Taken after them, gReal would hold the
      // wrappers themselves and each would call itself without end.
      gReal = d;
      d.dvk_save = &FailingSave;
      d.dvk_make_mirror = &FailingMirror;
      d.dvk_optimizeforsize = &CountedOptimize;
    };
    return Start(std::move(startup));
  }
  // Queues the answer to a later password dialog. The strings are captured by value because the
  // callback runs after this function has returned. The cast is unchecked, so the dialog answered
  // by this entry has to be the locking one; the new password goes into both fields so that the
  // repetition matches.
  void AnswerSetPassword(const QString& old, const QString& fresh) {
    prompts_.AnswerDialog(QDialog::Accepted, [=](QDialog& d) {
      auto& dialog = static_cast<TDlgBox_SetPwd2&>(d);
      EXPECT_EQ(dialog.windowTitle(), "Locking Document");
      dialog.Edit_Old->setText(old);
      dialog.Edit_Pwd->setText(fresh);
      dialog.Edit_PwdAgain->setText(fresh);
    });
  }
  // Opens the file anew, so the answer comes from what was saved and not from the window's state.
  // Callers close the document in the window first. A file that does not open counts as not
  // locked.
  bool LockedOnDisk(const std::string& path) {
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
    const bool locked = doc && Dvk().dvk_islocked(doc);
    if (doc) Dvk().dvk_close(doc);
    return locked;
  }
  // A document whose file holds free space: attachments stored and then
  // purged.
  std::string MakeFragmented(const std::string& name, int items, int bytesPerFile) {
    const std::string path = folder_ + name;
    {
      // The inner block ends the builder's life before the same file is opened again below.
      TDocBuilder b(Dvk(), path);
      for (int i = 0; i < items; ++i) {
        std::string bytes(size_t(bytesPerFile), '\0');
        // A pattern that repeats only after 251 bytes and is shifted from item to item: item 0
        // starts 0, 131, 11 and item 1 starts 7, 138, 18. Content that ended up under the wrong
        // item would therefore show in a comparison.
        for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = char((k * 131 + size_t(i) * 7) % 251);
        b.Item(std::to_string(i)).Title("Item " + std::to_string(i)).Attach("f.bin", bytes, DVK_PACK_STORED);
      }
      b.Save();
    }
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), false, nullptr);
    // Every second item loses its attachment: of 6 items 0, 2 and 4 lose theirs while 1, 3 and 5
    // keep theirs. Free space and live data are then both present, which gives the optimiser
    // something to do.
    for (int i = 0; i < items; i += 2)
      EXPECT_NE(Dvk().dvk_mark_removed(doc, (kDocRoot + std::to_string(i) + "\\f.bin").c_str()), 0);
    EXPECT_TRUE(Dvk().dvk_purge(doc, true));
    EXPECT_TRUE(Dvk().dvk_save(doc));
    // Guards the tests that use this file: without free space an optimise that did nothing would
    // look like a success.
    EXPECT_GT(Dvk().dvk_get_fragmentsize(doc), 0);
    Dvk().dvk_close(doc);
    return path;
  }
};

TEST_F(MaintenanceTest, LockAsksToSaveLocksAndSavesThenUnlockClearsIt) {
  const std::string path = MakeDocument("lock.ozt", {{"0\\", "Item", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  QString title = "Changed";
  // The rename leaves the document modified, which is what makes the lock command ask about saving
  // first.
  ASSERT_TRUE(form.RenameItem(form.GetFirstNode(), title, true));
  // Answers are queued before the command runs, since its prompts come up inside the call, and in
  // the order in which they are asked: the save question, then the password dialog.
  prompts_.AnswerMessageBox(IDYES);
  AnswerSetPassword("", "lk");
  ASSERT_TRUE(form.TriggerCommand(form.Menu_LockFile));
  EXPECT_TRUE(prompts_.failures.empty());
  ASSERT_GE(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].text.contains("Before locking, all the modifications must be saved"));
  EXPECT_TRUE(form.IsDocLocked());
  EXPECT_TRUE(form.IsDocNotWritable());
  EXPECT_TRUE(form.MyRichEdit1->ReadOnly());
  // Closed before the check so that LockedOnDisk reads the finished file.
  form.Guarded([&] { form.Menu_CloseDocClick(nullptr); });
  EXPECT_TRUE(LockedOnDisk(path));

  // Unlock: a wrong password leaves it locked; the right one clears and saves.
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  prompts_.asked.clear();
  // Two prompts are expected from one failed unlock: the password prompt and then the error box,
  // which counts as a dialog here.
  prompts_.AnswerPassword("nope").AnswerDialog(QDialog::Accepted);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_UnlockFile));
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[0].caption, "Enter your password");
  EXPECT_EQ(prompts_.asked[0].text, QString::fromStdString(path));
  EXPECT_EQ(prompts_.asked[1].caption, "error");
  EXPECT_TRUE(form.IsDocLocked());
  prompts_.AnswerPassword("lk");
  ASSERT_TRUE(form.TriggerCommand(form.Menu_UnlockFile));
  EXPECT_FALSE(form.IsDocLocked());
  EXPECT_FALSE(form.Dvk()->dvk_ismodified(form.Document())) << "the cleared lock is saved";
  form.Guarded([&] { form.Menu_CloseDocClick(nullptr); });
  EXPECT_FALSE(LockedOnDisk(path));
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(MaintenanceTest, LockOfAnUnmodifiedDocumentWithAnEmptyPasswordIsRefused) {
  const std::string path = MakeDocument("empty.ozt", {{"0\\", "Item", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  // With nothing to save, the first question is a different one: it tells that a password is
  // needed. Three prompts follow each other: this question, the password dialog and the error box.
  prompts_.AnswerMessageBox(IDYES);
  AnswerSetPassword("", "");
  prompts_.AnswerDialog(QDialog::Accepted);  // the library's error
  form.Menu_LockFileClick(nullptr);
  ASSERT_EQ(prompts_.asked.size(), 3u);
  EXPECT_TRUE(prompts_.asked[0].text.contains("document password is required to lock"));
  EXPECT_EQ(prompts_.asked[2].caption, "error");
  // A refused lock must not leave the window half changed, so both the lock state and the writable
  // state are checked.
  EXPECT_FALSE(form.IsDocLocked());
  EXPECT_FALSE(form.IsDocNotWritable());
}

// One document goes through three stops in a fixed order. The failed saves leave it modified,
// which the second stop needs in order to be asked about saving again; the third lets the save
// through and fails one step later, at the backup.
TEST_F(MaintenanceTest, FailedSaveStopsLockAndOptimizeBeforeAnythingElse) {
  const std::string path = MakeFragmented("fail.ozt", 6, 3000);
  TMainForm& form = StartWrapped();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  QString title = "Changed";
  ASSERT_TRUE(form.RenameItem(form.GetFirstNode(), title, true));
  // Switched on only after opening and renaming, so that the save made by the command is the one
  // that meets it.
  gFailSave = true;
  // Lock: Yes to save; the save fails and nothing else happens (the failing
  // binding records no library error, so no error box follows).
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_LockFileClick(nullptr);
  ASSERT_EQ(prompts_.asked.size(), 1u) << "no password dialog";
  EXPECT_FALSE(form.IsDocLocked());
  EXPECT_TRUE(form.IsDocModified());
  // Optimize: the same, and no backup and no compaction.
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_OptimizeForSizeClick(nullptr);
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(gOptimizeCalls, 0);
  // No backup file on disk shows that the save comes before the backup.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(TDocumentSession::BackupPathOf(path))));
  EXPECT_TRUE(form.IsDocModified());
  // A failing backup stops it too.
  gFailSave = false;
  gFailMirror = true;
  prompts_.asked.clear();
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_OptimizeForSizeClick(nullptr);
  // The counter is not reset between the attempts, so 0 here covers both of them.
  EXPECT_EQ(gOptimizeCalls, 0) << "no block moves after a failed backup";
  EXPECT_FALSE(form.Dvk()->dvk_ismodified(form.Document())) << "the save before it went through";
  // Each queued answer was used, so the question did come up in all three attempts.
  EXPECT_EQ(prompts_.Pending(), 0);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(MaintenanceTest, OptimizeMakesTheBackupShowsProgressAndKeepsTheTree) {
  // 40 items of 9000 bytes with every second one purged free about 180,000 bytes, enough for the
  // file to become visibly smaller.
  const std::string path = MakeFragmented("opt.ozt", 40, 9000);
  std::map<std::string, TDocEntry> before;
  {
    TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
    // Taken from the file before the window touches it, as the reference for the comparison at the
    // end.
    before = DocTree(Dvk(), doc, kDocRoot, folder_ + "scratch");
    Dvk().dvk_close(doc);
  }
  TMainForm& form = StartWrapped();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  const int64_t sizeBefore = QFileInfo(QString::fromStdString(path)).size();
  prompts_.AnswerMessageBox(IDYES);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_OptimizeForSize));
  EXPECT_TRUE(prompts_.asked[0].text.contains("automatically create a backup"));
  EXPECT_EQ(gOptimizeCalls, 1);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(TDocumentSession::BackupPathOf(path))));
  EXPECT_EQ(form.Dvk()->dvk_get_fragmentsize(form.Document()), 0);
  // The size and the content are checked after closing, on the file as it was left on disk.
  form.Guarded([&] { form.Menu_CloseDocClick(nullptr); });
  EXPECT_LT(QFileInfo(QString::fromStdString(path)).size(), sizeBefore);
  std::string report;
  EXPECT_EQ(DumpPackageFile(path, &report), 0) << report;
  TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(DocTree(Dvk(), doc, kDocRoot, folder_ + "scratch"), before);
  Dvk().dvk_close(doc);
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(MaintenanceTest, OptimizeStopsOnEscAndTheFileStaysWhole) {
  const std::string path = MakeFragmented("esc.ozt", 40, 9000);
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ConfigOptions.DataSafe.BackupOnOptimize = false;
  // Esc at the first look; the progress shown then is recorded.
  struct TEscWatchingHint : TEscapePoller {
    TMainForm* form = nullptr;
    int polls = 0;
    QString hint;
    bool PeekEscapeKey(QWidget*) override {
      hint = form->GetHintLine();
      return ++polls == 1;
    }
  } esc;
  // Set before the poller is installed, because PeekEscapeKey uses the pointer without a check.
  esc.form = &form;
  // Declared after esc, so it is destroyed first and the poller never outlives its registration.
  TScopedEscapePoller scoped(esc);
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_OptimizeForSizeClick(nullptr);
  EXPECT_TRUE(prompts_.asked[0].text.contains("NOT create backup"));
  EXPECT_EQ(esc.polls, 1) << "Esc is looked for once per progress update";
  EXPECT_TRUE(esc.hint.contains("Optimizing block[ ")) << esc.hint.toStdString();
  EXPECT_GT(form.Dvk()->dvk_get_fragmentsize(form.Document()), 0) << "stopped before the end";
  form.Guarded([&] { form.Menu_CloseDocClick(nullptr); });
  std::string report;
  // Blocks had begun to move when Esc came, so the package itself is checked, not just the window.
  EXPECT_EQ(DumpPackageFile(path, &report), 0) << report;
}

TEST_F(MaintenanceTest, ProgressTextAndThrottle) {
  EXPECT_EQ(OptimizeProgressText(120, 7, 33), "Optimizing block[ 120 / 7 / 33 ] ...");
  TOptimizeProgress none;
  bool stop = false;
  // The last argument but one carries the progress object as an integer. Neither an object without
  // a hint line nor a 0 may crash the callback or set the stop flag.
  ReportOptimizeProgress(1, 1, 1, reinterpret_cast<intptr_t>(&none), &stop);  // no hint line: nothing
  ReportOptimizeProgress(1, 1, 1, 0, &stop);
  EXPECT_FALSE(stop);
}

TEST_F(MaintenanceTest, PropertiesTextIsExact) {
  // Each number is padded on the left to end 11 places after its equals sign: ten spaces before 3,
  // seven before 1234.
  EXPECT_EQ(DocPropertiesText(3, 1234, 0, 56789, 2, 1).toStdString(),
            "BlockCount\t=          3  ---- (Data Blocks)\n"
            "TotalSize\t=       1234  ---- (Stored Data)\n"
            "FragmentSize\t=          0  ---- (Free Space)\n"
            "StreamSize\t=      56789  ---- (File Size)\n"
            "OutlineItems\t=          2  ---- (Tree Nodes)\n"
            "ItemLinks\t=          1  ---- (Node Links)");
  const std::string path = MakeDocument("props.ozt", {{"0\\", "A", ""}, {"0\\0\\", "B", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  prompts_.AnswerMessageBox(IDOK);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DocProperty));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  TDVK_DllWrapper& d = *form.Dvk();
  TStructStorageDocument* doc = form.Document();
  // The expected text is built from the live document's own figures, so the test does not depend
  // on the library's block sizes. The last 0 is the link count, as no link was added.
  EXPECT_EQ(prompts_.asked[0].text,
            DocPropertiesGrid(d.dvk_get_blockcount(doc), d.dvk_get_totalsize(doc), d.dvk_get_fragmentsize(doc),
                              d.dvk_get_streamsize(doc), form.GetNodeCount(), 0));
  // The mask keeps the icon bits of the message box flags, so the button bits do not disturb the
  // comparison.
  EXPECT_EQ(prompts_.asked[0].flags & 0xF0, MB_ICONINFORMATION);
}

// Tabs in a proportional font leave the columns ragged: the box shows the
// six lines as a table of names, values and notes.
TEST_F(MaintenanceTest, PropertiesLineUpInAGrid) {
  const QString grid = DocPropertiesGrid(3, 1234, 0, 56789, 2, 1);
  // A message box decides by this test whether to render a text as rich text; if it said no, the
  // tags would be shown as they are written.
  EXPECT_TRUE(Qt::mightBeRichText(grid));
  EXPECT_EQ(grid.count("<tr>"), 6);
  for (const char* cell : {"<td>BlockCount</td>", "<td align=\"right\">56789</td>", "<td>(Node Links)</td>"})
    EXPECT_TRUE(grid.contains(cell)) << cell;
  // As the program's message box shows it.
  QString shown;
  // Scheduled before the box opens, because ShowAppMessageBox blocks until it is closed. The timer
  // fires inside the box's own event loop, reads the label and accepts the box, which lets the
  // call below return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // The name Qt itself gives to the text label of a QMessageBox.
    if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) shown = label->text();
    box->grab().save(ScreenshotPath("document_properties.png"));
    box->accept();
  });
  TQtPromptService real;
  TScopedPromptService scoped(real);
  ShowAppMessageBox(grid, MB_OK | MB_ICONINFORMATION);
  EXPECT_EQ(shown, grid);
}

TEST_F(MaintenanceTest, EmptyRecycleBinPurgesAndSaves) {
  const std::string path = folder_ + "bin.ozt";
  {
    TDocBuilder b(Dvk(), path);
    // Both kinds of removed entry are present: a removed file inside an item that stays, and a
    // whole removed item.
    b.Item("0").Title("Keep").RemovedFile("gone.txt", "old");
    b.Item("1").Title("Drop");
    b.Item("1").Removed();
    b.Save();
  }
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  // Declining must end the command after its one question.
  prompts_.AnswerMessageBox(IDNO);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_EmptyRecycleBin));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_TRUE(prompts_.asked[0].flags & MB_DEFBUTTON2) << "No is the default";
  prompts_.AnswerMessageBox(IDYES);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_EmptyRecycleBin));
  EXPECT_FALSE(form.Dvk()->dvk_ismodified(form.Document()));
  form.Guarded([&] { form.Menu_CloseDocClick(nullptr); });
  TStructStorageDocument* doc = Dvk().dvk_open(path.c_str(), true, nullptr);
  ASSERT_NE(doc, nullptr);
  const auto tree = DocTree(Dvk(), doc, kDocRoot, folder_ + "scratch");
  Dvk().dvk_close(doc);
  for (const auto& [name, entry] : tree) EXPECT_FALSE(entry.attr & DVK_ATTR_REMOVED) << name;
  // Without this an empty tree would pass the loop above with nothing checked.
  EXPECT_EQ(tree.count("0\\"), 1u);
}

// The rounds build on each other: no change, level 9, packing switched off, then a cancelled
// dialog that must leave the result of the round before.
TEST_F(MaintenanceTest, CompressionCommandSetsTheDocumentDefaults) {
  const std::string path = MakeDocument("pack.ozt", {{"0\\", "A", ""}});
  TMainForm& form = Start();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  TDVK_DllWrapper& d = *form.Dvk();
  // OK without a change writes nothing.
  prompts_.AnswerDialog(QDialog::Accepted,
                        [](QDialog& dialog) { static_cast<TDlgBox_PackDocOptions&>(dialog).OKBtnClick(); });
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DocPackOptions));
  EXPECT_FALSE(d.dvk_ismodified(form.Document()));
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& dialog) {
    auto& pack = static_cast<TDlgBox_PackDocOptions&>(dialog);
    pack.ComboBox_PackDocLevel->setCurrentIndex(9);
    pack.OKBtnClick();
  });
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DocPackOptions));
  EXPECT_EQ(d.dvk_get_defpackmethod(form.Document()), 0);
  EXPECT_EQ(d.dvk_get_defpacklevel(form.Document()), 9);
  prompts_.AnswerDialog(QDialog::Accepted, [](QDialog& dialog) {
    auto& pack = static_cast<TDlgBox_PackDocOptions&>(dialog);
    // The click unticks the box. Off is stored as method -1, while the level stays at 9 and is not
    // lost.
    pack.CheckBox_PackDocEnabled->click();
    pack.OKBtnClick();
  });
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DocPackOptions));
  EXPECT_EQ(d.dvk_get_defpackmethod(form.Document()), -1);
  EXPECT_EQ(d.dvk_get_defpacklevel(form.Document()), 9);
  prompts_.AnswerDialog(QDialog::Rejected);
  ASSERT_TRUE(form.TriggerCommand(form.Menu_DocPackOptions));
  EXPECT_EQ(d.dvk_get_defpackmethod(form.Document()), -1);
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace
