// The DI-optimal ramp: a small set worked by hand, the exhaustive optimum of small sets, and never
// below the run's own ramp held within the same spread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "results/ramps.h"

namespace {

CountFigures Count(int index, double share, double advantage, double variance, bool hasData = true) {
  CountFigures c;
  c.index = index;
  c.shareDealt = share;
  c.advantage = advantage;
  c.variance = variance;
  c.hasData = hasData;
  return c;
}

// Three counts of variance 1: an even one at 60 %, +1 % at 30 %, +3 % at 10 %.
std::vector<CountFigures> ThreeCounts() {
  return {Count(0, 0.6, 0.0, 1.0), Count(1, 0.3, 0.01, 1.0), Count(2, 0.1, 0.03, 1.0)};
}

double Di(const std::vector<CountFigures>& counts, const std::vector<int>& bets) {
  return RampDi(counts, std::vector<double>(bets.begin(), bets.end())).value_or(-1e300);
}

TEST(ScoreOptimalRamp, ThreeCountsByHand) {
  // 1-8: the even count at 1, +3 % at 8; with those held the best bet at +1 % is
  // A Q / (S W) = 0.003 x 7 / (0.024 x 0.3) = 2.92, and of 2 and 3 the better is 3:
  // DI(1, 2, 8) = 1000 x 0.030 / sqrt(8.2) = 10.4766, DI(1, 3, 8) = 1000 x 0.033 / sqrt(9.7) = 10.5957.
  const auto counts = ThreeCounts();
  EXPECT_EQ(ScoreOptimalRamp(counts, 1, 8), (std::vector<int>{1, 3, 8}));
  EXPECT_NEAR(Di(counts, {1, 3, 8}), 10.5957, 1e-4);
  // Leaving the even count (0-8, or below count 1) frees the other two: bets in the ratio of
  // advantage over variance, 1:3, give DI = 1000 x sqrt(0.3 x 0.01^2 + 0.1 x 0.03^2) = 10.9545,
  // above DI(0, 3, 8) = 1000 x 0.033 / sqrt(9.1) = 10.9393; of 1:3, 2:6 the one that wins more.
  EXPECT_EQ(ScoreOptimalRamp(counts, 0, 8), (std::vector<int>{0, 2, 6}));
  EXPECT_EQ(ScoreOptimalRamp(counts, 1, 8, 1), (std::vector<int>{0, 2, 6}));
  EXPECT_NEAR(Di(counts, {0, 2, 6}), 10.9545, 1e-4);
  // A count with nothing measured keeps the smallest bet.
  auto unmeasured = counts;
  unmeasured.push_back(Count(3, 0.0, 0.0, 0.0, false));
  EXPECT_EQ(ScoreOptimalRamp(unmeasured, 1, 8), (std::vector<int>{1, 3, 8, 1}));
}

// Every whole ramp within lo..hi, its best DI.
double ExhaustiveBest(const std::vector<CountFigures>& counts, int lo, int hi) {
  std::vector<int> bets(counts.size(), lo);
  double best = -1e300;
  while (true) {
    best = std::max(best, Di(counts, bets));
    std::size_t i = 0;
    while (i < bets.size() && bets[i] == hi) bets[i++] = lo;
    if (i == bets.size()) return best;
    ++bets[i];
  }
}

std::vector<CountFigures> RandomCounts(std::mt19937& random, int n) {
  std::uniform_real_distribution<double> share(0.02, 0.4), advantage(-0.02, 0.04), variance(1.1, 1.6),
      correlation(0.3, 0.6);
  std::vector<CountFigures> counts;
  for (int i = 0; i < n; ++i) {
    counts.push_back(Count(i - 2, share(random), advantage(random), variance(random)));
    if (i % 3 == 2) {
      counts.back().spots = 2;
      counts.back().correlation = correlation(random);
    }
  }
  return counts;
}

TEST(ScoreOptimalRamp, FindsTheExhaustiveOptimumOfSmallSets) {
  std::mt19937 random(7);
  const std::pair<int, int> spreads[] = {{1, 6}, {0, 5}, {2, 9}, {1, 12}};
  for (int trial = 0; trial < 40; ++trial) {
    const auto counts = RandomCounts(random, 5);
    const auto [lo, hi] = spreads[trial % 4];
    const std::vector<int> bets = ScoreOptimalRamp(counts, lo, hi);
    for (const int b : bets) {
      EXPECT_GE(b, lo);
      EXPECT_LE(b, hi);
    }
    EXPECT_NEAR(Di(counts, bets), ExhaustiveBest(counts, lo, hi), 1e-9) << "trial " << trial;
  }
}

TEST(ScoreOptimalRamp, NeverBelowTheRunsOwnRampWithinTheSpread) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> bet(1, 16);
  for (int trial = 0; trial < 30; ++trial) {
    const auto counts = RandomCounts(random, 12);
    std::vector<double> run;
    for (std::size_t i = 0; i < counts.size(); ++i) run.push_back(bet(random));
    std::sort(run.begin(), run.end());
    const int lo = 1 + trial % 3, hi = 8 + trial % 5;
    std::vector<int> clipped;
    for (const double b : run) clipped.push_back(std::clamp(int(b), lo, hi));
    const std::vector<int> bets = ScoreOptimalRamp(counts, lo, hi, std::nullopt, {run});
    EXPECT_GE(Di(counts, bets), Di(counts, clipped) - 1e-12) << "trial " << trial;
  }
}

}  // namespace
