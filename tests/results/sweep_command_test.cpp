// simulate sweep and compare end to end, and the cut card in a counter's words as a run sees it:
// a sweep over penetration whose SCORE rises beyond its errors, its resumption, the refusals of
// bad sweeps, a run compared with itself, twins of different schemas, and --setting decks keeping
// the cut card's share. They run simulate's sharded runs, so only simstd's test binary runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/build.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

const std::string kSimulate = SIM_BIN_DIR "/simulate";
const std::string kExamples = SIM_SOURCE_DIR "/examples/";

class SweepCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(kProgramName) != "simstd") GTEST_SKIP() << "simulate's commands are tested with simstd";
  }
  ProgramResult Simulate(const std::vector<std::string>& args) {
    ProgramInput input;
    input.separateErrors = true;
    return RunProgram(kSimulate, args, dir_.path().string(), input);
  }
  ProgramResult Sweep(std::vector<std::string> args) {
    std::vector<std::string> all = {"sweep", kExamples + "hilo-1-12.settings", kExamples + "hilo.tbl",
                                    kExamples + "COUNTS.DAT"};
    all.insert(all.end(), args.begin(), args.end());
    return Simulate(all);
  }
  Json Read(const fs::path& path) { return Json::parse(FileText(path.string())); }
  ScratchDir dir_{"sweep_command_test"};
};

// SCORE grows with the penetration: deeper shoes reach the high counts more often. 600,000 shoes
// a point (about 12 million rounds) put each rise beyond three standard errors of SCORE
// (2 x DI x its error), taken as independent although the points share their random numbers.
TEST_F(SweepCommandTest, ScoreRisesWithPenetrationAndTheSweepResumes) {
  const std::vector<std::string> args = {"--vary", "penetration=50 %,70 %,90 %", "--jobs", "2",
                                         "--shards", "2", "--shoes", "600000", "--out", "pen"};
  const ProgramResult run = Sweep(args);
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  const Json sweep = Read(dir_.path() / "pen" / "sweep.json");
  ASSERT_EQ(sweep["points"].size(), 3u);
  std::vector<double> score, scoreSe;
  for (const Json& point : sweep["points"]) {
    const Json twin = Read(dir_.path() / point["twin"].get<std::string>());
    score.push_back(point["score"].get<double>());
    scoreSe.push_back(2 * point["di"].get<double>() * twin["performance"]["diSe"].get<double>());
    EXPECT_EQ(twin["seed"], Read(dir_.path() / sweep["points"][0]["twin"].get<std::string>())["seed"]);
  }
  EXPECT_EQ(sweep["points"][0]["penetration"], "50 %");
  for (int i = 0; i < 2; ++i)
    EXPECT_GT(score[i + 1] - score[i], 3 * std::hypot(scoreSe[i], scoreSe[i + 1])) << "at point " << i + 2;
  const std::string csv = FileText((dir_.path() / "pen" / "sweep.csv").string());
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "penetration,rounds,advantage,advantage_se,win_per_round,sd_per_round,di,score,n0,ror");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);

  // The same command again takes every point from its twin: nothing is run, the table is the same.
  const ProgramResult again = Sweep(args);
  ASSERT_EQ(again.status, 0) << again.output << again.errors;
  EXPECT_EQ(again.output.find("taken from pen/point-003/"), again.output.rfind("taken from pen/point-003/"));
  EXPECT_NE(again.output.find("3/3: penetration=90 %: taken from"), std::string::npos) << again.output;
  EXPECT_EQ(FileText((dir_.path() / "pen" / "sweep.csv").string()), csv);
  // The same directory with other values is another sweep's: refused, its points kept.
  const ProgramResult other = Sweep({"--vary", "penetration=55 %,70 %", "--shoes", "150000", "--out", "pen"});
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.errors.find("holds a finished point of another sweep"), std::string::npos) << other.errors;

  // A run compared with itself differs in nothing.
  const std::string twin = sweep["points"][1]["twin"];
  const ProgramResult self = Simulate({"compare", "--json", twin, twin});
  ASSERT_EQ(self.status, 0) << self.errors;
  const Json comparison = Json::parse(self.output);
  EXPECT_TRUE(comparison["inputsThatDiffer"].empty());
  for (const Json& figure : comparison["figures"]) {
    const Json& d = figure["differences"][0];
    ASSERT_TRUE(d["difference"].is_number()) << figure["figure"];
    EXPECT_EQ(d["difference"].get<double>(), 0) << figure["figure"];
  }
  // Two penetrations differ in the cut card, and the advantage by far more than three errors.
  const ProgramResult two = Simulate({"compare", sweep["points"][0]["twin"], sweep["points"][2]["twin"]});
  ASSERT_EQ(two.status, 0) << two.errors;
  EXPECT_NE(two.output.find("shufflePoint: A 156; B 281"), std::string::npos) << two.output;  // 50 %, 90 % of 312
  EXPECT_NE(two.output.find(" *\n"), std::string::npos) << two.output;

  // A twin of another schema is refused beside one of this schema.
  Json later = Read(dir_.path() / twin);
  later["schema"] = 2;
  std::ofstream(dir_.path() / "later.json") << later.dump();
  const ProgramResult schemas = Simulate({"compare", twin, "later.json"});
  EXPECT_EQ(schemas.status, 1);
  EXPECT_NE(schemas.errors.find("later.json is a twin of schema 2 and " + twin +
                                " of schema 1: twins of different schemas are not compared"),
            std::string::npos)
      << schemas.errors;
}

