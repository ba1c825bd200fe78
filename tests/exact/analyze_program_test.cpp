// The analyze program: its output for published rule sets, its refusals, and the strategy it writes
// run by the engine, whose simulated edge must agree with the analysed one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/build.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace {

const std::string kAnalyze = std::string(SIM_BIN_DIR) + "/analyze";
const std::string kSimulate = std::string(SIM_BIN_DIR) + "/simulate";
const std::string kCounts = std::string(SIM_SOURCE_DIR) + "/examples/COUNTS.DAT";

bool LongTestsOff() { return std::getenv("SIM_SKIP_LONG") != nullptr; }

// A heads-up basic-strategy game dealt from a fresh shoe every round.
std::string FreshShoeGame(int decks, const std::string& ruleBits, long rounds, int seed,
                          const std::string& extra = "") {
  std::ostringstream s;
  s << "decks = " << decks << "\nmaxSplits = 3\nroundsPerShoe = 1\nshufflePoint = 0\n"
    << "ruleBits = " << ruleBits << "\n"
    << "tableName = BASIC\nsystemName = BASIC\nstartBank = 1000\naimBank = 2000\nmaxSessions = 0\n"
    << "maxShoes = " << rounds << "\nrandomSeed = " << seed << "\nreportName = CROSS\n"
    << extra;
  return s.str();
}

nlohmann::json RunJson(const std::vector<std::string>& args, const std::string& dir) {
  ProgramInput in;
  in.separateErrors = true;
  const ProgramResult r = RunProgram(kAnalyze, args, dir, in);
  EXPECT_EQ(r.status, 0) << r.errors;
  return nlohmann::json::parse(r.output, nullptr, false);
}

struct Simulated {
  double advantage = NAN;  // per cent
  double se = NAN;
};

Simulated ReportAdvantage(const std::string& path) {
  Simulated s;
  for (const auto& line : FileLines(path)) {
    const std::string label = "Initial bet advantage:";
    if (line.rfind(label, 0) != 0) continue;
    s.advantage = std::strtod(line.c_str() + label.size(), nullptr);
    const auto at = line.find("St.Err.");
    if (at != std::string::npos) s.se = std::strtod(line.c_str() + at + 7, nullptr);
  }
  return s;
}

struct CrossCase {
  const char* what;
  int decks;
  const char* ruleBits;
  const char* extra;
};

// The engine plays the tables analyze wrote; its edge must be the analysed one within three
// standard errors. With jobs above 1 the rounds are played as that many shards.
void CrossValidate(const CrossCase& c, long rounds, int seed, int jobs = 1) {
  TempDir dir;
  dir.Write("game.settings", FreshShoeGame(c.decks, c.ruleBits, rounds, seed, c.extra));
  const nlohmann::json strategy =
      RunJson({"strategy", "game.settings", "--tables", "game.tbl", "--json"}, dir.path());
  ASSERT_TRUE(strategy.is_object()) << c.what;
  const double edge = 100 * strategy["houseEdge"].get<double>();
  std::vector<std::string> args = {"--reports", "rep", "game.settings", "game.tbl", kCounts};
  if (jobs > 1) args.insert(args.begin(), {"--jobs", std::to_string(jobs)});
  const ProgramResult sim = RunProgram(kSimulate, args, dir.path());
  ASSERT_EQ(sim.status, 0) << c.what << "\n" << sim.output;
  const Simulated s = ReportAdvantage(dir.path() + "/rep/CROSS.001");
  ASSERT_FALSE(std::isnan(s.advantage)) << c.what;
  ASSERT_GT(s.se, 0) << c.what;
  EXPECT_NEAR(s.advantage, -edge, 3 * s.se) << c.what << ": analysed edge " << edge << " %, standard error " << s.se;
}

