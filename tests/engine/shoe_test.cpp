#include "engine/shoe.h"

#include <gtest/gtest.h>

#include "engine/engine_table.h"
#include "engine/shuffle.h"
#include "run/run_engine.h"
#include "support/test_support.h"

namespace {

// A standard-deck game with Hi-Lo values.
void SetUpHiLo(int decks) {
  FreshEngine();
  StandardDecks(decks);
  engine_test::HiLoCounting();
  sim.maxShoes = 1000;
}

// Resolution 0 divides by the exact cards left, and 2 counts in half decks. The factors come last
// because they are computed from the fields set above them.
void TrueCountPerDeck(int resolution) {
  sim.tcType = 1;
  sim.tcOn = true;
  sim.deckResolution = Byte(resolution);
  ComputeCountFactors();
}

}  // namespace

TEST(RandomGenerator, FirstValuesFollowTheRecurrence) {
  // seed 12345: 12345 x 134775813 + 1 = 1663807411486, mod 2^32 = 1655067934.
  sim.randSeed = 12345;
  // The seed advances first and is then scaled, so Random(n) gives 0 to n - 1.
  EXPECT_EQ(Random(52), 20);  // 1655067934 x 52 div 2^32 = 20.04..
  EXPECT_EQ(sim.randSeed, 1655067934u);
  EXPECT_EQ(Random(52), 15);  // seed 1242767767
  EXPECT_EQ(sim.randSeed, 1242767767u);
  // Next seed 342459380 read as signed plus 2^31, over 2^32.
  EXPECT_DOUBLE_EQ(double(RandomReal()), (342459380.0 + 2147483648.0) / 4294967296.0);
  // A seed above 2^31 reads as negative: 3698175007 - 2^32 + 2^31 = 1550691359.
  sim.randSeed = 134775814;
  EXPECT_DOUBLE_EQ(double(RandomReal()), 1550691359.0 / 4294967296.0);
}

TEST(ShuffleShoe, ThreeCardsBySeedOne) {
  FreshEngine();
  sim.cardsInShoe = 3;
  sim.shoe[1] = 2;
  sim.shoe[2] = 3;
  sim.shoe[3] = 4;
  sim.randSeed = 1;
  // i = 3: Random(2) = 0, swap 3 and 1 -> 4 3 2; i = 2: Random(1) = 0, swap 2 and 1 -> 3 4 2.
  ShuffleShoe();
  EXPECT_EQ(sim.shoe[1], 3);
  EXPECT_EQ(sim.shoe[2], 4);
  EXPECT_EQ(sim.shoe[3], 2);
  // 1 becomes 134775814, then 3698175007. Random(1) can only give 0, yet it still advances the
  // seed.
  EXPECT_EQ(sim.randSeed, 3698175007u);  // exactly two draws
}

// With two cards the single step is i = 2 with Random(1) = 0, so every shuffle swaps them,
// whatever the seed.
TEST(ShuffleShoe, TwoCardsAlternate) {
  FreshEngine();
  sim.cardsInShoe = 2;
  sim.shoe[1] = 5;
  sim.shoe[2] = 9;
  sim.randSeed = 777;
  for (int i = 0; i < 5; ++i) {
    ShuffleShoe();
    EXPECT_EQ(sim.shoe[1], (i % 2 == 0) ? 9 : 5);
  }
}

// Card i is exchanged with a position from 1 to i - 1, never with itself, so no card can end where
// it began. A shuffle that also allowed i itself would fail here.
TEST(ShuffleShoe, FiftyTwoCardsAllMoveWithFiftyOneDraws) {
  FreshEngine();
  sim.cardsInShoe = 52;
  // Distinct labels, to see where each position's card went.
  for (int i = 1; i <= 52; ++i) sim.shoe[i] = Byte(i);
  sim.randSeed = 99;
  ShuffleShoe();
  for (int i = 1; i <= 52; ++i) EXPECT_NE(sim.shoe[i], i) << "position " << i;
  std::uint32_t expected = 99;
  for (int i = 0; i < 51; ++i) expected = expected * 134775813u + 1u;
  EXPECT_EQ(sim.randSeed, expected);
}

