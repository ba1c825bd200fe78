// The strategy intake: table files read row by row, the length errors, the surrender tables the rules
// need, LST taken from E10ST and EST, the index variables and the 99 code.
#include <gtest/gtest.h>


#include "config/strategy_intake.h"
#include "console/console.h"
#include "core/sim_state.h"
#include "platform/files.h"
#include "support/test_support.h"
#include "tables/playing_variables.h"
#include "tables/tables_helpers.h"

namespace {

// The bounds are inclusive subscripts of the sim array with the same name, so a full file holds
// (r1 - r0 + 1) * (c1 - c0 + 1) bytes.
struct Shape {
  const char* name;
  int r0, r1, c0, c1;
};
// The order matters: the tests name a table by its position here, for example 3 for HHT and 7 for
// LST, and the position also enters the byte pattern.
const Shape kShapes[] = {{"SHT", 0, 0, 2, 11},   {"HDT", 7, 11, 2, 11},   {"SDT", 13, 21, 2, 8},
                         {"HHT", 12, 17, 2, 11}, {"SPT", 2, 11, 2, 11},   {"EST", 4, 19, 7, 11},
                         {"E10ST", 12, 17, 7, 11}, {"LST", 12, 17, 7, 11}};

// Both bounds count, so HDT has (11 - 7 + 1) * (11 - 2 + 1) = 50 entries and SDT has 9 * 7 = 63.
int Entries(const Shape& s) { return (s.r1 - s.r0 + 1) * (s.c1 - s.c0 + 1); }

// A different signed value for each entry of each table: byte k of table i.
std::uint8_t Pattern(int table, int k) { return static_cast<std::uint8_t>(k * 7 + table * 31 + 3); }

// The count is given apart from the shape, so a test can write a file that is too short, too long
// or, with 0, empty.
void WriteTable(const TempDir& dir, int table, int count) {
  std::string bytes;
  for (int k = 0; k < count; ++k) bytes += static_cast<char>(Pattern(table, k));
  dir.Write(std::string(kShapes[table].name) + ".$tb", bytes);
}

// The value the intake must give entry [r][c] of table i.
ShortInt Expected(int table, int r, int c) {
  // The file runs through the columns of one row before it goes to the next row. HDT[8][3] is
  // entry (8 - 7) * 10 + (3 - 2) = 11 of table 1, so its byte is 11 * 7 + 31 + 3 = 111.
  const Shape& s = kShapes[table];
  return ShortInt(Pattern(table, (r - s.r0) * (s.c1 - s.c0 + 1) + (c - s.c0)));
}

// Also marks the three surrender tables as defined, since the intake stops when a rule is on and
// its table's flag is off. A test that wants that stop clears the flag after this call.
void WriteAllTables(const TempDir& dir) {
  for (int i = 0; i < 8; ++i) WriteTable(dir, i, Entries(kShapes[i]));
  estDefined = lstDefined = e10stDefined = true;
}

// Returns the whole output, closing lines included, because the length errors end in a shorter key
// prompt than the one MessageLines removes. A fatal assertion cannot be used in a function that
// returns a value, hence ADD_FAILURE and an empty list.
std::vector<std::string> IntakeStop() {
  auto stop = StopOf([] { LoadStrategyTables(); });
  if (!stop) {
    ADD_FAILURE() << "no stop";
    return {};
  }
  EXPECT_EQ(stop->status, 1);
  return stop->lines;
}

std::vector<std::string> LengthError(const std::string& line) {
  return {"", "", line, "", "   Please correct the playing tables file that you use.", "", "", "", "   Press any key"};
}

}  // namespace

