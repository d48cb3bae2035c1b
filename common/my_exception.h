#pragma once
// The base library's exceptions. Every failure the storage library reports
// is an EMyLocaleException; its five texts are copied into the last-error
// record at the exported boundary. A few low-level operations throw the
// plain integer 1 instead (no texts).

#include <exception>

#include "common/my_string.h"

class EMyExceptionBase : public std::exception {
 public:
  // A null text counts as empty.
  EMyExceptionBase(const char* message, const char* where, const char* parameters, const char* comments);
  const char* what() const noexcept override { return Message.c_str(); }

  TMyString Message;     // one English sentence
  TMyString Where;       // "TClass::Method()"
  TMyString Parameters;  // "Name = value" lines joined by "\n"
  TMyString Comments;    // advice for the user, often empty
};

class EMyLocaleException : public EMyExceptionBase {
 public:
  EMyLocaleException(const char* identifier, const char* message, const char* where, const char* parameters,
                     const char* comments);

  TMyString Identifier;  // "TClass.ErrorName", or ".SharedName"
};

// printf-style formatting into a fresh text, cut at 4095 bytes like the
// scratch buffer the parameter texts are built in.
TMyString MyFormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The closing lines of the parameters of a failure that a system call caused:
// "ErrorCode = <errno>\nReason = <the cause in words>", in this order in every
// record, so that a reader finds the errno and words the cause from it.
TMyString SystemErrorParams(int err, const char* reason);
