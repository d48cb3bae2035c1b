// The clipboard monitor, driven through the in-process clipboard: what a
// change of the clipboard creates, where, with which title, and what it
// leaves alone.
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "forms/panel.h"
#include "mainform/clip_data.h"
#include "platform/clock.h"
#include "support/documents_fixture.h"

namespace {

// Drives a real main form with an open two-item document by putting data on the application's
// clipboard and reading back the tree's top-level titles and the editor's text. Copy moves a fake
// clock on, sets the data and lets events run; the form reacts to the change, and the item count
// tells whether a clip was captured. The fixture's clock and the global options are shared state
// that tests alter before copying. The title and data filters are also tested alone, without a
// window.
class ClipboardMonitorTest : public DocumentsTest {
 protected:
  void SetUp() override {
    DocumentsTest::SetUp();
    ConfigOptions.ClipboardMonitor.BeepIfPasted = false;
    // Two top-level items are the baseline: a count of 2 later means nothing was captured, 3 means
    // one clip was.
    path_ = MakeDocument("clips.ozt", {{"0\\", "First", "one"}, {"1\\", "Second", "two"}});
    TMainForm& form = Start();
    ASSERT_TRUE(form.OpenDocument(path_, false, false, false));
    form.ClipboardMonitorOn() = true;
  }

  TMainForm& Form() { return *form_; }

  // Another program's copy, announced a moment after the last one.
  void Copy(QMimeData* data) {
    // Ten seconds is well past the span in which a repeated announcement is ignored, so
    // consecutive copies are not taken for one.
    now_ = now_.addSecs(10);
    // The clipboard takes ownership of data, so callers allocate it with new and never delete it.
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    QApplication::processEvents();
  }
  void CopyText(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    Copy(data);
  }

  // Top-level titles in tree order, so an index in the result is also the position where a clip
  // was inserted.
  QStringList Titles() {
    QStringList out;
    for (int i = 0; i < Form().MyTreeView1->topLevelItemCount(); ++i)
      out << Form().MyTreeView1->topLevelItem(i)->text(0);
    return out;
  }

