#include "platform/qt_prompt_service.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/message_box.h"

namespace {

// Acts on the message box once it is up: presses the button of `answer`
// (a StandardButton), or Esc when there is none.
void WhenBoxShows(std::function<void(QMessageBox&)> act) {
  QTimer::singleShot(0, [act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      ADD_FAILURE() << "no message box";
      return;
    }
    act(*box);
  });
}

}  // namespace

TEST(QtPromptServiceTest, MessageBoxShowsTheButtonsOfItsFlagsAndReturnsTheAnswer) {
  TQtPromptService prompts;
  struct Case {
    int flags;
    QMessageBox::StandardButton click;  // NoButton: press Esc
    QMessageBox::StandardButton expectedDefault;
    QMessageBox::Icon icon;
    int answer;
  } cases[] = {
      {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION, QMessageBox::Cancel, QMessageBox::No, QMessageBox::Question,
       IDCANCEL},
      {MB_YESNO | MB_ICONWARNING, QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Warning, IDYES},
      {MB_YESNO, QMessageBox::NoButton, QMessageBox::Yes, QMessageBox::NoIcon, IDNO},
      {MB_OK | MB_ICONERROR, QMessageBox::NoButton, QMessageBox::Ok, QMessageBox::Critical, IDOK},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::NoIcon, IDRETRY},
  };
  for (const Case& c : cases) {
    int shownButtons = 0;
    QMessageBox::StandardButton shownDefault = QMessageBox::NoButton;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    QString caption;
    WhenBoxShows([&](QMessageBox& box) {
      shownButtons = int(box.buttons().size());
      shownDefault = box.standardButton(box.defaultButton());
      shownIcon = box.icon();
      caption = box.windowTitle();
      if (c.click == QMessageBox::NoButton)
        QTest::keyClick(&box, Qt::Key_Escape);
      else
        box.button(c.click)->click();
    });
    EXPECT_EQ(prompts.MessageBox("Text", "Caption", c.flags), c.answer) << c.flags;
    int ids[3];
    EXPECT_EQ(shownButtons, MessageBoxButtons(c.flags, ids)) << c.flags;
    EXPECT_EQ(shownDefault, c.expectedDefault) << c.flags;
    EXPECT_EQ(shownIcon, c.icon) << c.flags;
    EXPECT_EQ(caption, "Caption");
  }
}

TEST(QtPromptServiceTest, ASaveDialogChecksTheNameBeforeAskingToReplaceIt) {
  QTemporaryDir dir;
  const QString existing = dir.filePath("open.ozt");
  const QString other = dir.filePath("other.ozt");
  for (const QString& name : {existing, other}) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The dialog is given `existing` twice (refused each time, before any
  // question), then `other`, whose replace question is answered Yes.
  QStringList checked;
  QStringList questions;
  int round = 0;
  // Owns every look that is still to come, so that none outlives the test.
  QObject looks;
  std::function<void()> act;
  act = [&] {
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && (qobject_cast<QMessageBox*>(w) || qobject_cast<QFileDialog*>(w))) modal = w;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      questions << box->text();
      box->button(QMessageBox::Yes)->click();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) {
      QTimer::singleShot(10, &looks, act);  // until the dialog shows
      return;
    }
    if (++round > 5) return;  // the test has failed: leave the dialog open for the timeout
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(round <= 2 ? existing : other);
    QTimer::singleShot(0, &looks, act);  // the replace question, if any
    QTest::keyClick(name, Qt::Key_Return);
  };
  QTimer::singleShot(0, &looks, act);
  TFileDialogRequest request;
  request.title = "Save a copy";
  request.folder = dir.path();
  request.refuses = [&](const QString& name) {
    checked << QFileInfo(name).fileName();
    if (name != existing) return false;
    QTimer::singleShot(0, &looks, act);  // the dialog opens again
    return true;
  };
  TQtPromptService prompts;
  EXPECT_EQ(prompts.SaveFile(request), other);
  EXPECT_EQ(checked, QStringList({"open.ozt", "open.ozt", "other.ozt"}));
  ASSERT_EQ(questions.size(), 1);
  EXPECT_TRUE(questions[0].contains("other.ozt")) << questions[0].toStdString();
}
