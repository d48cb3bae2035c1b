// The window lock: a minimised window with a window password and an open
// document comes back showing only the password frame, and no command that
// shows or changes the document runs until the password is typed.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "content/restore_pwd_frame.h"
#include "forms/list_view.h"
#include "forms/panel.h"
#include "foundation/find_options.h"
#include "foundation/window_password.h"
#include "support/documents_fixture.h"
#include "support/widget_shots.h"

namespace {

// Locks the main window by minimising and restoring it with a window password set, then checks
// what can be seen and what can be run until the password is typed. The fixture supplies the
// steps: open and lock, minimise and restore, type into the password frame. The password lives in
// the global ConfigOptions and has to be set before the minimise. Answers to message boxes are
// queued before the action that asks, because the box is answered inside that call.
class WindowLockTest : public DocumentsTest {
 protected:
  // With withDocument false the file is still written but not opened, so the window comes back
  // unlocked and the caller can open lock.ozt later. The lock itself is not checked here; callers
  // assert it.
  TMainForm& OpenLocked(bool withDocument = true) {
    const std::string path = MakeDocument("lock.ozt", {{"0\\", "Secret", "hidden note"}, {"1\\", "Other", ""}});
    TMainForm& form = Start();
    form.resize(800, 500);
    form.show();
    if (withDocument) {
      EXPECT_TRUE(form.OpenDocument(path, false, false, false));
      EXPECT_TRUE(form.SelectNode(form.GetFirstNode()));
    }
    SetWindowPassword(ConfigOptions, "open sesame");
    MinimizeAndRestore(form);
    return form;
  }
  // Events are processed after each change so that the window handles being minimised before it is
  // asked to come back.
  static void MinimizeAndRestore(TMainForm& form) {
    form.showMinimized();
    QApplication::processEvents();
    form.showNormal();
    QApplication::processEvents();
  }
  // Needs a frame, so the window must have been locked at least once: before the first lock
  // RestorePwdFrame returns null. setText replaces what an earlier try left in the field, and
  // Return submits it.
  static void Type(TMainForm& form, const QString& text) {
    TFrame_RestorePwd* frame = form.RestorePwdFrame();
    frame->Edit1->setText(text);
    QTest::keyClick(frame->Edit1, Qt::Key_Return);
  }
};

TEST_F(WindowLockTest, RestoredWindowShowsOnlyThePasswordFrameAtTheBottomRight) {
  TMainForm& form = OpenLocked();
  ASSERT_TRUE(form.IsWindowLocked());
  EXPECT_FALSE(form.IsWorkAreaVisible());
  EXPECT_FALSE(form.Panel_TrueWorkArea->isVisible());
  TFrame_RestorePwd* frame = form.RestorePwdFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  // A child of the hidden Panel_TrueWorkArea could not be visible, so the frame has to hang on the
  // outer panel.
  EXPECT_EQ(frame->parentWidget(), form.Panel_WorkArea);
  const QRect area = form.Panel_WorkArea->contentsRect();
  // QRect's right and bottom are the last pixel inside, on both sides of the comparison. With an
  // area ending at 799, the frame ends at 789.
  EXPECT_EQ(frame->geometry().right(), area.right() - 10);
  EXPECT_EQ(frame->geometry().bottom(), area.bottom() - 10);
  // It follows a resize of the window.
  form.resize(900, 600);
  QApplication::processEvents();
  // The rectangle is read again because area is a copy that still holds the old size.
  EXPECT_EQ(frame->geometry().right(), form.Panel_WorkArea->contentsRect().right() - 10);
  form.resize(800, 500);
  QApplication::processEvents();
  // Saving an image does not create folders, so the screenshot folder has to exist first.
  QDir().mkpath(ScreenshotPath(""));
  EXPECT_TRUE(form.grab().save(ScreenshotPath("locked_window.png")));

  // Enter on an empty field does nothing; a wrong password says so and
  // selects the text; the right one brings the work area back.
  Type(form, "");
  // No answer was queued for the empty field, so a message box here would be an unexpected one.
  EXPECT_TRUE(prompts_.asked.empty());
  prompts_.AnswerMessageBox(IDOK);
  Type(form, "wrong");
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "The password you entered is incorrect!");
  EXPECT_EQ(frame->Edit1->selectedText(), "wrong");
  EXPECT_TRUE(form.IsWindowLocked());
  Type(form, "open sesame");
  EXPECT_FALSE(form.IsWindowLocked());
  EXPECT_TRUE(form.Panel_TrueWorkArea->isVisible());
  EXPECT_TRUE(form.MyTreeView1->isVisible() && form.MyRichEdit1->isVisible());
  EXPECT_FALSE(frame->isVisible());
  EXPECT_TRUE(frame->Edit1->text().isEmpty()) << "the typed password is wiped";

