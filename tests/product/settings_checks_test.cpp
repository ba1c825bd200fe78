// simulate's own reading of the settings: the checks of every limit the engine would refuse or
// clamp, named by file and line; --setting and its shorthands; settings from standard input; the
// logical variables of the playing tables set from the rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/build.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(SIM_SOURCE_DIR) / "examples";
const std::string kSimulate = std::string(SIM_BIN_DIR) + "/simulate";

class SettingsChecksTest : public ::testing::Test {
 protected:

  ProgramResult Simulate(std::vector<std::string> args, const std::string& stdinText = "") {
    args.insert(args.begin(), {"--build", kProgramName});
    ProgramInput input;
    input.stdinText = stdinText;
    input.env = {"TMPDIR=" + (root_ / "tmp").string()};
    input.separateErrors = true;
    return RunProgram(kSimulate, args, root_.string(), input);
  }
  // The game text, the bundled multi-deck tables (or others) and COUNTS.DAT.
  std::vector<std::string> Inputs(const std::string& settings, const fs::path& tables = kExamples / "multideck.tbl") {
    std::ofstream(root_ / "game.txt") << settings;
    return {"game.txt", tables.string(), (kExamples / "COUNTS.DAT").string()};
  }
  // The report simulate names in its output.
  std::string Report(const ProgramResult& run) {
    const std::string report = ReportWrittenTo(run.output);
    return report.empty() ? "" : FileText(root_ / report);
  }
  bool NothingStarted() const { return !fs::exists(root_ / "reports") && fs::is_empty(root_ / "tmp"); }

  ScratchDir scratch_{"settings_checks_test"};
  const fs::path root_ = scratch_.path();
};

struct Limit {
  std::string settings;
  std::string message;
};

