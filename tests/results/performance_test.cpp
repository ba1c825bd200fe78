// Decision figures and Kelly bets against values worked out by hand on small fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/build.h"
#include "results/performance.h"
#include "results/twin_figures.h"
#include "results/twin_test_support.h"

using Json = nlohmann::ordered_json;

namespace {

// A game winning 0.02 units a round with a standard deviation of 1.2 units, units of 10, 100
// rounds an hour, a bank of 50 units.
PerformanceInputs SmallGame() {
  PerformanceInputs in;
  in.winPerRound = 0.02;
  in.winPerRoundSe = 0.004;
  in.sdPerRound = 1.2;
  in.unit = 10;
  in.roundsPerHour = 100;
  in.bank = 50;
  in.risks = {0.135, 0.05};
  return in;
}

TEST(DecisionFigures, SmallGameByHand) {
  const Json p = PerformanceJson(SmallGame());
  EXPECT_NEAR(p["winPerRound"].get<double>(), 0.02, 1e-12);
  EXPECT_NEAR(p["winPerRoundMoney"].get<double>(), 0.2, 1e-12);
  EXPECT_NEAR(p["winPer100"].get<double>(), 2.0, 1e-12);
  EXPECT_NEAR(p["winPer100Money"].get<double>(), 20.0, 1e-12);
  EXPECT_NEAR(p["sdPer100"].get<double>(), 12.0, 1e-12);       // 1.2 x sqrt(100)
  EXPECT_NEAR(p["sdPer100Money"].get<double>(), 120.0, 1e-12);
  EXPECT_NEAR(p["di"].get<double>(), 16.666667, 1e-6);         // 1000 x 0.02 / 1.2
  EXPECT_NEAR(p["diSe"].get<double>(), 3.333333, 1e-6);        // 1000 x 0.004 / 1.2
  EXPECT_NEAR(p["score"].get<double>(), 277.777778, 1e-6);     // DI squared
  EXPECT_NEAR(p["n0"].get<double>(), 3600.0, 1e-9);            // (1.2 / 0.02)^2
  EXPECT_NEAR(p["hourlyWinMoney"].get<double>(), 20.0, 1e-12);
  EXPECT_NEAR(p["hourlySd"].get<double>(), 12.0, 1e-12);
  EXPECT_NEAR(p["riskOfRuin"].get<double>(), 0.249352, 1e-6);  // exp(-2 x 0.02 x 50 / 1.44)
  ASSERT_EQ(p["bankForRisk"].size(), 2u);
  EXPECT_NEAR(p["bankForRisk"][0]["bank"].get<double>(), 72.0893, 1e-4);   // -ln 0.135 x 1.44 / 0.04
  EXPECT_NEAR(p["bankForRisk"][1]["bank"].get<double>(), 107.8464, 1e-4);  // -ln 0.05 x 1.44 / 0.04
  EXPECT_NEAR(p["bankForRisk"][1]["bankMoney"].get<double>(), 1078.464, 1e-3);
}

TEST(DecisionFigures, WhatCannotBeComputedIsNull) {
  PerformanceInputs losing = SmallGame();
  losing.winPerRound = -0.01;
  const Json l = PerformanceJson(losing);
  EXPECT_EQ(l["riskOfRuin"].get<double>(), 1.0);  // a losing game ruins every bank
  EXPECT_TRUE(l["bankForRisk"][0]["bank"].is_null());
  EXPECT_NEAR(l["di"].get<double>(), -8.333333, 1e-6);

  PerformanceInputs flat = SmallGame();
  flat.sdPerRound = 0.0;
  const Json f = PerformanceJson(flat);
  for (const char* key : {"di", "score", "riskOfRuin"}) EXPECT_TRUE(f[key].is_null()) << key;
  PerformanceInputs even = SmallGame();
  even.winPerRound = 0.0;
  EXPECT_TRUE(PerformanceJson(even)["n0"].is_null());
  PerformanceInputs none;
  const std::string text = PerformanceJson(none).dump();
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
}

// Six counts: losing, even, three of advantage (one of two spots correlated 0.5) and one without
// data.
std::vector<CountFigures> KellyFixture() {
  std::vector<CountFigures> c(6);
  const double share[] = {0.3, 0.4, 0.1, 0.1, 0.05, 0.05};
  const double advantage[] = {-0.01, 0.0, 0.005, 0.01, 0.02, 0.03};
  const double variance[] = {1.3, 1.3, 1.25, 1.3, 1.32, 1.3};
  for (int i = 0; i < 6; ++i) {
    c[i].index = i - 1;
    c[i].shareDealt = share[i];
    c[i].hasData = i != 5;
    c[i].advantage = advantage[i];
    c[i].variance = variance[i];
  }
  c[3].spots = 2;
  c[3].correlation = 0.5;
  return c;
}

TEST(KellyBets, FixtureByHand) {
  // +1: 1000 x 0.005 / 1.25 = 4; +2: 1000 x 0.01 / (1.3 x 1.5) = 5.13 -> 5; +3: 15.2, held to 12.
  EXPECT_EQ(KellyBets(KellyFixture(), 1000, {1, 12}), (std::vector<int>{1, 1, 4, 5, 12, 1}));
  // Wonging: no bet where there is no advantage.
  EXPECT_EQ(KellyBets(KellyFixture(), 1000, {0, 20}), (std::vector<int>{0, 0, 4, 5, 15, 0}));
  // A smaller bank: 400 x 0.005 / 1.25 = 1.6 -> 2; 400 x 0.01 / 1.95 = 2.05 -> 2; 400 x 0.02 / 1.32 = 6.06 -> 6.
  EXPECT_EQ(KellyBets(KellyFixture(), 400, {1, 8}), (std::vector<int>{1, 1, 2, 2, 6, 1}));
}

TEST(KellyBets, RampFiguresByHand) {
  const RampFigures f = EvaluateRamp(KellyFixture(), {1, 1, 4, 5, 12, 1});
  // -0.003 + 0 + 0.1 x 4 x 0.005 + 0.1 x 2 x 5 x 0.01 + 0.05 x 12 x 0.02 = 0.021
  EXPECT_NEAR(f.winPerRound, 0.021, 1e-12);
  // 0.39 + 0.52 + 0.1 x 16 x 1.25 + 0.1 x 2 x 25 x 1.3 x 1.5 + 0.05 x 144 x 1.32 = 22.164
  EXPECT_NEAR(f.sdPerRound, 4.707866, 1e-6);
}

TEST(KellyBets, SettingsLineOfTheRamp) {
  EXPECT_EQ(BetTableLine("betsByCount", {-1, 0, 1, 2, 3, 4}, {1, 1, 4, 5, 12, 1}),
            "betsByCount = -90..0: 1, 1: 4, 2: 5, 3: 12, 4..90: 1");
  EXPECT_EQ(BetTableLine("coverBets.won", {-2, -1, 0}, {2, 2, 2}), "coverBets.won = -90..90: 2");
}

TEST(KellyBets, Spreads) {
  struct Case {
    const char* text;
    bool good;
    int min, max;
    const char* says;
  };
  const Case cases[] = {{"1-12", true, 1, 12, ""},
                        {"0-8", true, 0, 8, ""},
                        {"12-1", false, 0, 0, "above its largest"},
                        {"-1-5", false, 0, 0, "negative"},
                        {"1to5", false, 0, 0, "MIN-MAX"},
                        {"0-0", false, 0, 0, "no bet above 0"},
                        {"", false, 0, 0, "MIN-MAX"}};
  for (const Case& c : cases) {
    std::string error;
    const auto spread = ParseSpread(c.text, error);
    EXPECT_EQ(spread.has_value(), c.good) << c.text;
    if (spread) {
      EXPECT_EQ(spread->min, c.min);
      EXPECT_EQ(spread->max, c.max);
    } else {
      EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
    }
  }
}

// For one spot and one bet row, the model of a ramp reproduces the report's own win and standard
// deviation per round when it is given the run's own bets.
TEST(KellyBets, TheRunsOwnRampGivesTheReportsFigures) {
  if (kCoverBetting) GTEST_SKIP() << "the cover programs' rows make the run's ramp an average";
  const TwinRun run = RunWithTwins(R"(decks = 6
shufflePoint = 234
tableName = HILO
systemName = HILO
deckResolution = 2
betsByCount = -90..1: 1, 2: 2, 3: 4, 4..90: 8
maxSessions = 0
maxShoes = 2000
startBank = 1000
aimBank = 2000
reportName = RAMP
)");
  ASSERT_EQ(run.status, 0) << run.output;
  const Json twin = run.Twin();
  const Json& own = twin["optimalBets"]["run"];
  const double win = twin["main"]["initialBetAdvantage"].get<double>() / 100 * twin["main"]["averageBet"].get<double>();
  EXPECT_NEAR(own["winPerRound"].get<double>(), win, 1e-9 + 1e-6 * std::fabs(win));
  EXPECT_NEAR(own["sdPerRound"].get<double>(), twin["main"]["sdPerRound"].get<double>(), 1e-5);
  // The twin's performance block is the report's figures run through the formulas.
  const Json& p = twin["performance"];
  EXPECT_NEAR(p["di"].get<double>(), 1000 * win / twin["main"]["sdPerRound"].get<double>(), 1e-9);
  EXPECT_EQ(p["bank"].get<double>(), 1000.0);
  // Default spread: the run's own 1 to 8.
  EXPECT_EQ(twin["optimalBets"]["spread"]["min"], 1);
  EXPECT_EQ(twin["optimalBets"]["spread"]["max"], 8);
}

}  // namespace