  // The frame is reused and emptied.
  MinimizeAndRestore(form);
  // One frame serves every lock in this test, which is why the pointer taken at the start stays
  // usable.
  EXPECT_EQ(form.RestorePwdFrame(), frame);
  frame->Edit1->setText("left over");
  // This time the window is minimised while still locked, so a half-typed password must go as
  // well, not just one that was accepted.
  MinimizeAndRestore(form);
  EXPECT_EQ(form.RestorePwdFrame(), frame);
  EXPECT_TRUE(frame->Edit1->text().isEmpty());
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(WindowLockTest, LockedWindowRunsOnlyExitAboutSaveAndTheTrayToggle) {
  TMainForm& form = OpenLocked();
  ASSERT_TRUE(form.IsWindowLocked());
  // The count taken here is the baseline: Btn_NewChild and Menu_NewSub would each add an item if
  // they ran.
  const int items = form.GetNodeCount();
  // A toolbar button whose enabling rule lacks the work-area term, a menu
  // item, and the window password command: none runs.
  form.UpdateUIState();
  EXPECT_FALSE(form.Btn_NewChild->isEnabled());
  form.Btn_NewChild->setEnabled(true);  // even when reached
  QTest::mouseClick(form.Btn_NewChild, Qt::LeftButton);
  // A disabled action ignores trigger(), so it is enabled by hand to reach the refusal that lies
  // behind the disabled state.
  form.Menu_NewSub->setEnabled(true);
  form.Menu_NewSub->trigger();
  EXPECT_FALSE(form.TriggerCommand(form.Menu_NewSub));
  EXPECT_EQ(form.GetNodeCount(), items);
  form.Menu_SetWinPwd->setEnabled(true);
  form.Menu_SetWinPwd->trigger();
  EXPECT_TRUE(prompts_.asked.empty()) << "no dialog opened while locked";
  // The lock is asked by handler name, so commands can be checked without running them. Closing
  // and opening a document are refused, while saving is let through below.
  for (const char* handler : {"Menu_EditorCopyClick", "Menu_DocPropertyClick", "Menu_OptimizeForSizeClick",
                              "Menu_DocPasswdClick", "Menu_CloseDocClick", "Menu_OpenDocClick"})
    EXPECT_TRUE(form.CommandRefusedByLock(handler)) << handler;
  for (const char* handler : {"Menu_ExitClick", "Menu_AboutClick", "Menu_SaveDocClick", "Menu_TrayIconShowHideClick"})
    EXPECT_FALSE(form.CommandRefusedByLock(handler)) << handler;
  // Save still runs.
  form.Dvk()->dvk_entry_sethint(
      reinterpret_cast<_TEntryBase*>(form.Dvk()->dvk_get_folder(form.Document(), "\\Ventrel\\data\\1\\", false)), "X");
  // The hint was set directly on the document, past the window's commands. Without a modified
  // document, the check after the save would pass even if nothing had been saved.
  ASSERT_TRUE(form.Dvk()->dvk_ismodified(form.Document()));
  form.Menu_SaveDoc->setEnabled(true);
  form.Menu_SaveDoc->trigger();
  EXPECT_FALSE(form.Dvk()->dvk_ismodified(form.Document()));
  // The tray's show item brings back the locked window, not the work area.
  form.showMinimized();
  QApplication::processEvents();
  form.Menu_TrayIconShowHide->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(form.isMinimized());
  EXPECT_TRUE(form.IsWindowLocked());
  EXPECT_TRUE(form.RestorePwdFrame()->isVisible());
  EXPECT_FALSE(form.Panel_TrueWorkArea->isVisible());
}

// Every text a shown widget of the window displays, one per line.
QString ShownTexts(QWidget& window) {
  QStringList texts;
  for (QWidget* w : window.findChildren<QWidget*>()) {
    // isVisible is false for a widget inside a hidden parent too, so hiding a panel takes the
    // texts of all its children out of the result.
    if (!w->isVisible()) continue;
    if (auto* panel = qobject_cast<TPanel*>(w)) texts << panel->DisplayedCaption();
    if (auto* line = qobject_cast<QLineEdit*>(w)) texts << line->text();
    if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
    if (auto* edit = qobject_cast<QTextEdit*>(w)) texts << edit->toPlainText();
    // The iterator visits items in collapsed branches or scrolled out of view as well, so a
    // visible tree counts as showing its whole content.
    if (auto* tree = qobject_cast<QTreeWidget*>(w))
      for (QTreeWidgetItemIterator it(tree); *it; ++it)
        for (int c = 0; c < tree->columnCount(); ++c) texts << (*it)->text(c);
  }
  return texts.join('\n');
}

// Locked, no panel of the window shows a title, a note or the search word:
// not the found list, the path bar or the status bar either.
TEST_F(WindowLockTest, NothingOfTheDocumentShowsWhileLocked) {
  // The window is built here and not by OpenLocked, because the panels have to be filled and seen
  // before the lock.
  const std::string path = MakeDocument("lock.ozt", {{"0\\", "Secret", "hidden note"}, {"1\\", "Other", ""}});
  ConfigOptions.DvkPathBar.visible = true;
  TMainForm& form = Start();
  form.resize(800, 500);
  form.show();
  ASSERT_TRUE(form.OpenDocument(path, false, false, false));
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  ASSERT_TRUE(form.Edit_NodePath->isVisible());
  form.ShowItemLinkPane(true);
  form.ShowAttachmentPane(true);
  __TFindOptions& find = ConfigOptions.FindOptions;
  // "Secr" is part of the title "Secret" and also the search word, so one check for it catches
  // either of them in any panel.
  find.FindText = "Secr";
  find.Scope = __TFindOptions::kInOutline;
  find.Options = __TFindOptions::kRewind | __TFindOptions::kFoundList;
  prompts_.AnswerMessageBox(IDYES);
  form.Menu_FindNextClick(nullptr);
  ASSERT_TRUE(form.IsFoundListVisible());
  QApplication::processEvents();
  ASSERT_TRUE(ShownTexts(form).contains("Secr")) << "the check below would prove nothing";
  const QList<QWidget*> statusFields = {form.Panel_TreeNodeTime, form.Panel_TreeNodeStat, form.Panel_ItemLinkStat,
                                        form.Panel_EditorStat, form.Panel_AttachmentStat};
  for (QWidget* field : statusFields) ASSERT_TRUE(field->isVisible()) << field->objectName().toStdString();

  // The password is set only now, after the checks above have shown that the texts and status
  // fields are visible without a lock.
  SetWindowPassword(ConfigOptions, "open sesame");
  // Gives the window a hint with the title in it just before the lock, so a hint left on show
  // would be caught too.
  form.AppHint("Secret");
  MinimizeAndRestore(form);
  ASSERT_TRUE(form.IsWindowLocked());
  const QString shown = ShownTexts(form);
  EXPECT_FALSE(shown.contains("Secr")) << shown.toStdString();
  EXPECT_FALSE(shown.contains("hidden note")) << shown.toStdString();
  EXPECT_FALSE(form.ListView2->isVisible());
  EXPECT_FALSE(form.Edit_NodePath->isVisible());
  for (QWidget* field : statusFields) EXPECT_FALSE(field->isVisible()) << field->objectName().toStdString();
  EXPECT_TRUE(form.Panel_ModifyFlag->isVisible()) << "the document's state still shows";
  // A resize of the window lays the status bar out again: still hidden.
  form.resize(900, 600);
  QApplication::processEvents();
  for (QWidget* field : statusFields) EXPECT_FALSE(field->isVisible()) << field->objectName().toStdString();
  QDir().mkpath(ScreenshotPath(""));
  EXPECT_TRUE(form.grab().save(ScreenshotPath("locked_window_found_list.png")));

  // Unlocking has to bring back what the lock hid, including the found list and the path bar, with
  // no new search.
  Type(form, "open sesame");
  ASSERT_FALSE(form.IsWindowLocked());
  QApplication::processEvents();
  EXPECT_TRUE(form.ListView2->isVisible());
  EXPECT_TRUE(form.Edit_NodePath->isVisible());
  for (QWidget* field : statusFields) EXPECT_TRUE(field->isVisible()) << field->objectName().toStdString();
  EXPECT_TRUE(ShownTexts(form).contains("Secr"));
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(WindowLockTest, NothingLocksWithoutDocumentOrPassword) {
  // A password is set but no document is open; the second half of the test turns this round, so
  // each condition is missing once.
  TMainForm& form = OpenLocked(false);
  EXPECT_FALSE(form.IsWindowLocked());
  EXPECT_TRUE(form.IsWorkAreaVisible());
  // The frame is made at the first lock, not with the window.
  EXPECT_EQ(form.RestorePwdFrame(), nullptr);

  // An empty password counts as none, so the minimise below must leave the work area showing.
  SetWindowPassword(ConfigOptions, "");
  ASSERT_TRUE(form.OpenDocument(folder_ + "lock.ozt", false, false, false));
  MinimizeAndRestore(form);
  EXPECT_FALSE(form.IsWindowLocked());
  EXPECT_TRUE(form.IsWorkAreaVisible());
}

}  // namespace

namespace {

TEST_F(WindowLockTest, CommandsThatShowOrReplaceTheDocumentAreOffWhileLocked) {
  const std::string other = MakeDocument("other.ozt", {{"0\\", "Elsewhere", ""}});
  // Puts an entry in the reopen list, so that there is one to trigger while locked.
  ConfigOptions.AddReopenFile(other.c_str(), "", false, true);
  TMainForm& form = OpenLocked();
  ASSERT_TRUE(form.IsWindowLocked());
  TStructStorageDocument* open = form.Document();
  form.UpdateUIState();
  // Emitting the signal by hand runs what the menus do on opening, without a popup that would wait
  // for input.
  Q_EMIT form.PopMenu_File->aboutToShow();
  Q_EMIT form.PopMenu_Tools->aboutToShow();
  const std::vector<std::pair<const char*, QObject*>> offWhileLocked = {
      {"Menu_OpenDoc", form.Menu_OpenDoc}, {"Menu_NewDoc", form.Menu_NewDoc},   {"Menu_Reopen", form.Menu_Reopen},
      {"Menu_Options", form.Menu_Options}, {"Btn_OpenDoc", form.Btn_OpenDoc}, {"Btn_NewDoc", form.Btn_NewDoc}};
  // The list mixes menu actions and buttons, which share only QObject, and that has no isEnabled.
  // The property is read by name instead.
  auto enabled = [](QObject* control) { return control->property("enabled").toBool(); };
  for (const auto& [name, control] : offWhileLocked) EXPECT_FALSE(enabled(control)) << name;
  // An entry of the reopen list, even when reached, replaces nothing.
  ASSERT_FALSE(form.PopMenu_Reopen->actions().isEmpty());
  QAction* entry = form.PopMenu_Reopen->actions().front();
  EXPECT_FALSE(entry->isEnabled());
  entry->setEnabled(true);
  entry->trigger();
  // The same pointer as before the trigger means the open document was neither closed nor replaced
  // by other.ozt.
  EXPECT_EQ(form.Document(), open);
  EXPECT_TRUE(prompts_.asked.empty());
  EXPECT_TRUE(form.Menu_Exit->isEnabled() && form.Menu_About->isEnabled());

  Type(form, "open sesame");
  ASSERT_FALSE(form.IsWindowLocked());
  form.UpdateUIState();
  Q_EMIT form.PopMenu_File->aboutToShow();
  // The same controls must be enabled again, which shows that the lock had switched them off and
  // not some other rule.
  for (const auto& [name, control] : offWhileLocked) EXPECT_TRUE(enabled(control)) << name << " after unlocking";
  EXPECT_TRUE(form.PopMenu_Reopen->actions().front()->isEnabled());
}

}  // namespace
