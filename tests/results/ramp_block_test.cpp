// The bet ramps and trip figures of a twin written by hand: the SCORE-optimal ramp worked out by
// hand, a losing game's figures, the trip against the closed forms, the JSON's keys and the text
// within 80 columns.
#include <gtest/gtest.h>

#include <sstream>

#include "results/ramp_block.h"
#include "results/twin_figures.h"

using Json = nlohmann::ordered_json;

namespace {

struct Row {
  int index, dealt, spots;
  double advantage, sd, meanBet;
  Json correlation;
};

// A twin of three tracked counts -1, 0 and +1 dealt 500, 300 and 200 of 1000 rounds, the run
// betting 1, 2 and 4 units; its main win rate advantage % x average bet 2, SD 2.5 a round.
Json TwinOf(const std::vector<Row>& rows, double advantage) {
  Json counts = Json::array();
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
  twin["main"] = {{"roundsPlayed", 1000},      {"roundsDealt", 1000}, {"initialBetAdvantage", advantage},
                  {"initialBetAdvantageSe", 0.1}, {"averageBet", 2.0},   {"sdPerRound", 2.5}};
  return twin;
}

// -1 loses 1 %, 0 wins 0.5 %, +1 (two spots correlated 0.5) wins 2 %.
Json WinningTwin() {
  return TwinOf({{-1, 500, 1, -1.0, 1.1, 1, nullptr}, {0, 300, 1, 0.5, 1.0, 2, nullptr}, {1, 200, 2, 2.0, 1.2, 4, 0.5}},
                0.5);
}

void ExpectWithin80Columns(const std::string& text) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(RampBlock, TheScoreOptimalRampOfAHandTwin) {
  const Json twin = WinningTwin();
  ASSERT_EQ(CheckTwin(twin), "");
  DecisionOptions options;
  options.spread = BetSpread{1, 4};
  // By count A = share x spots x advantage, W = share x spots x variance x (1 + (spots - 1) x c):
  // -1: -0.005, 0.605; 0: 0.0015, 0.3; +1: 0.008, 0.864. -1 at 1 and +1 at 4 leave 0 its best at
  // A Q / (S W) = 0.0015 x 14.429 / (0.027 x 0.3) = 2.67: DI(1, 3, 4) = 1000 x 0.0315 /
  // sqrt(17.129) = 7.6110 beats DI(1, 2, 4) = 1000 x 0.030 / sqrt(15.629) = 7.5885, the run's own.
  const RampBlock block = RampBlockOfTwin(twin, options);
  ASSERT_TRUE(block.best);
  EXPECT_EQ(block.best->betsByCount, "-90..-1: 1, 0: 3, 1..90: 4");
  EXPECT_NEAR(*block.best->di, 7.61105, 1e-5);
  EXPECT_NEAR(*block.best->score, 57.928, 1e-3);
  EXPECT_NEAR(*block.best->n0, 17262.8, 0.1);  // S^2 / W^2 = 17.129 / 0.0315^2
  EXPECT_NEAR(block.best->winPerRound, 0.0315, 1e-12);
  EXPECT_NEAR(*block.run.di, 7.58850, 1e-5);
  EXPECT_EQ(block.run.betsByCount, "-90..-1: 1, 0: 2, 1..90: 4");
  // Leaving -1 (0-4): 0 and +1 in the ratio 1:2 at best, the larger of the two, (0, 2, 4):
  // 1000 x 0.035 / sqrt(15.024) = 9.0297.
  options.spread = BetSpread{0, 4};
  const RampBlock wong = RampBlockOfTwin(twin, options);
  ASSERT_TRUE(wong.best);
  EXPECT_EQ(wong.best->betsByCount, "-90..-1: 0, 0: 2, 1..90: 4");
  EXPECT_NEAR(*wong.best->di, 9.02974, 1e-5);
  options.spread = BetSpread{1, 4};
  options.wongOutBelow = 0;
  EXPECT_EQ(RampBlockOfTwin(twin, options).best->betsByCount, "-90..-1: 0, 0: 2, 1..90: 4");

  const Json j = RampBlockJson(block);
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"di", "score", "n0", "win_per_round", "sd_per_round", "ramps", "trip"}));
  for (const char* ramp : {"score", "kelly", "run"}) {
    std::vector<std::string> rampKeys;
    for (const auto& [key, value] : j["ramps"][ramp].items()) rampKeys.push_back(key);
    EXPECT_EQ(rampKeys, (std::vector<std::string>{"betsByCount", "di", "score", "n0", "win_per_round"})) << ramp;
  }
  EXPECT_NEAR(j["di"].get<double>(), 4.0, 1e-9);  // 1000 x 0.01 / 2.5, per round played
  EXPECT_TRUE(j["trip"].is_null());
  ExpectWithin80Columns(RampBlockText(block));
}

