// The AC correlation table and the dealer statistics.
#include "report/dealer_statistics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "report_fixture.h"

namespace {

// A correlation between spots needs at least two of them. Counts -1 and 0 have one and read N/A;
// count 1 has two, and its entry of countShareVar is printed unchanged.
TEST(AcCorrelation, OneSpotShowsNotApplicable) {
  SetPlainRules();
  TempDir dir;
  sim.acCorrLow = -1;
  sim.acCorrHigh = 1;
  sim.handsByCount[1] = 2;
  sim.countShareVar[1] = 0.25f;
  const std::string text = WriteReportText(WriteAcCorrelation);
  EXPECT_EQ(text,
            " AC   Corr.Coef.\r\n\r\n"
            " -1      N/A\r\n"
            "  0      N/A\r\n"
            "  1     0.2500\r\n"
            "\r\n\r\n");
}

// acCorrLow and acCorrHigh are whole counts, 1 to 2, which are indexes 2 to 4 in half counts. The
// two spots are set at index 3, so the value must appear in the 1.50 row.
TEST(AcCorrelation, TwoPerCount) {
  SetPlainRules();
  TempDir dir;
  sim.acMult = 2;
  sim.minObs = -6;
  sim.maxObs = 6;
  sim.acCorrLow = 1;
  sim.acCorrHigh = 2;
  sim.handsByCount[3] = 2;
  sim.countShareVar[3] = -0.125f;
  const auto lines = WriteReportLines(WriteAcCorrelation);
  EXPECT_EQ(lines[0], "  AC   Corr.Coef.");
  EXPECT_EQ(lines[2], "  1.00     N/A");
  EXPECT_EQ(lines[3], "  1.50    -0.1250");
  EXPECT_EQ(lines[4], "  2.00     N/A");
  EXPECT_EQ(lines[5], "");
}

// The counters for up cards 2, 10 and ace, the hand sizes and the hit cards each add up to 100, so
// most expected percentages are the counters themselves. Up card 7 has 7 hands to show a real
// division, and the other up cards stay empty.
class DealerStatistics : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlainRules();
    auto& f = sim.dealerFinal;
    for (int t = 17; t <= 21; ++t) f[2][t] = 10;
    f[2][22] = 25;
    f[2][23] = 25;  // busts of 23 and more count with 22
    f[10][17] = f[10][18] = f[10][19] = f[10][21] = 5;
    f[10][20] = 40;
    f[10][26] = 20;
    // Blackjacks are kept apart from the final totals but belong to the line's sum: 60 hands from
    // 17 to 21, 20 busts and 20 blackjacks make 100.
    sim.dealerBjTenUp = 20;
    for (int t = 17; t <= 21; ++t) f[11][t] = 10;
    f[11][24] = 20;
    sim.dealerBjAceUp = 30;
    f[7][17] = 1;
    f[7][18] = 2;
    f[7][22] = 4;
    sim.dealerHandSize[2] = 50;
    sim.dealerHandSize[3] = 30;
    sim.dealerHandSize[4] = 15;
    sim.dealerHandSize[5] = 4;
    sim.dealerHandSize[11] = 1;  // counts in the total, has no column
    const int hits[] = {10, 10, 10, 5, 5, 5, 5, 5, 40, 5};
    for (int v = 2; v <= 11; ++v) sim.dealerHitCards[v] = hits[v - 2];
  }
  TempDir dir;
};

TEST_F(DealerStatistics, AllLines) {
  const Counter bustsBefore = sim.dealerFinal[2][23];
  const std::string text = WriteReportText(WriteDealerStatistics);
  // The line of an up card without hands. The dashes stand in the BJ column for up cards 2 to 9,
  // since a blackjack takes a ten and an ace.
  const std::string zero = "   0.0000   0.0000   0.0000   0.0000   0.0000     --     0.0000";
  const std::vector<std::string> expected = {
      "                D E A L E R S   S T A T I S T I C S",
      "",
      "Up card    17       18       19       20       21       BJ      Bust",
      "",
      "   2    10.0000  10.0000  10.0000  10.0000  10.0000     --    50.0000",
      "   3  " + zero,
      "   4  " + zero,
      "   5  " + zero,
      "   6  " + zero,
      // 1, 2, 0, 0, 0 and 4 busts of 7
      "   7    14.2857  28.5714   0.0000   0.0000   0.0000     --    57.1429",
      "   8  " + zero,
      "   9  " + zero,
      "  10     5.0000   5.0000   5.0000  40.0000   5.0000  20.0000  20.0000",
      " ace    10.0000  10.0000  10.0000  10.0000  10.0000  30.0000  20.0000",
      "",
      "",
      "How many cards the dealer ends up with (percentage distribution):",
      "",
      "Cards:    2       3       4       5       6       7       8       9       10",
      "Perc.: 50.0000 30.0000 15.0000  4.0000  0.0000  0.0000  0.0000  0.0000  0.0000",
      "",
      "Dealer's additional hits (percentage):",
      "",
      "Card:    2      3      4      5      6      7      8      9      10     ace",
      "Perc.: 10.0000 10.0000 10.0000  5.0000  5.0000  5.0000  5.0000  5.0000 40.0000  5.0000",
  };
  EXPECT_EQ(SplitReportLines(text), expected);
  EXPECT_NE(text.substr(text.size() - 2), "\r\n");  // the last line is left open
  EXPECT_EQ(sim.dealerFinal[2][23], bustsBefore);   // the counters are left as they were
  EXPECT_EQ(sim.dealerFinal[2][22], 25);
}

// Uneven counts, so that the shares have to be rounded. The 20 busts at 26 from SetUp are still
// there: 63 + 17 + 20 + 19 = 119 hands.
TEST_F(DealerStatistics, SharesOfALineAddUpToOneHundred) {
  auto& f = sim.dealerFinal;
  const int counts[] = {7, 13, 29, 3, 11};
  for (int t = 17; t <= 21; ++t) f[10][t] = counts[t - 17];
  f[10][22] = 17;
  sim.dealerBjTenUp = 19;
  const auto lines = WriteReportLines(WriteDealerStatistics);
  std::istringstream fields(lines[12].substr(6));
  double sum = 0, share = 0;
  int columns = 0;
  while (fields >> share) {
    sum += share;
    ++columns;
  }
  EXPECT_EQ(columns, 7);
  // Four decimals put each of the seven shares off by at most 0.00005.
  EXPECT_NEAR(sum, 100.0, 7 * 0.00005);
}

TEST_F(DealerStatistics, NoDealerHandsAtAllGivesZeros) {
  // Called again to clear the counters that SetUp has just filled.
  SetPlainRules();
  const auto lines = WriteReportLines(WriteDealerStatistics);
  EXPECT_EQ(lines[19], "Perc.:  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000");
  EXPECT_EQ(lines[24], "Perc.:  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000  0.0000");
}

}  // namespace
