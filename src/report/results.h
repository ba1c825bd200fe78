// The results computation shared by the results screen and the report.
#pragma once
#include "run/sim_state.h"

void ComputeResults();
// Whole base bets staked on side bets at row r and count k.
Counter SideStake(int r, int k);
// The counter's initial hands (spots) at row r and count k.
Counter Hands(int r, int k);
// Rounds played: all rounds dealt less the rounds only watched.
Counter RoundsPlayed();
