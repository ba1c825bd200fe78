/*
 * Checks the start count and the factors that turn a running count into a true count. Each test
 * first resets the engine, directly or through StandardDeck, then sets the fields it needs;
 * ComputeCountFactors runs before ComputeStartCounts where a true count is wanted.
 */
#include <gtest/gtest.h>

#include "run/run_engine.h"
#include "support/test_support.h"

namespace {

// Resets the engine first, so a test's own settings must follow this call. The ten values go to
// indexes 2 to 11, with 10 standing for sixteen cards a deck and 11 for the ace.
void StandardDeck(int decks, const int (&values)[10]) {
  FreshEngine();
  sim.decks = Byte(decks);
  for (int v = 2; v <= 9; ++v) sim.composition[v] = 4;
  sim.composition[10] = 16;
  sim.composition[11] = 4;
  sim.cardsInShoe = Word(52 * decks);
  sim.acesInShoe = Byte(4 * decks);
  for (int v = 2; v <= 11; ++v) sim.countValues[v] = ShortInt(values[v - 2]);
  sim.acMult = 1;
}

const int kHiLo[10] = {1, 1, 1, 1, 1, 0, 0, 0, -1, -1};
const int kKo[10] = {1, 1, 1, 1, 1, 1, 0, 0, -1, -1};

}  // namespace

TEST(FinalizeStartCount, ComputedStartOfBalancedAndUnbalancedSystems) {
  StandardDeck(6, kHiLo);
  // 99 asks for a computed start count, while another value, such as the 2 further down, is kept
  // and corrected.
  sim.startCount = 99;
  FinalizeStartCount(false);
  EXPECT_EQ(sim.startCount, 0);

  StandardDeck(6, kKo);  // one deck sums to +4: -(4 x 6)
  sim.startCount = 99;
  FinalizeStartCount(false);
  EXPECT_EQ(sim.startCount, -24);

  StandardDeck(1, kKo);
  sim.startCount = 99;
  FinalizeStartCount(false);
  EXPECT_EQ(sim.startCount, -4);
}

TEST(FinalizeStartCount, NonStandardDeckDifferenceAddedOnceNotOnResume) {
  StandardDeck(6, kHiLo);
  sim.composition[5] = 0;   // fives removed: 4 x (+1) missing
  sim.composition[10] = 15; // one ten fewer: (16 - 15) x (-1)
  sim.startCount = 2;
  FinalizeStartCount(false);
  EXPECT_EQ(sim.startCount, 2 + 4 - 1);
  FinalizeStartCount(true);  // a resumed run keeps the saved, final start count
  EXPECT_EQ(sim.startCount, 5);
}

TEST(ComputeStartCounts, TrueCountOfAFullShoe) {
  StandardDeck(6, kHiLo);
  sim.startCount = 0;
  sim.tcType = 1;
  sim.tcOn = true;
  sim.deckResolution = 0;
  ComputeCountFactors();
  ComputeStartCounts();
  EXPECT_EQ(sim.startTc, 0.0f);
  EXPECT_EQ(sim.startAc, 0.0f);

  StandardDeck(6, kKo);
  sim.startCount = -24;
  sim.tcType = 1;
  sim.tcOn = true;
  sim.deckResolution = 2;  // 312 cards = 12 half-deck units
  sim.acMult = 2;
  ComputeCountFactors();
  ComputeStartCounts();
  EXPECT_NEAR(sim.startTc, -4.0, 1e-5);  // -24 x 2 / 12
  // The true count of -4 times the multiplier 2.
  EXPECT_NEAR(sim.startAc, -8.0, 1e-5);

  StandardDeck(2, kKo);
  sim.startCount = -8;  // no true count: the start count itself
  ComputeStartCounts();
  EXPECT_EQ(sim.startTc, -8.0f);
}

TEST(ComputeCountFactors, FromResolutionTypeMultiplierAndAceWeight) {
  FreshEngine();
  sim.deckResolution = 4;
  sim.tcType = 2;
  sim.acMult = 3;
  sim.aceAdjust = 2;
  ComputeCountFactors();
  EXPECT_FLOAT_EQ(sim.unitsPerCard, 4.0f / 52);
  EXPECT_FLOAT_EQ(sim.tcUnitFactor, 2.0f);
  // The unit factor 2 divided by 4/52 units per card gives 26; times the multiplier 3 it gives the
  // 78 below.
  EXPECT_FLOAT_EQ(sim.tcCardFactor, 26.0f);
  EXPECT_FLOAT_EQ(sim.acUnitFactor, 6.0f);
  EXPECT_FLOAT_EQ(sim.acCardFactor, 78.0f);
  EXPECT_FLOAT_EQ(sim.aceTermTc, 8.0f);
  EXPECT_FLOAT_EQ(sim.aceTermAc, 12.0f);
}
