/*
 * Turns a caught exception into text and passes it to one program-wide reporter, or to the log
 * when none is set or the reporter throws.
 */
#include "platform/handler_guard.h"

#include <QDebug>
#include <exception>

namespace {
std::function<void(const std::string&)>& Reporter() {
  static std::function<void(const std::string&)> reporter;
  return reporter;
}
}  // namespace

void SetHandlerExceptionReporter(std::function<void(const std::string& message)> reporter) {
  Reporter() = std::move(reporter);
}

void ReportHandlerException(const std::string& message) {
  try {
    if (Reporter()) {
      Reporter()(message);
      return;
    }
  } catch (...) {
    // A failing reporter falls back to the log.
  }
  qWarning("Unhandled error in an event handler: %s", message.c_str());
}

namespace handler_guard_detail {
// Rethrows the exception being handled, so call it only inside a catch block. A thrown int 5 gives
// "failure 5".
std::string DescribeCurrentException() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (int code) {
    return "failure " + std::to_string(code);
  } catch (...) {
    return std::string();
  }
}
}  // namespace handler_guard_detail