const CrossCase kCrossCases[] = {
    {"six decks S17 DAS (published 0.403 %)", 6,
     "doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame", ""},
    {"eight decks H17 late surrender, no hole card", 8,
     "doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, dealerHitsSoft17, lateSurrender", ""},
    {"two decks H17 no DAS, doubling 9-11, resplitting aces, 21 pushes a ten-up blackjack", 2,
     "hardDouble9to11, dealerHitsSoft17, holeCardGame, resplitAces, push21VsTenBlackjack", ""},
    {"one deck S17, 6:5, early surrender, draw to split aces, different tens unsplit", 1,
     "doubleAnyTwo, holeCardGame, earlySurrender, multipleDrawSplitAces, noSplitDifferentTens",
     "blackjackPayHalves = 2\n"},
};

// The engine runs of the cross-validation are long for a sanitizer build: they are left out with
// the other long runs.
class CrossValidation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (LongTestsOff()) GTEST_SKIP() << "long runs are off";
  }
};

}  // namespace

TEST_F(CrossValidation, EngineAgreesWithTheAnalysedEdgeShort) {
  int seed = 11;
  for (const CrossCase& c : kCrossCases) CrossValidate(c, 2000000, seed++);
}

// One test a rule set, so that the long runs spread over the test shards.
class CrossValidationLong : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (LongTestsOff()) GTEST_SKIP() << "long runs are off";
  }
};

TEST_P(CrossValidationLong, EngineAgreesWithTheAnalysedEdge) {
  const int i = GetParam();
  CrossValidate(kCrossCases[i], 30000000, 101 + i, 4);
}

INSTANTIATE_TEST_SUITE_P(RuleSets, CrossValidationLong,
                         ::testing::Range(0, static_cast<int>(std::size(kCrossCases))));

// The published six-deck figures through the program's JSON: the edge off the top and the dealer's
// blackjack chance 4.7489 %.
TEST(AnalyzeProgram, EdgeAsJson) {
  TempDir dir;
  dir.Write("six.settings", FreshShoeGame(6, "doubleAfterSplit, doubleAnyTwo, holeCardGame", 1, 1));
  const nlohmann::json j = RunJson({"edge", "six.settings", "--json"}, dir.path());
  ASSERT_TRUE(j.is_object());
  EXPECT_NEAR(100 * j["houseEdge"]["compositionEveryDecision"].get<double>(), 0.403, 0.01);
  EXPECT_NEAR(100 * j["houseEdge"]["basicStrategy"].get<double>(), 0.403, 0.01);
  EXPECT_NEAR(100 * j["dealerBlackjack"].get<double>(), 4.7489, 0.0001);
  EXPECT_EQ(j["parts"]["insurance"]["frequency"].get<double>(), 0.0);
  // Doubling about 9.6 % of hands, splitting about 2.5 %.
  EXPECT_NEAR(100 * j["parts"]["double"]["frequency"].get<double>(), 9.6, 0.15);
  EXPECT_NEAR(100 * j["parts"]["split"]["frequency"].get<double>(), 2.5, 0.1);
}

// The chart on stdout in the usual layout: the published rows for six decks S17 DAS.
TEST(AnalyzeProgram, StrategyChart) {
  TempDir dir;
  dir.Write("six.settings", FreshShoeGame(6, "doubleAfterSplit, doubleAnyTwo, holeCardGame, lateSurrender", 1, 1));
  ProgramInput in;
  in.separateErrors = true;
  const ProgramResult r = RunProgram(kAnalyze, {"strategy", "six.settings"}, dir.path(), in);
  ASSERT_EQ(r.status, 0) << r.errors;
  auto row = [&](const std::string& label) {
    for (const auto& line : SplitLines(r.output))
      if (line.rfind(label, 0) == 0) {
        std::istringstream in(line.substr(label.size()));
        std::string code, all;
        while (in >> code) all += code + " ";
        return all;
      }
    return std::string("missing");
  };
  EXPECT_EQ(row("11 "), "D D D D D D D D D H ");
  EXPECT_EQ(row("16 "), "S S S S S H H R R R ");
  EXPECT_EQ(row("15 "), "S S S S S H H H R H ");
  EXPECT_EQ(row("A,7"), "S Ds Ds Ds Ds S S H H H ");
  EXPECT_EQ(row("9,9"), "P P P P P S P P S S ");
  EXPECT_EQ(row("5,5"), "D D D D D D D D H H ");
}

