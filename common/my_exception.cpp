/*
 * Builds the texts an exception carries: the constructors fill the message fields, and the
 * formatting helpers turn error details into one string.
 */
#include "common/my_exception.h"

#include <cstdarg>
#include <cstdio>

EMyExceptionBase::EMyExceptionBase(const char* message, const char* where, const char* parameters, const char* comments)
    : Message(message), Where(where), Parameters(parameters), Comments(comments) {}

EMyLocaleException::EMyLocaleException(const char* identifier, const char* message, const char* where,
                                       const char* parameters, const char* comments)
    : EMyExceptionBase(message, where, parameters, comments), Identifier(identifier) {}

TMyString MyFormatText(const char* format, ...) {
  if (!format) return TMyString("");
  char buf[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return TMyString(buf);
}

TMyString SystemErrorParams(int err, const char* reason) {
  // Reason is last, so a cut by MyFormatText still leaves ErrorCode whole; a null reason becomes
  // empty because %s needs a valid string.
  return MyFormatText("ErrorCode = %d\nReason = %s", err, reason ? reason : "");
}