// The shuffle of a row of cards, with the draws taken eight at a time where the processor allows it
// and one at a time otherwise, against the shuffle as written with one Random(i - 1) after another.
TEST(ShuffleCards, BothWaysGiveTheOrderAndSeedOfSingleSteps) {
  const bool processorHasVectors = vectorShuffle;
  // Sizes lie around the groups of eight: 9 cards need exactly 8 draws, 10 leave one over, and 0
  // or 1 need none and must return the seed unchanged.
  for (int cards : {0, 1, 2, 3, 8, 9, 10, 16, 17, 18, 52, 234, 312, 416, 1000}) {
    for (std::uint32_t seed : {0u, 1u, 99u, 123456789u, 2147483648u, 4294967295u}) {
      std::vector<Byte> expected(std::size_t(cards) + 1);
      // The remainder keeps labels within a byte for rows longer than 255 cards. The expected row
      // counts from 1 and leaves slot 0 unused, while ShuffleCards takes a row that starts at 0.
      for (int i = 1; i <= cards; ++i) expected[std::size_t(i)] = Byte(i % 251);
      sim.randSeed = seed;
      for (int i = cards; i >= 2; --i) std::swap(expected[std::size_t(i)], expected[Random(Word(i - 1)) + 1u]);
      const std::uint32_t expectedSeed = sim.randSeed;
      for (bool vectors : {false, true}) {
        if (vectors && !processorHasVectors) continue;
        vectorShuffle = vectors;
        std::vector<Byte> card(std::size_t(cards) + 1);
        for (int i = 1; i <= cards; ++i) card[std::size_t(i - 1)] = Byte(i % 251);
        const std::uint32_t finalSeed = ShuffleCards(seed, card.data(), cards);
        // Restored before the checks, because a failing ASSERT_EQ leaves the test at once and
        // would pass the changed flag on to later tests.
        vectorShuffle = processorHasVectors;
        EXPECT_EQ(finalSeed, expectedSeed) << cards << " cards, seed " << seed << ", vectors " << vectors;
        for (int i = 1; i <= cards; ++i)
          ASSERT_EQ(card[std::size_t(i - 1)], expected[std::size_t(i)])
              << cards << " cards, seed " << seed << ", position " << i << ", vectors " << vectors;
      }
    }
  }
}

// Shoes of many sizes shuffled three times, the draws taken either way, against the shuffle done as
// written: for i = N down to 2, shoe[i] exchanged with shoe[Random(i - 1) + 1].
TEST(ShuffleShoe, EveryShoeSizeAsWrittenWhicheverWayTheDrawsAreTaken) {
  const bool processorHasVectors = vectorShuffle;
  // Each size from 1 to 40, then steps of 37: 77, 114 and so on up to kMaxCards.
  for (int cards = 1; cards <= kMaxCards; cards += (cards < 40 ? 1 : 37)) {
    std::vector<Byte> expected(std::size_t(cards) + 1);
    for (int i = 1; i <= cards; ++i) expected[std::size_t(i)] = Byte(i % 251);
    sim.randSeed = 20261222u;
    // The three shuffles follow one another without rebuilding the row, so an error in the order
    // or seed of one carries into the next.
    for (int shoe = 0; shoe < 3; ++shoe)
      for (int i = cards; i >= 2; --i) std::swap(expected[std::size_t(i)], expected[Random(Word(i - 1)) + 1u]);
    const std::uint32_t expectedSeed = sim.randSeed;
    for (bool vectors : {false, true}) {
      if (vectors && !processorHasVectors) continue;
      FreshEngine();
      sim.cardsInShoe = Word(cards);
      for (int i = 1; i <= cards; ++i) sim.shoe[i] = Byte(i % 251);
      sim.randSeed = 20261222u;
      vectorShuffle = vectors;
      for (int shoe = 0; shoe < 3; ++shoe) ShuffleShoe();
      vectorShuffle = processorHasVectors;
      for (int i = 1; i <= cards; ++i)
        ASSERT_EQ(sim.shoe[i], expected[std::size_t(i)]) << cards << " cards, position " << i << " vectors " << vectors;
      EXPECT_EQ(sim.randSeed, expectedSeed) << cards << " cards";
    }
  }
}

