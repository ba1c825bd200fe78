// The results banner, the count statistics table and the main statistics, from counters and results
// set by hand.
#include "report/count_statistics.h"

#include <gtest/gtest.h>

#include "report/results.h"
#include "report_fixture.h"

namespace {

// The table's lines after the heading's empty line, one per count from minObs.
std::vector<std::string> TableRows(const std::vector<std::string>& lines) {
  // The title is followed by two empty lines and then the column headings, so + 3 lands on those
  // headings and + 2 more on the first row.
  const int heading = FindLine(lines, "COUNT STATISTICS:") + 3;
  return std::vector<std::string>(lines.begin() + heading + 2, lines.end());
}

// The counts run from -3 to 12, so a row's index is its count plus 3: rows[0] is -3, rows[3] is 0,
// rows[8] is 5 and rows[15] is 12. A new minObs shifts all of these.
class CountTable : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlainRules();
    sim.minObs = -3;
    sim.maxObs = 12;
    sim.startCount = 0;
    // 10 rounds at -3 and 190 at 12 make up the 200.
    sim.roundsObserved = 200;
    // Count -3: 5% of the rounds, share 5% with standard error 2%, advantage -1.25%, one spot.
    sim.roundsAtCount[-3] = 10;
    sim.countShare[-3] = 0.05f;
    sim.countShareVar[-3] = 0.0004f;
    sim.countAdvantage[-3] = -0.0125f;
    // This is the variance of the mean, so the printed error is its root, 4%. Multiplied by the 25
    // bets it gives the variance of one hand, 0.04, and so 0.2000 under SDROUND.
    sim.countAdvantageVar[-3] = 0.0016f;
    sim.betsPlaced[0][-3] = 25;
    // Count -2 and 5: advantages of 25%, below and above the start count.
    sim.countAdvantage[-2] = 0.25f;
    // Both advantages are beyond the 16% that the column shows at most. They have the same
    // positive sign on purpose: the printed sign follows the side of startCount, so -2 reads
    // -16.000 and 5 reads 16.000.
    sim.countAdvantage[5] = 0.25f;
    // Count 12: the other 95% of the rounds dealt, every round played there, three spots,
    // advantage 25%.
    sim.roundsAtCount[12] = 190;
    sim.countShare[12] = 1.0f;
    sim.countShareVar[12] = 0.0f;
    sim.countAdvantage[12] = 0.25f;
    sim.countAdvantageVar[12] = 0.0004f;
    sim.handsByCount[12] = 3;
    sim.betsPlaced[0][12] = 900;
    // Used for the correlation between spots: 360 / 4 / 900 is 0.1 per bet, and the advantage and
    // the spread of a hand at 12 turn that into about 0.66.
    sim.spotCovariance[12] = 360;
  }
  TempDir dir;
};

