/*
 * Checks the steps that may stop the program before play: the command line, the start count, the
 * shoe size and the opening of the report file. A stop is a ProgramEnd exception that carries the
 * exit status, so the tests catch it and then read the message left on the screen with ScreenRow
 * and ScreenAt. Tests that touch the engine call FreshEngine first, so that no state or screen
 * text is carried over from an earlier case.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/keyboard.h"
#include "platform/files.h"
#include "platform/process.h"
#include "report/report_file.h"
#include "run/run_engine.h"
#include "support/test_support.h"
#include "tables/ini_file.h"

namespace {

// Returns -1 when the step comes back normally, so -1 stands for "no stop".
int StatusOf(void (*step)()) {
  try {
    step();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

}  // namespace

TEST(CheckCommandLine, FrontEndMessageForAWrongStart) {
  // Too few parameters, none or two, and three with a wrong first one: the settings file's name
  // must match in case and in full.
  const std::vector<std::vector<std::string>> refused = {
      {}, {"KVT_SC.INI", "R"}, {"kvt_sc.ini", "R", "P"}, {"KVT_SC.IN", "R", "P"}};
  for (const auto& params : refused) {
    FreshEngine();
    SetCommandLine(params);
    EXPECT_EQ(StatusOf(CheckCommandLine), 1) << params.size();
    EXPECT_EQ(ScreenRow(1).substr(0, 9), " Tarvolen");
    EXPECT_EQ(ScreenRow(3).substr(0, 42), " To run KVT, type \"KVT\" at the DOS prompt ");
    EXPECT_EQ(ScreenRow(5).substr(0, 31), "      Press any key to continue");
    EXPECT_EQ(ScreenAt(2, 1).fg, kWhite);
    EXPECT_EQ(ScreenAt(2, 1).bg, kBlue);
  }
}

TEST(CheckCommandLine, ThreeOrMoreParametersPass) {
  for (int n = 3; n <= 5; ++n) {
    FreshEngine();
    std::vector<std::string> params = {"KVT_SC.INI", "REP", "POST", "007", "NAME"};
    // Keeps the first n entries, so 3, 4 and 5 parameters are tried in turn.
    params.resize(static_cast<std::size_t>(n));
    SetCommandLine(params);
    EXPECT_EQ(StatusOf(CheckCommandLine), -1);
  }
}

TEST(Directories, SeparatorAppendedOnlyWhenMissing) {
  EXPECT_EQ(WithTrailingSeparator("reports"), "reports/");
  EXPECT_EQ(WithTrailingSeparator("reports/"), "reports/");
  EXPECT_EQ(WithTrailingSeparator("C:\\KVT\\"), "C:\\KVT\\");
  // An empty directory stays empty, because a separator alone would mean the root.
  EXPECT_EQ(WithTrailingSeparator(""), "");
}

TEST(StartUpChecks, StartCountOutsideObservedRangeStops) {
  FreshEngine();
  // A stop here would throw outside the try block and fail the test.
  CheckStartCount(0, -5, 5);  // inside: returns
  try {
    CheckStartCount(-24, -20, 20);
    FAIL() << "no stop";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(ScreenRow(1).substr(0, 32), " The running count starts at -24");
  EXPECT_EQ(ScreenAt(2, 1).fg, kLightRed);
  EXPECT_EQ(ScreenRow(3).substr(0, 58), " It must be within minimum and maximum of observed counts.");
  EXPECT_EQ(ScreenAt(2, 3).fg, kYellow);
  EXPECT_EQ(ScreenRow(5)[47], '\xB3');  // the menu path's bar
}

TEST(StartUpChecks, ShoeOfTwoCardsPassesOneStops) {
  FreshEngine();
  // Two is the smallest shoe accepted, and one card is the first size refused.
  CheckShoeSize(2);
  try {
    CheckShoeSize(1);
    FAIL() << "no stop";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 1);
  }
  EXPECT_EQ(ScreenRow(1).substr(0, 45), "  You must use a deck with at least 2 cards! ");
  EXPECT_EQ(ScreenRow(6).substr(0, 45), "                    Press any key to continue");
  EXPECT_EQ(ScreenRow(3).substr(0, 55), "  Please change the current state of the modified deck.");
  EXPECT_EQ(ScreenAt(21, 6).fg, kWhite);
}

TEST(CreateReportFile, MissingReportDirectoryFallsBackToReportTmp) {
  TempDir dir;
  FreshEngine();
  sim.reportDir = "no-such-dir/";
  sim.workfileRounds = 100;  // more than the rounds played: the work file
  CreateReportFile();
  EXPECT_EQ(sim.reportPath, "REPORT.TMP");
  EXPECT_EQ(ScreenRow(1).substr(0, 44), "         The report directory was not found!");
  reportFile.WriteLn("x");
  reportFile.Close();
  // WriteLn ends the line with CR and LF, whatever the platform.
  EXPECT_EQ(dir.Read("REPORT.TMP"), "x\r\n");
}