TEST(RampBlock, ALosingGameHasNoScoreNoN0AndNoOptimalRamp) {
  // Every count loses; the run loses 0.5 % of 2 units a round.
  const Json twin = TwinOf(
      {{-1, 500, 1, -1.0, 1.1, 1, nullptr}, {0, 300, 1, -0.5, 1.0, 2, nullptr}, {1, 200, 2, -0.2, 1.2, 4, 0.5}}, -0.5);
  ASSERT_EQ(CheckTwin(twin), "");
  for (const BetSpread spread : {BetSpread{1, 4}, BetSpread{0, 4}}) {
    DecisionOptions options;
    options.spread = spread;
    const RampBlock block = RampBlockOfTwin(twin, options);
    EXPECT_FALSE(block.best) << spread.min;
    const Json j = RampBlockJson(block);
    EXPECT_NEAR(j["di"].get<double>(), -4.0, 1e-9);  // 1000 x -0.01 / 2.5 keeps its sign
    EXPECT_TRUE(j["score"].is_null());
    EXPECT_TRUE(j["n0"].is_null());
    EXPECT_TRUE(j["ramps"]["score"].is_null());
    EXPECT_TRUE(j["ramps"]["run"]["score"].is_null());
    EXPECT_TRUE(j["ramps"]["kelly"]["n0"].is_null());
    EXPECT_LT(j["ramps"]["run"]["di"].get<double>(), 0);
    const std::string text = RampBlockText(block);
    EXPECT_NE(text.find("SCORE-optimal: none (no ramp within the spread wins)"), std::string::npos) << text;
    EXPECT_NE(text.find("SCORE n/a (no advantage), N0 n/a (no advantage)"), std::string::npos) << text;
    EXPECT_EQ(text.find("--verify"), std::string::npos) << text;  // there is no optimum to measure
    ExpectWithin80Columns(text);
  }
  const std::string performance = PerformanceText(PerformanceOfTwin(twin, DecisionOptions{}));
  EXPECT_NE(performance.find("SCORE:                n/a (no advantage)"), std::string::npos) << performance;
  EXPECT_NE(performance.find("N0:                   n/a (no advantage)"), std::string::npos) << performance;
  EXPECT_NE(performance.find("DI:                   -4.000"), std::string::npos) << performance;
}

TEST(RampBlock, TheTripOfAHandTwin) {
  // W = 0.01, S = 2.5 a round, every round played; one hour of 100 rounds, a bank of 10 and a goal of
  // 10: Phi(-11 / 25) + exp(-0.032) Phi(-9 / 25) = 0.32997 + 0.968507 x 0.35942 = 0.67807;
  // ahead Phi(0.1 / 2.5) = Phi(0.04) = 0.51595; the goal (1 - e^-0.032) / (1 - e^-0.064) = 0.50800;
  // N0 (2.5 / 0.01)^2 = 62500 rounds, 625 hours.
  DecisionOptions options;
  options.hours = 1;
  options.roundsPerHour = 100;
  options.bank = 10;
  options.goal = 10;
  const RampBlock block = RampBlockOfTwin(WinningTwin(), options);
  ASSERT_TRUE(block.trip);
  EXPECT_NEAR(*block.trip->riskOfRuin, 0.67807, 2e-5);
  EXPECT_NEAR(*block.trip->ahead, 0.51595, 2e-5);
  EXPECT_NEAR(*block.trip->goalChance, 0.50800, 2e-5);
  EXPECT_NEAR(*block.trip->n0Hours, 625, 1e-9);
  const Json trip = RampBlockJson(block)["trip"];
  EXPECT_EQ(trip["hours"], 1.0);
  EXPECT_NEAR(trip["risk_of_ruin"].get<double>(), 0.67807, 2e-5);
  const std::string text = RampBlockText(block);
  EXPECT_NE(text.find("risk of ruin in 1 hour: 67.8"), std::string::npos) << text;
  EXPECT_NE(text.find("N0 in hours: 625.0"), std::string::npos) << text;
  ExpectWithin80Columns(text);
}

}  // namespace

namespace {

TEST(RampBlock, SessionsLostBesideTheTwoBarrierFormula) {
  // Sessions of a bank of 100 aiming at 200; W = 0.01, S = 2.5: c = 2 W / S^2 = 0.0032, the goal
  // before ruin (1 - e^-0.32) / (1 - e^-0.64) = 0.273851 / 0.472708 = 0.579325, so 0.420675 lost.
  Json twin = WinningTwin();
  twin["rules"]["startBank"] = 100;
  twin["rules"]["aimBank"] = 200;
  twin["rules"]["maxSessions"] = 10;
  twin["main"]["sessions"] = 10;
  twin["main"]["sessionsLost"] = 3;
  const RampBlock all = RampBlockOfTwin(twin, DecisionOptions{});
  ASSERT_TRUE(all.sessions);
  EXPECT_EQ(all.sessions->sessions, 10);
  EXPECT_EQ(all.sessions->lost, 3);
  EXPECT_NEAR(*all.sessions->formulaLost, 0.420675, 1e-6);
  EXPECT_NE(RampBlockText(all).find("SESSIONS (bank 100, aim 200 units): 3 of 10 lost, 30 %"), std::string::npos)
      << RampBlockText(all);
  // Stopped on its shoes before its last session ended: that one is open, not lost.
  twin["rules"]["maxSessions"] = 2147483647;
  const RampBlock open = RampBlockOfTwin(twin, DecisionOptions{});
  ASSERT_TRUE(open.sessions);
  EXPECT_EQ(open.sessions->sessions, 9);
  EXPECT_EQ(open.sessions->lost, 2);
}

}  // namespace