TEST_F(CountTable, BannerAndHeading) {
  const auto lines = WriteReportLines(WriteCountStatistics);
  const std::vector<std::string> expected = {"",
                                             "",
                                             std::string(78, '*'),
                                             "",
                                             "",
                                             "* * * * * * * * * * * * * * * * * * * * ",
                                             "* S I M U L A T I O N   R E S U L T S *",
                                             "* * * * * * * * * * * * * * * * * * * * ",
                                             "",
                                             std::string(78, '-'),
                                             "",
                                             "COUNT STATISTICS:",
                                             "",
                                             "",
                                             " TC  PERCEN    AC    PERCEN   ST.ERR.   ADVANT  ST.ERR.  SDROUND  ACTION",
                                             ""};
  // The loop below indexes lines by the expected size, so a shorter report has to stop the test
  // here.
  ASSERT_GE(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
  EXPECT_EQ(TableRows(lines).size(), 16u);
}

// The rows stand for the cases of the layout: an ordinary count, empty counts on both sides of the
// start count, an empty one at it, and a count of 12 with three spots.
TEST_F(CountTable, RowLayouts) {
  const std::string text = WriteReportText(WriteCountStatistics);
  EXPECT_NE(text.substr(text.size() - 2), "\r\n");  // the last row is ended by the next section
  const auto rows = TableRows(SplitReportLines(text));
  ASSERT_EQ(rows.size(), 16u);
  // 10 of 200 rounds are 5%, the roots of 0.0004 and 0.0016 give errors of 2% and 4%, and 25 bets
  // in 10 rounds give an action of 2.5.
  EXPECT_EQ(rows[0], " -3  5.0000   -3.00  5.00000  2.000000  -1.250   4.0000  0.2000  2.5000");
  EXPECT_EQ(rows[1], " -2  0.0000   -2.00  0.00000  0.000000 -16.000   0.0000  0.0000  1.0000");
  // A count without rounds shows an action of 1.0000, while its shares and errors are 0.
  EXPECT_EQ(rows[3], "  0  0.0000    0.00  0.00000  0.000000   0.000   0.0000  0.0000  1.0000");
  EXPECT_EQ(rows[8], "  5  0.0000    5.00  0.00000  0.000000  16.000   0.0000  0.0000  1.0000");
  // Every round played at 12: the adjusted share reads 100; three spots widen the error by
  // sqrt(1.72); 900 bets in 190 rounds.
  EXPECT_EQ(rows[15], "12 95.0000  12.00 100.0000  0.000000  16.000   2.6230  0.6000  4.7368");
}

// With count -3 emptied, 190 rounds remain while roundsObserved is still 200. The 100 shows that
// the share is taken of the sum of roundsAtCount: 190 / 190, not 190 / 200. It is printed with
// three decimals, so it is as wide as 95.0000.
TEST_F(CountTable, EveryRoundDealtAtOneCountReads100) {
  sim.roundsAtCount[-3] = 0;
  const auto rows = TableRows(WriteReportLines(WriteCountStatistics));
  EXPECT_EQ(rows[15].substr(0, 10), "12 100.000");
  EXPECT_EQ(rows[0].substr(0, 11), " -3  0.0000");
}

// Writing the table changes sim: after the share errors are printed, the entries of countShareVar
// are overwritten with the correlation between spots. WriteAcCorrelation prints that same array,
// so it depends on this table having been written first. The results are about 0.66 at 12 and
// -0.0039 at -3; a correlation may be negative.
TEST_F(CountTable, SpotCorrelationReplacesTheShareVariance) {
  WriteReportText(WriteCountStatistics);
  // ((360 / 4 / 900) x 3 - 0.25^2) / 0.6^2
  EXPECT_NEAR(sim.countShareVar[12], (0.3 - 0.0625) / 0.36, 1e-5);
  // ((0 / 4 / 25) x 1 - 0.0125^2) / 0.2^2
  EXPECT_NEAR(sim.countShareVar[-3], -0.00015625 / 0.04, 1e-6);
  // No spread of a hand at 0: the share variance stays.
  EXPECT_EQ(sim.countShareVar[0], 0.0f);
}

// Rounding can push a variance slightly below zero, and its root is printed as the share error.
// The entry itself is corrected too, which can be seen because the zero advantage variance keeps
// the correlation from replacing it.
TEST_F(CountTable, NegativeShareVarianceIsSetToZero) {
  sim.countShareVar[-3] = -0.5f;
  sim.countAdvantageVar[-3] = 0;  // no spread: the entry is not replaced afterwards
  const auto rows = TableRows(WriteReportLines(WriteCountStatistics));
  EXPECT_EQ(rows[0].substr(0, 38), " -3  5.0000   -3.00  5.00000  0.000000");
  EXPECT_EQ(sim.countShareVar[-3], 0.0f);
}

// A counter who only watches below +1: 100 rounds dealt, 30 at -1 and 50 at 0 watched, 20 at +1
// played. The true-count shares are of all 100 rounds dealt, not of the 20 played.
TEST(CountTableBackCounting, TrueCountSharesAreOfAllRoundsDealt) {
  SetPlainRules();
  TempDir dir;
  sim.minObs = -1;
  sim.maxObs = 1;
  // No hands at a count means that the counter only watches there.
  sim.handsByCount[-1] = 0;
  sim.handsByCount[0] = 0;
  sim.handsByCount[1] = 1;
  sim.roundsAtCount[-1] = 30;
  sim.roundsAtCount[0] = 50;
  sim.roundsAtCount[1] = 20;
  // Taking the shares of these 20 rounds would give 150% at -1 and 250% at 0.
  sim.roundsObserved = 20;
  const auto rows = TableRows(WriteReportLines(WriteCountStatistics));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].substr(0, 11), " -1 30.0000");
  EXPECT_EQ(rows[1].substr(0, 11), "  0 50.0000");
  EXPECT_EQ(rows[2].substr(0, 11), "  1 20.0000");
}

