#pragma once
// Runs the event loop until done() holds, within five seconds (a bound for a
// slow machine, not a wait for something to happen); whether it came.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <functional>

inline bool WaitFor(const std::function<bool()>& done, int boundMs = 5000) { return QTest::qWaitFor(done, boundMs); }

// Calls then() from the event loop once until() holds, or at the bound, so
// that a test acting inside a modal wait acts on the state it means and
// never hangs.
inline void OnceTrue(std::function<bool()> until, std::function<void()> then, int boundMs = 5000) {
  auto* poll = new QTimer(QCoreApplication::instance());
  poll->setInterval(5);
  const QDeadlineTimer deadline(boundMs);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, until, then, deadline] {
    if (!until() && !deadline.hasExpired()) return;
    poll->stop();
    poll->deleteLater();
    then();
  });
  poll->start();
}
