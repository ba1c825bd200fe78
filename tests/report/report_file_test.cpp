// Number formats, the repeated rows, the report-name search, the work file and the fallback, and a
// write that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "platform/process.h"
#include "report/additional_statistics.h"
#include "report/results.h"
#include "report_fixture.h"
#include "run/run_engine.h"

namespace {

// Halves go away from zero: 0.125 gives 0.13 and 2.5 gives 3. These values are exact in binary, so
// they are true ties. A negative zero loses its sign, but -0.0001 keeps it and reads -0.000.
TEST(FixedText, RoundsToTheStatedDecimals) {
  struct Case {
    long double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {3.75L, 2, "3.75"},    {0.125L, 2, "0.13"},     {-0.125L, 2, "-0.13"}, {2.5L, 0, "3"},
      {0.25L, 1, "0.3"},     {99.99996L, 4, "100.0000"}, {-16, 3, "-16.000"}, {12345.678L, 1, "12345.7"},
      {0, 3, "0.000"},       {-0.0L, 3, "0.000"},     {-0.0001L, 3, "-0.000"}, {1e-30L, 6, "0.000000"},
      {7, 0, "7"},           {0.049999L, 1, "0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedText(c.value, c.decimals), c.text) << double(c.value);
}

// A report can have counts without a single hand. Ratio gives 0 for a zero divisor and SafeSqrt 0
// for a negative value, and FixedText turns whatever is still not finite into zero.
TEST(FixedText, NeverWritesNanOrInf) {
  EXPECT_EQ(FixedText(std::numeric_limits<long double>::quiet_NaN(), 3), "0.000");
  EXPECT_EQ(FixedText(std::numeric_limits<long double>::infinity(), 2), "0.00");
  EXPECT_EQ(FixedText(-std::numeric_limits<long double>::infinity(), 0), "0");
  EXPECT_EQ(Ratio(1, 0), 0);
  EXPECT_EQ(Ratio(0, 0), 0);
  EXPECT_EQ(SafeSqrt(-1), 0);
}

// The two numbers after the text are the line ends before it and the empty lines after it; the
// last one is the repeat count. The line's own end is written in addition, so 0 and 0 still give
// one.
TEST(WriteRepeated, LineEndsBeforeTextAndEmptyLinesAfter) {
  TempDir dir;
  const std::string text = WriteReportText([] {
    ReportText("open");
    WriteRepeated("* ", 2, 1, 3);
    WriteRepeated("-", 0, 0, 5);
  });
  EXPECT_EQ(text, "open\r\n\r\n* * * \r\n\r\n-----\r\n");
}

// A cell is a blank and a share padded to six characters. 100.000 is wider and pushes the line out
// by one instead of being cut.
TEST(WritePercentCell, BlankThenPaddedShare) {
  TempDir dir;
  const std::string text = WriteReportText([] {
    WritePercentCell(5, 100);
    WritePercentCell(125, 1000);
    WritePercentCell(1, 1);
    WritePercentCell(3, 0);
  });
  EXPECT_EQ(text, "  5.000 12.500 100.000  0.000");
}

// The members are built before SetUp runs, so dir is already in place when the relative directory
// reports is created.
class ReportName : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlainRules();
    std::filesystem::create_directory("reports");
    sim.reportDir = "reports/";
    sim.reportName = "DEFAULT";
  }
  static void Touch(const std::string& name) { std::ofstream(name) << "x"; }
  TempDir dir;
};

TEST_F(ReportName, FillsTheFirstGap) {
  Touch("reports/DEFAULT.001");
  Touch("reports/DEFAULT.003");
  EXPECT_EQ(NextReportName(), "reports/DEFAULT.002");
  Touch("reports/DEFAULT.002");
  EXPECT_EQ(NextReportName(), "reports/DEFAULT.004");
}

// Number 001 is free in the report directory but taken here, so the search looks in both places.
// The name it returns still lies in the report directory.
TEST_F(ReportName, AFileInTheCurrentDirectoryTakesItsNumber) {
  Touch("DEFAULT.001");
  EXPECT_EQ(NextReportName(), "reports/DEFAULT.002");
}

TEST_F(ReportName, AllNumbersTakenGiveErrorFileAfterTheNotice) {
  // The number has three digits, so 999 files use up the names.
  for (int n = 1; n <= 999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "reports/DEFAULT.%03d", n);
    Touch(name);
  }
  EXPECT_EQ(NextReportName(), "reports/ERROR.000");
  EXPECT_EQ(ScreenRow(2).substr(0, 49), "Error: more than 999 file in the Report directory");
  EXPECT_EQ(ScreenAt(1, 2).fg, kLightRed);
  EXPECT_EQ(ScreenRow(4).substr(0, 48), "Writing the report file under the name ERROR.000");
  EXPECT_EQ(ScreenRow(5).substr(0, 34), "Please rename the name immediately");
  EXPECT_EQ(ScreenRow(6).substr(0, 72),
            "Please change the name of Report files in the Configuration\xB3Options menu");
  EXPECT_EQ(ScreenAt(1, 4).fg, kYellow);
  EXPECT_EQ(ScreenRow(9).substr(0, 25), "Press any key to continue");
  EXPECT_EQ(ScreenAt(1, 9).fg, kWhite);
}

