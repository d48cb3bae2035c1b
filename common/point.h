#pragma once
// __POINT: two 32-bit coordinates, kept by value in containers
// (TDynaDataArrayBase<__POINT> compares them bitwise: equal when both
// fields are equal).

#include <cstdint>

struct __POINT {
  __POINT() = default;
  __POINT(int32_t x, int32_t y) : x(x), y(y) {}
  bool operator==(const __POINT&) const = default;

  int32_t x = 0;
  int32_t y = 0;
};
