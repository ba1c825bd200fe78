// Signals and a plain run of simulate: the first SIGINT or SIGTERM (to simulate or to the engine)
// or the Ctrl-C key ends the run at its next shoe with the report of what was played, a second
// signal abandons it, and no engine outlives the simulate that started it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
const std::string kBin = SIM_BIN_DIR;

// The start of every script: simulate (the command in $SIM) in the background as $p, a watchdog
// that kills it after 30 s so that no script can hang, and the pids of the engines ($NAME) as $e
// once simulate has started them (polled for at most 10 s; mksettings runs before them).
const std::string kStart =
    "$SIM </dev/null & p=$!; (sleep 30; kill -KILL $p) >/dev/null 2>&1 & w=$!; "
    "i=0; while [ -z \"$(pgrep -x -P $p $NAME)\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done; "
    "sleep 0.5; e=$(pgrep -x -P $p $NAME | tr '\\n' ' '); ";
// The end of a script that waits for simulate: its status is the script's.
const std::string kWaitForSimulate = "; wait $p; s=$?; kill $w; exit $s";

class SimulateSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "tmp");
    // Without a limit of shoes or sessions: the run ends only when it is told to.
    std::ofstream(root_ / "long.settings") << "decks = 2\nshufflePoint = 78\nmaxShoes = 0\nmaxSessions = 0\n"
                                              "reportName = GAME\n";
  }
  std::string Command(const std::vector<std::string>& options = {}) const {
    std::string command = kBin + "/simulate --build " + kProgramName;
    for (const std::string& o : options) command += " " + o;
    return command + " " + (root_ / "long.settings").string() + " " + (kExamples / "multideck.tbl").string() + " " +
           (kExamples / "COUNTS.DAT").string();
  }
  ProgramResult Shell(const std::string& script, const std::string& command) const {
    ProgramInput input;
    input.env = {"SIM=" + command, "NAME=" + std::string(kProgramName), "TMPDIR=" + (root_ / "tmp").string(), "PATH=/usr/bin:/bin"};
    input.separateErrors = true;
    return RunProgram("/bin/sh", {"-c", script}, root_.string(), input);
  }
  std::vector<std::string> Reports() const {
    std::vector<std::string> names;
    if (fs::exists(root_ / "reports"))
      for (const auto& e : fs::directory_iterator(root_ / "reports")) {
        const std::string name = e.path().filename().string();
        if (!name.ends_with(".json") && !name.ends_with(".counts.csv")) names.push_back(name);
      }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDir scratch_{"simulate_signals_test"};
  const fs::path root_ = scratch_.path();
};

TEST_F(SimulateSignalsTest, FirstSignalEndsTheRunAtTheNextShoeWithTheReport) {
  // To simulate, which passes it on, or to the engine alone.
  for (const std::string action : {"kill -TERM $p", "kill -INT $p", "kill -TERM $e", "kill -INT $e"}) {
    SCOPED_TRACE(action);
    fs::remove_all(root_ / "reports");
    const ProgramResult r = Shell(kStart + action + kWaitForSimulate, Command());
    ASSERT_EQ(r.status, 5) << r.output << r.errors;
    ASSERT_EQ(Reports(), std::vector<std::string>{"GAME.001"});
    // Half a second of play at least: many shoes, each of about 14.5 rounds (78 cards dealt
    // before the shuffle, at about 5.4 cards a round heads-up).
    const auto lines = FileLines((root_ / "reports" / "GAME.001").string());
    const long long shoes = NumberAfter(lines, "Number of shoes played:");
    EXPECT_GT(shoes, 1000);
    EXPECT_NEAR(double(NumberAfter(lines, "Number of rounds played:")) / double(shoes), 14.5, 1.5);
    EXPECT_NE(r.output.find("ended early"), std::string::npos) << r.output;
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
  }
}

