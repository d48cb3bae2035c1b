#include "common/my_timer.h"

#include <time.h>

#include <chrono>
#include <thread>

unsigned MyTickCount() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return unsigned((unsigned long long)ts.tv_sec * 1000ULL + (unsigned long long)ts.tv_nsec / 1000000ULL);
}

int Delay(int ms) {
  if (ms <= 0) return 0;  // nothing to wait for, so nothing to measure
  // Measured at full precision: whole-millisecond ticks could end the wait
  // up to a millisecond early.
  using clock = std::chrono::steady_clock;
  const clock::time_point start = clock::now();
  const clock::time_point end = start + std::chrono::milliseconds(ms);
  for (;;) {
    const clock::time_point now = clock::now();
    if (now >= end) return int(std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
    std::this_thread::sleep_for(end - now);  // an interruption just loops
  }
}
