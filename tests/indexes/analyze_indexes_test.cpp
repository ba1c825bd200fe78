// analyze indexes as a program: the published Hi-Lo indexes, a doubled count's indexes, the engine
// playing the tables it writes, and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/run_program.h"
#include "support/test_support.h"

namespace {

const std::string kAnalyze = std::string(SIM_BIN_DIR) + "/analyze";
const std::string kSimulate = std::string(SIM_BIN_DIR) + "/simulate";
const std::string kCounts = std::string(SIM_SOURCE_DIR) + "/examples/COUNTS.DAT";
const std::string kHiloTables = std::string(SIM_SOURCE_DIR) + "/examples/hilo.tbl";

bool LongTestsOff() { return std::getenv("SIM_SKIP_LONG") != nullptr; }

// Hi-Lo, six decks, S17, DAS, 75 % penetration, heads-up; the bets by count and the extra lines
// as given.
std::string HiLoGame(const std::string& ruleExtra, const std::string& extra = "") {
  return "decks = 6\nmaxSplits = 3\nshufflePoint = 234\nplayers = 1\ncounterPosition = 1\n"
         "ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame" +
         ruleExtra +
         "\ninsuranceHalves = 1\nblackjackPayHalves = 3\nfaceDown = no\ntableName = HILO\nsystemName = HILO\n"
         "betsByCount = -90..90: 1\nhandsByCount = -90..90: 1\nunitMult = 1\nstartBank = 1000\naimBank = 2000\n"
         "maxSessions = 0\nmaxShoes = 1000\nminObs = -10\nmaxObs = 10\nrandomSeed = 7\nreportName = IDX\n" +
         extra;
}

ProgramResult Analyze(const std::vector<std::string>& args, const std::string& dir) {
  ProgramInput in;
  in.separateErrors = true;
  return RunProgram(kAnalyze, args, dir, in);
}

nlohmann::json Indexes(const std::vector<std::string>& args, const std::string& dir) {
  const ProgramResult r = Analyze(args, dir);
  EXPECT_EQ(r.status, 0) << r.errors;
  return nlohmann::json::parse(r.output, nullptr, false);
}

// hand + "v" + up, "R" after a surrender.
std::string Key(const nlohmann::json& e, const std::string& tablePlay) {
  return e["hand"].get<std::string>() + "v" + e["up"].get<std::string>() + (tablePlay == "R" ? " R" : "");
}

// The play a published index makes at or above it, whichever of the JSON's two plays that is.
std::string TablePlay(const nlohmann::json& e) {
  const std::string play = e["play"], basic = e["basic"];
  return e["sense"] == ">=" ? play : basic;
}

struct Published {
  const char* key;
  double index;
  const char* play;  // made at or above the index
};

// The eighteen and the four (at or above the index).
const Published kHiLo[] = {
    {"insurancevA", 3, "I"}, {"16vT", 0, "S"},   {"15vT", 4, "S"},   {"TTv5", 5, "P"},   {"TTv6", 4, "P"},
    {"10vT", 4, "D"},        {"12v3", 2, "S"},   {"12v2", 3, "S"},   {"11vA", 1, "D"},   {"9v2", 1, "D"},
    {"10vA", 4, "D"},        {"9v7", 3, "D"},    {"16v9", 5, "S"},   {"13v2", -1, "S"},  {"12v4", 0, "S"},
    {"12v5", -2, "S"},       {"12v6", -1, "S"},  {"13v3", -2, "S"},  {"14vT R", 3, "R"}, {"15vT R", 0, "R"},
    {"15v9 R", 2, "R"},      {"15vA R", 1, "R"},
};

TEST(AnalyzeIndexes, PublishedHiLoIndexes) {
  if (LongTestsOff()) GTEST_SKIP() << "long runs are off";
  TempDir dir;
  dir.Write("game.settings", HiLoGame(", lateSurrender"));
  const nlohmann::json j =
      Indexes({"indexes", "game.settings", kCounts, "--plays", "i18,fab4", "--jobs", "4", "--json", "--quiet"},
              dir.path());
  ASSERT_TRUE(j.is_object());
  std::map<std::string, nlohmann::json> byKey;
  for (const auto& e : j["indexes"]) {
    // The surrender cells name their play R on one side or the other.
    const bool surrender = e["play"] == "R" || e["basic"] == "R";
    byKey[Key(e, surrender ? "R" : "")] = e;
  }
  ASSERT_EQ(j["indexes"].size(), std::size(kHiLo));
  for (const Published& p : kHiLo) {
    ASSERT_TRUE(byKey.count(p.key)) << p.key;
    const nlohmann::json& e = byKey[p.key];
    ASSERT_TRUE(e["index"].is_number()) << p.key << " has no index";
    EXPECT_NEAR(e["index"].get<double>(), p.index, 1.0) << p.key;
    EXPECT_EQ(TablePlay(e), p.play) << p.key;
    EXPECT_LE(e["se"].get<double>(), 0.25) << p.key;
  }
}

// Every card value doubled doubles every count, so every index: within three standard errors of
// the difference (and a twentieth of a count for the finer bins of the doubled count).
TEST(AnalyzeIndexes, DoubledCountDoublesTheIndexes) {
  if (LongTestsOff()) GTEST_SKIP() << "long runs are off";
  TempDir dir;
  dir.Write("COUNTS.DAT", "HILO     (  1, 1, 1, 1, 1, 0, 0, 0,-1,-1 )  1\n"
                          "HILO2    (  2, 2, 2, 2, 2, 0, 0, 0,-2,-2 )  1\n");
  dir.Write("game.settings", HiLoGame(""));
  const std::vector<std::string> args = {"indexes", "game.settings", "COUNTS.DAT", "--setting", "minObs=-20",
                                         "--setting", "maxObs=20", "--plays", "16vT,12v3,9v2,10vT,insurance",
                                         "--jobs", "4", "--json", "--quiet"};
  std::vector<std::string> single = args, doubled = args;
  single.insert(single.end(), {"--system", "HILO"});
  doubled.insert(doubled.end(), {"--system", "HILO2"});
  const nlohmann::json a = Indexes(single, dir.path()), b = Indexes(doubled, dir.path());
  ASSERT_TRUE(a.is_object() && b.is_object());
  ASSERT_EQ(a["indexes"].size(), 5u);
  ASSERT_EQ(b["indexes"].size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    const auto &x = a["indexes"][i], &y = b["indexes"][i];
    ASSERT_TRUE(x["index"].is_number() && y["index"].is_number()) << x["hand"];
    const double diff = y["index"].get<double>() - 2 * x["index"].get<double>();
    const double se = std::hypot(y["se"].get<double>(), 2 * x["se"].get<double>());
    EXPECT_LE(std::fabs(diff), 3 * se + 0.05) << x["hand"] << "v" << x["up"] << ": " << x["index"] << " and "
                                              << y["index"];
    EXPECT_EQ(x["sense"], y["sense"]);
  }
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

// The engine plays the tables written for the game and the bundled Hi-Lo tables with the same bets
// (1 to 12 units by the count) and the same shoes: the generated ones gain at least as much,
// within three standard errors.
TEST(AnalyzeIndexes, EnginePlaysTheGeneratedTables) {
  if (LongTestsOff()) GTEST_SKIP() << "long runs are off";
  TempDir dir;
  const std::string bets = "betsByCount = -90..1: 1, 2: 2, 3: 4, 4: 8, 5..90: 12\n";
  std::string game = HiLoGame(", lateSurrender", bets);
  game.replace(game.find("betsByCount = -90..90: 1\n"), 25, "");
  game.replace(game.find("maxShoes = 1000"), 15, "maxShoes = 40000");
  dir.Write("game.settings", game);
  const ProgramResult made = Analyze({"indexes", "game.settings", kCounts, "--plays", "i18,fab4", "--jobs", "4",
                                      "--tables", "generated.tbl", "--quiet"},
                                     dir.path());
  ASSERT_EQ(made.status, 0) << made.errors;
  auto play = [&](const std::string& tables, const std::string& reports) {
    const ProgramResult r = RunProgram(kSimulate, {"--reports", reports, "game.settings", tables, kCounts}, dir.path());
    EXPECT_EQ(r.status, 0) << tables << "\n" << r.output;
    return ReportAdvantage(dir.path() + "/" + reports + "/IDX.001");
  };
  const Simulated generated = play("generated.tbl", "gen"), bundled = play(kHiloTables, "hilo");
  ASSERT_FALSE(std::isnan(generated.advantage) || std::isnan(bundled.advantage));
  ASSERT_GT(generated.se, 0);
  EXPECT_GE(generated.advantage, bundled.advantage - 3 * std::hypot(generated.se, bundled.se))
      << "generated " << generated.advantage << " %, bundled " << bundled.advantage << " %";
}

// Refusals, each naming what is wrong, status 1.
TEST(AnalyzeIndexes, RefusesBadInput) {
  TempDir dir;
  dir.Write("game.settings", HiLoGame(""));
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"indexes", "game.settings", kCounts, "--system", "NOSUCH"}, "no counting system NOSUCH"},
      {{"indexes", "game.settings", kCounts, "--setting", "minObs=40", "--setting", "maxObs=60"}, "holds no count"},
      {{"indexes", "game.settings", kCounts, "--plays", "fab4"}, "allow no surrender"},
      {{"indexes", "game.settings", kCounts, "--plays", "A5vT"}, "no deviation for this hand"},
      {{"indexes", "game.settings", kCounts, "--build", "simfast"}, "--build simfast"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Analyze(c.args, dir.path());
    EXPECT_EQ(r.status, 1) << c.says << "\n" << r.errors;
    EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    EXPECT_TRUE(r.output.empty()) << r.output;
  }
}

}  // namespace
