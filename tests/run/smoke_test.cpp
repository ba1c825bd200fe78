/*
 * ResetSimState must attach the result table and clear values left at its corners.
 */
#include <gtest/gtest.h>

#include "core/sim_state.h"

TEST(SimState, ResetAttachesResultDistribution) {
  ResetSimState();
  ASSERT_NE(sim.resultDist, nullptr);
  (*sim.resultDist)[-21][-90] = 1;
  (*sim.resultDist)[21][90] = 2;
  ResetSimState();
  EXPECT_EQ((*sim.resultDist)[-21][-90], 0);
  EXPECT_EQ((*sim.resultDist)[21][90], 0);
}