// Two decks hold 8 aces (1 to 8), 32 tens (9 to 40) and 8 each of 2 to 9 (41 to 104).
TEST(BuildShoe, AcesThenTensThenTwoToNine) {
  SetUpHiLo(2);
  BuildShoe();
  EXPECT_EQ(sim.shoe[1], 11);
  EXPECT_EQ(sim.shoe[8], 11);
  EXPECT_EQ(sim.shoe[9], 10);
  EXPECT_EQ(sim.shoe[40], 10);
  EXPECT_EQ(sim.shoe[41], 2);
  EXPECT_EQ(sim.shoe[48], 2);
  EXPECT_EQ(sim.shoe[49], 3);
  EXPECT_EQ(sim.shoe[104], 9);
}

struct CountToIntCase {
  double x;
  int truncated;
  int rounded;
};

TEST(CountToInt, TruncatesOrRoundsTiesToEvenByBuild) {
  // The ties 2.5 and 3.5 tell rounding to even (2 and 4) from rounding half up (3 and 4).
  // Truncation goes towards zero, so -2.7 gives -2.
  const CountToIntCase cases[] = {{2.5, 2, 2}, {3.5, 3, 4}, {-2.5, -2, -2}, {2.7, 2, 3},
                                  {-2.7, -2, -3}, {0.4, 0, 0}, {-0.5, 0, 0}};
  for (const auto& c : cases) {
    int expected = kRoundTrueCount ? c.rounded : c.truncated;
    EXPECT_EQ(CountToInt(c.x), expected) << c.x;
  }
}

TEST(BettingCount, WithoutTrueCountIsTheRunningCount) {
  SetUpHiLo(6);
  sim.dealPos = 100;
  sim.runningCount = -7;
  EXPECT_EQ(BettingCount(), -7);
  EXPECT_EQ(sim.countNow, -7.0f);
}

TEST(BettingCount, ExactDecksAndResolutionUnits) {
  SetUpHiLo(6);
  TrueCountPerDeck(0);
  sim.dealPos = 209;  // R = 312 + 1 - 209 = 104 cards = 2 decks
  sim.runningCount = 6;
  EXPECT_NEAR(double(BettingCount()), 3.0, 1e-6);
  sim.runningCount = 0;
  EXPECT_EQ(BettingCount(), 0);

  TrueCountPerDeck(2);  // half decks: U = 104 x 2 / 52 = 4 units
  sim.runningCount = 6;
  EXPECT_NEAR(double(BettingCount()), 3.0, 1e-6);  // 6 x (2 / 1) / 4
  EXPECT_EQ(sim.deckUnitsLeft, 4);
}

TEST(BettingCount, TwentyFiveCardsAtHalfDeckResolutionIsOneUnit) {
  SetUpHiLo(6);
  TrueCountPerDeck(2);
  sim.dealPos = Word(312 + 1 - 25);  // 25 cards left: 25 x 2 / 52 = 0.96 -> 1 unit
  sim.runningCount = 3;
  EXPECT_NEAR(double(BettingCount()), 6.0, 1e-6);  // 3 x 2 / 1 unit
  EXPECT_EQ(sim.deckUnitsLeft, 1);
}

