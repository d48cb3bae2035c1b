#pragma once
// The resident memory of the process while a piece of work runs: sampled
// every few milliseconds on a thread of its own, for the rise over the
// start; and the process's peak so far.

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

inline double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Samples the resident memory every few milliseconds for its lifetime.
class TResidentSampler {
 public:
  TResidentSampler()
      : start_(ResidentMb()), peak_(start_), thread_([this] {
          while (!stop_) {
            const double now = ResidentMb();
            if (now > peak_) peak_ = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }) {}
  ~TResidentSampler() { Stop(); }
  void Stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
      const double now = ResidentMb();
      if (now > peak_) peak_ = now;
    }
  }
  double Start() const { return start_; }
  double Rise() const { return peak_ - start_; }

 private:
  double start_;
  std::atomic<double> peak_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
inline double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}
