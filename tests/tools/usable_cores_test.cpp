// The cores a run may use for --jobs 0: those of the process's affinity, not every online one.
#include <gtest/gtest.h>
#include <sched.h>

#include "simulate/cores.h"

TEST(UsableCores, FollowTheAffinityOfTheProcess) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  const int allowed = CPU_COUNT(&saved);
  EXPECT_GE(UsableCores(), 1);
  EXPECT_LE(UsableCores(), allowed);
  // Pinned to the first core it may use, the process has one.
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = UsableCores();
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(pinned, 1);
}
