// The new-simulation set-up: settings, tables, counting system, count limits, index variables, seed
// and shoe, and the derived values a resumed simulation sets up again.
#pragma once
#include "core/sim_state.h"

// The whole set-up of a new simulation: reads and converts the settings and checks their limits,
// loads the playing tables and the counting system, sets the count limits and checks that a round
// can be played, then derives the rule values, takes the index variables, seeds the generator and
// prepares the first shoe.
void SetUpNewSimulation();
// Refuses settings that can never play a round (after the count limits are set): negative session or
// shoe limits, a bankroll of 0, an aim not above the bankroll, no count with both a spot and a bet.
void CheckSessionsCanPlay();
// The true count switch and the count limits in count units of 1/acMult true count.
void SetCountLimits();
// The hard totals the counter may double on. A resumed simulation runs it too, followed by
// ComputeObservedTrueCounts.
void SetHardDoubleTotals();
// maxObsTc and minObsTc: maxObs and minObs divided back by acMult (truncating toward zero).
void ComputeObservedTrueCounts();
// (4 x decks - 1) / (decks x tens per deck - 1); 0 when the shoe holds fewer than two tens.
Single TensSameProb(Byte decks, const Range<Byte, 2, 11>& composition);
