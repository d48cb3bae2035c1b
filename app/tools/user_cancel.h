#pragma once
// The exception a long operation raises when the user presses Esc. Its
// callers end quietly on it; any other exception is shown.

#include "platform/exception.h"

class EUserCancel : public Exception {
 public:
  EUserCancel() : Exception("Cancelled by user") {}
};
