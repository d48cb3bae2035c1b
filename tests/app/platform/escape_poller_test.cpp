// Esc polling: input is swallowed while a long operation runs, Esc presses
// are recorded per window and reported once.
#include "platform/escape_poller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <thread>

#include "support/escape_poller_double.h"

namespace {

// Posted events wait in the queue until something processes events, which here is mostly the poll
// itself. The queue owns the events and deletes them.
void PostKey(QWidget* target, Qt::Key key, const QString& text = QString()) {
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

// Aims at the middle of the widget, since a button reports a click when the release falls inside
// it. The release carries no held buttons, as a real one does.
void PostClick(QWidget* target) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  const QPointF global = target->mapToGlobal(at);
  QCoreApplication::postEvent(
      target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// A shown window with one button in it. The button is a child of the widget, which deletes it.
struct Window {
  Window() {
    widget.resize(200, 100);
    button = new QToolButton(&widget);
    button->setGeometry(10, 10, 60, 30);
    widget.show();
  }
  QWidget widget;
  QToolButton* button;
};

TEST(EscapePoller, ClickBeforeEscIsSwallowedAndEscIsReportedOnce) {
  Window window;
  QSignalSpy clicked(window.button, &QToolButton::clicked);
  {
    TUserInputBlock block;
    EXPECT_TRUE(TUserInputBlock::Active());
    // The click is queued ahead of Esc, so the poll has to get past it to find the key.
    PostClick(window.button);
    PostKey(&window.widget, Qt::Key_Escape);
    EXPECT_TRUE(PeekEscapeKey(&window.widget));
    EXPECT_FALSE(PeekEscapeKey(&window.widget)) << "a press is reported once";
    EXPECT_EQ(clicked.count(), 0);
  }
  EXPECT_FALSE(TUserInputBlock::Active());
  // The same click without a long operation runs.
  PostClick(window.button);
  QCoreApplication::processEvents();
  // A count of one also shows that the earlier click was dropped; had it just been held back,
  // there would be two.
  EXPECT_EQ(clicked.count(), 1);
}

TEST(EscapePoller, EscIsKeptForTheWindowItWasPressedIn) {
  Window a, b;
  TUserInputBlock block;
  PostKey(a.button, Qt::Key_Escape);  // a child's press counts for its window
  // This poll empties the queue and answers no for b, but the press stays on record for a. The
  // next call finds it there, because its second argument replaces b as the window asked about.
  EXPECT_FALSE(PeekEscapeKey(&b.widget));
  EXPECT_TRUE(PeekEscapeKey(&b.widget, a.button)) << "the handle names the window";
  PostKey(&a.widget, Qt::Key_A, "a");
  EXPECT_FALSE(PeekEscapeKey(&a.widget)) << "other keys are swallowed, not recorded";
}

TEST(EscapePoller, PollingWithoutABlockStillSwallowsInput) {
  Window window;
  QSignalSpy clicked(window.button, &QToolButton::clicked);
  PostClick(window.button);
  PostKey(&window.widget, Qt::Key_Escape);
  // No block exists here, so the poll itself must keep the click from the button while it goes
  // through the queue.
  EXPECT_TRUE(PeekEscapeKey(&window.widget));
  EXPECT_EQ(clicked.count(), 0);
  EXPECT_FALSE(TUserInputBlock::Active());
}

TEST(EscapePoller, ModalDialogOpenedDuringTheOperationGetsItsKeys) {
  Window window;
  TUserInputBlock block;
  // The dialog has the window as its parent but is a window of its own, so an Esc inside it must
  // not count as one for the parent. It is opened with show, because exec would not return to the
  // test.
  QDialog dialog(&window.widget);
  auto* edit = new QLineEdit(&dialog);
  (new QVBoxLayout(&dialog))->addWidget(edit);
  dialog.setModal(true);
  dialog.show();
  edit->setFocus();
  PostKey(edit, Qt::Key_A, "a");
  PostKey(edit, Qt::Key_Escape);
  EXPECT_FALSE(PeekEscapeKey(&window.widget)) << "Esc in the dialog is the dialog's";
  // The letter arrived during the poll above: input for a modal dialog is delivered, not
  // swallowed.
  EXPECT_EQ(edit->text(), "a");
}

TEST(EscapePoller, InstalledPollerAnswersAndTheQtPollerComesBack) {
  Window window;
  {
    // Answers yes at the second poll although no key is posted, so the answers come from the
    // installed poller and not from the queue. It is declared before the scope object and so
    // outlives its own installation.
    TEscapeAfterPolls poller(2);
    TScopedEscapePoller scoped(poller);
    EXPECT_FALSE(PeekEscapeKey(&window.widget));
    EXPECT_TRUE(PeekEscapeKey(&window.widget));
    EXPECT_EQ(poller.polls, 2);
  }
  EXPECT_FALSE(PeekEscapeKey(&window.widget));
}

}  // namespace

TEST(EscapePoller, PollsArePacedAndAnEscWaitsForTheNextDuePoll) {
  Window window;
  TUserInputBlock block;
  EXPECT_TRUE(EscapePollDue()) << "the first poll of an operation is due at once";
  EXPECT_FALSE(PeekEscapeKey(&window.widget));
  EXPECT_FALSE(EscapePollDue()) << "right after a pass";
  PostKey(&window.widget, Qt::Key_Escape);
  // The extra 10 ms put the wait clearly past the interval. Asking whether a poll is due does not
  // use up the press; it stays queued until PeekEscapeKey runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMs + 10));
  ASSERT_TRUE(EscapePollDue());
  EXPECT_TRUE(PeekEscapeKey(&window.widget)) << "the press waited in the queue";
  {
    TEscapeAfterPolls scripted(0);
    TScopedEscapePoller installed(scripted);
    // Due straight after the pass above, with no wait: pacing would make the number of polls
    // depend on the clock.
    EXPECT_TRUE(EscapePollDue()) << "a scripted poller counts every step";
  }
}
