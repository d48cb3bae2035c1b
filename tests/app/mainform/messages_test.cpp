// Messages, the hint line, exceptions that leave handlers, and library
// errors.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QStatusTipEvent>
#include <QFile>
#include <QTest>
#include <QToolButton>

#include "common/my_exception.h"
#include "forms/panel.h"
#include "support/main_form_fixture.h"
#include "platform/app_title.h"
#include "platform/color.h"
#include "platform/message_box.h"

namespace {

class MainFormMessagesTest : public OpenWindowTest {};

TEST_F(MainFormMessagesTest, HintLineDoublesAmpersandsAndDropsLeadingBlanks) {
  struct Case {
    QString text;
    QString caption;
    QString shown;
  } cases[] = {{"a&b", "  a&&b", "  a&b"}, {"   x", "  x", "  x"}, {"", "", ""}};
  for (const Case& c : cases) {
    SetHintLine(c.text, false, false);
    EXPECT_EQ(form->Panel_HintLine->Caption(), c.caption) << c.text.toStdString();
    EXPECT_EQ(form->Panel_HintLine->DisplayedCaption(), c.shown);
  }
  SetHintLine("busy", true, true);
  EXPECT_EQ(form->Panel_HintLine->CaptionColor(), QColor(128, 0, 0));
  SetHintLine("a&b", false, false);
  EXPECT_EQ(form->GetHintLine(), "  a&b") << "setting it again shows the same";
  // Status tips reach the hint line like the application's hint event.
  QStatusTipEvent tip("Saves the document");
  QCoreApplication::sendEvent(form->Btn_SaveDoc, &tip);
  EXPECT_EQ(form->Panel_HintLine->Caption(), "  Saves the document");
}

// The captions the hint line showed each time it was painted.
class THintPaints : public QObject {
 public:
  explicit THintPaints(TPanel* line) : line_(line) { line->installEventFilter(this); }
  QStringList shown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == line_ && event->type() == QEvent::Paint) shown << line_->DisplayedCaption();
    return false;
  }

 private:
  TPanel* line_;
};

TEST_F(MainFormMessagesTest, ALongOperationsHintIsPaintedAtOnceWithoutRepaintingTheWindowForEachChange) {
  form->show();
  QApplication::processEvents();
  THintPaints paints(form->Panel_HintLine);
  // While the loop stays blocked, no second repaint at once.
  const int interval = TPanel::SetImmediateRepaintInterval(3600 * 1000);
  struct Step {
    QString text;
    bool repaint;
    bool runLoop;     // the event loop runs after the step
    QString painted;  // the caption painted last when the step is done
    int paints;       // paints of the line so far
  } steps[] = {
      {"first", true, false, "  first", 1},     // at once
      {"first", true, false, "  first", 1},     // unchanged: nothing to paint
      {"second", true, false, "  first", 1},    // changed too soon: not yet
      {"second", true, true, "  second", 2},    // the loop paints it
      {"third", true, false, "  third", 3},     // the loop ran: at once again
      {"", true, false, "  third", 3},          // emptied: left to the loop
      {"fourth", false, false, "  third", 3},   // no repaint asked for
  };
  for (const Step& s : steps) {
    SetHintLine(s.text, s.repaint, true);
    if (s.runLoop) QApplication::processEvents();
    ASSERT_FALSE(paints.shown.isEmpty()) << s.text.toStdString();
    EXPECT_EQ(paints.shown.last(), s.painted) << s.text.toStdString();
    EXPECT_EQ(paints.shown.size(), s.paints) << s.text.toStdString();
  }
  // Without an interval every change is painted at once.
  TPanel::SetImmediateRepaintInterval(0);
  for (const QString& text : QStringList{"fifth", "sixth"}) {
    SetHintLine(text, true, true);
    EXPECT_EQ(paints.shown.last(), "  " + text);
  }
  TPanel::SetImmediateRepaintInterval(interval);
}

TEST_F(MainFormMessagesTest, MessageResults) {
  EXPECT_EQ(SendMessage(form.get(), WM_SAVE_CONFIG, 0, 0), 1);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(ConfigFile())));
  EXPECT_EQ(SendMessage(form.get(), WM_COMMAND, 0x10000 | MenuCommandId(form->Menu_TrayIconAbout), 0), -1);
  EXPECT_EQ(SendMessage(form.get(), WM_COMMAND, 1, 0), -1) << "no such command";
  prompts_.AnswerDialog(QDialog::Accepted);
  EXPECT_EQ(SendMessage(form.get(), WM_COMMAND, MenuCommandId(form->Menu_TrayIconAbout), 0), 0);
  ASSERT_EQ(prompts_.asked.size(), 1u) << "the about box";
  EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::Dialog);
  EXPECT_EQ(prompts_.asked[0].caption, "about");
}

TEST_F(MainFormMessagesTest, SystemCommands) {
  prompts_.AnswerDialog(QDialog::Accepted);
  SendMessage(form.get(), WM_SYSCOMMAND, SC_ABOUT, 0);
  ASSERT_EQ(prompts_.asked.size(), 1u) << "the about box";
  SendMessage(form.get(), WM_SYSCOMMAND, SC_MINIMIZE | 1, 0);
  EXPECT_TRUE(form->isMinimized());
  form->showNormal();
  // The tray menu's Exit closes the window through the usual close query.
  EXPECT_EQ(SendMessage(form.get(), WM_COMMAND, MenuCommandId(form->Menu_TrayIconExit), 0), 0);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(prompts_.failures.empty());
}

