// Effects of removal with the strategy held fixed: the change of the house edge when one card of a
// rank is taken from the full shoe, played by the full shoe's basic strategy. Removing an unseen
// card changes no expectation, so their mean over the cards of a deck is zero (up to the
// analyser's approximation of splits); the linear estimates of a count rest on these.
#pragma once
#include <array>

#include "exact/exact_rules.h"

struct FixedRemovalEffects {
  double edge = 0;                  // house edge of the full shoe
  std::array<double, 11> effect{};  // by rank, 1 ace .. 10 ten
};

// Needs a finite shoe.
FixedRemovalEffects ComputeFixedRemovalEffects(const ExactRules& rules);
