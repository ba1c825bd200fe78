// ComputeResults against figures worked out by hand from a small set of counters.
#include <gtest/gtest.h>

#include <cmath>

#include "report/results.h"
#include "report_fixture.h"

namespace {

// Three tracked counts on row 0:
//  -1: one spot, bet 0 (watched): 10 hands, 4 won, 1 pushed.
//   0: one spot, bet 1: 20 hands, 8 won, 2 pushed, 1 blackjack.
//   1: two spots, bet 2: 40 spots, 2 splits, 2 hard doubles, 24 won (doubles count 2), 4 pushed,
//      2 blackjacks, and insurance (half a bet) 1 won and 3 lost.
//   2: no spots in the bet table (handsByCount 0), with a stray counter that must be ignored.
void SetThreeCounts() {
  SetPlainRules();
  sim.minObs = -1;
  sim.maxObs = 2;
  sim.handsByCount[-1] = 1;
  sim.handsByCount[0] = 1;
  sim.handsByCount[1] = 2;
  sim.handsByCount[2] = 0;
  sim.betUnits[0][-1] = 0;
  sim.betUnits[0][0] = 1;
  sim.betUnits[0][1] = 2;
  sim.betUnits[0][2] = 3;
  sim.insuranceHalves = 1;

  sim.betsPlaced[0][-1] = 10;
  sim.handsWon[0][-1] = 4;
  sim.handsPushed[0][-1] = 1;
  auto& dist = *sim.resultDist;
  dist[2][-1] = 4;
  dist[0][-1] = 1;
  dist[-2][-1] = 5;

  sim.betsPlaced[0][0] = 20;
  sim.handsWon[0][0] = 8;
  sim.handsPushed[0][0] = 2;
  sim.blackjacksPaid[0][0] = 1;
  dist[2][0] = 8;
  dist[3][0] = 1;
  dist[0][0] = 2;
  dist[-2][0] = 9;

  sim.betsPlaced[0][1] = 46;  // 40 spots + 2 split hands + 2 double extras + 2 bets of insurance halves
  sim.splits[0][1] = 2;
  sim.hardDoubles[0][1] = 2;
  sim.handsWon[0][1] = 24;
  sim.handsPushed[0][1] = 4;
  sim.blackjacksPaid[0][1] = 2;
  sim.insuranceWon[0][1] = 1;
  sim.insuranceLost[0][1] = 3;
  dist[2][1] = 20;
  dist[4][1] = 2;
  dist[3][1] = 2;
  dist[0][1] = 4;
  dist[-2][1] = 12;

  sim.betsPlaced[0][2] = 5;
  sim.handsWon[0][2] = 5;
}

TEST(ComputeResults, RoundsAndAverageBet) {
  SetThreeCounts();
  ComputeResults();
  // Rounds: 10 watched at -1, 20 at 0, 40 spots / 2 = 20 at 1; the count without spots adds none.
  EXPECT_EQ(sim.roundsObserved, 50);
  EXPECT_EQ(sim.roundsWatched, 10);
  EXPECT_EQ(RoundsPlayed(), 40);
  // (0 x 10 + 1 x 20 + 2 x 40) / 40
  EXPECT_DOUBLE_EQ(double(sim.averageBet), 2.5);
}

TEST(ComputeResults, SharesMeansAndVariances) {
  SetThreeCounts();
  ComputeResults();
  EXPECT_DOUBLE_EQ(double(sim.rowShare[0][-1]), 0.0);
  EXPECT_DOUBLE_EQ(double(sim.rowShare[0][0]), 0.5);
  EXPECT_DOUBLE_EQ(double(sim.rowShare[0][1]), 0.5);
  EXPECT_DOUBLE_EQ(double(sim.rowShareVar[0][0]), 0.25 / 40);
  // net at 0: 8 won + 1.5 for the blackjack - 9 lost = 0.5 over 20 hands.
  EXPECT_DOUBLE_EQ(double(sim.handMean[0][0]), 0.025);
  // net at 1: 24 + 3 - 14 + 1 (insurance won) - 1.5 (insurance lost) = 12.5 over 40 hands.
  EXPECT_DOUBLE_EQ(double(sim.handMean[0][1]), 0.3125);
  EXPECT_DOUBLE_EQ(double(sim.handMean[0][-1]), -0.1);
  // Spread of the result distribution around the mean, over H(k) and the row's hands.
  EXPECT_NEAR(double(sim.handMeanVar[0][0]), 19.2375 / 20 / 20, 1e-15);
  EXPECT_NEAR(double(sim.handMeanVar[0][1]), 39.03125 / 40 / 40, 1e-15);
  EXPECT_NEAR(double(sim.handMeanVar[0][-1]), 8.9 / 10 / 10, 1e-15);
  // The count without spots is left untouched.
  EXPECT_EQ(sim.handMean[0][2], 0);
  EXPECT_EQ(sim.rowShare[0][2], 0);
}

TEST(ComputeResults, CountFiguresAndPlayedSharesSumToOne) {
  SetThreeCounts();
  ComputeResults();
  EXPECT_FLOAT_EQ(sim.countShare[-1], 0.0f);
  EXPECT_FLOAT_EQ(sim.countShare[0], 0.5f);
  EXPECT_FLOAT_EQ(sim.countShare[1], 0.5f);
  EXPECT_FLOAT_EQ(sim.countShare[-1] + sim.countShare[0] + sim.countShare[1] + sim.countShare[2], 1.0f);
  EXPECT_FLOAT_EQ(sim.countShareVar[0], 0.25f / 40);
  EXPECT_FLOAT_EQ(sim.countAdvantage[0], 0.025f);
  EXPECT_FLOAT_EQ(sim.countAdvantage[1], 0.3125f);
  EXPECT_FLOAT_EQ(sim.countAdvantage[-1], 0.0f);  // only watched: no stake
  EXPECT_FLOAT_EQ(sim.countAdvantageVar[0], float(19.2375 / 400));
  EXPECT_FLOAT_EQ(sim.countAdvantageVar[1], float(39.03125 / 1600));
  EXPECT_FLOAT_EQ(sim.countAdvantage[2], 0.0f);
}

TEST(ComputeResults, InitialBetAdvantageAndItsError) {
  SetThreeCounts();
  ComputeResults();
  // rowShare x handMean x b x n / averageBet: 0.5 x 0.025 x 0.4 + 0.5 x 0.3125 x 1.6
  EXPECT_NEAR(double(sim.initialBetAdvantage), 0.005 + 0.25, 1e-15);
  const double rsv = 0.00625, hmv0 = 19.2375 / 400, hmv1 = 39.03125 / 1600;
  const double v0 = 0.16 * (rsv * hmv0 + 0.25 * hmv0 + 0.025 * 0.025 * rsv);
  const double v1 = 2.56 * (rsv * hmv1 * 1.36 + 0.25 * hmv1 * 1.36 + 0.3125 * 0.3125 * rsv);
  EXPECT_NEAR(double(sim.initialBetAdvantageSe), std::sqrt(v0 + v1), 1e-12);
}

TEST(ComputeResults, SideBetTotalsWeightedByStake) {
  SetThreeCounts();
  sim.overWon[0][0] = 3;
  sim.overLost[0][0] = 1;
  sim.underLost[0][1] = 2;
  sim.betsPlaced[0][0] += 4;  // the over/under stakes, 2 halves each
  sim.overUnderHalves = 2;
  ComputeResults();
  EXPECT_EQ(sim.insuranceNet, (2 * 1 - 3) * 2);
  EXPECT_EQ(sim.insuranceStake, 4 * 2);
  EXPECT_EQ(sim.overNet, 2);
  EXPECT_EQ(sim.overStake, 4);
  EXPECT_EQ(sim.underNet, -2 * 2);
  EXPECT_EQ(sim.underStake, 2 * 2);
}

TEST(ComputeResults, InsuranceOfTwoHalvesWinsTwoAndLosesOne) {
  struct Case {
    Counter won, lost;
    double net;
  };
  for (const Case& c : {Case{1, 0, 2.0}, Case{0, 1, -1.0}}) {
    SetPlainRules();
    sim.minObs = sim.maxObs = 0;
    sim.betUnits[0][0] = 1;
    sim.insuranceHalves = 2;
    sim.betsPlaced[0][0] = 2;  // the hand and the insurance of two halves
    sim.handsPushed[0][0] = 1;
    sim.insuranceWon[0][0] = c.won;
    sim.insuranceLost[0][0] = c.lost;
    ComputeResults();
    EXPECT_EQ(Hands(0, 0), 1);
    EXPECT_DOUBLE_EQ(double(sim.handMean[0][0]), c.net) << "won " << c.won;
  }
}

TEST(ComputeResults, SecondRunGivesIdenticalOutputs) {
  SetThreeCounts();
  ComputeResults();
  const SimState first = sim;
  ComputeResults();
  EXPECT_EQ(sim.roundsObserved, first.roundsObserved);
  EXPECT_EQ(sim.roundsWatched, first.roundsWatched);
  EXPECT_EQ(sim.averageBet, first.averageBet);
  EXPECT_EQ(sim.initialBetAdvantage, first.initialBetAdvantage);
  EXPECT_EQ(sim.initialBetAdvantageSe, first.initialBetAdvantageSe);
  EXPECT_EQ(sim.insuranceNet, first.insuranceNet);
  EXPECT_EQ(sim.insuranceStake, first.insuranceStake);
  for (int k = kMinCount; k <= kMaxCount; ++k) {
    EXPECT_EQ(sim.countShare[k], first.countShare[k]) << k;
    EXPECT_EQ(sim.countShareVar[k], first.countShareVar[k]) << k;
    EXPECT_EQ(sim.countAdvantage[k], first.countAdvantage[k]) << k;
    EXPECT_EQ(sim.countAdvantageVar[k], first.countAdvantageVar[k]) << k;
    for (int r = kRowLo; r <= kRowHi; ++r) {
      EXPECT_EQ(sim.rowShare[r][k], first.rowShare[r][k]);
      EXPECT_EQ(sim.rowShareVar[r][k], first.rowShareVar[r][k]);
      EXPECT_EQ(sim.handMean[r][k], first.handMean[r][k]);
      EXPECT_EQ(sim.handMeanVar[r][k], first.handMeanVar[r][k]);
    }
  }
}

TEST(ComputeResults, NoRoundPlayedStopsAfterTheFirstPass) {
  SetPlainRules();
  sim.minObs = sim.maxObs = 0;
  sim.betUnits[0][0] = 0;
  sim.betsPlaced[0][0] = 7;
  sim.averageBet = 3;  // left over from nothing: cleared, then the computation stops
  sim.insuranceNet = 99;
  ComputeResults();
  EXPECT_EQ(sim.roundsObserved, 7);
  EXPECT_EQ(sim.roundsWatched, 7);
  EXPECT_EQ(RoundsPlayed(), 0);
  EXPECT_EQ(sim.averageBet, 0);
  EXPECT_EQ(sim.insuranceNet, 99);
  EXPECT_EQ(sim.rowShare[0][0], 0);
}

TEST(ComputeResults, ProductsOfStakesAndCountersDoNotWrap) {
  SetPlainRules();
  sim.minObs = sim.maxObs = 0;
  sim.betUnits[0][0] = 200;
  sim.betsPlaced[0][0] = 3000000000LL;
  sim.handsWon[0][0] = 1500000000LL;
  sim.insuranceWon[0][0] = 20000000;
  sim.insuranceLost[0][0] = 0;
  sim.insuranceHalves = 0;
  ComputeResults();
  EXPECT_EQ(sim.roundsObserved, 3000000000LL);
  EXPECT_DOUBLE_EQ(double(sim.averageBet), 200.0);
  EXPECT_EQ(sim.insuranceNet, 2LL * 20000000 * 200);
}

TEST(ComputeResults, CoverRowsAreSummedPerCount) {
  if constexpr (!kCoverBetting) GTEST_SKIP() << "single bet row";
  SetPlainRules();
  sim.minObs = sim.maxObs = 0;
  sim.handsByCount[0] = 1;
  sim.betUnits[-1][0] = 1;
  sim.betUnits[1][0] = 3;
  sim.betsPlaced[-1][0] = 10;
  sim.handsWon[-1][0] = 5;  // net 0
  sim.betsPlaced[1][0] = 30;
  sim.handsWon[1][0] = 18;  // net 18 - 12 = 6
  ComputeResults();
  EXPECT_EQ(RoundsPlayed(), 40);
  EXPECT_DOUBLE_EQ(double(sim.averageBet), (10.0 + 90.0) / 40);
  EXPECT_DOUBLE_EQ(double(sim.rowShare[-1][0]), 0.25);
  EXPECT_DOUBLE_EQ(double(sim.rowShare[1][0]), 0.75);
  EXPECT_FLOAT_EQ(sim.countShare[0], 1.0f);
  EXPECT_DOUBLE_EQ(double(sim.handMean[1][0]), 0.2);
  // (0 x 10 x 1 + 0.2 x 30 x 3) / (10 x 1 + 30 x 3)
  EXPECT_FLOAT_EQ(sim.countAdvantage[0], float(18.0 / 100));
}

}  // namespace
