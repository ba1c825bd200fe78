// Effects of removal with the strategy held fixed: taking an unseen card out changes no
// expectation, so their mean over the cards of a deck is zero (to 5e-5 per cent of the bet, the
// analyser approximating splits); the re-optimised effects only gain from the strategy chosen again.
#include <gtest/gtest.h>

#include <cmath>

#include "exact/removal.h"
#include "indexes/fixed_removal.h"

namespace {

ExactRules Game(int decks, bool h17) {
  ExactRules r;
  r.decks = decks;
  r.hitSoft17 = h17;
  for (int t = 4; t <= 21; ++t) r.hardDouble[t] = true;
  return r;
}

TEST(FixedRemoval, MeanIsZero) {
  for (const ExactRules& rules : {Game(1, false), Game(2, true)}) {
    const FixedRemovalEffects f = ComputeFixedRemovalEffects(rules);
    const RemovalEffects re = ComputeRemovalEffects(rules);
    double mean = 0;
    for (int r = 1; r <= 10; ++r) mean += rules.perDeck[r] * f.effect[r] / 52;
    EXPECT_LT(std::fabs(100 * mean), 5e-5) << rules.decks << " decks";
    EXPECT_NEAR(f.edge, re.edge, 1e-12);
    // A re-optimised effect is the fixed one less what choosing the strategy again gains: never more
    // (in house edge).
    for (int r = 1; r <= 10; ++r) EXPECT_LE(re.effect[r], f.effect[r] + 1e-9) << r;
  }
}

}  // namespace