TEST(LoadStrategyTables, ReadsEveryTableRowByRowAndDeletesTheFiles) {
  TempDir dir;
  FreshEngine();
  WriteAllTables(dir);
  sim.lateSurrender = sim.earlySurrender = sim.earlySurrenderVsTen = true;
  LoadStrategyTables();
  for (int u = 2; u <= 11; ++u) EXPECT_EQ(sim.SHT[u], Expected(0, 0, u));
  for (int t = 7; t <= 11; ++t)
    for (int u = 2; u <= 11; ++u) EXPECT_EQ(sim.HDT[t][u], Expected(1, t, u));
  for (int t = 13; t <= 21; ++t)
    for (int u = 2; u <= 8; ++u) EXPECT_EQ(sim.SDT[t][u], Expected(2, t, u));
  for (int t = 12; t <= 17; ++t)
    for (int u = 2; u <= 11; ++u) EXPECT_EQ(sim.HHT[t][u], Expected(3, t, u));
  for (int c = 2; c <= 11; ++c)
    for (int u = 2; u <= 11; ++u) EXPECT_EQ(sim.SPT[c][u], Expected(4, c, u));
  for (int t = 4; t <= 19; ++t)
    for (int u = 7; u <= 11; ++u) EXPECT_EQ(sim.EST[t][u], Expected(5, t, u));
  for (int t = 12; t <= 17; ++t)
    for (int u = 7; u <= 11; ++u) {
      EXPECT_EQ(sim.E10ST[t][u], Expected(6, t, u));
      // The bytes tell the sources apart: LST[12][7] comes from entry (12 - 4) * 5 = 40 of EST,
      // byte 182, where E10ST would give 189 and LST's own file 220.
      EXPECT_EQ(sim.LST[t][u], sim.EST[t][u]);  // early surrender's table wins
    }
  // The LST file is deleted too, although its values were not used.
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST(LoadStrategyTables, EarlyTenSurrenderFillsLst) {
  TempDir dir;
  FreshEngine();
  WriteAllTables(dir);
  // With both rules on, the values for LST come from the E10ST file and not from LST's own.
  sim.lateSurrender = sim.earlySurrenderVsTen = true;
  LoadStrategyTables();
  for (int t = 12; t <= 17; ++t)
    for (int u = 7; u <= 11; ++u) EXPECT_EQ(sim.LST[t][u], Expected(6, t, u));
  // The first byte of the EST file is 5 * 31 + 3 = 158, so a load would show here.
  EXPECT_EQ(sim.EST[4][7], 0);  // rule off: never read
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST(LoadStrategyTables, LateSurrenderOnlyReadsLstAndDeletesTheOthers) {
  TempDir dir;
  FreshEngine();
  WriteAllTables(dir);
  sim.lateSurrender = true;
  LoadStrategyTables();
  for (int t = 12; t <= 17; ++t)
    for (int u = 7; u <= 11; ++u) {
      EXPECT_EQ(sim.LST[t][u], Expected(7, t, u));
      EXPECT_EQ(sim.E10ST[t][u], 0);
    }
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST(LoadStrategyTables, NoSurrenderLeavesTheSurrenderTablesAtZero) {
  TempDir dir;
  FreshEngine();
  WriteAllTables(dir);
  LoadStrategyTables();
  // The files hold 125 for this entry of LST and 87 for the same entry of EST, so zeros show that
  // neither was loaded.
  EXPECT_EQ(sim.LST[16][10], 0);
  EXPECT_EQ(sim.EST[16][10], 0);
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

TEST(LoadStrategyTables, TooFewOrTooManyNumbers) {
  TempDir dir;
  struct Case {
    int table, count;
    std::string line;
  };
  // The full counts are 10 for SHT, 60 for HHT, 63 for SDT and 100 for SPT: the cases miss by one
  // entry on either side, and SDT is an empty file.
  const std::vector<Case> cases = {
      {0, 9, "   Missing number in soft standing table definition."},
      {0, 11, "   The soft standing table contains too many numbers."},
      {3, 59, "   Missing number in hard standing table definition."},
      {2, 0, "   Missing number in soft doubling table definition."},
      {4, 101, "   The splitting table contains too many numbers."},
  };
  for (const auto& c : cases) {
    FreshEngine();
    // All the files are written again for each case, so it does not matter which ones the previous
    // stop left behind, and only the table under test has a wrong length.
    WriteAllTables(dir);
    WriteTable(dir, c.table, c.count);
    EXPECT_EQ(IntakeStop(), LengthError(c.line)) << c.line;
  }
  FreshEngine();
  WriteAllTables(dir);
  // LST needs its rule switched on, as its file is not loaded otherwise; 29 is one short of its 30
  // entries.
  sim.lateSurrender = true;
  WriteTable(dir, 7, 29);
  EXPECT_EQ(IntakeStop(), LengthError("   Missing number in late surrender table definition."));
}

TEST(LoadStrategyTables, ASurrenderRuleWithoutItsTableStops) {
  TempDir dir;
  struct Case {
    bool early, ten;
    // Points at the global flag to clear, which can be changed through a const Case.
    bool* defined;
    std::string title, rule;
  };
  const std::vector<Case> cases = {
      {true, false, &estDefined, "Early Surrender table (EST)", "early surrender"},
      {false, true, &e10stDefined, "Early Ten Surrender table (E10ST)", "early surrender versus ten up"},
      {false, false, &lstDefined, "Late Surrender table (LST)", "late surrender"},
  };
  for (const auto& c : cases) {
    FreshEngine();
    WriteAllTables(dir);
    *c.defined = false;
    // Late surrender is on in all three cases, so the first two also show that the stop names the
    // table of the rule that overrides it. The files themselves are all present: the cleared flag
    // alone causes the stop.
    sim.lateSurrender = true;
    sim.earlySurrender = c.early;
    sim.earlySurrenderVsTen = c.ten;
    EXPECT_EQ(IntakeStop(), (std::vector<std::string>{"", "", "", "    Error in playing tables file.", "",
                                                      "    Definition of " + c.title + " is missing", "",
                                                      "    You use " + c.rule, "", "", "",
                                                      "            Press any key to continue"}));
    // Column 5 is the first letter after the four blanks; rows 4 and 6, counted from 1, are the
    // error line and the line that names the table.
    EXPECT_EQ(ScreenAt(5, 4).fg, kRed);
    EXPECT_EQ(ScreenAt(5, 6).fg, kYellow);
  }
}

TEST(LoadStrategyTables, AMissingTableFileIsReportedAsMissing) {
  TempDir dir;
  FreshEngine();
  WriteAllTables(dir);
  // HDT is read whatever the surrender rules, so none has to be set. This stop ends in the longer
  // key prompt, which MessageLines removes before the comparison.
  DeleteFile("HDT.$tb");
  auto stop = StopOf([] { LoadStrategyTables(); });
  ASSERT_TRUE(stop);
  EXPECT_EQ(MessageLines(*stop),
            (std::vector<std::string>{"", "", "   The hard doubling table is missing: its file HDT.$tb cannot be opened.",
                                      "", "   Please correct the playing tables file that you use."}));
}

TEST(TakeIndexVariables, ValuesFromTheListAndTheDefaultsFor99) {
  FreshEngine();
  // Early surrender goes before late surrender, so the 50 in LST[16][10] must not become the
  // default of SU8810.
  sim.earlySurrender = sim.lateSurrender = true;
  sim.EST[16][10] = -4;
  sim.EST[14][10] = 6;
  sim.LST[16][10] = 50;
  sim.HHT[14][10] = 8;
  FindPlayingVariable("INSURANCE")->value = 3;
  FindPlayingVariable("INSDIVIDE")->value = 10;
  FindPlayingVariable("OVERINDEX")->value = 5;
  FindPlayingVariable("UNDERINDEX")->value = -6;
  FindPlayingVariable("STARTCNT")->value = -12;
  // SU8810 and H7710 stay at 99, which asks for the default. SU7710 gets a value of its own, so
  // its default of 6 is worked out but not used.
  FindPlayingVariable("SU7710")->value = 2;
  playingVariables.push_back({PlayingVariableName("SU88"), 77});  // a user variable is passed over
  TakeIndexVariables();
  EXPECT_EQ(sim.insuranceIndex, 3);
  EXPECT_EQ(sim.insuranceDivisor, 10);
  EXPECT_EQ(sim.overIndex, 5);
  EXPECT_EQ(sim.underIndex, -6);
  EXPECT_EQ(sim.startCount, -12);
  EXPECT_EQ(su8810Default, -4);
  EXPECT_EQ(su7710Default, 6);
  EXPECT_EQ(h7710Default, 8);
  EXPECT_EQ(sim.su8810, -4);  // 99: EST[16][10]
  // A replaced 99 is written back to the list as well, so the list and sim agree.
  EXPECT_EQ(PlayingValue("SU8810"), -4);
  EXPECT_EQ(sim.su7710, 2);  // set by the file: kept
  EXPECT_EQ(PlayingValue("SU7710"), 2);
  EXPECT_EQ(sim.h7710, 8);  // 99: HHT[14][10]
  EXPECT_EQ(PlayingValue("H7710"), 8);
  EXPECT_EQ(PlayingValue("STARTCNT"), -12);
}

TEST(TakeIndexVariables, PairDefaultsFollowTheSurrenderRuleInForce) {
  struct Case {
    bool early, ten, late;
    int expected;
  };
  // Early surrender goes before ten surrender, and that before late surrender: the first case has
  // all three on and takes the 1 from EST. With no rule on the default is 0, although the three
  // tables hold values.
  for (const Case& c : std::vector<Case>{{true, true, true, 1}, {false, true, true, 2}, {false, false, true, 3},
                                         {false, false, false, 0}}) {
    FreshEngine();
    sim.earlySurrender = c.early;
    sim.earlySurrenderVsTen = c.ten;
    sim.lateSurrender = c.late;
    sim.EST[16][10] = 1;
    sim.E10ST[16][10] = 2;
    sim.LST[16][10] = 3;
    TakeIndexVariables();
    EXPECT_EQ(sim.su8810, c.expected);
    EXPECT_EQ(PlayingValue("SU8810"), c.expected);
  }
}

TEST(TakeIndexVariables, AListWithoutTheNamesKeepsTheStartValues) {
  FreshEngine();
  playingVariables.clear();
  // These differ from the start values, which shows what the call sets by itself: the divisor goes
  // to 1 and the start count to 99, while the insurance index keeps its 5.
  sim.insuranceDivisor = 7;
  sim.startCount = 4;
  sim.insuranceIndex = 5;
  TakeIndexVariables();
  EXPECT_EQ(sim.insuranceDivisor, 1);
  EXPECT_EQ(sim.startCount, 99);
  EXPECT_EQ(sim.insuranceIndex, 5);
}

TEST(TakeIndexVariables, AnInsuranceDivisorBelowOneStops) {
  // 0 is the highest value that stops; -5 shows that the check is a lower bound and not just a
  // test for zero.
  for (int value : {0, -5}) {
    FreshEngine();
    FindPlayingVariable("INSDIVIDE")->value = ShortInt(value);
    auto stop = StopOf([] { TakeIndexVariables(); });
    ASSERT_TRUE(stop) << value;
    EXPECT_EQ(MessageLines(*stop).back(),
              "    The variable INSDIVIDE is " + std::to_string(value) + ", it must be at least 1");
  }
}
