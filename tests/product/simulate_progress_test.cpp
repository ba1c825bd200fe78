// simulate --progress-file and runs side by side: the file's last object names the run's own
// report and how it ended, a reader never sees a torn object, and two runs in one report
// directory each announce only the report they wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/build.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

const fs::path kExamples = fs::path(SIM_SOURCE_DIR) / "examples";
const std::string kBin = SIM_BIN_DIR;

class SimulateProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(root_ / "game.settings") << "decks = 2\nshufflePoint = 78\nmaxShoes = 300\nreportName = GAME\n";
    // Without a limit of shoes or sessions: the run ends only when it is told to.
    std::ofstream(root_ / "long.settings") << "decks = 2\nshufflePoint = 78\nmaxShoes = 0\nmaxSessions = 0\n"
                                              "reportName = LONG\n";
  }
  std::string Command(const std::string& settings, const std::vector<std::string>& options) const {
    std::string command = kBin + "/simulate --build " + kProgramName;
    for (const std::string& o : options) command += " " + o;
    return command + " " + (root_ / settings).string() + " " + (kExamples / "multideck.tbl").string() + " " +
           (kExamples / "COUNTS.DAT").string();
  }
  ProgramResult Shell(const std::string& script) const {
    ProgramInput input;
    input.env = {"TMPDIR=" + (root_ / "tmp").string(), "PATH=/usr/bin:/bin"};
    input.separateErrors = true;
    return RunProgram("/bin/sh", {"-c", script}, root_.string(), input);
  }
  // The report simulate named, as an absolute path.
  std::string Announced(const ProgramResult& r) const {
    const std::string shown = ReportWrittenTo(r.output);
    return shown.empty() ? "" : fs::weakly_canonical(root_ / shown).string();
  }
  Json ReadJson(const std::string& name) const { return Json::parse(FileText((root_ / name).string())); }

  ScratchDir scratch_{"simulate_progress_test"};
  const fs::path root_ = scratch_.path();
};

// The last object of a run that wrote its report: its own report and twins, and the figures of
// that report.
void ExpectFinishedWithReport(const Json& j, const std::string& report) {
  EXPECT_EQ(j["version"], 1);
  EXPECT_EQ(j["status"], 0);
  EXPECT_TRUE(j["message"].is_null());
  ASSERT_TRUE(j["report"].is_string()) << j.dump();
  EXPECT_EQ(j["report"], report);
  EXPECT_EQ(j["json"], report + ".json");
  EXPECT_EQ(j["csv"], report + ".counts.csv");
  EXPECT_TRUE(fs::exists(j["json"].get<std::string>()));
  EXPECT_TRUE(fs::exists(j["csv"].get<std::string>()));
  const auto lines = FileLines(report);
  EXPECT_EQ(j["rounds"].get<long long>(), NumberAfter(lines, "Number of rounds played:"));
  EXPECT_EQ(j["shoes"].get<long long>(), NumberAfter(lines, "Number of shoes played:"));
}

TEST_F(SimulateProgressTest, PlainAndShardedRunsEndFinishedNamingTheirOwnReport) {
  const std::vector<std::vector<std::string>> cases = {{}, {"--jobs", "2", "--shards", "2"}};
  for (const auto& options : cases) {
    SCOPED_TRACE(options.empty() ? "plain" : "sharded");
    fs::remove_all(root_ / "reports");
    std::vector<std::string> all = options;
    all.insert(all.end(), {"--progress-file", "progress.json"});
    const ProgramResult r = Shell(Command("game.settings", all) + " </dev/null");
    ASSERT_EQ(r.status, 0) << r.output << r.errors;
    const Json j = ReadJson("progress.json");
    EXPECT_EQ(j["state"], "finished");
    EXPECT_EQ(Announced(r), fs::weakly_canonical(root_ / "reports" / "GAME.001").string());
    ExpectFinishedWithReport(j, Announced(r));
    // The settings' 300 shoes, all of them played.
    EXPECT_EQ(j["maxShoes"], 300);
    EXPECT_EQ(j["shoes"], 300);
  }
}

