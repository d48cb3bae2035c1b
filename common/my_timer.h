#pragma once
// Millisecond tick timer on the monotonic clock.

// Milliseconds of the monotonic clock, truncated to 32 bits (wraps like a
// tick count; differences stay right across the wrap).
unsigned MyTickCount();

class _TMyTimerBase {
 public:
  virtual ~_TMyTimerBase() = default;
  virtual double ElapsedSeconds() const = 0;
  virtual double ElapsedMSecs() const = 0;
};

class TMyTimer : public _TMyTimerBase {
 public:
  explicit TMyTimer(unsigned startTick = MyTickCount()) : start_(startTick) {}
  double ElapsedMSecs() const override { return ElapsedMSecs(MyTickCount()); }
  double ElapsedSeconds() const override { return ElapsedSeconds(MyTickCount()); }
  double ElapsedMSecs(unsigned tick) const { return double(unsigned(tick - start_)); }
  double ElapsedSeconds(unsigned tick) const { return ElapsedMSecs(tick) * 0.001; }

 private:
  unsigned start_;
};

// Waits at least ms milliseconds (sleeping, never spinning) and returns the
// milliseconds that passed. Delay(0) returns at once.
int Delay(int ms);