// The limits are in half counts, so -3 to 3 gives seven rows from -1.50 to 1.50. Both count
// columns are divided by acMult.
TEST(CountTableTwoPerCount, AdjustedCountsWithTwoDecimals) {
  SetPlainRules();
  TempDir dir;
  sim.acMult = 2;
  sim.minObs = -3;
  sim.maxObs = 3;
  sim.roundsObserved = 10;
  const auto lines = WriteReportLines(WriteCountStatistics);
  EXPECT_TRUE(HasLine(lines, "  TC    PERCEN    AC    PERCEN   ST.ERR.   ADVANT  ST.ERR.  SDROUND  ACTION"));
  const auto rows = TableRows(lines);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0], " -1.50  0.0000   -1.50  0.00000  0.000000   0.000   0.0000  0.0000  1.0000");
  EXPECT_EQ(rows[6], "  1.50  0.0000    1.50  0.00000  0.000000   0.000   0.0000  0.0000  1.0000");
}

// One tracked count, one spot, bet 2 sub-units with unitMult 2: one betting unit per round.
class MainStatistics : public ::testing::Test {
 protected:
  // Small round numbers keep the expected lines within reach of hand calculation. Amounts are in
  // sub-units, and unitMult turns two of them into one betting unit when they are printed.
  void SetUp() override {
    SetPlainRules();
    sim.minObs = sim.maxObs = 0;
    sim.unitMult = 2;
    sim.betUnits[0][0] = 2;
    sim.betsPlaced[0][0] = 100;
    sim.roundsObserved = 100;
    sim.roundsAtCount[0] = 100;
    sim.rowShare[0][0] = 1;
    sim.countShare[0] = 1;
    sim.countAdvantage[0] = 0.01f;
    // Times 100 bets this is a variance of 0.01 per hand, a spread of 0.1. Over 100,000 rounds it
    // gives the estimated std. of sqrt(100000 x 0.01) = 31.62.
    sim.countAdvantageVar[0] = 0.0001f;
    sim.averageBet = 2;
    sim.initialBetAdvantage = 0.01L;
    sim.initialBetAdvantageSe = 0.001L;
    // Three of four sessions are 75%, with an error of 100 x sqrt(0.75 x 0.25 / 4) = 21.650635%.
    sim.sessionsWon = 3;
    sim.session = 4;
    sim.startBank = 100;
    sim.aimBank = 200;
    sim.sessionResultSum = 7;
    // Adds half a sub-unit to the sum of 7. The 7.5 sub-units are 3.75 betting units in the
    // surplus line.
    sim.sessionResultHalf = true;
    sim.insuranceNet = -4;
    // Insurance is counted in half bets, so net -4 and stake 10 stand for -2 and 5 sub-units. The
    // contribution is -2 / 200 = -1%. To the total it is the advantage with insurance less that
    // without: 207.5 / 200 - 209.5 / 195 = -3.6859%.
    sim.insuranceStake = 10;
    sim.shoesPlayed = 10;
    // 2 of 10 shoes are 20%, with an error of 100 x sqrt(0.2 x 0.8 / 10) = 12.64911%.
    sim.shoesLeftOnCount = 2;
  }
  std::vector<std::string> MainLines() {
    // Both sections go into one report because the count table leaves its last row open. The main
    // statistics end that row before their rule, which is why the third line above the title is
    // empty.
    const auto lines = WriteReportLines([] {
      WriteCountStatistics();
      WriteMainStatistics();
    });
    const int at = FindLine(lines, "MAIN STATISTICS:");
    EXPECT_GE(at, 3);
    EXPECT_EQ(lines[at - 1], "");
    EXPECT_EQ(lines[at - 2], std::string(78, '-'));
    EXPECT_EQ(lines[at - 3], "");
    return std::vector<std::string>(lines.begin() + at, lines.end());
  }
  TempDir dir;
};

