// The current results screen. The figures of the results computation are set in the state directly
// and drawn with DrawCurrentResults, so that these tests see the screen alone.
#include "ui/results_screen.h"

#include <gtest/gtest.h>

#include "console/screen_checks.h"
#include "ui/running_screen.h"

namespace {

constexpr int kWonRow = kCoverBetting ? 1 : 0;

class ResultsScreenTest : public ConsoleScreenTest {
 protected:
  void SetUp() override {
    ConsoleScreenTest::SetUp();
    TextBackground(kBlue);
    ClrScr();
    sim.shufflePoint = 260;
    sim.decks = 6;
    sim.players = 3;
    sim.counterPosition = 2;
    sim.betViewLow = -2;
    sim.betViewHigh = 3;
    for (int k = -2; k <= 3; ++k) sim.betUnits[kWonRow][k] = Byte(k + 3);  // 1, 2, ..., 6
    sim.startBank = 400;
    sim.aimBank = 800;
    sim.minObs = -2;
    sim.maxObs = 2;
  }

  // A played simulation: the figures below are worked out by hand in each test.
  void SetPlayedFigures() {
    sim.roundsObserved = 1000;
    sim.roundsWatched = 200;
    sim.roundsAtCount[0] = 500;
    sim.roundsAtCount[1] = 95;
    sim.roundsAtCount[2] = 405;  // 1000 rounds dealt in all
    sim.countShare[2] = 0.095f;
    sim.countShare[3] = 0.1225f;
    sim.countShareVar[2] = 0.0001f;
    sim.countShareVar[3] = -0.5f;
    sim.countAdvantage[2] = -0.00123f;
    sim.countAdvantage[-3] = 0.1234f;
    sim.countAdvantageVar[2] = 0.0004f;
    sim.handsByCount[2] = 3;

    sim.sessionsWon = 30;
    sim.session = 40;
    sim.aimBank = 200;
    sim.startBank = 100;
    sim.sessionResultSum = -1900;
    sim.sessionResultHalf = true;
    sim.unitMult = 2;
    sim.averageBet = 5;
    sim.initialBetAdvantageSe = 0.0123L;
    // Initial stakes: at count 1, 4 x (1000 + 1/2 - 20 - 50 - 10 - 40 x 1 / 2 - 30 x 2 / 2) = 3482.
    sim.insuranceHalves = 1;
    sim.overUnderHalves = 2;
    sim.betUnits[0][1] = 4;
    sim.betsPlaced[0][1] = 1000;
    sim.betsPlacedHalf[0][1] = true;
    sim.splits[0][1] = 20;
    sim.hardDoubles[0][1] = 50;
    sim.softDoubles[0][1] = 10;
    sim.insuranceWon[0][1] = 10;
    sim.insuranceLost[0][1] = 30;
    sim.overWon[0][1] = 5;
    sim.overLost[0][1] = 15;
    sim.underWon[0][1] = 2;
    sim.underLost[0][1] = 8;
    // Outside minObs..maxObs: not part of the stakes.
    sim.betUnits[0][4] = 7;
    sim.betsPlaced[0][4] = 999;
    sim.insuranceNet = -60;
    sim.overUnderOn = true;
    sim.overNet = 40;
    sim.underNet = -24;
    sim.shoesLeftOnCount = 12;
    sim.shoesPlayed = 150;
  }
};

TEST_F(ResultsScreenTest, ParameterBlockOnlyBeforeTheFirstRound) {
  DrawCurrentResults();
  for (int y = 1; y <= 14; ++y) EXPECT_EQ(RowText(y), "") << "row " << y;
  const std::vector<std::string> expected = {
      "Shufflepoint: 260",
      "# of decks:   6",
      "# of players: 3",
      "Position:     2",
      kCoverBetting ? "Betting units (won):" : "Betting units:",
      "1, 2, 3, 4, 5, 6",
      "Bankroll: 400",
      "Aim bankroll: 800",
      "Do not leave",
      "",
      ""};
  for (int y = 15; y <= 25; ++y) EXPECT_EQ(RowText(y), expected[y - 15]) << "row " << y;
  ExpectText(1, 15, "Shufflepoint: ", kYellow);
  ExpectText(15, 15, "260", kLightRed);
  ExpectText(1, 16, "# of decks:   ", kYellow);
  ExpectText(15, 16, "6", kLightRed);
  ExpectText(1, 18, "Position:     ", kYellow);
  ExpectText(15, 18, "2", kLightRed);
  for (int i = 0; i < 6; ++i) {
    ExpectText(1 + 3 * i, 20, std::to_string(i + 1), kLightRed);
    if (i < 5) ExpectText(2 + 3 * i, 20, ", ", kYellow);
  }
  ExpectText(11, 21, "400", kLightRed);
  ExpectText(15, 22, "800", kLightRed);
  ExpectText(1, 23, "Do not leave", kYellow);
}

TEST_F(ResultsScreenTest, ParameterBlockVariants) {
  sim.shufflePoint = 0;
  sim.roundsPerShoe = 5;
  sim.players = 1;
  sim.leaveOn = true;
  sim.leaveSegments = 3;
  sim.leaveCounts[1] = -1.5f;
  sim.leaveCounts[2] = -2;
  sim.leaveCounts[3] = -99;
  DrawCurrentResults();
  EXPECT_EQ(RowText(15), "Rounds per shoe: 5");
  ExpectText(18, 15, "5", kLightRed);
  EXPECT_EQ(RowText(17), "# of players: 1");
  EXPECT_EQ(RowText(18), "");
  EXPECT_EQ(RowText(23), "Leaving on: -1.5");
  ExpectText(13, 23, "-1.5", kLightRed);
  EXPECT_EQ(RowText(24), "down to -99.0");
  ExpectText(1, 24, "down to ", kYellow);
  ExpectText(9, 24, "-99.0", kLightRed);
}

TEST_F(ResultsScreenTest, BetListOfOneWhenTheViewIsReversed) {
  sim.betViewLow = 3;
  sim.betViewHigh = -1;
  DrawCurrentResults();
  EXPECT_EQ(RowText(20), "2");
}

TEST_F(ResultsScreenTest, BetListStopsWhereTheResultsBlockBegins) {
  for (int k = -2; k <= 3; ++k) sim.betUnits[kWonRow][k] = Byte(100 + k + 2);  // 100 ... 105
  SetPlayedFigures();
  for (int k = -2; k <= 3; ++k) sim.betUnits[kWonRow][k] = Byte(100 + k + 2);
  DrawCurrentResults();
  // "100, 101, 102, 103" ends at column 18; ", 104" would end at column 23.
  EXPECT_EQ(Cells(1, 20, 22), "100, 101, 102, 103    ");
  EXPECT_EQ(Cells(23, 20, 22), "Over contrib.: 1.0000%");
}

TEST_F(ResultsScreenTest, CountTableAndResultsBlock) {
  SetPlayedFigures();
  DrawCurrentResults();
  // Count table: p = 100 x roundsAtCount / the 1000 rounds dealt.
  EXPECT_EQ(Cells(1, 7, 14), "TC  0: 50.000 ");
  EXPECT_EQ(Cells(1, 8, 14), "TC  1:  9.500 ");
  EXPECT_EQ(Cells(1, 6, 14), "TC -1:  0.000 ");
  EXPECT_EQ(Cells(1, 1, 14), "TC -6:  0.000 ");
  ExpectText(1, 7, "TC  0: ", kLightGreen);
  ExpectText(8, 7, "50.000", kLightRed);
  // Shares and their errors.
  EXPECT_EQ(Cells(16, 9, 28), "AC  2:  9.500, SEr. 1.0000  ");
  EXPECT_EQ(Cells(16, 10, 28), "AC  3: 12.250, SEr. 0.0000  ");
  EXPECT_EQ(sim.countShareVar[3], 0.0f);
  ExpectText(16, 9, "AC  2: ", kLightGreen);
  ExpectText(23, 9, " 9.500", kLightRed);
  ExpectText(29, 9, ", SEr. ", kLightGreen);
  ExpectText(36, 9, "1.0000", kLightRed);
  // Advantages: 100 x sqrt(1.72 x 0.0004) = 2.62298 at count 2, with three spots.
  EXPECT_EQ(Cells(44, 9, 37), "Adv. of AC  2: -0.123, SEr. 2.62298  ");
  EXPECT_EQ(Cells(44, 4, 37), "Adv. of AC -3: 12.340, SEr. 0.00000  ");
  EXPECT_EQ(Cells(44, 7, 37), "Adv. of AC  0:  0.000, SEr. 0.00000  ");
  ExpectText(44, 9, "Adv. of AC  2:", kLightGreen);
  ExpectText(59, 9, "-0.123", kLightRed);
  ExpectText(65, 9, ", SEr. ", kLightGreen);
  ExpectText(72, 9, "2.62298", kLightRed);
  EXPECT_EQ(RowText(13).substr(0, 43), "TC  6:  0.000  AC  6:  0.000, SEr. 0.0000  ");

  // Results block: A = 100 x (30 x 200 - 40 x 100 - 1900 + 1/2) / 3482 = 2.8863 per cent.
  EXPECT_EQ(ScreenRow(15).substr(22), "Average adv.: 2.8863%, SEr. 1.23000%, Average bet: 2.5000 ");
  EXPECT_EQ(RowText(16).substr(22), "Winnings: 30, losses: 10, sessions: 40");
  // w = 0.75, error sqrt(0.75 x 0.25 / 40) = 6.846532 per cent.
  EXPECT_EQ(Cells(23, 17, 52), "Sessions won:           75.0000% St.Err. 6.846532%  ");
  // I = (-60 x 1 / 2) / 800 / 5.
  EXPECT_EQ(RowText(18).substr(22), "Surplus bank: -1900     Insurance contribution: -0.75000%");
  EXPECT_EQ(Cells(47, 18, 24), "Insurance contribution: ");
  EXPECT_EQ(RowText(19).substr(22), "Number of dropouts:     12");
  // O = (40 x 2 / 2) / 800 / 5 and U = (-24 x 2 / 2) / 800 / 5.
  EXPECT_EQ(Cells(23, 20, 22), "Over contrib.: 1.0000%");
  EXPECT_EQ(RowText(20).substr(46), "Under contribution: -0.6000%");
  EXPECT_EQ(RowText(21).substr(22), "Number of shoes played: 150");
  // q = 12 / 150, error sqrt(0.08 x 0.92 / 150) = 2.21510 per cent.
  EXPECT_EQ(RowText(22).substr(22), "Percentage of dropouts: 8.0000%, St.Err. 2.21510%");
  EXPECT_EQ(ScreenRow(23).substr(22, 29), "Num. of rounds played:  800  ");

  ExpectText(23, 15, "Average adv.: ", kYellow);
  ExpectText(37, 15, "2.8863%", kLightRed);
  ExpectText(44, 15, ", SEr. ", kYellow);
  ExpectText(51, 15, "1.23000%", kLightRed);
  ExpectText(59, 15, ", Average bet: ", kYellow);
  ExpectText(74, 15, "2.5000", kLightRed);
  ExpectText(33, 16, "30", kLightRed);
  ExpectText(35, 16, ", losses: ", kYellow);
  ExpectText(47, 17, "75.0000%", kLightRed);
  ExpectText(55, 17, " St.Err. ", kYellow);
  ExpectText(64, 17, "6.846532%", kLightRed);
  ExpectText(37, 18, "-1900", kLightRed);
  ExpectText(47, 18, "Insurance contribution: ", kYellow);
  ExpectText(71, 18, "-0.75000%", kLightRed);
  ExpectText(38, 20, "1.0000%", kLightRed);
  ExpectText(47, 20, "Under contribution: ", kYellow);
  ExpectText(67, 20, "-0.6000%", kLightRed);
  ExpectText(47, 23, "800", kLightRed);
  // The parameter block keeps its columns 1 to 22.
  EXPECT_EQ(Cells(1, 16, 22), "# of decks:   6       ");
  EXPECT_EQ(Cells(1, 20, 22), "1, 2, 3, 4, 5, 6      ");
  EXPECT_EQ(RowText(24), "");
  EXPECT_EQ(RowText(25), "");
}

TEST_F(ResultsScreenTest, NoOverUnderLeavesRowTwentyOfTheResultsBlockEmpty) {
  SetPlayedFigures();
  sim.overUnderOn = false;
  DrawCurrentResults();
  EXPECT_EQ(RowText(20), "1, 2, 3, 4, 5, 6");
  EXPECT_EQ(RowText(18).substr(46), "Insurance contribution: -0.75000%");
}

TEST_F(ResultsScreenTest, LongFiguresGiveUpDecimalsToFit) {
  SetPlayedFigures();
  sim.sessionResultSum = -1234567890;
  DrawCurrentResults();
  // The advantage is 100 x (30 x 200 - 40 x 100 - 1234567890 + 0.5) / 3482 = -35455654.4945...: with
  // its four decimals the row would run 7 columns past the screen, so the figures give up decimals,
  // the most first, until the row ends in column 80; no figure loses a digit.
  EXPECT_EQ(ScreenRow(15).substr(22), "Average adv.: -35455654.49%, SEr. 1.23%, Average bet: 2.50");
  EXPECT_EQ(ScreenRow(16).substr(0, 14), "# of decks:   ");
  // The surplus figure stays whole: the insurance text moves right.
  EXPECT_EQ(RowText(18).substr(22, 34), "Surplus bank: -1234567890 Insuranc");
}

TEST_F(ResultsScreenTest, WidestFiguresFitTheirFields) {
  SetPlayedFigures();
  // An advantage of -1234.568 % with an error of 100 x sqrt(1.72 x 1) = 131.14877 at count 2.
  sim.countAdvantage[2] = -12.345678f;
  sim.countAdvantageVar[2] = 1.0f;
  sim.sessionsWon = 1000000000;
  sim.session = 2147483647;
  sim.sessionResultSum = 0;
  DrawCurrentResults();
  // The error gives up two decimals so that the row ends in column 80.
  EXPECT_EQ(ScreenRow(9).substr(43), "Adv. of AC  2:-1234.568, SEr. 131.149");
  // Whole numbers have no decimals to give up: the last that cannot fit is shown as a mark.
  EXPECT_EQ(RowText(16).substr(22), "Winnings: 1000000000, losses: 1147483647, sessions: *");
}

TEST_F(ResultsScreenTest, ShowCurrentResultsWritesOverTheScreenWithoutClearing) {
  ShowRunningScreen();
  ShowCurrentResults();
  // Before the first round only the parameter block is written: the banner's rows stay.
  EXPECT_EQ(RowText(9), "                            A SIMULATION IS RUNNING");
  EXPECT_EQ(RowText(15), "Shufflepoint: 260");
  EXPECT_EQ(RowText(16).substr(0, 16), "# of decks:   6 ");
  EXPECT_EQ(RowText(16).substr(21), "\"V\" to view the list of variables used.");
}

}  // namespace
