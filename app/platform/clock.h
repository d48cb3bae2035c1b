#pragma once
// The program's wall clock: the local date and time, replaceable by tests.

#include <QDateTime>
#include <functional>

// The current local date and time (from the replacement while one is set).
QDateTime CurrentDateTime();

// Replaces the clock for the lifetime of the object.
class TScopedClock {
 public:
  explicit TScopedClock(std::function<QDateTime()> now);
  ~TScopedClock();
  TScopedClock(const TScopedClock&) = delete;
  TScopedClock& operator=(const TScopedClock&) = delete;

 private:
  std::function<QDateTime()> previous_;
};