// Postponed by its keys, the run's file says so and names no report; resumed, it finishes with
// the report of the whole simulation under the new name.
TEST_F(SimulateProgressTest, APostponedRunAndItsResume) {
  const ProgramResult postponed = Shell(Command("game.settings", {"--progress-file", "progress.json"}) +
                                        " <<'EOF'\nxPY7\r\nEOF");
  ASSERT_EQ(postponed.status, 3) << postponed.output << postponed.errors;
  const Json p = ReadJson("progress.json");
  EXPECT_EQ(p["state"], "postponed");
  EXPECT_EQ(p["status"], 3);
  EXPECT_TRUE(p["report"].is_null());
  EXPECT_TRUE(p["message"].is_null());

  const ProgramResult resumed =
      Shell(kBin + "/simulate --resume 7 LATER --progress-file resumed.json </dev/null");
  ASSERT_EQ(resumed.status, 0) << resumed.output << resumed.errors;
  const Json r = ReadJson("resumed.json");
  EXPECT_EQ(r["state"], "finished");
  EXPECT_EQ(Announced(resumed), fs::weakly_canonical(root_ / "reports" / "LATER.001").string());
  ExpectFinishedWithReport(r, Announced(resumed));
}

// A sharded run postponed after half a second, then continued with --resume-shards: the file
// of each says how it ended, the second names its own report, of all the rounds of both sessions.
TEST_F(SimulateProgressTest, APostponedShardedRunAndItsResume) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "a run of some seconds";
  if (kCoverBetting || kRoundTrueCount) GTEST_SKIP() << "run by the plain build only";
  std::ofstream(root_ / "many.settings") << "decks = 2\nshufflePoint = 78\nmaxShoes = 3000000\nmaxSessions = 0\n"
                                             "reportName = MANY\n";
  const ProgramResult postponed = Shell(Command("many.settings", {"--jobs", "2", "--postpone-after", "0.5",
                                                                  "--postpone-dir", "later", "--progress-file",
                                                                  "progress.json"}) + " </dev/null");
  ASSERT_EQ(postponed.status, 3) << postponed.output << postponed.errors;
  const Json p = ReadJson("progress.json");
  EXPECT_EQ(p["state"], "postponed");
  EXPECT_EQ(p["status"], 3);
  EXPECT_TRUE(p["report"].is_null());
  EXPECT_GT(p["rounds"].get<long long>(), 0);
  EXPECT_EQ(p["maxShoes"], 3000000);

  const ProgramResult resumed = Shell(kBin + "/simulate --resume-shards later --progress-file resumed.json </dev/null");
  ASSERT_EQ(resumed.status, 0) << resumed.output << resumed.errors;
  const Json r = ReadJson("resumed.json");
  EXPECT_EQ(r["state"], "finished");
  ExpectFinishedWithReport(r, Announced(resumed));
  EXPECT_EQ(r["shoes"], 3000000);
}

// While a run without a limit goes, the file is read and parsed as fast as possible: every read
// is one whole object of a running run, its rounds never going back. SIGINT then ends the run with
// the report of what was played.
TEST_F(SimulateProgressTest, ReadWhileTheRunGoesNeverTornAndStoppedBySigint) {
  const std::vector<std::vector<std::string>> cases = {{}, {"--jobs", "2"}};
  for (const auto& options : cases) {
    SCOPED_TRACE(options.empty() ? "plain" : "sharded");
    fs::remove_all(root_ / "reports");
    fs::remove(root_ / "progress.json");
    fs::remove(root_ / "stop");
    std::vector<std::string> all = options;
    all.insert(all.end(), {"--progress-file", "progress.json"});
    // simulate in the background until the test makes the file stop (at most 20 s), then SIGINT.
    const std::string script = Command("long.settings", all) +
                               " </dev/null & p=$!; i=0; while [ ! -e stop ] && [ $i -lt 200 ]; do sleep 0.1; "
                               "i=$((i+1)); done; kill -INT $p; wait $p";
    ProgramResult r;
    std::thread run([&] { r = Shell(script); });
    long long reads = 0, lastRounds = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500) || lastRounds == 0) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(15)) break;
      const std::string text = FileText((root_ / "progress.json").string());
      if (text.empty()) continue;  // not made yet
      const Json j = Json::parse(text, nullptr, false);
      ASSERT_FALSE(j.is_discarded()) << "torn: " << text;
      ++reads;
      EXPECT_EQ(j["state"], "running");
      EXPECT_GE(j["rounds"].get<long long>(), lastRounds);
      lastRounds = j["rounds"].get<long long>();
      EXPECT_TRUE(j["maxShoes"].is_null());  // no limit
      EXPECT_TRUE(j["eta"].is_null());
    }
    std::ofstream(root_ / "stop") << "";
    run.join();
    EXPECT_GT(lastRounds, 0);
    EXPECT_GT(reads, 100);
    ASSERT_EQ(r.status, 5) << r.output << r.errors;
    const Json j = ReadJson("progress.json");
    EXPECT_EQ(j["state"], "stopped");
    EXPECT_EQ(j["status"], 5);
    ASSERT_TRUE(j["report"].is_string()) << j.dump();
    EXPECT_EQ(j["report"], Announced(r));
    EXPECT_GE(j["rounds"].get<long long>(), lastRounds);
    EXPECT_EQ(j["rounds"].get<long long>(), NumberAfter(FileLines(j["report"]), "Number of rounds played:"));
  }
}