namespace {

TEST(KellyBets, HalvesRoundUp) {
  // 10 x 0.25 / 1 = 2.5 -> 3; 10 x 0.15 / 1 = 1.5 -> 2; 10 x 0.05 / 1 = 0.5 -> 1 within 0-9.
  std::vector<CountFigures> c(3);
  const double advantage[] = {0.25, 0.15, 0.05};
  for (int i = 0; i < 3; ++i) {
    c[i].index = i;
    c[i].hasData = true;
    c[i].advantage = advantage[i];
    c[i].variance = 1;
  }
  EXPECT_EQ(KellyBets(c, 10, {0, 9}), (std::vector<int>{3, 2, 1}));
}

// A twin of three tracked counts, written by hand: its run bet 1, 2 and 4 units at counts -1, 0
// and +1 (two spots there), dealt 500, 300 and 200 of 1000 rounds.
Json HandTwin() {
  Json counts = Json::array();
  struct Row {
    int index, dealt, spots;
    double advantage, sd, meanBet;
    Json correlation;
  };
  const Row rows[] = {{-1, 500, 1, -1.0, 1.1, 1, nullptr}, {0, 300, 1, 0.5, 1.0, 2, nullptr}, {1, 200, 2, 2.0, 1.2, 4, 0.5}};
  for (const Row& r : rows)
    counts.push_back({{"index", r.index}, {"tc", r.index}, {"roundsDealt", r.dealt}, {"percentDealt", r.dealt / 10.0},
                      {"advantage", r.advantage}, {"advantageSe", 0.1}, {"sdRound", r.sd}, {"spots", r.spots},
                      {"hands", r.dealt * r.spots}, {"meanBet", r.meanBet}, {"correlation", r.correlation},
                      {"rounds", r.dealt}, {"stake", static_cast<long long>(r.dealt * r.spots * r.meanBet)}});
  Json twin;
  twin["schema"] = 1;
  twin["program"] = "simstd";
  twin["seed"] = 1;
  twin["coverBetting"] = false;
  twin["inputs"] = nullptr;
  twin["rules"] = {{"unitMult", 1}, {"startBank", 100}, {"minObs", -1}, {"maxObs", 1}, {"bets", {{"bet", {1, 2, 4}}}}};
  twin["played"] = true;
  twin["counts"] = counts;
  // Win per round 0.5 % x 2 units = 0.01 units, SD 2.5 units.
  twin["main"] = {{"roundsPlayed", 1000},       {"roundsDealt", 1000}, {"initialBetAdvantage", 0.5},
                  {"initialBetAdvantageSe", 0.1}, {"averageBet", 2.0},   {"sdPerRound", 2.5}};
  return twin;
}

TEST(TwinFigures, DecisionFiguresAndKellyBetsOfAHandTwin) {
  const Json twin = HandTwin();
  ASSERT_EQ(CheckTwin(twin), "");
  DecisionOptions options;
  options.bank = 400;
  const Json p = PerformanceOfTwin(twin, options);
  EXPECT_NEAR(p["winPerRound"].get<double>(), 0.01, 1e-12);
  EXPECT_NEAR(p["di"].get<double>(), 4.0, 1e-9);                         // 1000 x 0.01 / 2.5
  EXPECT_NEAR(p["score"].get<double>(), 16.0, 1e-9);
  EXPECT_NEAR(p["n0"].get<double>(), 62500.0, 1e-6);                     // (2.5 / 0.01)^2
  EXPECT_NEAR(p["riskOfRuin"].get<double>(), 0.2780373, 1e-7);           // exp(-2 x 0.01 x 400 / 6.25)

  // Default spread, the run's 1-4: -1 loses -> 1; 0: 400 x 0.005 / 1 = 2; +1: 400 x 0.02 /
  // (1.44 x (1 + 0.5)) = 3.70 -> 4.
  const Json own = OptimalBetsOfTwin(twin, options);
  EXPECT_EQ(own["spread"], (Json{{"min", 1}, {"max", 4}}));
  EXPECT_EQ(own["settingsLines"], (Json{"betsByCount = -90..-1: 1, 0: 2, 1..90: 4"}));
  // Wonging out with 0-10: no bet at -1.
  options.spread = BetSpread{0, 10};
  const Json wong = OptimalBetsOfTwin(twin, options);
  EXPECT_EQ(wong["settingsLines"], (Json{"betsByCount = -90..-1: 0, 0: 2, 1..90: 4"}));
  // Per round dealt: W = 0.3 x 2 x 0.005 + 0.2 x 2 x 4 x 0.02 = 0.035; S^2 = 0.3 x 4 x 1 + 0.2 x 2 x
  // 16 x 1.44 x 1.5 = 15.024.
  EXPECT_NEAR(wong["optimal"]["winPerRound"].get<double>(), 0.035, 1e-12);
  EXPECT_NEAR(wong["optimal"]["sdPerRound"].get<double>(), 3.8760805, 1e-6);
  EXPECT_NEAR(wong["optimal"]["di"].get<double>(), 9.0297402, 1e-6);
  EXPECT_NEAR(wong["optimal"]["riskOfRuin"].get<double>(), 0.1551001, 1e-6);
  // The run's own bets 1, 2, 4: W = -0.005 + 0.003 + 0.032 = 0.03; S^2 = 0.605 + 1.2 + 13.824.
  EXPECT_NEAR(wong["run"]["winPerRound"].get<double>(), 0.03, 1e-12);
  EXPECT_NEAR(wong["run"]["di"].get<double>(), 7.5884951, 1e-6);
}

TEST(TwinFigures, TheCoverRowsCodeIsNoBetOfTheSpread) {
  // 99 sub-units in a cover row sends the spot to another row: the run's spread is that of its bets.
  for (const int unitMult : {1, 2}) {
    Json twin = HandTwin();
    twin["coverBetting"] = true;
    const double code = 99.0 / unitMult;
    twin["rules"]["unitMult"] = unitMult;
    twin["rules"]["bets"] = {{"lost", {1, 2, 3}}, {"pushed", {code, code, 2}}, {"won", {1, 2, 4}}};
    const BetSpread spread = RunSpread(twin);
    EXPECT_EQ(spread.min, 1) << unitMult;
    EXPECT_EQ(spread.max, 4) << unitMult;
    // The ramp goes into each cover row, in sub-units.
    const Json optimal = OptimalBetsOfTwin(twin, DecisionOptions{});
    ASSERT_EQ(optimal["settingsLines"].size(), 3u);
    EXPECT_EQ(optimal["settingsLines"][1].get<std::string>().rfind("coverBets.pushed = ", 0), 0u);
  }
}

TEST(TwinFigures, DamagedTwinsAreRefusedWithWhatIsWrong) {
  struct Case {
    const char* name;
    std::function<void(Json&)> damage;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"schema 2", [](Json& j) { j["schema"] = 2; }, "schema 2"},
      {"not an object", [](Json& j) { j = Json::array({1, 2}); }, "not a results twin"},
      {"no main", [](Json& j) { j.erase("main"); }, "\"main\""},
      {"no rounds", [](Json& j) { j["played"] = false; }, "played no round"},
      {"main a number", [](Json& j) { j["main"] = 3; }, "\"main\" is malformed"},
      {"main figure a text", [](Json& j) { j["main"]["sdPerRound"] = "2.5"; }, "sdPerRound"},
      {"row a text", [](Json& j) { j["counts"][1] = "row"; }, "count row 2"},
      {"row index a text", [](Json& j) { j["counts"][0]["index"] = "-1"; }, "index"},
      {"row without sdRound", [](Json& j) { j["counts"][2].erase("sdRound"); }, "sdRound"},
      {"unit a text", [](Json& j) { j["rules"]["unitMult"] = "1"; }, "unitMult"},
      {"unit 0", [](Json& j) { j["rules"]["unitMult"] = 0; }, "outside 1..255"},
      {"unit beyond a byte", [](Json& j) { j["rules"]["unitMult"] = 4000000000u; }, "outside 1..255"},
      {"spots beyond a byte", [](Json& j) { j["counts"][2]["spots"] = -2147483647 - 1; }, "outside 0..255"},
      {"bets not lists", [](Json& j) { j["rules"]["bets"]["bet"] = 4; }, "not a list"},
      {"a bet a text", [](Json& j) { j["rules"]["bets"]["bet"][1] = "two"; }, "not a number"},
      {"no seed", [](Json& j) { j.erase("seed"); }, "\"seed\""},
      {"inputs a number", [](Json& j) { j["inputs"] = 5; }, "inputs"},
      {"cover flag a text", [](Json& j) { j["coverBetting"] = "no"; }, "coverBetting"},
      // Rows against the totals (dealt 500 + 300 + 200 = 1000 rounds, stakes 500 + 600 + 1600 = 2700
      // sub-units) and figures no run gives.
      {"no minObs", [](Json& j) { j["rules"].erase("minObs"); }, "\"minObs\""},
      {"an index out of place", [](Json& j) { j["counts"][0]["index"] = 5u; }, "its count row 1 has the count index 5 where -1 is due"},
      {"an index repeated", [](Json& j) { j["counts"][1]["index"] = -1; }, "its count row 2 repeats the count index -1"},
      {"a row short", [](Json& j) { j["rules"]["maxObs"] = 2; }, "its \"counts\" hold 3 rows, where minObs -1 to maxObs 2 give 4"},
      {"rounds above dealt", [](Json& j) { j["counts"][0]["rounds"] = 501; }, "its count row 1 has \"rounds\" 501 above"},
      {"dealt not the run's", [](Json& j) { j["main"]["roundsDealt"] = 1001; },
       "\"roundsDealt\" add up to 1000, not to its \"main\" \"roundsDealt\" 1001"},
      {"rounds beyond the run's", [](Json& j) { j["main"]["roundsPlayed"] = 999; },
       "\"rounds\" add up to 1000, more than its \"main\" \"roundsPlayed\" 999"},
      {"stakes not the run's", [](Json& j) { j["main"]["averageBetSubUnits"] = 2.0; }, "\"stake\" add up to 2700.0"},
      {"units not the sub-units", [](Json& j) { j["main"]["averageBetSubUnits"] = 2.7; },
       "its \"main\" \"averageBet\" 2.0 is not its \"averageBetSubUnits\" 2.7"},
      {"a negative spread", [](Json& j) { j["counts"][1]["sdRound"] = -1.0; }, "its count row 2 has \"sdRound\" -1.0, outside"},
      {"an advantage of 1e308", [](Json& j) { j["counts"][2]["advantage"] = 1e308; }, "its count row 3 has \"advantage\" 1e+308"},
      {"a bank beyond 32 bits", [](Json& j) { j["rules"]["startBank"] = 1e300; }, "\"startBank\" 1e+300, outside"},
      // Keys the totals need but the key check does not ask for (read past the object before).
      {"a row without its stake", [](Json& j) { j["counts"][1].erase("stake"); }, "its count row 2 has \"stake\" that is no count"},
      {"a row without its rounds", [](Json& j) { j["counts"][0].erase("rounds"); }, "its count row 1 has \"rounds\" that is no count"},
      {"no rounds dealt", [](Json& j) { j["main"].erase("roundsDealt"); }, "its \"main\" has no number \"roundsDealt\""},
  };
  for (const Case& c : cases) {
    Json twin = HandTwin();
    c.damage(twin);
    const std::string wrong = CheckTwin(twin);
    EXPECT_NE(wrong.find(c.says), std::string::npos) << c.name << ": " << wrong;
  }
}

}  // namespace
