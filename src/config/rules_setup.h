// Converting the settings record into rules and parameters, and the new-simulation set-up.
#pragma once
#include "run/sim_state.h"

void ConvertSettings();
// The whole set-up of a new simulation: settings, tables, counting system, limits, seed and shoe.
void SetUpNewSimulation();
void SetHardDoubleTotals();
Single TensSameProb(Byte decks, const Range<Byte, 2, 11>& composition);
