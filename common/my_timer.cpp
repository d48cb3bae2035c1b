#include "common/my_timer.h"

#include <time.h>

#include <cerrno>

unsigned MyTickCount() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return unsigned((unsigned long long)ts.tv_sec * 1000ULL + (unsigned long long)ts.tv_nsec / 1000000ULL);
}

int Delay(int ms) {
  if (ms <= 0) return 0;  // nothing to wait for, so nothing to measure
  TMyTimer timer;
  for (;;) {
    const double elapsed = timer.ElapsedMSecs();
    if (elapsed >= ms) return int(elapsed);
    const double left = ms - elapsed;
    timespec ts;
    ts.tv_sec = time_t(left / 1000);
    ts.tv_nsec = long((left - double(ts.tv_sec) * 1000) * 1000000);
    nanosleep(&ts, nullptr);  // an interruption just loops
  }
}