TEST_F(SimulateSignalsTest, SecondSignalAbandonsTheRunWithoutAReport) {
  // The engine is stopped, so that it cannot end at the first signal before the second comes.
  const ProgramResult r =
      Shell(kStart + "kill -STOP $e; kill -INT $p; sleep 0.8; kill -TERM $p" + kWaitForSimulate, Command());
  EXPECT_EQ(r.status, 4) << r.output << r.errors;
  EXPECT_TRUE(Reports().empty());
  EXPECT_NE(r.output.find("ended without a report"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(SimulateSignalsTest, CtrlCKeyEndsTheRunWithTheReport) {
  // A finite run, so that a Ctrl-C not taken lets it finish: 100000 shoes unless the key ends it
  // at the second shoe, the first key ('x') being read at the first.
  std::ofstream(root_ / "long.settings") << "decks = 2\nshufflePoint = 78\nmaxShoes = 100000\nreportName = GAME\n";
  ProgramInput input;
  input.stdinText = "x\x03";
  input.env = {"TMPDIR=" + (root_ / "tmp").string()};
  input.separateErrors = true;
  const ProgramResult r = RunProgram(kBin + "/simulate",
                                     {"--build", kProgramName, (root_ / "long.settings").string(),
                                      (kExamples / "multideck.tbl").string(), (kExamples / "COUNTS.DAT").string()},
                                     root_.string(), input);
  ASSERT_EQ(r.status, 5) << r.output << r.errors;
  ASSERT_EQ(Reports(), std::vector<std::string>{"GAME.001"});
  EXPECT_LE(NumberAfter(FileLines((root_ / "reports" / "GAME.001").string()), "Number of shoes played:"), 2);
}

TEST_F(SimulateSignalsTest, TheEngineAloneEndsWithStatusZeroAndTheReport) {
  // Without simulate's extensions the engine's early end keeps status 0, as the front end of the
  // record expects. The working directory is prepared by hand.
  const fs::path work = root_ / "work";
  fs::create_directories(work / "rep");
  ASSERT_EQ(RunProgram(kBin + "/mksettings", {(root_ / "long.settings").string(), "Settings.$$$"}, work.string()).status,
            0);
  fs::copy_file(kExamples / "multideck.tbl", work / "MULTIDECK.TBL");
  fs::copy_file(kExamples / "COUNTS.DAT", work / "COUNTS.DAT");
  fs::copy_file(kExamples / "basic-s17-das.ini", work / "KVT_SC.INI");
  ProgramInput input;
  input.env = {"ENGINE=" + kBin + "/" + kProgramName, "PATH=/usr/bin:/bin"};
  const ProgramResult r = RunProgram(
      "/bin/sh",
      {"-c", "$ENGINE KVT_SC.INI rep/ rep/ </dev/null >/dev/null & p=$!; (sleep 30; kill -KILL $p) >/dev/null 2>&1 & "
             "w=$!; sleep 1; kill -TERM $p; wait $p; s=$?; kill $w; exit $s"},
      work.string(), input);
  EXPECT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> reports = FilesIn((work / "rep").string());
  ASSERT_FALSE(reports.empty());
  EXPECT_GT(NumberAfter(FileLines((work / "rep" / reports.front()).string()), "Number of shoes played:"), 1000);
}

TEST_F(SimulateSignalsTest, NoEngineOutlivesTheSimulateThatStartedIt) {
  // simulate killed outright cannot pass anything on: its engines (a plain run's, the shards of
  // --jobs) must end by themselves, within 5 s.
  const std::string killAndPoll =
      "kill -KILL $p; wait $p; kill $w; "
      "alive() { for x in $e; do s=$(ps -o stat= -p $x); [ -n \"$s\" ] && [ \"${s#Z}\" = \"$s\" ] && return 0; done; "
      "return 1; }; "
      "i=0; while alive && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done; "
      "if alive; then kill -KILL $e; echo \"still running: $e\"; exit 1; fi; echo \"engines: $e\"; exit 0";
  struct Case {
    std::vector<std::string> options;
    std::size_t engines;
  };
  for (const Case& c : {Case{{}, 1}, Case{{"--jobs", "2"}, 2}}) {
    SCOPED_TRACE(c.engines);
    const ProgramResult r = Shell(kStart + killAndPoll, Command(c.options));
    EXPECT_EQ(r.status, 0) << r.output << r.errors;
    // The engines polled were there to poll.
    const auto at = r.output.find("engines: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    std::istringstream pids(r.output.substr(at + 9));
    std::size_t count = 0;
    for (long pid = 0; pids >> pid;) ++count;
    EXPECT_EQ(count, c.engines) << r.output;
  }
}

}  // namespace
