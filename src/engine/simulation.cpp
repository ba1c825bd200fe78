#include "engine/simulation.h"

void RunSimulation() {}

Real LeaveThreshold(Word) { return -100; }

void CoverBetRow(int) {}

Byte SpotBet(int) { return 0; }
