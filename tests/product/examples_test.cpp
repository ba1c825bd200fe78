// The bundled examples run to a report: each settings text with its playing tables and ini file,
// and every playing-tables file under every combination of its ini variables, through simulate
// with this test binary's own program, cut to a few shoes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/build.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(SIM_SOURCE_DIR) / "examples";
const std::string kSimulate = std::string(SIM_BIN_DIR) + "/simulate";

// A copy of an example's settings text with its shoe limit replaced.
void WriteShortSettings(const fs::path& from, const fs::path& to, int shoes) {
  std::ifstream in(from);
  std::ofstream out(to);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("maxShoes", 0) != 0) out << line << "\n";
  out << "maxShoes = " << shoes << "\n";
}

struct RunResult {
  int status = -1;
  std::string output;
};

class ExamplesTest : public ::testing::Test {
 protected:
  // Runs simulate in the test directory with no keyboard; the output of simulate and the engine
  // goes to one file.
  RunResult Simulate(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"--build", kProgramName, "--reports", (root_ / "reports").string()};
    words.insert(words.end(), args.begin(), args.end());
    ProgramInput input;
    input.env = {"TMPDIR=" + (root_ / "tmp").string()};
    const ProgramResult result = RunProgram(kSimulate, words, root_.string(), input);
    return RunResult{result.status, result.output};
  }

  // The report simulate names in its output, which must hold the main statistics.
  static std::string ReportPath(const RunResult& run) { return ReportWrittenTo(run.output); }
  void ExpectReport(const RunResult& run, const std::string& what) {
    EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
    const std::string path = ReportPath(run);
    ASSERT_FALSE(path.empty()) << what << "\n" << run.output;
    const std::string report = FileText(path);
    EXPECT_NE(report.find("MAIN STATISTICS:"), std::string::npos) << what;
    EXPECT_NE(report.find("Number of rounds played:"), std::string::npos) << what;
    EXPECT_TRUE(fs::is_empty(root_ / "tmp")) << what << ": a working directory was left";
  }

  // An example's settings, cut to a number of shoes, run with one of the example tables and the
  // example counting systems; the run has written a report.
  RunResult RunExample(const std::string& settingsName, const std::string& tablesName, int shoes) {
    const fs::path settings = root_ / settingsName;
    WriteShortSettings(kExamples / settingsName, settings, shoes);
    const RunResult run =
        Simulate({settings.string(), (kExamples / tablesName).string(), (kExamples / "COUNTS.DAT").string()});
    ExpectReport(run, settingsName);
    return run;
  }

  ScratchDir scratch_{"examples_test"};
  const fs::path root_ = scratch_.path();
};

struct Example {
  const char* settings;
  const char* tables;
  const char* ini;  // empty: the tables' variables follow from the settings' rules
};

TEST_F(ExamplesTest, EverySettingsTextRunsWithItsTablesToAReport) {
  const std::vector<Example> examples = {
      {"six-deck-s17-das.settings", "multideck.tbl", "basic-s17-das.ini"},
      {"eight-deck-h17-full.settings", "multideck.tbl", "basic-h17-das-ls.ini"},
      {"single-deck-facedown.settings", "singledeck.tbl", "single-h17.ini"},
      {"hilo-1-12.settings", "hilo.tbl", "hilo-s17-das-ls.ini"},
      {"cover-betting.settings", "hilo.tbl", "hilo-s17-das-ls.ini"},
      {"demo.settings", "hilo.tbl", "hilo-s17-das-ls.ini"},
      {"demo.settings", "hilo.tbl", ""},
      {"six-deck-s17-das-ls.settings", "multideck.tbl", ""},
      {"six-deck-h17-das.settings", "multideck.tbl", ""},
      {"six-deck-h17-das-ls.settings", "multideck.tbl", ""},
      {"eight-deck-s17-das.settings", "multideck.tbl", ""},
      {"eight-deck-s17-das-ls.settings", "multideck.tbl", ""},
      {"eight-deck-h17-das.settings", "multideck.tbl", ""},
      {"double-deck-s17-das.settings", "singledeck.tbl", ""},
      {"single-deck-3to2.settings", "singledeck.tbl", ""},
      {"single-deck-6to5.settings", "singledeck.tbl", ""},
      {"ko-six-deck.settings", "ko.tbl", ""},
      {"red-seven-six-deck.settings", "multideck.tbl", ""},
      {"hiopt2-ace-side-count.settings", "multideck.tbl", ""},
      {"six-deck-h17-hilo.settings", "hilo-h17.tbl", ""},
  };
  for (const Example& ex : examples) {
    const fs::path settings = root_ / ex.settings;
    WriteShortSettings(kExamples / ex.settings, settings, 40);
    std::vector<std::string> args = {settings.string(), (kExamples / ex.tables).string(),
                                     (kExamples / "COUNTS.DAT").string()};
    if (*ex.ini != '\0') args.insert(args.begin(), {"--ini", (kExamples / ex.ini).string()});
    const RunResult run = Simulate(args);
    ExpectReport(run, ex.settings);
    // No warning: the rules and the tables agree.
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << ex.settings << "\n" << run.output;
  }
}

