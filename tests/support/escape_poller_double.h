#pragma once
// An Esc poller for tests: reports Esc at the n-th poll (1 for the first),
// never when n is 0, and counts the polls.

#include "platform/escape_poller.h"

class TEscapeAfterPolls : public TEscapePoller {
 public:
  explicit TEscapeAfterPolls(int n) : n_(n) {}
  bool PeekEscapeKey(QWidget* window) override { return ++polls == n_; }
  int polls = 0;

 private:
  int n_;
};
