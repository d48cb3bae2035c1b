/*
 * Checks elapsed time on fixed tick values and Delay against the processor time it uses.
 */
#include "common/my_timer.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

double CpuMs() { return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC; }

}  // namespace

TEST(MyTimer, ElapsedAcrossTheTickWrap) {
  TMyTimer t(0xFFFFFF00u);
  // In 32 bits, 0x100 minus 0xFFFFFF00 wraps to 0x200, which is 512.
  EXPECT_EQ(t.ElapsedMSecs(0x00000100u), 512.0);
  EXPECT_DOUBLE_EQ(t.ElapsedSeconds(0x00000100u), 0.512);
}

TEST(MyTimer, DelayWaitsWithoutSpinning) {
  EXPECT_EQ(Delay(0), 0);
  EXPECT_EQ(Delay(-5), 0);
  const double cpuBefore = CpuMs();
  const int waited = Delay(120);
  EXPECT_GE(waited, 120);
  EXPECT_LT(CpuMs() - cpuBefore, 60.0);  // a busy loop would burn the whole wait
}
