/*
 * Passes stretches from Push to one worker thread through a queue guarded by one mutex. Producer
 * and worker wait on the same condition variable, each with its own predicate. Push must come
 * before Finish, which ends the worker for good.
 */
#include "storage/stretch_writer.h"

#include <utility>

TStretchWriter::TStretchWriter(Write write, size_t maxWaiting)
    : write_(std::move(write)), maxWaiting_(maxWaiting ? maxWaiting : 1), worker_([this] { _Run(); }) {}

TStretchWriter::~TStretchWriter() { _Stop(); }

void TStretchWriter::Push(const char* data, size_t length, int64_t at) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return failure_ || waiting_.size() < maxWaiting_; });
  if (failure_) std::rethrow_exception(failure_);
  Stretch s;
  if (!spare_.empty()) {
    s.bytes = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  // Copied without the lock, so the worker can go on taking and retiring stretches meanwhile.
  s.bytes.assign(data, data + length);
  s.at = at;
  lock.lock();
  waiting_.push_back(std::move(s));
  changed_.notify_all();
}

void TStretchWriter::Finish() {
  _Stop();
  // The exchange clears failure_, so a second Finish does not throw it again.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void TStretchWriter::_Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void TStretchWriter::_Run() {
  for (;;) {
    Stretch s;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
      if (waiting_.empty()) return;  // closing, and everything is written
      // The emptied entry stays queued until its write ends and so counts towards maxWaiting_:
      // with 1, the next Push waits out the running write.
      s = std::move(waiting_.front());
    }
    try {
      write_(s.bytes.data(), s.bytes.size(), s.at);
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      failure_ = std::current_exception();
      waiting_.clear();
      changed_.notify_all();
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_.pop_front();
    spare_.push_back(std::move(s.bytes));
    changed_.notify_all();
  }
}
