// The main loop: sessions, bankroll, betting and leaving the shoe.
#pragma once
#include "run/sim_state.h"

void RunSimulation();
Real LeaveThreshold(Word pos);
void CoverBetRow(int s);
Byte SpotBet(int s);