TEST_F(MainFormMessagesTest, AnExceptionInAHandlerIsShownAndGoesNoFurther) {
  // A menu-bar entry that does not exist raises inside the posted message's
  // handler.
  prompts_.AnswerMessageBox(IDOK);
  ASSERT_TRUE(PostMessage(form.get(), WM_POPUP_MENUBAR, 7, 0));
  QCoreApplication::processEvents();
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].text, "The menu bar cannot be built.");
  EXPECT_EQ(prompts_.asked[0].flags & MB_ICONMASK, MB_ICONERROR);
  EXPECT_EQ(form->OpenMenuIndex(), -1);
}

TEST_F(MainFormMessagesTest, LocaleExceptionsAreTranslatedByIdentifierOnlyForTheExactClass) {
  QFile lcf(dir_.filePath("test.lcf"));
  ASSERT_TRUE(lcf.open(QIODevice::WriteOnly));
  lcf.write(".Prompt.WriteLockedFile\t\t=Verrouill\xc3\xa9\r\n");
  lcf.close();
  ASSERT_TRUE(ConfigOptions.LoadLanguageFile(lcf.fileName().toUtf8().constData()));
  struct Derived : EMyLocaleException {
    using EMyLocaleException::EMyLocaleException;
  };
  prompts_.AnswerMessageBox(IDOK).AnswerMessageBox(IDOK).AnswerMessageBox(IDOK);
  form->Guarded([] { throw EMyLocaleException("Prompt.WriteLockedFile", "The document was Locked.", "", "", ""); });
  form->Guarded([] { throw EMyLocaleException("Prompt.Other", "Own message", "", "", ""); });
  form->Guarded([] { throw Derived("Prompt.WriteLockedFile", "Derived message", "", "", ""); });
  ASSERT_EQ(prompts_.asked.size(), 3u);
  EXPECT_EQ(prompts_.asked[0].text, QString::fromUtf8("Verrouill\xc3\xa9"));
  EXPECT_EQ(prompts_.asked[1].text, "Own message");
  EXPECT_EQ(prompts_.asked[2].text, "Derived message");
}

TEST_F(MainFormMessagesTest, LibraryErrorsGoToTheErrorDialogUnlessTheMessageIsEmpty) {
  // Nothing failed: the record is empty, nothing is shown.
  form->Dvk()->_get_version();
  form->Dvk()->dvk_close(nullptr);
  form->ReportDvkError();
  EXPECT_TRUE(prompts_.asked.empty());
  // A damaged document (its mark, then garbage) fails to open with a filled
  // record.
  const std::string path = folder_ + "garbage.ozt";
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const char mark[] = {'\x75', '\x54', '\x31', '\x01'};  // 20010101, little-endian
  f.write(QByteArray(mark, 4) + QByteArray(508, 'x'));
  f.close();
  QString dialogText;
  prompts_.AnswerDialog(0, [&](QDialog& d) { dialogText = d.windowTitle(); });
  EXPECT_FALSE(form->OpenDocument(path, false, false, false));
  ASSERT_EQ(prompts_.asked.size(), 1u);
  EXPECT_EQ(prompts_.asked[0].kind, TPromptKind::Dialog);
  EXPECT_EQ(form->Document(), nullptr);
}

TEST_F(MainFormMessagesTest, ProgressReplacesTheHintLineAndStaysNarrow) {
  form->resize(1400, 500);
  form->Panel_StatusBarResize(form->Panel_StatusBar);
  form->ShowProgress(10, "Copying (Esc:Abort)");
  EXPECT_TRUE(form->Panel_Progress->isVisible());
  EXPECT_FALSE(form->Panel_HintLine->isVisible());
  EXPECT_LE(form->ProgressBar1->width(), 240);
  form->ShowProgress(0, "Working");
  EXPECT_TRUE(form->Panel_HintLine->isVisible());
  EXPECT_FALSE(form->Panel_Progress->isVisible());
  // Status panels: right to left, 3 pixels apart, 1 pixel from the edge.
  EXPECT_EQ(form->Panel_ModifyFlag->geometry().right(), form->Panel_StatusBar->width() - 2);
  EXPECT_EQ(form->Panel_ModifyFlag->x() - form->Panel_AttachmentStat->geometry().right(), 4);
}

TEST_F(MainFormMessagesTest, StatusPanelsAndTheirImagesAnswerADoubleClick) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ASSERT_TRUE(form->IsAttachmentPaneVisible());
  QTest::mouseDClick(form->Image_AttachmentFlag, Qt::LeftButton);
  EXPECT_FALSE(form->IsAttachmentPaneVisible());
  QTest::mouseDClick(form->Panel_AttachmentStat, Qt::LeftButton, {}, QPoint(60, 5));
  EXPECT_TRUE(form->IsAttachmentPaneVisible());
}

TEST_F(MainFormMessagesTest, WindowTitleShowsThePathAndTheFileName) {
  form->SetWindowTitle("/tmp/x/a.ozt");
  EXPECT_EQ(form->windowTitle(), "/tmp/x/a.ozt");
  EXPECT_EQ(ApplicationTitle(), "a.ozt");
  form->SetWindowTitle("");
  EXPECT_EQ(form->windowTitle(), "Orlune");
}

}  // namespace
