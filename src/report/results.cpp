#include "report/results.h"

void ComputeResults() {}

Counter SideStake(int r, int k) {
  return ((sim.insuranceWon[r][k] + sim.insuranceLost[r][k]) * sim.insuranceHalves +
          (sim.overWon[r][k] + sim.overLost[r][k] + sim.underWon[r][k] + sim.underLost[r][k]) *
              sim.overUnderHalves) /
         2;
}

Counter Hands(int r, int k) {
  return sim.betsPlaced[r][k] - sim.splits[r][k] - sim.hardDoubles[r][k] - sim.softDoubles[r][k] -
         SideStake(r, k);
}

Counter RoundsPlayed() { return sim.roundsObserved - sim.roundsWatched; }
