// The results computation shared by the results screen and the report: the counters of the run
// become rounds played, the average stake, the advantage by bet row and count with its standard
// errors, the initial-bet advantage and the side-bet totals.
#pragma once
#include "core/sim_state.h"

void ComputeResults();
// The six side-bet totals weighted by the initial stake (the last step of ComputeResults).
void ComputeSideBetTotals();
// Whole base bets staked on side bets at row r and count k.
Counter SideStake(int r, int k);
// The counter's initial hands (spots) at row r and count k.
Counter Hands(int r, int k);
// The counter's initial hands at count k over every bet row: H(k).
Counter HandsAtCount(int k);
// Rounds played at row r and count k: hands(r, k) div handsByCount[k]; 0 at a count with no spots.
Counter RowRounds(int r, int k);
// Rounds played: all rounds dealt less the rounds only watched.
Counter RoundsPlayed();
// Every round dealt, whether the counter played a spot in it or only watched the count (a count with
// no spots in handsByCount): the sum of roundsAtCount. The true-count shares divide by it.
Counter RoundsDealt();
// The share in per cent of all rounds dealt that were dealt at true count k (0 when none was dealt).
Real TrueCountShare(int k);
// The base bets put at risk at row r and count k, side bets included.
Real Wagered(int r, int k);

// The whole run's totals behind the report's overall percentages (blackjacks, pushes, doubles,
// splits, surrenders, insurance, over and under), over every count and bet row.
struct OverallTotals {
  Counter splits = 0, surrenders = 0, softDoubles = 0, hardDoubles = 0, blackjacks = 0, pushes = 0,
          insured = 0, over = 0, under = 0;
  Real hands = 0;         // initial hands, the base the blackjack, split and insurance shares divide by
  Real withSplits = 0;    // hands with the hands split off them, for the push and doubling shares
};
OverallTotals SumOverallTotals();