TEST(BettingCount, NoUnitLeftUsesTheSixteenBitProduct) {
  SetUpHiLo(6);
  TrueCountPerDeck(2);
  sim.acMult = 2;
  // Run again because acMult changed after TrueCountPerDeck had computed the factors.
  ComputeCountFactors();
  sim.dealPos = Word(312 + 1 - 10);  // 10 x 2 / 52 = 0.38 -> 0 units
  sim.runningCount = 5;
  EXPECT_EQ(BettingCount(), 40);  // 5 x 2 x 2 x 2
}

TEST(BettingCount, AceSideCountExactZeroAndFormula) {
  SetUpHiLo(1);
  // Here the ace counts 0 and so does the 2, so aces reach the betting count through the side
  // count alone.
  const int hiOpt[] = {0, 1, 1, 1, 1, 0, 0, 0, -1, 0};
  for (int v = 2; v <= 11; ++v) sim.countValues[v] = ShortInt(hiOpt[v - 2]);
  sim.aceSideCount = true;
  sim.aceAdjust = 1;
  TrueCountPerDeck(0);
  sim.dealPos = 27;  // 26 cards left: 2 aces per half deck are normal
  sim.acesRemaining = 2;
  sim.runningCount = 0;
  // A x (E - R / 13) + rc = 1 x (2 - 2) + 0 = 0 exactly.
  EXPECT_EQ(BettingCount(), 0);
  // One ace more than the normal 2 adds 1 to the running count of 1: 2 / 26 x 52 = 4.
  sim.acesRemaining = 3;
  sim.runningCount = 1;
  // (3 x 1 + 1) / 26 x 52 - 4 = 4.
  EXPECT_NEAR(double(BettingCount()), 4.0, 1e-5);
}

TEST(ComputeSideCount, ClampedWithoutTheAceTerm) {
  SetUpHiLo(1);
  sim.aceSideCount = true;
  sim.aceAdjust = 1;
  TrueCountPerDeck(0);
  sim.minObs = -5;
  sim.maxObs = 5;
  sim.dealPos = 27;
  sim.runningCount = 2;
  ComputeSideCount();
  EXPECT_EQ(sim.sideCount, 4);  // 2 / 26 x 52
  sim.runningCount = 13;
  ComputeSideCount();
  EXPECT_EQ(sim.sideCount, 5);  // 26, clamped
  // With the side count of aces off, sideCount is taken from betCount, and the running count of 13
  // no longer matters.
  sim.aceSideCount = false;
  sim.betCount = -3;
  ComputeSideCount();
  EXPECT_EQ(sim.sideCount, -3);
}

TEST(PostDealCounts, CountsUnseenCardsAndClamps) {
  SetUpHiLo(2);
  TrueCountPerDeck(0);
  sim.acMult = 2;
  sim.insuranceDivisor = 2;
  sim.minObsTc = -3;
  sim.maxObsTc = 3;
  sim.dealPos = 53;       // 52 cards not dealt
  sim.pendingCards = 0;
  sim.runningCount = 2;   // T = 2 / 52 x 52 = 2
  PostDealCounts();
  EXPECT_EQ(sim.playCount, 2);
  EXPECT_EQ(sim.postDealCount, 4);
  EXPECT_EQ(sim.insuranceCount, 4);
  sim.runningCount = 5;   // T = 5, clamped to 3
  PostDealCounts();
  // The clamp applies to countNow itself, not just to the counts derived from it.
  EXPECT_EQ(sim.countNow, 3.0f);
  EXPECT_EQ(sim.playCount, 3);
  sim.runningCount = 0;
  PostDealCounts();
  EXPECT_EQ(sim.playCount, 0);
  EXPECT_EQ(sim.postDealCount, 0);
  EXPECT_EQ(sim.insuranceCount, 0);
}