TEST_F(SettingsChecksTest, EveryLimitOfTheEngineIsRefusedWithItsLine) {
  // The bets of this test binary's program: the cover programs bet from the three cover rows.
  const std::string bets = kCoverBetting ? "coverBets" : "betsByCount";
  const std::string noBets = kCoverBetting
                                 ? "coverBets.lost = -90..90: 0\ncoverBets.pushed = -90..90: 0\ncoverBets.won = -90..90: 0\n"
                                 : "betsByCount = -90..90: 0\n";
  const std::vector<Limit> cases = {
      {"decks = 20\n", "game.txt:1: decks = 20: must be from 1 to 19 with 52 cards a deck"},
      {"# no cards\ndecks = 0\n", "game.txt:2: decks = 0: must be from 1 to 19 with 52 cards a deck"},
      // 8 x 9 + 99 + 9 = 180 cards a deck: five decks hold 900, six 1080.
      {"deckOptions = customDeck\ncardsOfValue = 2..9: 9\ntensPerDeck = 99\nacesPerDeck = 9\ndecks = 8\n",
       "game.txt:5: decks = 8: must be from 1 to 5 with 180 cards a deck (deckOptions = customDeck)"},
      {"shufflePoint = 400\n", "game.txt:1: shufflePoint = 400: must be from 0 to 312, the cards in the shoe"},
      {"decks = 2\nshufflePoint = 105\n", "game.txt:2: shufflePoint = 105: must be from 0 to 104"},
      {"players = 0\n", "game.txt:1: players = 0: must be from 1 to 9"},
      {"players = 3\ncounterPosition = 4\n", "game.txt:2: counterPosition = 4: must be from 1 to 3"},
      {"counterPosition = 2\n", "game.txt:1: counterPosition = 2: must be from 1 to 1"},
      {"handsByCount = -90..0: 1, 1..90: 12\n", "game.txt:1: handsByCount at count 1 = 12: must be from 0 to 9"},
      {"unitMult = 0\n", "game.txt:1: unitMult = 0: must be from 1 to 99"},
      // 32767 sub-units of 4 are 8191 units.
      {"unitMult = 4\nstartBank = 9000\naimBank = 9500\n",
       "game.txt:2: startBank = 9000: must be from 0 to 8191 betting units"},
      {"aimBank = 40000\n", "game.txt:1: aimBank = 40000: must be from 0 to 32767 betting units"},
      {"maxSessions = 0\naimBank = 0\n",
       "game.txt:2: aimBank = 0 with startBank = 10000 (the default): aimBank must be above startBank"},
      {"startBank = 500\naimBank = 500\n", "game.txt:2: aimBank = 500 with startBank = 500: aimBank must be above"},
      {"startBank = 0\naimBank = 10\n", "game.txt:1: startBank = 0: must be at least 1"},
      {"maxShoes = -1\n", "game.txt:1: maxShoes = -1: must be from 0 (no limit) up"},
      {"maxSessions = -2\n", "game.txt:1: maxSessions = -2: must be from 0 (no limit) up"},
      {"workfileRounds = -1\n", "game.txt:1: workfileRounds = -1: must be from 0 to 2147483647"},
      // The statistics track the counts -10..10; no spot is played at any of them.
      {"handsByCount = -90..10: 0, 11..90: 1\n",
       "game.txt:1: handsByCount with " + bets + ": some count from -10 to 10 (minObs to maxObs) must have both a spot "
       "and a bet"},
      {noBets, "handsByCount with " + bets + ": some count from -10 to 10"},
      {"betViewLow = -95\n", "game.txt:1: betViewLow = -95: must be from -90 to 90"},
      {"betViewHigh = 91\n", "game.txt:1: betViewHigh = 91: must be from -90 to 90"},
      {"systemName = HILO\nacMult = 0\n", "game.txt:2: acMult = 0: must be from 1 to 99"},
      // 10 x 10 = 100 is above 90.
      {"systemName = HILO\nacMult = 10\nminObs = 10\nmaxObs = 20\n", "game.txt:3: minObs = 10: must be at most 9"},
      {"systemName = HILO\nacMult = 10\nminObs = -20\nmaxObs = -10\n", "game.txt:4: maxObs = -10: must be at least -9"},
      {"systemName = NOSUCH\n", "game.txt:1: systemName = NOSUCH: must name a counting system"},
      // KO is unbalanced: +4 a deck, so six decks start at -24 when the tables leave STARTCNT at 99.
      {"systemName = KO\n", "game.txt: minObs = -10 (the default), maxObs = 10: must take in the running count at the "
                            "start of a shoe, -24"},
      {"reportName = ../x\n", "game.txt:1: reportName = ../x: must be a plain file name"},
  };
  for (const Limit& c : cases) {
    const ProgramResult r = Simulate(Inputs(c.settings));
    EXPECT_EQ(r.status, 1) << c.settings;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.settings << "\n" << r.errors;
    EXPECT_NE(r.errors.find("nothing was started"), std::string::npos) << c.settings;
    EXPECT_TRUE(NothingStarted()) << c.settings;
    EXPECT_EQ(FileText(root_ / "game.txt"), c.settings) << "the user's file was changed";
  }
  // A value given by --setting is named by it.
  std::vector<std::string> args = Inputs("decks = 6\n");
  args.insert(args.begin(), {"--setting", "workfileRounds=-1"});
  const ProgramResult setting = Simulate(args);
  EXPECT_EQ(setting.status, 1);
  EXPECT_NE(setting.errors.find("--setting workfileRounds=-1: workfileRounds = -1: must be from 0 to 2147483647"),
            std::string::npos)
      << setting.errors;
  EXPECT_TRUE(NothingStarted());
  // Every fault of one text is listed.
  const ProgramResult r = Simulate(Inputs("players = 0\nbetViewLow = -95\n"));
  EXPECT_NE(r.errors.find("game.txt:1: players = 0"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("game.txt:2: betViewLow = -95"), std::string::npos) << r.errors;
}

// Values the engine would cut without a word are warned about, and the run goes on.
TEST_F(SettingsChecksTest, ValuesTheEngineWouldCutAreWarnedAbout) {
  const std::vector<Limit> cases = {
      // 4 x 30 = 120: the engine keeps the counts up to 90 / 4.
      {"systemName = HILO\nacMult = 4\nmaxObs = 30\nmaxShoes = 5\n",
       "game.txt:3: maxObs = 30 x acMult 4 is above 90: the statistics keep counts up to 22 only"},
      {"systemName = HILO\nacMult = 4\nminObs = -25\nmaxShoes = 5\n",
       "game.txt:3: minObs = -25 x acMult 4 is below -90: the statistics keep counts down to -22 only"},
      {"maxObs = 3\nmaxShoes = 5\n",
       "game.txt: acCorrHigh = 5 (the default): above the highest count the statistics keep, 3: the report's "
       "tables by count stop there"},
      {"acCorrLow = -12\nmaxShoes = 5\n",
       "game.txt:1: acCorrLow = -12: below the lowest count the statistics keep, -10: the report's tables by count "
       "start there"},
  };
  for (const Limit& c : cases) {
    const ProgramResult r = Simulate(Inputs(c.settings));
    EXPECT_EQ(r.status, 0) << c.settings << r.errors;
    EXPECT_NE(r.errors.find("simulate: warning: " + c.message), std::string::npos) << c.settings << "\n" << r.errors;
  }
}

// The record's generator repeats after 2^32 draws; a shuffle of N cards takes N - 1 of them, so six
// decks (311 draws) reach it past 4294967296 / 311 = 13810184.4 shoes, two decks (103) past
// 41698711.6. Sharded runs draw from Philox. players = 0 refuses the run, so that none is played.
TEST_F(SettingsChecksTest, ShoesBeyondThePeriodOfTheGeneratorAreWarnedAboutUnlessSharded) {
  struct Case {
    std::string settings;
    std::vector<std::string> options;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"players = 0\nmaxShoes = 13810184\n", {}, false},
      {"players = 0\nmaxShoes = 13810185\n", {}, true},
      {"players = 0\ndecks = 2\nshufflePoint = 52\nmaxShoes = 41698711\n", {}, false},
      {"players = 0\ndecks = 2\nshufflePoint = 52\nmaxShoes = 41698712\n", {}, true},
      {"players = 0\nmaxShoes = 13810185\n", {"--jobs", "1"}, false},
      {"players = 0\nmaxShoes = 13810185\n", {"--shards", "2"}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = Inputs(c.settings);
    args.insert(args.begin(), c.options.begin(), c.options.end());
    const ProgramResult r = Simulate(args);
    EXPECT_EQ(r.status, 1) << c.settings << r.errors;
    const bool warned = r.errors.find("simulate: warning: game.txt:") != std::string::npos &&
                        r.errors.find("the generator repeats") != std::string::npos &&
                        r.errors.find("--jobs or --shards") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << c.settings << "\n" << r.errors;
  }
  // A warning only: the run goes on (here until the user ends it at the second shoe).
  const ProgramResult run = Simulate(Inputs("maxShoes = 13810185\n"), "x\x1bIY");
  EXPECT_NE(run.errors.find("game.txt:1: maxShoes = 13810185: 13810185 shoes of 312 cards take 4294967535 draws"),
            std::string::npos)
      << run.errors;
  EXPECT_FALSE(Report(run).empty()) << run.output << run.errors;
}

TEST_F(SettingsChecksTest, AnInsuranceDivisorBelowOneInTheTablesIsRefusedWithItsLine) {
  const fs::path tables = root_ / "divided.tbl";
  const std::string base = FileText(kExamples / "multideck.tbl");
  ASSERT_EQ(base.back(), '\n');
  std::ofstream(tables) << base << "\nINSDIVIDE = 0;  // never\n";
  // The file's lines, an empty one, then the assignment.
  const std::size_t line = std::size_t(std::count(base.begin(), base.end(), '\n')) + 2;
  const ProgramResult r = Simulate(Inputs("decks = 6\n", tables));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find(tables.string() + ":" + std::to_string(line) + ": INSDIVIDE = 0: must be at least 1"),
            std::string::npos)
      << r.errors;
  EXPECT_TRUE(NothingStarted());
}