// Refusals: a settings line the mksettings parser refuses, a system absent from the file, a
// system line that does not parse; each names what is wrong, status 1.
TEST(AnalyzeProgram, RefusesBadInput) {
  TempDir dir;
  dir.Write("bad.settings", "decks = 6\nbogusField = 3\n");
  dir.Write("ok.settings", "decks = 1\n");
  dir.Write("counts.dat", "; systems\nHILO     (  1, 1, 1, 1, 1, 0, 0, 0,-1,-1 )  1\nBROKEN ( 1, 1, x, 1 ) 1\n");
  ProgramInput in;
  in.separateErrors = true;
  ProgramResult r = RunProgram(kAnalyze, {"edge", "bad.settings"}, dir.path(), in);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("bad.settings:2:"), std::string::npos) << r.errors;
  r = RunProgram(kAnalyze, {"system", "NOSUCH", "counts.dat", "ok.settings"}, dir.path(), in);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("NOSUCH"), std::string::npos) << r.errors;
  r = RunProgram(kAnalyze, {"system", "BROKEN", "counts.dat", "ok.settings"}, dir.path(), in);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("counts.dat:3:"), std::string::npos) << r.errors;
  dir.Write("huge.settings", "decks = 20\n");
  r = RunProgram(kAnalyze, {"edge", "huge.settings"}, dir.path(), in);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("decks"), std::string::npos) << r.errors;
  r = RunProgram(kAnalyze, {"eor", "ok.settings", "--infinite"}, dir.path(), in);
  EXPECT_EQ(r.status, 2);
}

// Six decks H17 with late surrender: surrendering 8,8 against an ace beats splitting, but the
// playing tables surrender 8,8 against a ten only, so the chart splits there and says so; the JSON
// names the cell. With S17 splitting is the better play and nothing is said.
TEST(AnalyzeProgram, TheChartSaysWhereTheTablesCannotSurrender) {
  TempDir dir;
  const std::string rules = "doubleAfterSplit, doubleAnyTwo, holeCardGame, lateSurrender";
  dir.Write("h17.settings", FreshShoeGame(6, rules + ", dealerHitsSoft17", 1, 1));
  dir.Write("s17.settings", FreshShoeGame(6, rules, 1, 1));
  ProgramInput in;
  in.separateErrors = true;
  const ProgramResult chart = RunProgram(kAnalyze, {"strategy", "h17.settings"}, dir.path(), in);
  ASSERT_EQ(chart.status, 0) << chart.errors;
  EXPECT_NE(chart.output.find("Note: 8,8 against an ace: surrender is better by "), std::string::npos) << chart.output;
  EXPECT_NE(chart.output.find("which the playing tables cannot express; the chart and the tables split."),
            std::string::npos)
      << chart.output;
  const nlohmann::json h17 = RunJson({"strategy", "h17.settings", "--json"}, dir.path());
  ASSERT_EQ(h17["chart"]["tablesCannotExpress"].size(), 1u) << h17.dump();
  const nlohmann::json& cell = h17["chart"]["tablesCannotExpress"][0];
  EXPECT_EQ(cell["hand"], "8,8");
  EXPECT_EQ(cell["up"], "A");
  EXPECT_EQ(cell["better"], "surrender");
  EXPECT_EQ(cell["played"], "split");
  EXPECT_GT(cell["gain"].get<double>(), 0.0);
  EXPECT_LT(cell["gain"].get<double>(), 0.05);  // a close call: both lose about half the bet
  EXPECT_EQ(h17["chart"]["pairs"]["8,8"][9], "P");

  const nlohmann::json s17 = RunJson({"strategy", "s17.settings", "--json"}, dir.path());
  EXPECT_TRUE(s17["chart"]["tablesCannotExpress"].empty()) << s17["chart"]["tablesCannotExpress"].dump();
  const ProgramResult plain = RunProgram(kAnalyze, {"strategy", "s17.settings"}, dir.path(), in);
  EXPECT_EQ(plain.output.find("Note:"), std::string::npos) << plain.output;
}

