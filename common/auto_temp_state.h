#pragma once
// TAutoTempState: sets a variable for the length of a scope and writes the
// saved value back at its end.

template <typename T>
class TAutoTempState {
 public:
  TAutoTempState(T* variable, T newValue) : variable_(variable), saved_(*variable) { *variable_ = newValue; }
  TAutoTempState(const TAutoTempState&) = delete;
  TAutoTempState& operator=(const TAutoTempState&) = delete;
  virtual ~TAutoTempState() { *variable_ = saved_; }

 private:
  T* variable_;
  T saved_;
};