TEST_F(SettingsChecksTest, ABadSettingOnTheCommandLineIsNamedAsSuch) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--setting", "deck=8"}, "--setting deck=8: unknown setting \"deck\""},
      {{"--setting", "Decks=8"}, "--setting Decks=8: unknown setting \"Decks\" (did you mean decks?)"},
      {{"--setting", "decks=many"}, "--setting decks=many: decks: \"many\" is not a whole number"},
      {{"--setting", "players=0"}, "--setting players=0: players = 0: must be from 1 to 9"},
      {{"--seed", "-4"}, "--setting randomSeed=-4: randomSeed: -4 is outside the field's range 0..2147483647"},
      {{"--shoes", "lots"}, "--setting maxShoes=lots: maxShoes: \"lots\" is not a whole number"},
      {{"--name", "../up"}, "--setting reportName=../up: reportName = ../up: must be a plain file name"},
  };
  for (const auto& [options, message] : cases) {
    std::vector<std::string> args = options;
    for (const std::string& a : Inputs("decks = 6\n")) args.push_back(a);
    const ProgramResult r = Simulate(args);
    EXPECT_EQ(r.status, 1) << message;
    EXPECT_NE(r.errors.find(message), std::string::npos) << message << "\n" << r.errors;
    EXPECT_TRUE(NothingStarted()) << message;
  }
  // Without a value it is a bad command line.
  std::vector<std::string> args = {"--setting", "decks"};
  for (const std::string& a : Inputs("decks = 6\n")) args.push_back(a);
  const ProgramResult r = Simulate(args);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("--setting decks: expected NAME=VALUE"), std::string::npos) << r.errors;
}

