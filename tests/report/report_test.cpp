// The whole report: the order of its sections, the run without a round at a bet, the closing line
// ends, and no figure ever written as nan or inf.
#include <gtest/gtest.h>

#include "report/report_file.h"
#include "report/results.h"
#include "report_fixture.h"

namespace {

// Two tracked counts with play at both, one spot each, bet 1 and 2.
void SetPlayedRun() {
  // Must come first, since it resets the state that the lines below fill.
  SetPlainRules();
  sim.minObs = 0;
  sim.maxObs = 1;
  sim.acCorrLow = 0;
  sim.acCorrHigh = 1;
  sim.betUnits[0][0] = 1;
  sim.betUnits[0][1] = 2;
  // The counters have to agree with the result distribution: 4 won and 6 lost of 10 at count 0, 6
  // won and 4 lost at count 1. The first index of the distribution is the result in halves of a
  // bet, so 2 is a win and -2 a loss.
  sim.betsPlaced[0][0] = 10;
  sim.handsWon[0][0] = 4;
  sim.betsPlaced[0][1] = 10;
  sim.handsWon[0][1] = 6;
  (*sim.resultDist)[2][0] = 4;
  (*sim.resultDist)[-2][0] = 6;
  (*sim.resultDist)[2][1] = 6;
  (*sim.resultDist)[-2][1] = 4;
  sim.roundsAtCount[0] = 10;
  sim.roundsAtCount[1] = 10;
  // Sessions and shoes serve as divisors in the report; ZeroDenominatorsPrintZeros sets them back
  // to 0.
  sim.session = 1;
  sim.shoesPlayed = 2;
}

std::string FullReport() {
  // The figures must be computed before writing, as the report prints what ComputeResults leaves
  // in sim.
  ComputeResults();
  const std::string text = WriteReportText(WriteReport);
  EXPECT_FALSE(reportFile.IsOpen());
  return text;
}

void ExpectNoNanOrInf(const std::string& text) {
  // A plain search for letters: a name or caption containing "inf" or "nan" would fail as well, so
  // the tests must not put one into the report.
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find("NAN"), std::string::npos);
  EXPECT_EQ(text.find("INF"), std::string::npos);
}

TEST(WholeReport, SectionsInOrder) {
  SetPlayedRun();
  TempDir dir;
  sim.reportAcCorr = true;
  sim.reportUpCardBj = true;
  sim.reportVariables = true;
  const std::string text = FullReport();
  const char* marks[] = {"T A R V O L E N",
                         "* R U L E S  &  C O N D I T I O N S *",
                         "Predefined variables:",
                         kCoverBetting ? "BETTING UNITS" : "Betting units are:",
                         "* S I M U L A T I O N   R E S U L T S *",
                         "COUNT STATISTICS:",
                         "MAIN STATISTICS:",
                         "ADDITIONAL STATISTICS:",
                         "Percentage of blackjack:",
                         " AC   Corr.Coef.",
                         "D E A L E R S   S T A T I S T I C S",
                         "Dealer's additional hits (percentage):"};
  std::size_t at = 0;
  for (const char* mark : marks) {
    // Each search starts where the previous mark was found, so a section that comes too early is
    // not found and fails the test.
    const std::size_t found = text.find(mark, at);
    ASSERT_NE(found, std::string::npos) << mark;
    at = found;
  }
  // The dealer's last line is ended by the report's closing line end.
  EXPECT_EQ(text.substr(text.size() - 10), "  0.0000\r\n");
  // Called only for its checks of the line ends; the lines themselves are not needed.
  SplitReportLines(text);
  ExpectNoNanOrInf(text);
}

TEST(WholeReport, WithoutOptionsTheOverallPercentagesEndTheFile) {
  SetPlayedRun();
  TempDir dir;
  const std::string text = FullReport();
  const std::string tail = "Insurance advantage:         No insurance taken\r\n\r\n\r\n\r\n";
  // Without this check the unsigned subtraction below would wrap around for a text shorter than
  // the tail.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(text.find("Corr.Coef."), std::string::npos);
  EXPECT_EQ(text.find("D E A L E R S"), std::string::npos);
}

TEST(WholeReport, NoRoundAtABetWritesHeaderAndBettingUnitsOnly) {
  SetPlainRules();
  TempDir dir;
  sim.minObs = sim.maxObs = 0;
  // A bet of 0 makes the 12 hands watched ones, so no round counts as played. The two options
  // switched on below must not bring back their sections.
  sim.betUnits[0][0] = 0;
  sim.betsPlaced[0][0] = 12;  // watched only
  sim.reportAcCorr = sim.reportUpCardBj = true;
  const std::string text = FullReport();
  const auto lines = SplitReportLines(text);
  ASSERT_GE(lines.size(), 3u);
  // The last line and the one line end after it close the file; a further blank line would become
  // lines.back().
  EXPECT_EQ(lines.back(), "No rounds were played at a bet: no results.");
  EXPECT_EQ(lines[lines.size() - 2], "");
  EXPECT_EQ(lines[lines.size() - 3], "Aim bankroll is 200");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find("COUNT STATISTICS:"), std::string::npos);
  ExpectNoNanOrInf(text);
}

TEST(WholeReport, ZeroDenominatorsPrintZeros) {
  SetPlayedRun();
  TempDir dir;
  sim.session = 0;
  sim.shoesPlayed = 0;
  // Widens both ranges to count 2, which has rounds and a bet but no spots, so dividing by its
  // spots would be a division by zero. Its correlation must print as N/A.
  sim.maxObs = 2;
  sim.acCorrHigh = 2;
  sim.handsByCount[2] = 0;  // a count with no spots in the bet table
  sim.betUnits[0][2] = 4;
  sim.roundsAtCount[2] = 3;
  // The bet and bankroll figures are divided by this number, so the betting units section must
  // cope with 0 too.
  sim.unitMult = 0;
  // Switches on the over/under figures although no such bet was made, which leaves their stake at
  // 0.
  sim.overUnderOn = true;
  sim.overUnderHalves = 2;
  sim.reportAcCorr = sim.reportUpCardBj = true;
  const std::string text = FullReport();
  ExpectNoNanOrInf(text);
  const auto lines = SplitReportLines(text);
  EXPECT_TRUE(HasLine(lines, "Sessions won:                0.0000%, St.Err. 0.000000% "));
  EXPECT_TRUE(HasLine(lines, "Percentage of dropouts:      0.0000%, St.Err. 0.00000%"));
  EXPECT_TRUE(HasLine(lines, "  2      N/A"));
}

}  // namespace
