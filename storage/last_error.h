#pragma once
// The library's last-error record: five texts that the exported boundary
// fills from a failing operation and the five error getters hand out.
// One record per thread; the program uses one thread, so this is the single
// module-wide record it expects, and a test thread cannot disturb it.

#include <string>

namespace dvk {

struct LastErrorRecord {
  std::string identifier;
  std::string message;
  std::string where;
  std::string parameters;
  std::string comments;
};

class LastError {
 public:
  static LastErrorRecord& Get();
  static void Clear();
  static void Set(const char* identifier, const char* message, const char* where, const char* parameters,
                  const char* comments);
  // The record of a failure that is not a library exception.
  static void SetUnknown();
};

// Texts of the record made for non-library failures.
inline constexpr const char* kUnknownExceptionId = ".UnknownException";
inline constexpr const char* kUnknownExceptionMsg = "Fatal error: an unexpected exception was caught in libdvk.so.";
inline constexpr const char* kCancelledId = ".Process.Cancelled";
inline constexpr const char* kInvalidHandleId = ".InvalidHandle";

}  // namespace dvk
