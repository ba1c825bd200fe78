// The additional statistics by count, insurance and over/under by true count, and the overall
// percentages, from counters set by hand.
#include "report/additional_statistics.h"

#include <gtest/gtest.h>

#include "report/results.h"
#include "report_fixture.h"

namespace {

// Lines from the additional-statistics heading on.
std::vector<std::string> FromHeading(const std::vector<std::string>& lines) {
  const int at = FindLine(lines, "ADDITIONAL STATISTICS:");
  EXPECT_GE(at, 0);
  return std::vector<std::string>(lines.begin() + at, lines.end());
}

// Two hand-filled counts carry the tests: count 0 has some of each kind of play, count 1 has plain
// spots. Count -1 is left empty, so its row shows what the tables print when there is nothing to
// divide by.
class AdditionalTables : public ::testing::Test {
 protected:
  // sim is not a member of the fixture and outlives each test. SetPlainRules therefore comes
  // first, and the values below are laid over what it leaves.
  void SetUp() override {
    SetPlainRules();
    sim.acCorrLow = -1;
    sim.acCorrHigh = 1;
    sim.insuranceIndex = 99;  // no insurance table
    sim.betUnits[0][0] = 1;
    sim.betUnits[0][1] = 1;
    // Count 0: 100 spots, 4 splits, 4 hard and 2 soft doubles, 8 insured (half a bet each).
    sim.betsPlaced[0][0] = 114;
    // The 114 bets set for count 0 are stakes, not spots: 100 spots, plus 4 for splits, 4 for hard
    // doubles, 2 for soft doubles and 8 / 2 for insurance. The tables have to take these extras
    // off again to get back to 100. Change one of the counters here and 114 must change with it.
    sim.splits[0][0] = 4;
    sim.hardDoubles[0][0] = 4;
    sim.softDoubles[0][0] = 2;
    sim.blackjacksPaid[0][0] = 4;
    // Pushed blackjacks count as blackjacks too: 4 paid and 1 pushed make the 5 in 100 of the
    // BLJACK column.
    sim.blackjackPushes[0][0] = 1;
    // Pushes are measured against hands after splitting, 100 spots + 4 splits = 104, so 13 give
    // exactly 12.5%.
    sim.handsPushed[0][0] = 13;
    sim.surrenders[0][0] = 3;
    // A won insurance bet pays two to one. Two wins bring 4 and six losses cost 6, hence (4 - 6) /
    // 8 = -25%.
    sim.insuranceWon[0][0] = 2;
    sim.insuranceLost[0][0] = 6;
    // Count 1: 50 plain spots.
    sim.betsPlaced[0][1] = 50;
  }
  TempDir dir;
};

// The columns do not share one divisor. Blackjacks, surrenders and insurance are per spot (100),
// pushes, doubles and splits per hand after splitting (104), and ACDIST is the count's part of the
// stakes, 114 / 164.
TEST_F(AdditionalTables, RowsByAdjustedCount) {
  const auto lines = FromHeading(WriteReportLines(WriteAdditionalStatistics));
  const std::vector<std::string> expected = {
      "ADDITIONAL STATISTICS:",
      "",
      "",
      " AC  BLJACK  PUSH  HDOUBL SDOUBL  SPLIT SURREN  INSUR  INSADV  ACDIST",
      "",
      " -1   0.000  0.000  0.000  0.000  0.000  0.000  0.000   0.000   0.000",
      // 5/100, 13/104, 4/104, 2/104, 4/104, 3/100, 8/100, (4 - 6) / 8, 114/164
      "  0   5.000 12.500  3.846  1.923  3.846  3.000  8.000 -25.000  69.512",
      "  1   0.000  0.000  0.000  0.000  0.000  0.000  0.000   0.000  30.488",
  };
  EXPECT_EQ(lines, expected);
}

// With acMult 2 the counters are indexed in half counts while acCorrLow and acCorrHigh stay in
// whole ones. The range -1 to 0 thus covers indexes -2, -1 and 0, printed as -1.00, -0.50 and
// 0.00.
TEST_F(AdditionalTables, TwoPerCountShowsTrueCountsAndShiftedHeadings) {
  sim.acMult = 2;
  sim.acCorrLow = -1;
  sim.acCorrHigh = 0;
  sim.minObs = -2;
  sim.maxObs = 2;
  sim.insuranceIndex = -1;
  sim.overUnderOn = true;
  const auto lines = FromHeading(WriteReportLines(WriteAdditionalStatistics));
  // The count label needs two more decimals and a point, so the heading moves right to stay over
  // its columns.
  EXPECT_EQ(lines[3], "   AC  BLJACK  PUSH  HDOUBL SDOUBL  SPLIT SURREN  INSUR  INSADV  ACDIST");
  EXPECT_EQ(lines[5].substr(0, 6), " -1.00");
  EXPECT_EQ(lines[6].substr(0, 6), " -0.50");
  // Index 0 is the same under both scales, so the 5% blackjacks set for count 0 must turn up in
  // the 0.00 row.
  EXPECT_EQ(lines[7].substr(0, 13), "  0.00  5.000");
  // The heading of the insurance table depends on kCoverBetting, so the expected text is put
  // together from it and the test holds for both settings.
  EXPECT_TRUE(HasLine(lines, (kCoverBetting ? std::string(" TC  ") : std::string(" InsTC  ")) + "INSUR  INSADV  ST.ERR."));
  EXPECT_TRUE(HasLine(lines, "  TC   OVER ADV  ST.ERR.  UND.ADV  ST.ERR."));
  // Three figures after the count mark a row of the insurance table. The row with four figures,
  // checked next, belongs to the over/under table.
  EXPECT_TRUE(HasLine(lines, " -0.50  0.000   0.000   0.000"));
  EXPECT_TRUE(HasLine(lines, " -0.50   0.000    0.000    0.000    0.000"));
}

// The insurance table runs from acMult x (INSURANCE / INSDIVIDE) to acMult x acCorrHigh.
class InsuranceTable : public ::testing::Test {
 protected:
  // Count 3 has two spots and count 4 one, so a share taken per round instead of per hand would
  // show up as a wrong figure at 3.
  void SetUp() override {
    SetPlainRules();
    sim.minObs = -6;
    sim.maxObs = 6;
    sim.acCorrLow = 0;
    sim.insuranceIndex = 3;
    sim.insuranceDivisor = 1;
    sim.handsByCount[3] = 2;
    // Ten rounds with two spots make 20 hands, in step with handsByPostDeal below. Keep the two in
    // step, or the share will depend on which source the table takes.
    sim.postDealFreq[3] = 10;
    sim.insuranceWonByCount[3] = 1;
    sim.insuranceLostByCount[3] = 3;
    sim.postDealFreq[4] = 10;
    sim.insuranceLostByCount[4] = 5;
    // The counter's hands dealt at those post-deal counts: two spots in each of the ten rounds at 3,
    // one in each at 4.
    sim.handsByPostDeal[3] = 20;
    sim.handsByPostDeal[4] = 10;
  }
  std::string Heading() const { return std::string(kCoverBetting ? "TC " : "InsTC ") + "INSUR  INSADV  ST.ERR."; }
  TempDir dir;
};

// The table starts at 3 / 1 = 3 and goes on to acCorrHigh. Counts 5 and 6 have no counters at all,
// and their rows must still appear, filled with zeros.
TEST_F(InsuranceTable, RowsFromTheInsuranceIndex) {
  sim.acCorrHigh = 6;
  const std::string text = WriteReportText(WriteAdditionalStatistics);
  const auto lines = SplitReportLines(text);
  const int at = FindLine(lines, Heading());
  // The lines up to three places before the heading are read next, so a missing heading has to
  // stop the test here.
  ASSERT_GE(at, 3);
  EXPECT_EQ(lines[at - 1], "");
  EXPECT_EQ(lines[at - 2], "");
  EXPECT_EQ(lines[at - 3].substr(0, 4), "  6 ");  // the last row of the table above
  const std::vector<std::string> expected = {
      Heading(),
      "",
      // 4 of 20 hands insured; (2 - 3) / 4; 150 x sqrt(0.25 x 0.75 / 4)
      "  3  20.000 -25.000  32.476",
      "  4  50.000 -100.000   0.000",
      "  5   0.000   0.000   0.000",
      "  6   0.000   0.000   0.000",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + at, lines.end()), expected);
  // SplitReportLines gives the same lines whether or not the last one is ended, so the closing
  // line end is checked on the raw text.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// Start and end both at 3 give one row: heading, empty line, row. With the end at 2 the range is
// empty and the heading must go too, leaving the adjusted-count row for 2 as the last line.
TEST_F(InsuranceTable, SingleRowAndNoRows) {
  sim.acCorrHigh = 3;
  auto lines = WriteReportLines(WriteAdditionalStatistics);
  int at = FindLine(lines, Heading());
  ASSERT_GE(at, 0);
  EXPECT_EQ(int(lines.size()), at + 3);
  EXPECT_EQ(lines.back(), "  3  20.000 -25.000  32.476");

  sim.acCorrHigh = 2;
  const std::string text = WriteReportText(WriteAdditionalStatistics);
  lines = SplitReportLines(text);
  EXPECT_EQ(FindLine(lines, Heading()), -1);
  EXPECT_EQ(lines.back().substr(0, 4), "  2 ");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

// At 4 the counter played one spot in 8 of the 10 rounds dealt and only watched the other two: the
// share is of the 8 hands dealt to him.
TEST_F(InsuranceTable, ShareIsOfTheCountersHandsDealtAtTheCount) {
  sim.acCorrHigh = 4;
  sim.handsByPostDeal[4] = 8;
  const auto lines = WriteReportLines(WriteAdditionalStatistics);
  EXPECT_EQ(lines.back().substr(0, 11), "  4  62.500");
  // A run resumed from a file without those hands falls back to the spots of the count in every round.
  sim.handsByPostDealKnown = false;
  // handsByPostDeal[4] still holds 8 here, so it is the flag that switches the divisor: 5 insured
  // of 10 rounds x 1 spot is 50%, where 5 of 8 was 62.5%.
  EXPECT_EQ(WriteReportLines(WriteAdditionalStatistics).back().substr(0, 11), "  4  50.000");
}

// -3 / 2 is -1.5 and must become -1, giving the two rows -1 and 0. Rounding down would start at -2
// and add a third row.
TEST_F(InsuranceTable, IndexIsTruncatedTowardZero) {
  sim.insuranceIndex = -3;
  sim.insuranceDivisor = 2;
  sim.acCorrHigh = 0;
  const auto lines = WriteReportLines(WriteAdditionalStatistics);
  const int at = FindLine(lines, Heading());
  ASSERT_GE(at, 0);
  ASSERT_EQ(int(lines.size()), at + 4);
  EXPECT_EQ(lines[at + 2].substr(0, 4), " -1 ");
  EXPECT_EQ(lines[at + 3].substr(0, 4), "  0 ");
}

// The two sides are filled at different counts, over at 0 and under at 1, so swapped columns or a
// count off by one would show. Four lost bets out of four give -100% with no spread, hence the
// error of 0.
TEST(OverUnderTable, AdvantageAndErrorBySideCount) {
  SetPlainRules();
  TempDir dir;
  sim.acCorrLow = 0;
  sim.acCorrHigh = 1;
  sim.insuranceIndex = 99;
  sim.overUnderOn = true;
  sim.overWonBySide[0] = 3;
  sim.overLostBySide[0] = 1;
  sim.underWonBySide[1] = 0;
  sim.underLostBySide[1] = 4;
  const std::string text = WriteReportText(WriteAdditionalStatistics);
  const auto lines = SplitReportLines(text);
  const int at = FindLine(lines, " TC  OVER ADV  ST.ERR.  UND.ADV  ST.ERR.");
  ASSERT_GE(at, 3);
  EXPECT_EQ(lines[at - 1], "");
  EXPECT_EQ(lines[at - 2], "");
  const std::vector<std::string> expected = {
      " TC  OVER ADV  ST.ERR.  UND.ADV  ST.ERR.",
      "",
      "  0   50.000   32.476    0.000    0.000",  // (3 - 1) / 4; 150 x sqrt(0.75 x 0.25 / 4)
      "  1    0.000    0.000  -100.000    0.000",
      "",
  };
  EXPECT_EQ(std::vector<std::string>(lines.begin() + at, lines.end()), expected);
  // Unlike the insurance table, this one leaves an empty line after its last row.
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

// Nothing here sets overUnderOn; the test relies on SetPlainRules leaving the side bet off.
TEST(OverUnderTable, AbsentWithoutTheSideBet) {
  SetPlainRules();
  TempDir dir;
  const auto lines = WriteReportLines(WriteAdditionalStatistics);
  for (const auto& line : lines) EXPECT_EQ(line.find("OVER ADV"), std::string::npos);
}

// Doubles and pushes are taken of the 154 hands after splitting, but splitting itself of the 150
// before it: 4 / 150 = 2.667%. In the table by count the same 4 splits are taken of 104.
TEST_F(AdditionalTables, OverallPercentages) {
  // The tests that read insurance, over or under lines call this before writing the percentages;
  // the surrender test does without it.
  ComputeSideBetTotals();
  const std::string text = WriteReportText(WriteOverallPercentages);
  // handsAll = (114 - 4 - 4 - 2 - 8 / 2) + 50 = 150; with the splits 154.
  const std::string expected =
      "\r\n\r\n\r\n"
      "Percentage of blackjack:     3.333%\r\n\r\n"
      "Percentage of pushing:       8.442%\r\n\r\n"
      "Percentage of hard doubling: 2.597%\r\n\r\n"
      "Percentage of soft doubling: 1.299%\r\n\r\n"
      "Percentage of splitting:     2.667%\r\n\r\n"
      "Percentage of insurance:     5.333%\r\n"
      "Insurance advantage:        -25.000%\r\n"
      "\r\n\r\n";
  EXPECT_EQ(text, expected);
}

// Late surrender alone prints no line, although three surrenders were counted. Early surrender
// brings it in.
TEST_F(AdditionalTables, OverallSurrenderOnlyWithEarlySurrender) {
  sim.lateSurrender = true;
  auto lines = WriteReportLines(WriteOverallPercentages);
  for (const auto& line : lines) EXPECT_EQ(line.find("surrender"), std::string::npos);
  sim.earlySurrender = true;
  lines = WriteReportLines(WriteOverallPercentages);
  const int at = FindLine(lines, "Percentage of surrender:     2.000%");  // 3 / 150, as SURREN at one count
  ASSERT_GE(at, 1);
  EXPECT_EQ(lines[at - 1], "");
}

TEST_F(AdditionalTables, NoInsuranceTaken) {
  sim.insuranceWon[0][0] = sim.insuranceLost[0][0] = 0;
  // Without the eight half bets the stakes fall from 114 to 110, which keeps count 0 at 100 spots.
  sim.betsPlaced[0][0] = 110;
  ComputeSideBetTotals();
  EXPECT_TRUE(HasLine(WriteReportLines(WriteOverallPercentages), "Insurance advantage:         No insurance taken"));
}

// The side bets are stakes as well and must be taken off before the spots are counted: 9 + 6 + 30
// = 45 bets of two halves are 45 whole bets, so count 1 is back at 50 spots and the total at 150.
TEST_F(AdditionalTables, OverallOverAndUnder) {
  sim.overUnderOn = true;
  sim.overUnderHalves = 2;
  sim.overWon[0][1] = 9;
  sim.overLost[0][1] = 6;
  sim.underLost[0][1] = 30;
  sim.betsPlaced[0][1] = 50 + 45;  // 45 side bets of two halves
  ComputeSideBetTotals();
  const auto lines = WriteReportLines(WriteOverallPercentages);
  const int at = FindLine(lines, "Percentage of Over:         10.000%");  // 15 / 150
  ASSERT_GE(at, 1);
  EXPECT_EQ(lines[at - 1], "");
  EXPECT_EQ(lines[at + 1], "Over advantage:             20.000%");  // (9 - 6) / 15
  EXPECT_EQ(lines[at + 2], "");
  EXPECT_EQ(lines[at + 3], "Percentage of Under:        20.000%");  // 30 / 150
  EXPECT_EQ(lines[at + 4], "Under advantage:            -100.000%");
  EXPECT_EQ(lines[at + 5], "");
  EXPECT_EQ(lines[at + 6], "");
}

}  // namespace

TEST_F(InsuranceTable, NoRowsWhenTheIndexLiesBeyondTheTableEnd) {
  // Both ends would be 90 once held to the tables, but the range from 99 to 90 is empty.
  sim.maxObs = 90;
  sim.acCorrHigh = 90;
  sim.insuranceIndex = 99;
  const auto lines = WriteReportLines(WriteAdditionalStatistics);
  // Comparing the ends after holding them to the tables would give 90 to 90, and with that a
  // heading and one row.
  EXPECT_EQ(FindLine(lines, Heading()), -1);
}
