// The statistics counters: clearing them and the small counting steps a round takes.
#pragma once
#include "core/sim_state.h"

void ClearStatistics();

// The bet row under which the current spot is counted: its row in the cover builds, 0 otherwise.
inline int StatRow() {
  if constexpr (kCoverBetting)
    return sim.spotRow[sim.spot];
  else
    return 0;
}

// Adds whole bets, or a number of half bets with the half carried, to the bets placed of the spot.
void AddBets(int bets);
void AddBetHalves(int halves);

// The dealer's hand once it is complete: its size and its final total.
void CountDealerFinished();
void CountDealerBlackjack();

// A spot's result of result half sub-units in bets of bet sub-units, for the result distribution:
// result / bet truncated toward zero, held to -21..21 (bet 1..255).
int ResultInBets(LongInt result, Byte bet);

// The spot just finished: its result in the result distribution and, for spots 1 and 2, the spot
// covariance; moves the baseline on. bet is the bet-table entry the spot used. Returns the spot's
// result in half sub-units, side bets included.
LongInt CountSpotResult(int s, Byte bet);