TEST_F(SweepCommandTest, RefusesBadSweepsBeforeRunningAnything) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--vary", "decs=4,6"}, "--vary decs=4,6: no field is called \"decs\""},
      {{"--vary", "decks="}, "--vary decks=: the list of values is empty"},
      {{"--vary", "decks=1,2,4,6,8", "--vary", "maxSplits=1,2,3,4,5"},
       "25 points are more than 24 (each a whole run); add --yes to run them all"},
      {{"--vary", "decks=6,8", "--plot", "luck"}, "--plot luck: not a figure of the sweep"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", "bad"});
    const ProgramResult r = Sweep(args);
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    EXPECT_FALSE(fs::exists(dir_.path() / "bad")) << c.message;
  }
}

// hilo-1-12.settings cuts at 234 of 312 cards (75 %); on eight decks the cut card stays at 75 %,
// 312 of 416. A settings text with penetration and a rules line says the game the same way.
TEST_F(SweepCommandTest, TheCutCardKeepsItsShareOfTheShoe) {
  const ProgramResult run = Simulate({"--setting", "decks=8", "--shoes", "200", "--reports", "r",
                                      kExamples + "hilo-1-12.settings", kExamples + "hilo.tbl", kExamples + "COUNTS.DAT"});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("the cut card is kept at 75 % of the shoe: shufflePoint = 312 of 416 cards"),
            std::string::npos)
      << run.errors;
  const std::string report = ReportWrittenTo(run.output);
  ASSERT_FALSE(report.empty()) << run.output;
  const Json twin = Read(fs::path(dir_.path()) / (report + ".json"));
  EXPECT_EQ(twin["rules"]["shufflePoint"], 312);

  std::ofstream(dir_.path() / "words.settings") << "rules = 8D H17 DAS LS\npenetration = 75 %\ntableName = HILO\n"
                                                   "systemName = HILO\nbetsByCount = -90..1: 1, 2..90: 4\n"
                                                   "maxShoes = 200\n";
  const ProgramResult words = Simulate({"--reports", "w", "words.settings", kExamples + "hilo-h17.tbl",
                                        kExamples + "COUNTS.DAT"});
  ASSERT_EQ(words.status, 0) << words.errors;
  const std::string wordsTwin = ReportWrittenTo(words.output) + ".json";
  EXPECT_EQ(Read(dir_.path() / wordsTwin)["rules"]["shufflePoint"], 312);
  EXPECT_EQ(Read(dir_.path() / wordsTwin)["rulesLine"], "8 decks, H17, DAS, late surrender, 3:2, 75 % penetration; Hi-Lo; spread 1-4");
  const ProgramResult summary = Simulate({"summary", wordsTwin});
  EXPECT_EQ(summary.output.substr(0, summary.output.find('\n')),
            "8 decks, H17, DAS, late surrender, 3:2, 75 % penetration; Hi-Lo; spread 1-4");
}

}  // namespace