TEST(PlayingTrueCount, FaceDownCardsCountAsUnseenAndSaturates) {
  SetUpHiLo(2);
  TrueCountPerDeck(0);
  sim.dealPos = 79;      // 26 not dealt
  sim.pendingCards = 26; // plus 26 unseen: 52
  sim.runningCount = 4;
  PlayingTrueCount();
  EXPECT_EQ(sim.decisionCount, 4);
  // Without a true count the running count is used directly, so it can exceed a signed byte. It is
  // held to -127 to 127, the same limit on both sides.
  sim.tcOn = false;
  sim.runningCount = 200;  // would wrap to -56 in a signed byte
  PlayingTrueCount();
  EXPECT_EQ(sim.decisionCount, 127);
  sim.runningCount = -300;
  PlayingTrueCount();
  EXPECT_EQ(sim.decisionCount, -127);
}

TEST(Counting, FaceDownRevealAndCloseRound) {
  SetUpHiLo(1);
  sim.aceSideCount = true;
  sim.acesRemaining = 4;
  // A hidden ace goes into the pending fields and leaves the running count alone. RevealCard then
  // moves it from pending to seen.
  CountFaceDown(11);
  EXPECT_EQ(sim.pendingCards, 1);
  EXPECT_EQ(sim.pendingCount, -1);
  EXPECT_EQ(sim.pendingAces, 1);
  EXPECT_EQ(sim.runningCount, 0);
  RevealCard(11);
  EXPECT_EQ(sim.pendingCards, 0);
  EXPECT_EQ(sim.pendingAces, 0);
  EXPECT_EQ(sim.acesRemaining, 3);
  EXPECT_EQ(sim.runningCount, -1);
  CountFaceDown(5);
  CountFaceDown(11);
  CountSeen(10);
  // Closing the round adds what is still pending: the 5 and the ace cancel out, and the ace lowers
  // acesRemaining from 3 to 2.
  CloseRoundCounts();
  EXPECT_EQ(sim.runningCount, -2);  // -1 + 1 - 1 - 1
  EXPECT_EQ(sim.acesRemaining, 2);
}

TEST(DrawCard, LastCardAsHoleCardRenewsTheShoe) {
  SetUpHiLo(1);
  sim.startCount = 0;
  BuildShoe();
  sim.randSeed = 5;
  NewShoe();
  EXPECT_EQ(sim.shoesPlayed, 1);
  sim.dealPos = 52;
  // Read before the draw, since dealing position 52 empties the shoe and the reshuffle may put
  // another card there.
  Byte last = sim.shoe[52];
  sim.runningCount = 3;
  sim.pendingCount = 2;
  sim.pendingCards = 1;
  sim.dealerHits = 2;
  Byte card = DrawCard(false);
  EXPECT_EQ(card, last);
  EXPECT_EQ(sim.shoesPlayed, 2);
  EXPECT_EQ(sim.dealPos, 1);
  EXPECT_EQ(sim.runningCount, 0);  // the new shoe's start count
  EXPECT_EQ(sim.pendingCount, 0);  // the hole card is not carried into the new count
  // The one card already pending plus the hole card just drawn.
  EXPECT_EQ(sim.pendingCards, 2);  // not reset: the cards on the table are still unseen
  EXPECT_EQ(sim.dealerHits, 0);
  EXPECT_EQ(sim.dealerDrawPos, 1);
}

TEST(CountToInt, ValuesThatDoubleWouldRoundAcrossAnInteger) {
  // Long double holds these exactly; in double they become 3, 2.5 and -3.
  const Real justBelow3 = 3.0L - 0x1p-62L;
  const Real justAbove2p5 = 2.5L + 0x1p-61L;
  EXPECT_EQ(CountToInt(justBelow3), kRoundTrueCount ? 3 : 2);
  EXPECT_EQ(CountToInt(-justBelow3), kRoundTrueCount ? -3 : -2);
  // Rounded to double first, this would become the tie 2.5 and go to 2 instead of 3.
  EXPECT_EQ(CountToInt(justAbove2p5), kRoundTrueCount ? 3 : 2);
  EXPECT_EQ(CountToInt(-justAbove2p5), kRoundTrueCount ? -3 : -2);
}