// --setting changes a field as simulate's does: the file is not changed, a later change of a field
// wins, and a refusal names the --setting. Six decks become two: the published edge of two decks
// S17 DAS off the top, 0.178 %.
TEST(AnalyzeProgram, SettingChangesAField) {
  TempDir dir;
  dir.Write("six.settings", FreshShoeGame(6, "doubleAfterSplit, doubleAnyTwo, holeCardGame", 1, 1));
  const nlohmann::json j =
      RunJson({"edge", "six.settings", "--setting", "decks=8", "--json", "--setting", "decks=2"}, dir.path());
  ASSERT_TRUE(j.is_object());
  EXPECT_NEAR(100 * j["houseEdge"]["compositionEveryDecision"].get<double>(), 0.178, 0.01);
  EXPECT_EQ(dir.Read("six.settings"), FreshShoeGame(6, "doubleAfterSplit, doubleAnyTwo, holeCardGame", 1, 1));

  ProgramInput in;
  in.separateErrors = true;
  ProgramResult r = RunProgram(kAnalyze, {"edge", "six.settings", "--setting", "decks=300"}, dir.path(), in);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("--setting decks=300: decks: 300 is outside"), std::string::npos) << r.errors;
  r = RunProgram(kAnalyze, {"edge", "six.settings", "--setting", "Decks=2"}, dir.path(), in);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("--setting Decks=2: unknown setting \"Decks\" (did you mean decks?)"), std::string::npos)
      << r.errors;
}

// Hi-Lo's published correlations: betting 0.97, insurance 0.76 (single deck).
TEST(AnalyzeProgram, HiLoCorrelations) {
  TempDir dir;
  dir.Write("one.settings", "decks = 1\nruleBits = doubleAnyTwo, holeCardGame\n");
  const nlohmann::json j = RunJson({"system", "HILO", kCounts, "one.settings", "--json"}, dir.path());
  ASSERT_TRUE(j.is_object());
  EXPECT_NEAR(j["bettingCorrelation"].get<double>(), 0.97, 0.01);
  EXPECT_NEAR(j["insuranceCorrelation"].get<double>(), 0.76, 0.01);
  // Published playing efficiency of Hi-Lo: about 0.51.
  EXPECT_NEAR(j["playingEfficiency"].get<double>(), 0.51, 0.05);
}

// A payoff the record holds only through the settings text's blackjackPays: 6:5 costs the player
// 1.36 % on six decks, as published.
TEST(AnalyzeProgram, SixToFiveBlackjack) {
  TempDir dir;
  dir.Write("three.settings", "decks = 6\n");
  dir.Write("six.settings", "decks = 6\nblackjackPays = 6:5\n");
  const nlohmann::json a = RunJson({"edge", "three.settings", "--json"}, dir.path());
  const nlohmann::json b = RunJson({"edge", "six.settings", "--json"}, dir.path());
  ASSERT_TRUE(a.is_object() && b.is_object());
  EXPECT_NEAR(b["rules"]["blackjackPays"].get<double>(), 1.2, 1e-12);
  const double change = 100 * (b["houseEdge"]["compositionEveryDecision"].get<double>() -
                               a["houseEdge"]["compositionEveryDecision"].get<double>());
  EXPECT_NEAR(change, 1.36, 0.02);
}

