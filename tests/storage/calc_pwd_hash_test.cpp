#include "storage/calc_pwd_hash.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(CalcPwdHash, KnownValues) {
  pwd_hash_testing::SetDelayMs(0);
  EXPECT_EQ(CalcPwdHash("abc"), 465961870);  // 0x1BC6038E
  EXPECT_EQ(CalcPwdHash(""), 0);
  EXPECT_EQ(CalcPwdHash(nullptr), 0);
  EXPECT_NE(CalcPwdHash("Abc"), CalcPwdHash("abc"));  // case-sensitive
  pwd_hash_testing::SetDelayMs(-1);
}

TEST(CalcPwdHash, PausesOnlyForNonEmptyText) {
  using clock = std::chrono::steady_clock;
  auto t0 = clock::now();
  EXPECT_EQ(CalcPwdHash(""), 0);
  // Only "no pause" is meant: a loaded or sanitised run may be slow, never 600 ms slow.
  EXPECT_LT(clock::now() - t0, std::chrono::milliseconds(500));
  t0 = clock::now();
  CalcPwdHash("abc");
  EXPECT_GE(clock::now() - t0, std::chrono::milliseconds(600));
}
