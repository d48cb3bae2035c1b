#pragma once
// The program's version as shown to the user: major, ".", minor, release,
// suffix ("4.61").

#include <string>

constexpr int kVersionMajor = 4;
constexpr int kVersionMinor = 6;
constexpr int kVersionRelease = 1;

inline std::string VersionText() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + std::to_string(kVersionRelease);
}