TEST_F(MainStatistics, AllLines) {
  // N = 3 x 200 - 4 x 100 + 7.5 = 207.5 sub-units; W = 100 bets x 2 = 200 sub-units; RMS = 2;
  // varPerRound = (0.1 / 2)^2 x 4 = 0.01.
  const std::vector<std::string> expected = {
      "MAIN STATISTICS:",
      "",
      "",
      "Number of winnings:          3",
      "Number of losses:            1",
      "Number of sessions:          4",
      "",
      "Sessions won:                75.0000%, St.Err. 21.650635% ",
      "",
      "Initial bet advantage:       1.00000%, St.Err. 0.100000%",
      "",
      "Advantage per total bets:    103.75000%",
      "",
      std::string(kCoverBetting ? "Estim. payoff after 100,000 rounds is " : "Estim. payoff per 100,000 rounds played is ") +
          "1000.00, with estim. std. 31.62",
      "",
      "Average st.dev. per round:   0.10000",
      "",
      "Av. std. per round per unit: 0.10000",
      "",
      "Average bet per round:       1.000000 ",
      "",
      "Average bet total:           1.000000 ",
      "",
      "Surplus bank:                3.75",
      "",
      "Insurance contribution:     -1.00000%",
      "Insurance contrib. to ATB:  -3.68590%",
      "",
      "Number of shoes played:      10  ",
      "",
      "Number of dropouts:          2",
      "",
      "Percentage of dropouts:      20.0000%, St.Err. 12.64911%",
      "",
      "Number of rounds played:     100",
  };
  EXPECT_EQ(MainLines(), expected);
}

// The number of decimals follows the amount: 7.5 needs one, and without the half the 7 has no
// decimal point at all.
TEST_F(MainStatistics, SurplusBankInWholeUnits) {
  sim.unitMult = 1;
  EXPECT_TRUE(HasLine(MainLines(), "Surplus bank:                7.5"));
  sim.sessionResultHalf = false;
  EXPECT_TRUE(HasLine(MainLines(), "Surplus bank:                7"));
}

TEST_F(MainStatistics, WatchedRoundsAddTheObservedLines) {
  // The 25 watched rounds are part of the 125, so 100 played rounds remain and the figures per
  // round played stay as they were.
  sim.roundsObserved = 125;
  sim.roundsWatched = 25;
  const auto lines = MainLines();
  // The payoff line is found by going back from the st.dev. line, as its own wording changes with
  // kCoverBetting. The observed line and its empty line make the distance 4 instead of 2.
  const int payoff = FindLine(lines, "Average st.dev. per round:   0.10000") - 4;
  ASSERT_GE(payoff, 0);
  EXPECT_EQ(lines[payoff + 1], "");
  // w = 1 - 25 / 125 = 0.8
  EXPECT_EQ(lines[payoff + 2], "Estim. payoff per 100,000 rounds observed is 800.00, with estim. std. 28.28");
  EXPECT_EQ(lines.back(), "Number of rounds observed:   125");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines[lines.size() - 3], "Number of rounds played:     100");
}

// Two halves make a side bet a whole one, so net and stake count in full here, while insurance
// counts at half. Each contribution to the total takes out its own bet alone: 207.5 - 6 over 200 -
// 20 for over, 207.5 + 3 over 200 - 10 for under.
TEST_F(MainStatistics, OverAndUnderContributions) {
  sim.overUnderOn = true;
  sim.overUnderHalves = 2;
  sim.overNet = 6;
  sim.overStake = 20;
  sim.underNet = -3;
  sim.underStake = 10;
  const auto lines = MainLines();
  const int at = FindLine(lines, "Insurance contrib. to ATB:  -3.68590%");
  ASSERT_GE(at, 0);
  const std::vector<std::string> expected = {
      "Insurance contrib. to ATB:  -3.68590%",
      "",
      "Over contribution:           3.00000%",   // (2 x 6 / 2) / 100 / 2
      "Over contribution to ATB:    -8.19444%",  // (207.5 / 200 - 201.5 / 180) x 100, after Y's blank
      "",
      "Under contribution:         -1.50000%",   // (2 x -3 / 2) / 100 / 2
      "Under contribution to ATB:  -7.03947%",   // (207.5 / 200 - 210.5 / 190) x 100
      "",
      "Number of shoes played:      10  ",
  };
  ASSERT_GE(lines.size(), std::size_t(at) + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[at + i], expected[i]) << i;
}

TEST_F(MainStatistics, WithoutOverUnderOnlyInsuranceLinesStandBeforeTheShoes) {
  const auto lines = MainLines();
  const int at = FindLine(lines, "Surplus bank:                3.75");
  ASSERT_GE(at, 0);
  // An empty line, the two insurance lines and another empty line stand between, so the shoes come
  // fifth.
  EXPECT_EQ(lines[at + 5], "Number of shoes played:      10  ");
}

}  // namespace