// A run that fails says so with simulate's message and names no report.
TEST_F(SimulateProgressTest, AFailedRunEndsFailedWithItsMessage) {
  std::ofstream(root_ / "bad.settings") << "decks = 20\n";
  const ProgramResult r = Shell(Command("bad.settings", {"--progress-file", "progress.json"}) + " </dev/null");
  ASSERT_EQ(r.status, 1) << r.output << r.errors;
  const Json j = ReadJson("progress.json");
  EXPECT_EQ(j["state"], "failed");
  EXPECT_EQ(j["status"], 1);
  ASSERT_TRUE(j["message"].is_string());
  // The message simulate ended with on stderr.
  EXPECT_NE(r.errors.find("simulate: " + j["message"].get<std::string>() + "\n"), std::string::npos) << r.errors;
  EXPECT_TRUE(j["report"].is_null());
  EXPECT_TRUE(j["json"].is_null());
}

TEST_F(SimulateProgressTest, AProgressFileInAMissingDirectoryIsRefused) {
  const ProgramResult r = Shell(Command("game.settings", {"--progress-file", "nowhere/progress.json"}) + " </dev/null");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("nowhere/progress.json does not exist"), std::string::npos) << r.errors;
  EXPECT_FALSE(fs::exists(root_ / "reports"));
}

// Two runs started at once into one report directory, several times: each ends with status 0 and
// announces one report, the one its own engine wrote (its twin holds the run's own seed), and the
// two reports are distinct.
TEST_F(SimulateProgressTest, TwoRunsInOneReportDirectoryEachNameTheirOwnReport) {
  std::ofstream(root_ / "short.settings") << "decks = 2\nshufflePoint = 78\nmaxShoes = 50\nreportName = GAME\n";
  for (int trial = 0; trial < 8; ++trial) {
    // Plain runs, then sharded ones, whose merges name their reports the same way.
    const std::string sharded = trial < 6 ? "" : " --jobs 2";
    SCOPED_TRACE("trial " + std::to_string(trial) + sharded);
    const std::string a = Command("short.settings", {"--seed", "11", "--progress-file", "a.json"}) + sharded;
    const std::string b = Command("short.settings", {"--seed", "22", "--progress-file", "b.json"}) + sharded;
    const ProgramResult r = Shell(a + " </dev/null >a.out 2>&1 & p=$!; " + b +
                                  " </dev/null >b.out 2>&1; s=$?; wait $p; t=$?; echo \"$t $s\"");
    ASSERT_EQ(r.output, "0 0\n") << FileText((root_ / "a.out").string()) << FileText((root_ / "b.out").string());
    std::vector<std::string> reports;
    for (const auto& [name, seed] : {std::pair<std::string, int>{"a", 11}, {"b", 22}}) {
      const std::string out = FileText((root_ / (name + ".out")).string());
      EXPECT_EQ(out.find("report written to"), out.rfind("report written to")) << out;  // one report only
      ProgramResult own;
      own.output = out;
      const std::string report = Announced(own);
      ASSERT_FALSE(report.empty()) << out;
      EXPECT_EQ(ReadJson(name + ".json")["report"], report);
      EXPECT_EQ(Json::parse(FileText(report + ".json"))["seed"], seed) << report;
      reports.push_back(report);
    }
    EXPECT_NE(reports[0], reports[1]);
  }
}

}  // namespace
