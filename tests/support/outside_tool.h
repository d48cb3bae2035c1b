#pragma once
// A test that needs a program from outside (LibreOffice, poppler, python3)
// skips where it is missing; with ORLUNE_REQUIRE_TOOLS=1 in the
// environment (CI sets it) the missing program fails the test instead, so
// a check never goes quiet for want of a package.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

inline bool OutsideToolsRequired() {
  const char* v = std::getenv("ORLUNE_REQUIRE_TOOLS");
  return v && std::strcmp(v, "1") == 0;
}

#define SKIP_WITHOUT_OUTSIDE_TOOL(what)                                                             \
  do {                                                                                              \
    if (OutsideToolsRequired()) FAIL() << what << " is not installed (bash scripts/setup.sh test)"; \
    GTEST_SKIP() << what << " is not installed";                                                    \
  } while (false)