  std::string path_;
  QDateTime now_ = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
  // Reads now_ at each call, so moving now_ moves the form's time. Declared after now_, which
  // therefore exists before the clock and outlives it.
  TScopedClock clock_{[this] { return now_; }};
};

// Lines too short to mean anything are passed over: "line" with its four characters gives way to
// "longer line". When no line qualifies, the default title is used; a long one is cut to 80
// characters.
TEST(ClipTitleTest, FirstMeaningfulLineTrimmedAndCut) {
  const struct {
    QString text;
    QString title;
  } cases[] = {
      {"   \t Padded first line  \nsecond", "Padded first line"},
      {"abc", "Untitled clip"},
      {"abc\n  ab  \n\n  real title here\nmore", "real title here"},
      {QString(200, 'x'), QString(80, 'x')},
      {"", "Untitled clip"},
      {"line\r\nlonger line", "longer line"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipTitle(c.text), c.title) << c.text.toStdString();
  // A cut never splits a character made of two UTF-16 units.
  const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
  // 79 letters plus the clef's two units make 81, so a cut at 80 would keep half the clef; the
  // title stops at 79 instead.
  const QString title = ClipTitle(QString(79, 'a') + clef + "tail");
  EXPECT_EQ(title, QString(79, 'a'));
}

// Text beside the files does not make them a clip. Local file URLs and the file manager's own
// format are both refused, while a web address passes although it is a URL too.
TEST(ClipDataTest, FileListsAreNotCaptured) {
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
  files.setText("/tmp/a.txt");
  EXPECT_FALSE(IsCapturableData(files));
  QMimeData copied;
  copied.setData("x-special/gnome-copied-files", "copy\nfile:///tmp/a.txt");
  copied.setText("file:///tmp/a.txt");
  EXPECT_FALSE(IsCapturableData(copied));
  QMimeData web;
  web.setUrls({QUrl("https://example.org/")});
  web.setText("https://example.org/");
  EXPECT_TRUE(IsCapturableData(web));
}

TEST_F(ClipboardMonitorTest, TextBecomesATitledItemWhereTheSelectionIs) {
  TMainForm& form = Form();
  // No selection: the last top-level item.
  form.SelectNode(nullptr);
  CopyText("  \tThe first line  \nand more text");
  EXPECT_EQ(Titles(), QStringList({"First", "Second", "The first line"}));
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "  \tThe first line  \nand more text");
  // A selection: right below it.
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  CopyText("abc");
  EXPECT_EQ(Titles(), QStringList({"First", "Untitled clip", "Second", "The first line"}));
  // Lands at index 2, below the "abc" clip and not directly below "First": each captured clip
  // becomes the selection that the next one follows.
  CopyText(QString(200, 'y'));
  EXPECT_EQ(Titles().at(2), QString(80, 'y'));
  EXPECT_TRUE(prompts_.failures.empty());
}

// A picture brings no text to take a title from, so the item gets the default one.
TEST_F(ClipboardMonitorTest, APictureBecomesAPictureNote) {
  TMainForm& form = Form();
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  auto* data = new QMimeData;
  data->setImageData(image);
  Copy(data);
  ASSERT_EQ(form.MyTreeView1->topLevelItemCount(), 3);
  EXPECT_EQ(Titles().at(1), "Untitled clip");
  EXPECT_TRUE(form.MyRichEdit1->toHtml().contains("<img")) << form.MyRichEdit1->toHtml().toStdString();
}

// Each case sets one obstacle, makes a copy and expects the count to stay at 2. The obstacles are
// removed after each round; one left behind would let later cases pass for the wrong reason.
TEST_F(ClipboardMonitorTest, WhatCreatesNothing) {
  TMainForm& form = Form();
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  const struct {
    const char* what;
    std::function<void()> setUp;
    std::function<void()> change;
  } cases[] = {
      {"a file list", [] {},
       [&] {
         auto* data = new QMimeData;
         data->setUrls({QUrl::fromLocalFile("/tmp/x")});
         data->setText("/tmp/x");
         Copy(data);
       }},
      {"the monitor off", [&] { form.ClipboardMonitorOn() = false; }, [&] { CopyText("monitor is off"); }},
      {"a locked document", [&] { ASSERT_TRUE(form.Dvk()->dvk_lock(form.Document(), "pw")); },
       [&] { CopyText("locked document"); }},
      {"a locked window", [&] { form.Panel_TrueWorkArea->hide(); }, [&] { CopyText("locked window"); }},
      {"a long operation", [&] { form.Session().SetBusy(true); }, [&] { CopyText("while busy"); }},
      {"the program's own copy",
       [&] {
         form.MyRichEdit1->selectAll();
         form.MyRichEdit1->setFocus();
       },
       [&] {
         // Moves the clock as Copy does, so that the copy is ignored for coming from the program
         // itself and not for following another too soon.
         now_ = now_.addSecs(10);
         ASSERT_TRUE(form.TriggerCommand(form.Menu_EditorCopy));
         QApplication::processEvents();
       }},
      {"the editor's own copy", [&] { form.MyRichEdit1->selectAll(); },
       [&] {
         now_ = now_.addSecs(10);
         form.MyRichEdit1->copy();
         QApplication::processEvents();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Switched on again in each round, before setUp, because one case turns it off.
    form.ClipboardMonitorOn() = true;
    c.setUp();
    c.change();
    EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 2);
    if (form.IsDocLocked()) form.Dvk()->dvk_unlock(form.Document(), "pw");
    form.Panel_TrueWorkArea->show();
    form.Session().SetBusy(false);
  }
  // A read-only document.
  ASSERT_TRUE(form.UnloadDocument());
  ASSERT_TRUE(form.OpenDocument(path_, true, false, false));
  form.ClipboardMonitorOn() = true;
  CopyText("read-only document");
  EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 2);
}

// The signal is emitted by hand with the clipboard unchanged, so only the elapsed time differs. At
// 1.5 seconds the repeat is dropped; at 4.5 seconds after the copy it counts as new and adds a
// fourth item.
TEST_F(ClipboardMonitorTest, TheSameClipAnnouncedTwiceSoonIsCapturedOnce) {
  TMainForm& form = Form();
  CopyText("the same clip");
  now_ = now_.addMSecs(1500);
  Q_EMIT QApplication::clipboard()->dataChanged();
  EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 3);
  // Later, the same text is a new copy.
  now_ = now_.addSecs(3);
  Q_EMIT QApplication::clipboard()->dataChanged();
  EXPECT_EQ(form.MyTreeView1->topLevelItemCount(), 4);
}

