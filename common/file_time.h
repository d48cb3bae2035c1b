#pragma once
// Windows-style file times: 100-nanosecond intervals since 1601-01-01 UTC,
// split into two 32-bit halves as the package format stores them.

#include <cstdint>
#include <ctime>

struct FILETIME {
  uint32_t dwLowDateTime = 0;
  uint32_t dwHighDateTime = 0;
};

// A time split into fields (local or UTC, as the producer says).
struct SYSTEMTIME {
  uint16_t wYear = 0;
  uint16_t wMonth = 0;      // 1..12
  uint16_t wDayOfWeek = 0;  // 0 = Sunday
  uint16_t wDay = 0;
  uint16_t wHour = 0;
  uint16_t wMinute = 0;
  uint16_t wSecond = 0;
  uint16_t wMilliseconds = 0;
};

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kFileTimeUnixEpochSeconds = 11644473600LL;

inline uint64_t FileTimeToU64(FILETIME t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }
inline FILETIME U64ToFileTime(uint64_t v) {
  FILETIME t;
  t.dwLowDateTime = uint32_t(v);
  t.dwHighDateTime = uint32_t(v >> 32);
  return t;
}
inline bool operator==(FILETIME a, FILETIME b) { return FileTimeToU64(a) == FileTimeToU64(b); }
inline bool operator!=(FILETIME a, FILETIME b) { return !(a == b); }

// Times before 1601 clamp to 0.
FILETIME TimespecToFileTime(const timespec& ts);
struct statx_timestamp;
FILETIME StatxToFileTime(const statx_timestamp& t);
timespec FileTimeToTimespec(FILETIME t);