// The limit is compared with the rounds played, 50 - 10 = 40, and a run that just reaches it still
// goes to the work file. With a limit of 0 the same run gets a numbered report.
TEST_F(ReportName, ShortRunsGoToTheWorkFile) {
  sim.roundsObserved = 50;
  sim.roundsWatched = 10;
  sim.workfileRounds = 40;
  CreateReportFile();
  EXPECT_EQ(sim.reportPath, "reports/workfile.000");
  // The next CreateReportFile uses the same reportFile object, so the work file is closed first.
  reportFile.Close();
  sim.workfileRounds = 0;
  CreateReportFile();
  EXPECT_EQ(sim.reportPath, "reports/DEFAULT.001");
  reportFile.Close();
  EXPECT_TRUE(FileExists("reports/DEFAULT.001"));
}

TEST_F(ReportName, MissingReportDirectoryFallsBackToReportTmp) {
  sim.reportDir = "no_such_dir/";
  sim.roundsObserved = 5;
  CreateReportFile();
  EXPECT_EQ(sim.reportPath, "REPORT.TMP");
  reportFile.Close();
  EXPECT_TRUE(FileExists("REPORT.TMP"));
}

TEST_F(ReportName, NoReportFileAtAllEndsWithStatusOne) {
  sim.reportDir = "no_such_dir/";
  sim.roundsObserved = 5;
  std::filesystem::create_directory("REPORT.TMP");  // not even the fallback can be created
  // Stays -1 if nothing is thrown, which tells a normal return from an end with some status.
  int status = -1;
  try {
    CreateReportFile();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 1);
  bool named = false;
  // The row of the message is not fixed by this test, so the whole screen is searched for the
  // name.
  for (int y = 1; y <= kScreenRows; ++y) named = named || ScreenRow(y).find("REPORT.TMP") != std::string::npos;
  EXPECT_TRUE(named);
}

// On Linux /dev/full can be opened like a file, but writing to it fails as on a full disk. Where
// it cannot be opened the test is skipped.
TEST(WriteReport, AFailedWriteEndsWithStatusOneNamingTheFile) {
  SetPlainRules();
  if (!reportFile.Create("/dev/full")) GTEST_SKIP() << "no full device here";
  // CreateReportFile is not used here, so the path that the message has to name is set by hand.
  sim.reportPath = "/dev/full";
  int status = -1;
  try {
    WriteReport();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, 1);
  // The file must be closed before the program end is thrown, or the shared reportFile would stay
  // open for the next test.
  EXPECT_FALSE(reportFile.IsOpen());
  bool named = false;
  for (int y = 1; y <= kScreenRows; ++y) named = named || ScreenRow(y).find("/dev/full") != std::string::npos;
  EXPECT_TRUE(named);
  // A device is neither renamed nor removed, as a report cut short would be.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  EXPECT_FALSE(std::filesystem::exists("/dev/full.partial"));
}

}  // namespace
