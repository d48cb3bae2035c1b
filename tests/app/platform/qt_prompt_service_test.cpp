#include "platform/qt_prompt_service.h"

#include <QApplication>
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