TEST_F(ExamplesTest, EveryTablesFileRunsUnderEveryCombinationOfItsVariables) {
  for (const char* tables : {"multideck.tbl", "singledeck.tbl", "hilo.tbl", "hilo-h17.tbl", "ko.tbl"}) {
    for (int bits = 0; bits < 8; ++bits) {
      const bool h17 = bits & 1, das = bits & 2, surrender = bits & 4;
      std::string rules = "ruleBits = doubleAnyTwo, holeCardGame";
      if (h17) rules += ", dealerHitsSoft17";
      if (das) rules += ", doubleAfterSplit";
      if (surrender) rules += ", lateSurrender";
      const fs::path settings = root_ / "game.settings";
      std::ofstream(settings) << rules << "\nsystemName = HILO\nmaxShoes = 20\nminObs = -30\nmaxObs = 30\n";
      auto truth = [](bool b) { return std::string(b ? "TRUE" : "FALSE"); };
      const RunResult run = Simulate({"--set", "H17=" + truth(h17), "--set", "DAS=" + truth(das), "--set",
                                "SURRENDER=" + truth(surrender), settings.string(), (kExamples / tables).string(),
                                (kExamples / "COUNTS.DAT").string()});
      ExpectReport(run, std::string(tables) + " with " + rules);
    }
  }
}

// Every counting system of COUNTS.DAT is read with its card values and its true count conversion.
// Two decks of a custom make-up, a different number of cards of each value (one 2, two 3s, ...
// eight 9s, ten tens, nine aces: 55 cards a deck, 110 in the shoe), leave the running count to
// start at minus twice the deck's sum of the card values, and a fresh shoe every round (no cut
// card) deals every round at that start: the running count itself for the two unbalanced systems,
// else the running count over the 110 / 52 decks remaining, truncated toward zero or rounded to
// the nearest.
// A misread value, or two values of different ranks swapped, changes the deck's sum. The values
// are the systems' published ones (Halves doubled, Red Seven's seven at +1/2 doubled, as the
// file's notes say):
//   HILO   1 1 1 1 1 0 0 0 -1 -1:  1+2+3+4+5 - 10 - 9 = -4; start 8, 8 x 52 / 110 = 3.78
//   KO     1 1 1 1 1 1 0 0 -1 -1:  15 + 6 - 19 = 2; start -4
//   HIOPT1 0 1 1 1 1 0 0 0 -1  0:  2+3+4+5 - 10 = 4; start -8, -3.78
//   HIOPT2 1 1 2 2 1 1 0 0 -2  0:  1+2+6+8+5+6 - 20 = 8; start -16, -7.56
//   OMEGA2 1 1 2 2 2 1 0 -1 -2 0:  1+2+6+8+10+6 - 8 - 20 = 5; start -10, -4.73
//   ZEN    1 1 2 2 2 1 0 0 -2 -1:  33 - 20 - 9 = 4; start -8, -3.78
//   HALVES 1 2 2 3 2 1 0 -1 -2 -2: 1+4+6+12+10+6 - 8 - 20 - 18 = -7; start 14, 6.62
//   RPC    1 2 2 2 2 1 0 0 -2 -2:  1+4+6+8+10+6 - 20 - 18 = -3; start 6, 2.84
//   APC    1 2 2 3 2 2 1 -1 -3 0:  1+4+6+12+10+12+7 - 8 - 30 = 14; start -28, -13.24
//   RED7   2 2 2 2 2 1 0 0 -2 -2:  2+4+6+8+10+6 - 20 - 18 = -2; start 4
TEST_F(ExamplesTest, EveryCountingSystemCountsWithItsCardValues) {
  const struct {
    const char* name;
    int startCount;
    bool trueCount;
    int truncated, rounded;  // the count every round is dealt at
  } systems[] = {{"HILO", 8, true, 3, 4},      {"KO", -4, false, -4, -4},    {"HIOPT1", -8, true, -3, -4},
                 {"HIOPT2", -16, true, -7, -8}, {"OMEGA2", -10, true, -4, -5}, {"ZEN", -8, true, -3, -4},
                 {"HALVES", 14, true, 6, 7},    {"RPC", 6, true, 2, 3},       {"APC", -28, true, -13, -13},
                 {"RED7", 4, false, 4, 4}};
  const int shoes = 20;
  for (const auto& system : systems) {
    SCOPED_TRACE(system.name);
    const std::string name = system.name;
    const fs::path settings = root_ / "game.settings";
    std::ofstream out(settings);
    out << "systemName = " << name << "\ndecks = 2\nshufflePoint = 0\nroundsPerShoe = 1\ndeckOptions = customDeck\n"
        << "cardsOfValue = 2: 1, 3: 2, 4: 3, 5: 4, 6: 5, 7: 6, 8: 7, 9: 8\ntensPerDeck = 10\nacesPerDeck = 9\n"
        << "maxShoes = " << shoes << "\nminObs = -40\nmaxObs = 40\n";
    // The systems with an ace column bet with their ace side count.
    if (name == "HIOPT1" || name == "HIOPT2" || name == "OMEGA2" || name == "APC") out << "aceSideCount = yes\n";
    out.close();
    const RunResult run = Simulate({"--ini", (kExamples / "basic-s17-das.ini").string(), settings.string(),
                                    (kExamples / "multideck.tbl").string(), (kExamples / "COUNTS.DAT").string()});
    ExpectReport(run, name);
    if (HasFatalFailure()) return;
    const nlohmann::json twin = nlohmann::json::parse(FileText(ReportPath(run) + ".json"));
    EXPECT_EQ(twin["rules"]["systemName"], name);
    EXPECT_EQ(twin["rules"]["startCount"], system.startCount);
    EXPECT_EQ(twin["rules"]["tcOn"], system.trueCount);
    const int expected = kRoundTrueCount ? system.rounded : system.truncated;
    std::map<int, long long> dealt;
    for (const auto& count : twin["counts"])
      if (count["roundsDealt"] != 0) dealt[count["index"].get<int>()] = count["roundsDealt"].get<long long>();
    EXPECT_EQ(dealt, (std::map<int, long long>{{expected, shoes}}));
  }
}

