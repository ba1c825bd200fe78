// A long seeded run under basic strategy against the published house edge of its rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>

#include "engine/shoe.h"
#include "engine/simulation.h"
#include "engine_table.h"

using namespace engine_test;

namespace {

// Six decks, S17, DAS, split to four hands, no resplitting of aces, one card to split aces, hole
// card, 3:2, no surrender, one player, cut card at 75 %: house edge 0.426 % of the initial bet.
constexpr double kPublishedEdge = 0.426 / 100;

TEST(LongRun, BasicStrategyMatchesThePublishedHouseEdge) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "SIM_SKIP_LONG is set";
  StandardTable();
  BasicStrategyTables(true);
  sim.maxSplits = 3;
  sim.useShufflePoint = true;
  sim.shufflePoint = 234;
  for (int r = kRowLo; r <= kRowHi; ++r) sim.betUnits[r].fill(1);
  sim.bank = sim.startBank = 16000;
  sim.aimBank = 32000;
  sim.maxSessions = 2147483647;
  sim.maxShoes = 450000;
  sim.shoesPlayed = 0;
  SetRandomSeed(20240611u);
  BuildShoe();
  NewShoe();
  sim.roundsInShoe = 0;
  RunSimulation();

  Counter hands = 0, won = 0, pushed = 0, bjPaid = 0, bjPushes = 0, placed = 0;
  for (int r = kRowLo; r <= kRowHi; ++r)
    for (int c = -90; c <= 90; ++c) {
      placed += sim.betsPlaced[r][c];
      hands += sim.betsPlaced[r][c] - sim.splits[r][c] - sim.hardDoubles[r][c] - sim.softDoubles[r][c];
      won += sim.handsWon[r][c];
      pushed += sim.handsPushed[r][c];
      bjPaid += sim.blackjacksPaid[r][c];
      bjPushes += sim.blackjackPushes[r][c];
    }
  const Counter lost = placed - won - pushed - bjPaid - bjPushes;
  // Net result in half bets: a win 2, a blackjack 3, a loss -2.
  const Counter netHalves = 2 * won + 3 * bjPaid - 2 * lost;

  // The money that moved through the sessions is the same result.
  const Counter sessionsNetHalves = 2 * (Counter(sim.sessionsWon) * sim.aimBank -
                                         Counter(sim.session) * sim.startBank + sim.sessionResultSum) +
                                    (sim.sessionResultHalf ? 1 : 0);
  EXPECT_EQ(sessionsNetHalves, netHalves);

  // The spread of a hand's result from the result distribution.
  Counter entries = 0;
  long double sum = 0, squares = 0;
  for (int q = -21; q <= 21; ++q)
    for (int c = -90; c <= 90; ++c) {
      const Counter n = (*sim.resultDist)[q][c];
      entries += n;
      sum += n * (q / 2.0L);
      squares += n * (q / 2.0L) * (q / 2.0L);
    }
  ASSERT_EQ(entries, hands);
  const long double mean = sum / entries;
  EXPECT_NEAR(double(mean), double(netHalves) / 2 / double(hands), 1e-12);
  const long double sd = std::sqrt(squares / entries - mean * mean);
  const double se = double(sd / std::sqrt((long double)entries));
  EXPECT_GT(sd, 1.10L);
  EXPECT_LT(sd, 1.20L);
  EXPECT_GT(hands, 15000000);
  std::printf("hands %lld, advantage %.4f %%, standard error %.4f %%, sd %.4f\n", (long long)hands,
              double(mean) * 100, se * 100, double(sd));
  EXPECT_NEAR(double(mean), -kPublishedEdge, 3 * se) << "hands " << hands << ", se " << se;
}

}  // namespace
