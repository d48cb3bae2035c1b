#pragma once
// The identifier of the library error a call raises, for tests.

#include <string>

#include "common/my_exception.h"

// The identifier of the library error fn raises, "" when it raises none.
template <typename Fn>
std::string ErrorId(Fn&& fn) {
  try {
    fn();
  } catch (const EMyLocaleException& e) {
    return e.Identifier.c_str();
  }
  return "";
}
