// The gain of a cell's play over the other play on one composition of the shoe, exactly, with the
// analyser's decision values (card removal included; the rest of the hand played by basic
// strategy). A cell covers the two-card hands it decides: the hands of its total without an ace
// (a pair only where basic strategy does not split it, and never 8,8 for surrender, which the
// tables decide apart), the soft hand, the pair, or for insurance every hand against an ace.
#pragma once
#include <vector>

#include "exact/analysis.h"
#include "indexes/deviations.h"

struct HandOfCell {
  int c1 = 0, c2 = 0;  // ranks 1 (ace) .. 10
};

std::vector<HandOfCell> HandsOfCell(const Deviation& d, const BasicStrategy& basic);

struct PlayGain {
  double tablePlay = 0;  // the value of the cell's play, in initial bets
  double gain = 0;       // that less the value of the other play
};

// The analyser holds the composition the hand is dealt from (before the hand and the up card are
// taken) and plays basic strategy after the first decision.
PlayGain GainOf(Analyzer& a, const Deviation& d, const HandOfCell& h, const BasicStrategy& basic,
                const ExactRules& rules);
