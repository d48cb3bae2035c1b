#pragma once
// No exception may cross a Qt frame: every event handler of the program runs
// its body through GuardedCall, which hands what it catches to one reporter.
// The main window installs a reporter that shows the message once the event
// has been handled; until then the message goes to the log.

#include <functional>
#include <string>

// Called with the exception's text ("" for an exception that is not a
// std::exception or a plain integer failure).
void SetHandlerExceptionReporter(std::function<void(const std::string& message)> reporter);
void ReportHandlerException(const std::string& message);

// Runs body; an exception is reported and swallowed. False when one was.
template <typename Body>
bool GuardedCall(Body&& body) noexcept;

// ---- implementation
#include <exception>

namespace handler_guard_detail {
std::string DescribeCurrentException() noexcept;
}

template <typename Body>
bool GuardedCall(Body&& body) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    ReportHandlerException(handler_guard_detail::DescribeCurrentException());
    return false;
  }
}
