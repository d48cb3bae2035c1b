#pragma once
// The program's version as shown to the user: major, ".", minor, release,
// suffix ("4.61").

#include <string>

// The numbers come from the project's version in CMake, which also names the
// package: one version everywhere.
#if !defined(ORLUNE_VERSION_MAJOR) || !defined(ORLUNE_VERSION_MINOR) || !defined(ORLUNE_VERSION_RELEASE)
#error "the build defines ORLUNE_VERSION_MAJOR, ORLUNE_VERSION_MINOR and ORLUNE_VERSION_RELEASE"
#endif
constexpr int kVersionMajor = ORLUNE_VERSION_MAJOR;
constexpr int kVersionMinor = ORLUNE_VERSION_MINOR;
constexpr int kVersionRelease = ORLUNE_VERSION_RELEASE;

inline std::string VersionText() {
  return std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) + std::to_string(kVersionRelease);
}
