/*
 * Turns a password into the int32 that document headers store and compare, by checksumming the
 * text a second time with its first checksum appended as hex text.
 */
#include "storage/calc_pwd_hash.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/check_sum.h"
#include "common/my_timer.h"

namespace {
constexpr int kPwdHashDelayMs = 600;
std::atomic<int> g_delayMs{kPwdHashDelayMs};
}  // namespace

namespace pwd_hash_testing {
void SetDelayMs(int ms) { g_delayMs = ms < 0 ? kPwdHashDelayMs : ms; }
}  // namespace pwd_hash_testing

int32_t CalcPwdHash(const char* text) {
  if (!text || !*text) return 0;
  Delay(g_delayMs);  // sleeps; keeps password guessing slow
  const int n = int(std::strlen(text));
  char tail[16];
  // Ten characters and the terminator, so 11 of the 16 bytes are used.
  std::snprintf(tail, sizeof tail, "0x%08x", CalcCheckSum(text, n));
  std::string extended(text, size_t(n));
  extended += tail;
  return int32_t(CalcCheckSum(extended.data(), int(extended.size())));
}
