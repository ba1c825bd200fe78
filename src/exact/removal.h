// Effects of removal and the figures by which counting systems are compared.
//
// The effect of removing a rank is the change of the house edge when one card of that rank is
// taken from the full shoe, the basic strategy chosen again for the changed shoe. A counting
// system's betting correlation is the correlation of its card values with the player's side of
// those effects (the ranks weighted by their cards in a deck); its insurance correlation the
// correlation with the effects of removal on the insurance bet; its playing efficiency the share
// of the gain of perfect information on the main playing decisions that its card values catch.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "exact/analysis.h"

struct RemovalEffects {
  double edge = 0;                  // house edge of the full shoe, fraction of the initial bet
  std::array<double, 11> effect{};  // change of the house edge per rank removed (1 ace .. 10 ten)
  std::array<double, 11> insurance{};  // change of the insurance bet's value per rank removed
  // The decisions measured for the playing efficiency.
  struct Decision {
    std::string name;  // e.g. "16 v T stand"
    double weight = 0;  // chance of the hand
    double mean = 0;    // gain of the other play over the basic play, full shoe
    std::array<double, 11> effect{};  // change of that gain per rank removed
  };
  std::vector<Decision> decisions;
};

// Needs a finite shoe.
RemovalEffects ComputeRemovalEffects(const ExactRules& rules);

struct SystemFigures {
  double bettingCorrelation = 0;
  double insuranceCorrelation = 0;
  double playingEfficiency = 0;
};

// values: card values by rank (1 ace .. 10 ten).
SystemFigures ComputeSystemFigures(const RemovalEffects& eor, const ExactRules& rules,
                                   const std::array<int, 11>& values);
