// Effects of removal against the published single-deck figures, and the balance they must keep.
#include <gtest/gtest.h>

#include <cmath>

#include "exact/removal.h"

namespace {

constexpr int kAce = 1, kTen = 10;

// Single deck, S17, double any two cards and after splits: computed once for the tests below.
const RemovalEffects& SingleDeckDas() {
  static const RemovalEffects eor = [] {
    ExactRules rules;
    rules.decks = 1;
    return ComputeRemovalEffects(rules);
  }();
  return eor;
}

// Single deck, S17, double any two cards: the change of the player's expectation, in per cent, when
// one card is removed, as published in The Theory of Blackjack: 2 +0.38, 3 +0.44, 4 +0.55,
// 5 +0.69, 6 +0.46, 7 +0.28, 8 0.00, 9 -0.18, ten -0.51, ace -0.61.
TEST(RemovalEffects, SingleDeckPublishedFigures) {
  ExactRules rules;
  rules.decks = 1;
  rules.doubleAfterSplit = false;
  const RemovalEffects eor = ComputeRemovalEffects(rules);
  const double published[11] = {0, -0.61, 0.38, 0.44, 0.55, 0.69, 0.46, 0.28, 0.00, -0.18, -0.51};
  for (int r = 1; r <= 10; ++r) EXPECT_NEAR(-100 * eor.effect[r], published[r], 0.05) << "rank " << r;
  // Taking a card at random off the top does not change the edge: weighted by the cards of each
  // rank the effects sum to almost nothing (re-choosing the strategy gains the player a trifle).
  double sum = 0, size = 0;
  for (int r = 1; r <= 10; ++r) {
    sum += rules.perDeck[r] * eor.effect[r];
    size += rules.perDeck[r] * std::fabs(eor.effect[r]);
  }
  EXPECT_LT(std::fabs(sum / 52), 0.0002);
  EXPECT_LT(std::fabs(sum), 0.05 * size);
  // Insurance against an ace up, by hand:
  // 16 tens of 51 unseen cards; one non-ten gone leaves 16 of 50, one ten gone 15 of 50.
  EXPECT_NEAR(eor.insurance[5], 3 * 16.0 / 50 - 3 * 16.0 / 51, 1e-12);
  EXPECT_NEAR(eor.insurance[kTen], 3 * 15.0 / 50 - 3 * 16.0 / 51, 1e-12);
  EXPECT_NEAR(eor.insurance[kAce], 3 * 16.0 / 50 - 3 * 16.0 / 51, 1e-12);
}

// Systems of the published tables: Hi-Opt II bets with a correlation of about 0.91 and insures with
// one of about 0.91; a count of the tens alone insures perfectly.
TEST(RemovalEffects, SystemFigures) {
  ExactRules rules;
  rules.decks = 1;
  const RemovalEffects& eor = SingleDeckDas();
  const std::array<int, 11> hiOpt2{0, 0, 1, 1, 2, 2, 1, 1, 0, 0, -2};
  const SystemFigures f = ComputeSystemFigures(eor, rules, hiOpt2);
  EXPECT_NEAR(f.bettingCorrelation, 0.91, 0.015);
  EXPECT_NEAR(f.insuranceCorrelation, 0.91, 0.01);
  EXPECT_GT(f.playingEfficiency, 0.55);
  const std::array<int, 11> tens{0, 4, 4, 4, 4, 4, 4, 4, 4, 4, -9};
  EXPECT_NEAR(ComputeSystemFigures(eor, rules, tens).insuranceCorrelation, 1.0, 1e-9);
}

}  // namespace

namespace {

struct PublishedSystem {
  const char* name;
  std::array<int, 11> values;  // by rank: ace, 2..9, ten
  double betting, playing, insurance;
};

// Betting correlation, playing efficiency and insurance correlation as published for the common
// systems (single deck).
TEST(RemovalEffects, PublishedSystemTable) {
  ExactRules rules;
  rules.decks = 1;
  const RemovalEffects& eor = SingleDeckDas();
  const PublishedSystem systems[] = {
      {"Hi-Lo", {0, -1, 1, 1, 1, 1, 1, 0, 0, 0, -1}, 0.97, 0.51, 0.76},
      {"KO", {0, -1, 1, 1, 1, 1, 1, 1, 0, 0, -1}, 0.98, 0.55, 0.78},
      {"Hi-Opt I", {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, -1}, 0.88, 0.61, 0.85},
      {"Hi-Opt II", {0, 0, 1, 1, 2, 2, 1, 1, 0, 0, -2}, 0.91, 0.67, 0.91},
      {"Omega II", {0, 0, 1, 1, 2, 2, 2, 1, 0, -1, -2}, 0.92, 0.67, 0.85},
      {"Zen", {0, -1, 1, 1, 2, 2, 2, 1, 0, 0, -2}, 0.96, 0.63, 0.85},
  };
  for (const PublishedSystem& s : systems) {
    const SystemFigures f = ComputeSystemFigures(eor, rules, s.values);
    EXPECT_NEAR(f.bettingCorrelation, s.betting, 0.015) << s.name;
    EXPECT_NEAR(f.insuranceCorrelation, s.insurance, 0.015) << s.name;
    EXPECT_NEAR(f.playingEfficiency, s.playing, 0.04) << s.name;
  }
}

}  // namespace
