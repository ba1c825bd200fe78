// The other players at the table: a fixed basic strategy that ignores the count. They never bet and
// are never settled; their cards only change what the counter sees.
#pragma once
#include "core/sim_state.h"

// Player p's whole turn: surrender, pair splitting and the play of the hand(s).
void PlayOtherPlayer(int p);
// One hand with first cards c1 and c2; split tells whether it comes from a split.
void PlayOtherHand(Byte c1, Byte c2, bool split);