// Every system of COUNTS.DAT adds up over a standard deck (four of each value 2 to 9, sixteen
// tens, four aces) to 0, as a balanced count must, except the unbalanced ones: KO adds up to +4
// (20 for 2 to 7, -20 for ten and ace), Red Seven doubled to +4 as well (2 x 20 for 2 to 6, 4 for
// the sevens at +1, -2 x 20 for ten and ace: twice the book's +2).
TEST_F(ExamplesTest, EveryBalancedCountingSystemAddsUpToZero) {
  std::ifstream in(kExamples / "COUNTS.DAT");
  std::map<std::string, int> sums;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line.substr(line.find('(') + 1));
    int sum = 0;
    for (int v = 2; v <= 11; ++v) {
      int value = 0;
      char comma = 0;
      words >> value >> comma;
      sum += value * (v == 10 ? 16 : 4);
    }
    sums[line.substr(0, line.find(' '))] = sum;
  }
  for (const char* name : {"HILO", "HIOPT1", "HIOPT2", "OMEGA2", "ZEN", "HALVES", "RPC", "APC"}) {
    ASSERT_EQ(sums.count(name), 1u) << name;
    EXPECT_EQ(sums[name], 0) << name;
  }
  EXPECT_EQ(sums["KO"], 4);
  EXPECT_EQ(sums["RED7"], 4);
}

// The running count of each COUNT STATISTICS row of a report, with its share of the rounds.
std::map<int, double> CountShares(const std::string& report) {
  std::map<int, double> shares;
  std::istringstream in(report.substr(report.find(" TC  PERCEN")));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line) && line.rfind("-----", 0) != 0) {
    std::istringstream words(line);
    int count = 0;
    double share = 0;
    if (words >> count >> share) shares[count] = share;
  }
  return shares;
}

// The INSUR column (hands insured, %) of the ADDITIONAL STATISTICS rows, by count.
std::map<int, double> InsuredByCount(const std::string& report) {
  std::map<int, double> insured;
  std::istringstream in(report.substr(report.find(" AC  BLJACK")));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::istringstream words(line);
    int count = 0;
    double column[8] = {};
    if (!(words >> count)) {
      if (!insured.empty()) break;
      continue;
    }
    for (double& value : column) words >> value;
    insured[count] = column[6];
  }
  return insured;
}

