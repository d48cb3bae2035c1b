/*
 * Reads the time through one shared replaceable function; each scoped clock restores its
 * predecessor, so nested ones must end in reverse order.
 */
#include "platform/clock.h"

#include <utility>

namespace {
std::function<QDateTime()>& Replacement() {
  static std::function<QDateTime()> now;
  return now;
}
}  // namespace

QDateTime CurrentDateTime() { return Replacement() ? Replacement()() : QDateTime::currentDateTime(); }

TScopedClock::TScopedClock(std::function<QDateTime()> now) : previous_(std::exchange(Replacement(), std::move(now))) {}

TScopedClock::~TScopedClock() { Replacement() = std::move(previous_); }