TEST_F(SettingsChecksTest, SettingsOnTheCommandLineChangeTheReport) {
  std::vector<std::string> args = {"--setting", "decks=8", "--setting", "shufflePoint=312", "--seed", "777",
                                   "--shoes", "20", "--name", "EIGHT"};
  for (const std::string& a : Inputs("decks = 6\nshufflePoint = 234\nmaxShoes = 1000\nreportName = SIX\n"))
    args.push_back(a);
  const ProgramResult r = Simulate(args);
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_TRUE(fs::exists(root_ / "reports" / "EIGHT.001"));
  const std::string report = Report(r);
  EXPECT_NE(report.find("\n8 decks\r\n"), std::string::npos);
  // 312 of 416 cards.
  EXPECT_NE(report.find("Shufflepoint 312 cards, (75.00% penetration)"), std::string::npos);
  EXPECT_NE(report.find("Random seed = 777"), std::string::npos);
  EXPECT_NE(report.find("Number of shoes played:      20 "), std::string::npos);
  // The user's file is as it was.
  EXPECT_EQ(FileText(root_ / "game.txt"), "decks = 6\nshufflePoint = 234\nmaxShoes = 1000\nreportName = SIX\n");
  EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(SettingsChecksTest, TheSettingsTextCanComeFromStandardInput) {
  const ProgramResult r = Simulate({"-", (kExamples / "multideck.tbl").string(), (kExamples / "COUNTS.DAT").string()},
                                   "decks = 2\nshufflePoint = 78\nmaxShoes = 30\nreportName = PIPED\n");
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string report = Report(r);
  EXPECT_NE(report.find("\n2 decks\r\n"), std::string::npos);
  EXPECT_NE(report.find("Number of shoes played:      30 "), std::string::npos);
  // A refusal names standard input.
  const ProgramResult bad = Simulate({"-", (kExamples / "multideck.tbl").string(), (kExamples / "COUNTS.DAT").string()},
                                     "decks = 2\nplayers = 0\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.errors.find("stdin:2: players = 0: must be from 1 to 9"), std::string::npos) << bad.errors;
}

// Tables whose insurance index tells which branch of IF ( H17 ) was played.
fs::path TablesTellingH17(const fs::path& dir) {
  const fs::path tables = dir / "h17.tbl";
  std::ofstream(tables) << FileText(kExamples / "multideck.tbl")
                        << "\nIF ( H17 )\n  INSURANCE = 5;\nELSE\n  INSURANCE = 7;\nENDIF\n";
  return tables;
}

TEST_F(SettingsChecksTest, TheRulesSetTheVariablesTheTablesTest) {
  const std::string h17 = "ruleBits = doubleAnyTwo, holeCardGame, dealerHitsSoft17, doubleAfterSplit\n"
                          "maxShoes = 10\nreportOptions = reportVariables\n";
  const fs::path tables = TablesTellingH17(root_);
  // No --ini and no --set: the H17 branch, as the rules say.
  const ProgramResult hits = Simulate(Inputs(h17, tables));
  ASSERT_EQ(hits.status, 0) << hits.errors;
  std::string report = Report(hits);
  EXPECT_NE(report.find("Dealer hits soft 17"), std::string::npos);
  EXPECT_NE(report.find("INSURANCE      =   5"), std::string::npos) << report;
  EXPECT_EQ(hits.errors.find("warning"), std::string::npos) << hits.errors;

  // The same tables for a game where the dealer stands: the other branch.
  const ProgramResult stands =
      Simulate(Inputs("ruleBits = doubleAnyTwo, holeCardGame\nmaxShoes = 10\nreportOptions = reportVariables\n", tables));
  ASSERT_EQ(stands.status, 0) << stands.errors;
  EXPECT_NE(Report(stands).find("INSURANCE      =   7"), std::string::npos);

  // A given value that contradicts the rules is kept, with a warning naming both.
  std::vector<std::string> args = {"--set", "H17=FALSE"};
  for (const std::string& a : Inputs(h17, tables)) args.push_back(a);
  const ProgramResult kept = Simulate(args);
  ASSERT_EQ(kept.status, 0) << kept.errors;
  EXPECT_NE(kept.errors.find("simulate: warning: H17 = FALSE (given) contradicts the rules of game.txt, which say "
                             "H17 = TRUE (ruleBits with dealerHitsSoft17); the given value is kept"),
            std::string::npos)
      << kept.errors;
  report = Report(kept);
  EXPECT_NE(report.find("Dealer hits soft 17"), std::string::npos);
  EXPECT_NE(report.find("INSURANCE      =   7"), std::string::npos);

  // An ini file that contradicts the rules: the same.
  args = {"--ini", (kExamples / "basic-s17-das.ini").string()};
  for (const std::string& a : Inputs(h17, tables)) args.push_back(a);
  const ProgramResult ini = Simulate(args);
  ASSERT_EQ(ini.status, 0) << ini.errors;
  EXPECT_NE(ini.errors.find("H17 = FALSE (given) contradicts the rules"), std::string::npos) << ini.errors;
}

TEST_F(SettingsChecksTest, EveryBundledTablesFileRunsFromTheRulesAlone) {
  for (const char* tables : {"multideck.tbl", "singledeck.tbl", "hilo.tbl", "hilo-h17.tbl", "ko.tbl"})
    for (const char* rules : {"ruleBits = doubleAnyTwo, holeCardGame\n",
                              "ruleBits = doubleAnyTwo, holeCardGame, dealerHitsSoft17, doubleAfterSplit, lateSurrender\n"}) {
      const ProgramResult r = Simulate(Inputs(std::string(rules) + "systemName = HILO\nmaxShoes = 10\nminObs = -30\n",
                                              kExamples / tables));
      EXPECT_EQ(r.status, 0) << tables << " " << rules << r.errors << r.output;
      EXPECT_EQ(r.errors.find("warning"), std::string::npos) << r.errors;
    }
}

// The running count a shoe starts with is checked in the branch of the tables that the settings
// choose: ko.tbl sets STARTCNT to 4 - 4 x decks in an IF block for each number of decks.
TEST_F(SettingsChecksTest, TheStartCountOfTheChosenBranchIsCheckedAgainstTheObservedCounts) {
  struct Case {
    const char* settings;
    int status;
    const char* refusal;  // empty: accepted
  };
  const std::string ko = "systemName = KO\nmaxShoes = 10\n";
  for (const Case& c : {Case{"decks = 6\n", 1, "minObs = -10 (the default), maxObs = 10: must take in the running "
                                              "count at the start of a shoe, -20 (STARTCNT of the playing tables)"},
                        Case{"decks = 8\nminObs = -25\n", 1, "game.txt:2: minObs = -25, maxObs = 10: must take in "
                                                            "the running count at the start of a shoe, -28"},
                        Case{"decks = 8\nminObs = -28\n", 0, ""},
                        // Two decks: no branch sets STARTCNT, so the engine's own start, -4 x 2.
                        Case{"decks = 2\nshufflePoint = 78\nminObs = -7\n", 1,
                             "must take in the running count at the start of a shoe, -8 (STARTCNT of the playing "
                             "tables = 99: the initial count of 2 decks)"}}) {
    const ProgramResult r = Simulate(Inputs(c.settings + ko, kExamples / "ko.tbl"));
    EXPECT_EQ(r.status, c.status) << c.settings << r.errors;
    if (*c.refusal != '\0') {
      EXPECT_NE(r.errors.find(c.refusal), std::string::npos) << c.settings << r.errors;
      // Refused by simulate: the engine never started, so none of its screens was shown.
      EXPECT_EQ(r.output.find("Press any key"), std::string::npos) << r.output;
    }
  }
  // A deck variable given against the settings is kept, with a warning: six decks without the
  // six-deck branch start where the engine puts them, at -4 x 6, which minObs -10 refuses.
  std::vector<std::string> args = {"--set", "DECKS6=FALSE"};
  for (const std::string& a : Inputs("decks = 6\n" + ko, kExamples / "ko.tbl")) args.push_back(a);
  const ProgramResult kept = Simulate(args);
  EXPECT_NE(kept.errors.find("DECKS6 = FALSE (given) contradicts game.txt, which says decks = 6; the given value "
                             "is kept"),
            std::string::npos)
      << kept.errors;
  EXPECT_NE(kept.errors.find("must take in the running count at the start of a shoe, -24"), std::string::npos)
      << kept.errors;
}

}  // namespace
