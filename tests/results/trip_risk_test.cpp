// Trip figures against the closed forms worked by hand (Phi(-1.96) = 0.0249979, Phi(-2) =
// 0.0227501, Phi(0) = 0.5, Phi(1) = 0.8413447, e^-2 = 0.1353353, e^2 = 7.3890561).
#include <gtest/gtest.h>

#include <cmath>

#include "results/trip_risk.h"

namespace {

TEST(TripRisk, RiskOfRuinWithinATrip) {
  // No drift: 2 Phi(-B / (S sqrt N)); B = 19.6, S = 1, N = 100: 2 Phi(-1.96).
  EXPECT_NEAR(*TripRiskOfRuin(0, 1, 19.6, 100), 0.0499958, 1e-6);
  // W = 0.1, S = 1, B = 10, N = 100: Phi(-2) + e^-2 Phi(0) = 0.0227501 + 0.0676676.
  EXPECT_NEAR(*TripRiskOfRuin(0.1, 1, 10, 100), 0.0904177, 1e-6);
  // A losing game, W = -0.1: Phi(0) + e^2 Phi(-2) = 0.5 + 0.1681011.
  EXPECT_NEAR(*TripRiskOfRuin(-0.1, 1, 10, 100), 0.6681011, 1e-6);
  // A long trip tends to the risk of unlimited play, e^-2; a very long losing one to ruin.
  EXPECT_NEAR(*TripRiskOfRuin(0.1, 1, 10, 1e8), 0.1353353, 1e-6);
  EXPECT_NEAR(*TripRiskOfRuin(-0.1, 1, 1000, 1e7), 1.0, 1e-9);
  EXPECT_EQ(*TripRiskOfRuin(0.1, 1, 10, 0), 0.0);
}

TEST(TripRisk, AheadAndGoal) {
  EXPECT_NEAR(*ChanceAhead(0.1, 1, 100), 0.8413447, 1e-6);  // Phi(1)
  EXPECT_NEAR(*ChanceAhead(0, 1.2, 500), 0.5, 1e-12);
  EXPECT_NEAR(*ChanceOfGoalBeforeRuin(0, 1, 10, 30), 0.25, 1e-12);  // B / (B + G)
  // W = 0.1, S = 1, B = G = 10: (1 - e^-2) / (1 - e^-4) = 1 / (1 + e^-2).
  EXPECT_NEAR(*ChanceOfGoalBeforeRuin(0.1, 1, 10, 10), 0.8807971, 1e-6);
  // Losing by as much: (1 - e^2) / (1 - e^4) = 1 / (1 + e^2); far beyond, e^(-2 W G / S^2) small.
  EXPECT_NEAR(*ChanceOfGoalBeforeRuin(-0.1, 1, 10, 10), 0.1192029, 1e-6);
  EXPECT_NEAR(*ChanceOfGoalBeforeRuin(-0.1, 1, 5000, 10), std::exp(-2.0), 1e-6);
}

TEST(TripRisk, FiguresThatCannotBeFormed) {
  EXPECT_FALSE(TripRiskOfRuin(0.1, 0, 10, 100));
  EXPECT_FALSE(TripRiskOfRuin(0.1, 1, -1, 100));
  EXPECT_FALSE(TripRiskOfRuin(NAN, 1, 10, 100));
  EXPECT_FALSE(ChanceAhead(0.1, 1, 0));
  EXPECT_FALSE(ChanceOfGoalBeforeRuin(0.1, 1, 10, -5));
}

TEST(TripRisk, WatchedRoundsPerRoundDealt) {
  // Half the rounds played at W = 0.1, S = 1: W' = 0.05, S'^2 = 0.5 x 1.01 - 0.0025 = 0.5025.
  const RoundFigures f = PerRoundDealt(0.1, 1, 0.5);
  EXPECT_NEAR(f.win, 0.05, 1e-12);
  EXPECT_NEAR(f.sd, std::sqrt(0.5025), 1e-12);
}

}  // namespace