// A custom deck of 16 tens and 4 aces only. The dealer rows of up cards the shoe lacks have no
// figures; the others are hand-computed: a ten up leaves 15 tens and 4 aces of 19 cards (a
// blackjack 4/19, else 20); an ace up leaves 16 tens and 3 aces (a blackjack 16/19; an ace hole
// card makes soft 12, and every draw from it busts: 3/19).
TEST(AnalyzeProgram, CustomDeckWithoutSomeRanksHasNoRowsForThem) {
  TempDir dir;
  dir.Write("tens.settings",
            "decks = 1\nshufflePoint = 10\ndeckOptions = customDeck\ncardsOfValue = 2..9: 0\ntensPerDeck = 16\n"
            "acesPerDeck = 4\nruleBits = doubleAnyTwo, holeCardGame\n");
  const nlohmann::json d = RunJson({"dealer", "tens.settings", "--json"}, dir.path());
  ASSERT_TRUE(d.is_object());
  for (const char* up : {"2", "3", "4", "5", "6", "7", "8", "9"}) EXPECT_TRUE(d["dealer"][up].is_null()) << up;
  EXPECT_NEAR(d["dealer"]["T"]["blackjack"].get<double>(), 4.0 / 19, 1e-12);
  EXPECT_NEAR(d["dealer"]["T"]["20"].get<double>(), 15.0 / 19, 1e-12);
  EXPECT_NEAR(d["dealer"]["A"]["blackjack"].get<double>(), 16.0 / 19, 1e-12);
  EXPECT_NEAR(d["dealer"]["A"]["bust"].get<double>(), 3.0 / 19, 1e-12);
  // Every probability shown lies in 0..1.
  for (const auto& [up, row] : d["dealer"].items()) {
    if (row.is_null()) continue;
    for (const auto& [outcome, p] : row.items()) {
      if (p.is_number()) {
        EXPECT_TRUE(p.get<double>() >= 0 && p.get<double>() <= 1) << up << " " << outcome;
      }
    }
  }
  // The values list only the hands this shoe deals: A,A and T,T against a ten and an ace.
  const nlohmann::json v = RunJson({"values", "tens.settings", "--json"}, dir.path());
  ASSERT_TRUE(v.is_object());
  std::vector<std::string> hands;
  for (const auto& h : v["hands"]) hands.push_back(h["hand"].get<std::string>() + "/" + h["up"].get<std::string>());
  EXPECT_EQ(hands, (std::vector<std::string>{"A,A/T", "T,T/T", "A,A/A", "T,T/A"}));
  // Standing on T,T against a ten: the dealer's hole card is one of 13 tens and 4 aces; an ace is
  // a blackjack (-1), a ten a push: -4/17.
  for (const auto& h : v["hands"]) {
    if (h["hand"] == "T,T" && h["up"] == "T") {
      EXPECT_NEAR(h["stand"].get<double>(), -4.0 / 17, 1e-12);
    }
  }
}

// The counting-systems file is read as the engine reads it: blanks before the name are skipped,
// and a line without the true count conversion after its card values does not parse.
TEST(AnalyzeProgram, CountsLinesReadAsTheEngineReadsThem) {
  TempDir dir;
  dir.Write("one.settings", "decks = 1\nruleBits = doubleAnyTwo, holeCardGame\n");
  dir.Write("plain.dat", "HILO     (  1, 1, 1, 1, 1, 0, 0, 0,-1,-1 )  1\n");
  dir.Write("indented.dat", "; systems\n   HILO  (  1, 1, 1, 1, 1, 0, 0, 0,-1,-1 )  1\n");
  dir.Write("noconversion.dat", "KO ( 1, 1, 1, 1, 1, 1, 0, 0,-1,-1 ) 0\nHILO ( 1, 1, 1, 1, 1, 0, 0, 0,-1,-1 )\n");
  const nlohmann::json plain = RunJson({"system", "HILO", "plain.dat", "one.settings", "--json"}, dir.path());
  const nlohmann::json indented = RunJson({"system", "HILO", "indented.dat", "one.settings", "--json"}, dir.path());
  ASSERT_TRUE(plain.is_object() && indented.is_object());
  EXPECT_EQ(indented["bettingCorrelation"], plain["bettingCorrelation"]);
  ProgramInput in;
  in.separateErrors = true;
  const ProgramResult r = RunProgram(kAnalyze, {"system", "HILO", "noconversion.dat", "one.settings"}, dir.path(), in);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("noconversion.dat:2:"), std::string::npos) << r.errors;
  EXPECT_NE(r.errors.find("true count conversion"), std::string::npos) << r.errors;
}
