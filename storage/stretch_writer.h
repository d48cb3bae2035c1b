#pragma once
// TStretchWriter: hands stretches of bytes to one worker thread that writes
// them in the order given, so that a long serialisation and the writing of
// its result overlap. Each stretch is copied (into buffers that are reused),
// so the producer may move or reuse its own at once; at most a few
// stretches wait at any time.
// Finish waits for the worker and rethrows the first exception it met;
// after that exception the worker writes nothing more.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TStretchWriter {
 public:
  using Write = std::function<void(const char* data, size_t length, int64_t at)>;

  explicit TStretchWriter(Write write, size_t maxWaiting = 4);
  ~TStretchWriter();  // waits for the worker; drops an exception Finish did not rethrow
  TStretchWriter(const TStretchWriter&) = delete;
  TStretchWriter& operator=(const TStretchWriter&) = delete;

  // Queues a copy of [data, data + length) to be written at `at`; waits
  // while the queue is full. Throws at once what the worker has met.
  void Push(const char* data, size_t length, int64_t at);
  // Waits until everything queued is written; rethrows the worker's
  // exception, if any.
  void Finish();

 private:
  struct Stretch {
    std::vector<char> bytes;
    int64_t at = 0;
  };
  void _Run();
  void _Stop();

  Write write_;
  size_t maxWaiting_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Stretch> waiting_;
  std::vector<std::vector<char>> spare_;  // written stretches' buffers
  bool closing_ = false;
  std::exception_ptr failure_;
  std::thread worker_;
};