// The unbalanced counts start every shoe below zero: KO at 4 - 4 x decks, chosen in ko.tbl by the
// DECKS variables that simulate derives from the settings; Red Seven (doubled) at -4 x decks, the
// start the engine computes when the tables leave STARTCNT at 99. The start is the most frequent
// count of the run, since the first round of every shoe is dealt at it.
TEST_F(ExamplesTest, UnbalancedCountsStartEachShoeAtTheirInitialRunningCount) {
  struct Case {
    const char *settings, *tables;
    int decks, shufflePoint, start;
  };
  for (const Case c : {Case{"ko-six-deck.settings", "ko.tbl", 4, 156, -12},
                       Case{"ko-six-deck.settings", "ko.tbl", 6, 234, -20},
                       Case{"ko-six-deck.settings", "ko.tbl", 8, 312, -28},
                       Case{"red-seven-six-deck.settings", "multideck.tbl", 6, 234, -24},
                       Case{"red-seven-six-deck.settings", "multideck.tbl", 8, 312, -32}}) {
    const std::string what = std::string(c.settings) + " with " + std::to_string(c.decks) + " decks";
    const fs::path settings = root_ / "unbalanced.settings";
    WriteShortSettings(kExamples / c.settings, settings, 4000);
    const RunResult run = Simulate({"--setting", "decks=" + std::to_string(c.decks), "--setting",
                                    "shufflePoint=" + std::to_string(c.shufflePoint), settings.string(),
                                    (kExamples / c.tables).string(), (kExamples / "COUNTS.DAT").string()});
    ExpectReport(run, what);
    const std::map<int, double> shares = CountShares(FileText(ReportPath(run)));
    ASSERT_FALSE(shares.empty()) << run.output;
    int mode = shares.begin()->first;
    for (const auto& [count, share] : shares)
      if (share > shares.at(mode)) mode = count;
    EXPECT_EQ(mode, c.start) << what;
  }
}

// ko.tbl insures at a running count of +3. Before the insurance decision the counter has seen
// two cards of its own and the dealer's ace (-1), so the count has risen by at most 1 since the
// round's betting count: nothing is insured at a betting count of +1 or less, and hands are
// insured from +2 on.
TEST_F(ExamplesTest, KoInsuresFromARunningCountOfThree) {
  const RunResult run = RunExample("ko-six-deck.settings", "ko.tbl", 20000);
  const std::string report = FileText(ReportPath(run));
  EXPECT_NE(report.find("System used is KO with playing table KO"), std::string::npos);
  const std::map<int, double> insured = InsuredByCount(report);
  ASSERT_GE(insured.size(), 5u) << report;
  for (const auto& [count, share] : insured) {
    if (count <= 1) {
      EXPECT_EQ(share, 0.0) << "insured at a betting count of " << count;
    }
    if (count >= 3) {
      EXPECT_GT(share, 0.0) << "nothing insured at a betting count of " << count;
    }
  }
}

// Hi-Lo for H17 games: with no ini file the settings' rules choose the tables' branches, the
// report names the H17 game and the table, and the counter's edge at true counts of +2 and over
// is positive (about +1.4 %, against a standard error of about 0.1 % in this run).
TEST_F(ExamplesTest, HiLoForH17GamesWinsAtHighCounts) {
  const RunResult run = RunExample("six-deck-h17-hilo.settings", "hilo-h17.tbl", 200000);
  EXPECT_EQ(run.output.find("warning"), std::string::npos) << run.output;
  const std::string report = FileText(ReportPath(run));
  EXPECT_NE(report.find("Dealer hits soft 17"), std::string::npos);
  EXPECT_NE(report.find("System used is HILO with playing table HILOH17"), std::string::npos);
  const nlohmann::json twin = nlohmann::json::parse(FileText(ReportPath(run) + ".json"));
  double net = 0, wagered = 0, hands = 0;
  for (const auto& row : twin["counts"])
    if (row["index"].get<int>() >= 2) {
      net += row["net"].get<double>();
      wagered += row["wagered"].get<double>();
      hands += row["hands"].get<double>();
    }
  ASSERT_GT(hands, 100000) << "too few hands at +2 and over";
  const double edge = net / wagered, se = 1.15 / std::sqrt(hands);
  EXPECT_GT(edge, 3 * se) << "edge " << edge << " at +2 and over";
  EXPECT_LT(edge, 0.03) << "edge " << edge << " at +2 and over";
}

// make demo: the script prints the main statistics of the report it made.
TEST_F(ExamplesTest, DemoPrintsTheMainStatistics) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "a run of about a million rounds";
  if (std::string(kProgramName) != "simstd") GTEST_SKIP() << "the demo runs simstd";
  const std::string script = (kExamples / "demo.sh").string();
  const std::string command = "cd '" + root_.string() + "' && '" + script + "' '" + SIM_BIN_DIR + "' > output 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = FileText(root_ / "output");
  EXPECT_EQ(status, 0) << output;
  for (const char* line : {"MAIN STATISTICS:", "Initial bet advantage:", "Number of shoes played:      50000",
                           "Number of rounds played:", "The whole report: reports/DEMO.001"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

}  // namespace
