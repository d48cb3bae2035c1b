#pragma once
// Runs the event loop until done() holds, within five seconds (a bound for a
// slow machine, not a wait for something to happen); whether it came.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <functional>

inline bool WaitFor(const std::function<bool()>& done, int boundMs = 5000) {
  const QDeadlineTimer deadline(boundMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::sendPostedEvents();
    QTest::qWait(5);
  }
  return true;
}