// With ShowDvkPath on, the text's first line must not become the title, though the item is still
// created.
TEST_F(ClipboardMonitorTest, EntryNamesShownKeepTheDefaultTitle) {
  TMainForm& form = Form();
  ConfigOptions.TreeView.ShowDvkPath = true;
  form.SelectNode(nullptr);
  CopyText("A title that is not used");
  ASSERT_EQ(form.MyTreeView1->topLevelItemCount(), 3);
  EXPECT_NE(Titles().at(2), "A title that is not used");
  ConfigOptions.TreeView.ShowDvkPath = false;
}

// A disabled Paste item is left over from an empty clipboard. The capture must still fill its new
// item with the text, whatever state that menu item was last given.
TEST_F(ClipboardMonitorTest, CaptureStillPastesAfterTheEditorMenuShowedPasteDisabled) {
  TMainForm& form = Form();
  ASSERT_TRUE(form.SelectNode(form.GetFirstNode()));
  QApplication::clipboard()->clear();
  // Off while the menu state is prepared, and on again only once Paste is known to be disabled.
  form.ClipboardMonitorOn() = false;
  Q_EMIT form.PopMenu_Editor->aboutToShow();
  form.ApplyCommandRules(TCommandPass::Editor);
  ASSERT_FALSE(form.Menu_EditorPaste->isEnabled());
  form.ClipboardMonitorOn() = true;
  CopyText("pasted after all");
  ASSERT_EQ(form.MyTreeView1->topLevelItemCount(), 3);
  EXPECT_EQ(Titles().at(1), "pasted after all");
  EXPECT_EQ(form.MyRichEdit1->toPlainText(), "pasted after all");
}

// SetUp leaves the monitor on, so it is switched off first; the first F8 then turns it on and the
// second turns it off.
TEST_F(ClipboardMonitorTest, F8TogglesWithItsTwoMessages) {
  TMainForm& form = Form();
  form.ClipboardMonitorOn() = false;
  // The Tools menu was last shown without a document: F8 still works now.
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  form.MyTreeView1->setFocus();
  // Both answers are queued before the keys are pressed, one for the message box of each toggle.
  prompts_.AnswerMessageBox(IDOK).AnswerMessageBox(IDOK);
  QTest::keyClick(form.MyTreeView1, Qt::Key_F8);
  EXPECT_TRUE(form.ClipboardMonitorOn());
  QTest::keyClick(form.MyTreeView1, Qt::Key_F8);
  EXPECT_FALSE(form.ClipboardMonitorOn());
  ASSERT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[0].text, "Clipboard monitor is now on.");
  // The mask keeps only the icon bits of the flags, so the check does not depend on which buttons
  // the box has.
  EXPECT_EQ(prompts_.asked[0].flags & 0xF0, MB_ICONINFORMATION);
  EXPECT_EQ(prompts_.asked[1].text, "Clipboard monitor is now off.");
  EXPECT_EQ(prompts_.asked[1].flags & 0xF0, MB_ICONINFORMATION) << "turning it off is no error";
  EXPECT_TRUE(prompts_.failures.empty());
}

}  // namespace
