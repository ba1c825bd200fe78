// simulate's bet ramps and trip from a short Hi-Lo run: the block after the report within 80
// columns, summary --json as the issue lays it out, --verify, and the refusal of bad values.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "support/run_program.h"
#include "support/test_support.h"

using Json = nlohmann::ordered_json;

namespace {

// SIM_BIN_DIR and SIM_SOURCE_DIR are string literals that the build defines; the compiler joins
// them to the text beside them, so without them these lines do not compile.
const std::string kSimulate = SIM_BIN_DIR "/simulate";
const std::string kSource = SIM_SOURCE_DIR "/";

ProgramResult Simulate(const TempDir& dir, const std::vector<std::string>& args) {
  ProgramInput input;
  input.separateErrors = true;
  return RunProgram(kSimulate, args, dir.path(), input);
}

// A Hi-Lo 1-12 run of the examples, 2000 shoes, its report RAMPS.001 in dir/reports.
ProgramResult ShortRun(const TempDir& dir, const std::vector<std::string>& figures = {}) {
  // The fixed seed makes the figures repeatable. In a fresh directory the name RAMPS leads to
  // reports/RAMPS.001.json, the twin the other tests hand to summary.
  std::vector<std::string> args = {"--shoes", "2000", "--seed", "99", "--name", "RAMPS"};
  args.insert(args.end(), figures.begin(), figures.end());
  // The three files follow the options, and their paths start at the source tree because the run
  // is given the temporary directory.
  for (const char* file : {"examples/hilo-1-12.settings", "examples/hilo.tbl", "examples/COUNTS.DAT"})
    args.push_back(kSource + file);
  return Simulate(dir, args);
}

TEST(SummaryRamps, TheBlockAfterTheReportKeepsWithin80Columns) {
  TempDir dir;
  // Each figure given here comes back in a label below: 6 hours, 400 units, and bets of 0 below
  // true count 1.
  const ProgramResult r = ShortRun(dir, {"--hours", "6", "--goal", "400", "--wong-out", "1"});
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::size_t block = r.output.find("BET RAMPS");
  ASSERT_NE(block, std::string::npos) << r.output;
  // The search starts at the block, so the same words in the report above it cannot satisfy a
  // label.
  for (const char* label : {"SCORE-optimal:", "Kelly (bank 1000):", "run's own:", "bets 0 below true count 1",
                            "risk of ruin in 6 hours: ", "chance of being ahead after 6 hours: ",
                            "chance of winning 400 units before losing the bank: ", "N0 in hours: "})
    EXPECT_NE(r.output.find(label, block), std::string::npos) << label << "\n" << r.output.substr(block);
  // Measured from PERFORMANCE on, so whatever the run prints before it does not count. getline
  // drops the newline, which leaves size() as the width of the line.
  std::istringstream lines(r.output.substr(r.output.find("PERFORMANCE")));
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(SummaryRamps, JsonAsTheIssueLaysItOutAndVerify) {
  TempDir dir;
  ASSERT_EQ(ShortRun(dir).status, 0);
  const std::string twin = dir.path() + "/reports/RAMPS.001.json";
  // summary works from the twin that ShortRun left, so the trip's hours and goal can be asked for
  // after the run.
  const ProgramResult r = Simulate(dir, {"summary", twin, "--json", "--hours", "4", "--goal", "200"});
  ASSERT_EQ(r.status, 0) << r.errors;
  const Json j = Json::parse(r.output);
  for (const char* key : {"di", "score", "n0", "win_per_round", "sd_per_round"}) EXPECT_TRUE(j[key].is_number()) << key;
  for (const char* ramp : {"score", "kelly", "run"}) {
    EXPECT_TRUE(j["ramps"][ramp]["betsByCount"].is_string()) << ramp;
    EXPECT_TRUE(j["ramps"][ramp]["win_per_round"].is_number()) << ramp;
  }
  // The optimum is never below the run's own ramp, which lies within the run's own spread.
  EXPECT_GE(j["ramps"]["score"]["di"].get<double>(), j["ramps"]["run"]["di"].get<double>() - 1e-9);
  EXPECT_EQ(j["trip"]["hours"], 4.0);
  // Chances are fractions from 0 to 1 in the JSON, not per cent.
  for (const char* key : {"risk_of_ruin", "ahead", "goal"}) {
    EXPECT_GE(j["trip"][key].get<double>(), 0) << key;
    EXPECT_LE(j["trip"][key].get<double>(), 1) << key;
  }

  const ProgramResult v = Simulate(dir, {"summary", twin, "--verify", "--seed", "5", "--shoes", "500"});
  ASSERT_EQ(v.status, 0) << v.errors;
  EXPECT_NE(v.output.find("VERIFY (the SCORE-optimal ramp run again, seed 5"), std::string::npos) << v.output;
  EXPECT_NE(v.output.find("  measured:  DI "), std::string::npos) << v.output;
  EXPECT_EQ(v.output.find("A SIMULATION IS RUNNING"), std::string::npos);  // the rerun's screen stays in its log
}

TEST(SummaryRamps, BadValuesAreRefusedWithWhatIsWrong) {
  TempDir dir;
  // A good twin has to exist first, so that a refusal below comes from the options and not from a
  // missing file.
  ASSERT_EQ(ShortRun(dir).status, 0);
  const std::string twin = dir.path() + "/reports/RAMPS.001.json";
  // Each case pairs the options with a part of the message they must bring: values that do not
  // read or are out of range, then options that lack the one they depend on, such as --goal
  // without --hours.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--wong-out", "one"}, "--wong-out one: expected a true count"},
      {{"--hours", "-2"}, "--hours -2: expected a number above 0"},
      {{"--goal", "300"}, "--goal 300: give the trip's --hours too"},
      {{"--seed", "3"}, "--seed and --shoes are options of --verify"},
      {{"--verify", "--shoes", "0"}, "--shoes 0: expected a whole number of shoes above 0"},
      {{"--verify", "--spread", "0-200"}, "--verify: the ramp's largest bet"},
  };
  for (const auto& [options, says] : cases) {
    std::vector<std::string> args = {"summary", twin};
    args.insert(args.end(), options.begin(), options.end());
    const ProgramResult r = Simulate(dir, args);
    // The status must be exactly 1, so another failing status does not pass as a refusal.
    EXPECT_EQ(r.status, 1) << options[0];
    EXPECT_NE(r.errors.find(says), std::string::npos) << r.errors;
  }
}

}  // namespace
