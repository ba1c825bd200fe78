// The main loop: sessions, bankroll, betting and leaving the shoe.
#pragma once
#include "core/sim_state.h"

void RunSimulation();
// The leave count at deal position pos, in betting-count units; -99 when no segment holds pos.
Real LeaveThreshold(Word pos);
// Cover builds: chooses the bet row of spot s, resolving the 99 code of a cover row.
void CoverBetRow(int s);
// The stake of spot s this round, in sub-units.
Byte SpotBet(int s);
