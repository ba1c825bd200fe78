// simulate running a game as shards: --jobs and --shards, single shards merged by simulate merge,
// the command-line checks, and the ends by signals and by a failed shard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "core/build.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string kSimulate = std::string(SIM_BIN_DIR) + "/simulate";

// Zero for both limits gives a game that runs until it is stopped, which the interrupt tests rely
// on. The seed is fixed so that runs can be compared line by line.
std::string GameText(long long maxShoes, int maxSessions = 1) {
  return "decks = 6\nshufflePoint = 234\n"
         "ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame\n"
         "tableName = BASIC\nsystemName = BASIC\nmaxSessions = " +
         std::to_string(maxSessions) + "\nmaxShoes = " + std::to_string(maxShoes) +
         "\nstartBank = 10000\naimBank = 20000\nrandomSeed = 4711\nreportName = RUN\n";
}

// A directory with the game's three inputs; runs of simulate in it.
class ShardedGame {
 public:
  // The files get the names that Inputs passes on the command line; the two places have to change
  // together.
  explicit ShardedGame(const std::string& settings) {
    dir_.Write("game.txt", settings);
    fs::copy_file(SIM_SOURCE_DIR "/tests/fixtures/tables/basic_multideck.tbl", dir_.path() + "/game.tbl");
    fs::copy_file(SIM_SOURCE_DIR "/examples/COUNTS.DAT", dir_.path() + "/COUNTS.DAT");
  }
  // Builds the arguments shared by the runs of this game. --build picks the program of this test
  // build, and the three files come last in the order settings, table, counts.
  std::vector<std::string> Inputs() const {
    return {"--build", kProgramName, "--set", "DAS=TRUE", "--set", "H17=FALSE", "--set", "SURRENDER=FALSE",
            "game.txt", "game.tbl", "COUNTS.DAT"};
  }
  // The options under test go before the shared inputs. The run takes place in the game's
  // directory, so relative states and reports end up there.
  ProgramResult Simulate(const std::vector<std::string>& options) const {
    std::vector<std::string> args = options;
    const auto inputs = Inputs();
    args.insert(args.end(), inputs.begin(), inputs.end());
    return RunProgram(kSimulate, args, dir_.path(), ProgramInput{"", {}, true});
  }
  // Runs a shell script in the directory, with $SIM the command of simulate and its inputs.
  ProgramResult Shell(const std::string& script, const std::vector<std::string>& options) const {
    // The parts are joined with blanks and the scripts use $SIM without quotes, so that the shell
    // splits it into words again. A path or option containing a blank would be torn apart.
    std::string command = kSimulate;
    for (const auto& o : options) command += " " + o;
    for (const auto& i : Inputs()) command += " " + i;
    // PATH is set so that the scripts find sleep, pkill and pgrep.
    return RunProgram("/bin/sh", {"-c", script}, dir_.path(), ProgramInput{"", {"SIM=" + command, "PATH=/usr/bin:/bin"}, true});
  }
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }
  // Lists the report names in sorted order, since a directory iterator promises no order. It
  // returns an empty list if no reports directory was made, so tests can use it after a refused
  // run too.
  std::vector<std::string> Reports() const {
    std::vector<std::string> names;
    if (fs::exists(Path("reports")))
      for (const auto& e : fs::directory_iterator(Path("reports"))) {
        const std::string name = e.path().filename().string();
        // The results twins beside each report are not reports.
        const bool twin = name.ends_with(".json") || name.ends_with(".counts.csv");
        if (!twin) names.push_back(name);
      }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  // Holds the inputs, states and reports of one test; being a member, it lasts as long as the game
  // object.
  TempDir dir_;
};

}  // namespace

// Reaches the same report in three ways: one job, four jobs, and four single shards merged by
// hand. The number of shards stays at 4 throughout, because it decides which cards are played; the
// number of jobs must not matter.
TEST(SimulateShards, ReportIsTheSameWhateverTheJobsAndForShardsRunAlone) {
  ShardedGame game(GameText(403));
  ProgramResult one = game.Simulate({"--jobs", "1", "--shards", "4"});
  ASSERT_EQ(one.status, 0) << one.output << one.errors;
  EXPECT_NE(one.output.find("report written to reports/RUN.001"), std::string::npos) << one.output;
  ProgramResult four = game.Simulate({"--jobs", "4", "--shards", "4"});
  ASSERT_EQ(four.status, 0) << four.errors;
  // A progress line went to stderr, the shards' consoles did not reach the terminal.
  EXPECT_NE(four.errors.find("rounds "), std::string::npos) << four.errors;
  EXPECT_EQ(four.output.find("A SIMULATION IS RUNNING"), std::string::npos);
  for (int i = 0; i < 4; ++i) {
    ProgramResult alone = game.Simulate({"--shard", std::to_string(i) + "/4", "--state", "s" + std::to_string(i)});
    ASSERT_EQ(alone.status, 0) << alone.errors;
    EXPECT_NE(alone.output.find("A SIMULATION IS RUNNING"), std::string::npos) << "a single shard keeps its console";
  }
  // The states are given out of order on purpose, as the merge must not depend on it.
  ProgramResult merged = RunProgram(kSimulate, {"merge", "s2", "s0", "s3", "s1"}, game.Path(""), ProgramInput{"", {}, true});
  ASSERT_EQ(merged.status, 0) << merged.errors;
  EXPECT_NE(merged.output.find("report written to reports/RUN.003"), std::string::npos) << merged.output;
  ASSERT_EQ(game.Reports(), (std::vector<std::string>{"RUN.001", "RUN.002", "RUN.003"}));
  const auto first = FileLines(game.Path("reports/RUN.001"));
  // Guards the comparisons below against passing on empty reports.
  ASSERT_GT(first.size(), 60u);
  EXPECT_EQ(NumberAfter(first, "Number of shoes played:"), 403);
  EXPECT_EQ(WithoutTimes(first), WithoutTimes(FileLines(game.Path("reports/RUN.002"))));
  EXPECT_EQ(WithoutTimes(first), WithoutTimes(FileLines(game.Path("reports/RUN.003"))));
  // Another number of shards plays other cards.
  ASSERT_EQ(game.Simulate({"--jobs", "2", "--shards", "3"}).status, 0);
  // Three shards play 135, 134 and 134 shoes where four play 101, 101, 101 and 100. The total of
  // 403 is the same, but the streams are used to other lengths.
  EXPECT_NE(WithoutTimes(first), WithoutTimes(FileLines(game.Path("reports/RUN.004"))));
}

TEST(SimulateShards, BadShardOptionsAreRefusedBeforeAnythingRuns) {
  ShardedGame game(GameText(10));
  const std::vector<std::vector<std::string>> cases = {
      {"--jobs", "x"},        {"--jobs", "-1"},          {"--shards", "0"},
      {"--shards", "two"},    {"--shard", "4/4"},        {"--shard", "1/0"},
      {"--shard", "1/4"},     {"--state", "s"},          {"--shard", "0/2", "--state", "s", "--jobs", "2"},
      {"--state-dir", "d"},   {"--shard", "0/2", "--state", "s", "--state-dir", "d"},
      {"--jobs", "2", "--resume", "1", "RUN"}};
  for (const auto& options : cases) {
    std::vector<std::string> args = options;
    ProgramResult r = options.back() == "RUN" ? RunProgram(kSimulate, args, game.Path(""), ProgramInput{"", {}, true})
                                              : game.Simulate(options);
    EXPECT_EQ(r.status, 2) << options[0] << " " << options[1] << ": " << r.errors;
    EXPECT_NE(r.errors.find(options[0] == "--state" ? "--state" : options[0]), std::string::npos) << r.errors;
  }
  EXPECT_TRUE(game.Reports().empty());
  // Ten shoes cannot be shared among eleven shards.
  ProgramResult tooMany = game.Simulate({"--jobs", "2", "--shards", "11"});
  EXPECT_EQ(tooMany.status, 1);
  EXPECT_NE(tooMany.errors.find("11 shards are more than the run's 10 shoes"), std::string::npos) << tooMany.errors;
  EXPECT_TRUE(game.Reports().empty());
  ProgramResult text = RunProgram(kSimulate, {"merge", "game.txt"}, game.Path(""), ProgramInput{"", {}, true});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.errors.find("game.txt: not a shard state file"), std::string::npos) << text.errors;
  EXPECT_EQ(RunProgram(kSimulate, {"merge"}, game.Path(""), ProgramInput{"", {}, true}).status, 2);
}

// A refused merge leaves nothing behind, not even the report directory it was to write into.
TEST(SimulateShards, RefusedMergeMakesNoReportDirectory) {
  ShardedGame game(GameText(20));
  // Makes shard 0 of 2 alone, so both merges below lack shard 1.
  ASSERT_EQ(game.Simulate({"--shard", "0/2", "--state", "s0"}).status, 0);
  ProgramResult r = RunProgram(kSimulate, {"merge", "--reports", "fresh", "s0"}, game.Path(""), ProgramInput{"", {}, true});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.errors.find("1 of 2 shards missing (1)"), std::string::npos) << r.errors;
  EXPECT_FALSE(fs::exists(game.Path("fresh")));
  // A directory that was there stays, as it was.
  fs::create_directory(game.Path("kept"));
  r = RunProgram(kSimulate, {"merge", "--reports", "kept", "s0"}, game.Path(""), ProgramInput{"", {}, true});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(fs::is_directory(game.Path("kept")));
  // Nothing may be left in it either, such as a partly written report.
  EXPECT_TRUE(fs::is_empty(game.Path("kept")));
}

TEST(SimulateShards, InterruptEndsEveryShardAndReportsWhatWasPlayed) {
  // Without a limit of shoes or sessions the interrupt is what ends the run.
  ShardedGame game(GameText(0, 0));
  ProgramResult r = game.Shell("$SIM & p=$!; sleep 1; kill -INT $p; wait $p", {"--jobs", "4"});
  // The script sends SIGINT to simulate alone, so simulate has to pass the end on to its shards.
  // wait hands over its exit status, where 5 means ended early but with a report.
  ASSERT_EQ(r.status, 5) << r.errors;
  ASSERT_EQ(game.Reports(), std::vector<std::string>{"RUN.001"});
  const auto lines = FileLines(game.Path("reports/RUN.001"));
  const long long shoes = NumberAfter(lines, "Number of shoes played:");
  EXPECT_GT(shoes, 100);
  // About 43 rounds a shoe of six decks cut at 234 cards, heads-up.
  EXPECT_NEAR(double(NumberAfter(lines, "Number of rounds played:")) / double(shoes), 43, 4);
  EXPECT_NE(r.errors.find("ended early"), std::string::npos) << r.errors;
}

TEST(SimulateShards, SecondInterruptAbandonsWithoutAReport) {
  // Again a game without an end, so that both signals find the run still going.
  ShardedGame game(GameText(0, 0));
  // The shards are stopped first, so that the first Ctrl-C cannot end the run before the second
  // arrives; the second kills them. Signals sent at once may arrive as one, so they are 0.2 s apart.
  ProgramResult r = game.Shell(
      "$SIM & p=$!; sleep 1; pkill -STOP -P $p; kill -INT $p; sleep 0.2; kill -INT $p; wait $p; s=$?; "
      "pkill -KILL -P $p; exit $s",
      {"--jobs", "2"});
  // The script saves simulate's status in s before the last pkill, which clears away children that
  // are left and has a status of its own. 4 stands for a run given up without a report, unlike the
  // 5 of a single interrupt.
  EXPECT_EQ(r.status, 4) << r.errors;
  EXPECT_TRUE(game.Reports().empty());
  EXPECT_NE(r.errors.find("abandoned"), std::string::npos) << r.errors;
}

TEST(SimulateShards, KilledShardFailsTheRunAndCanBeRerunAndMerged) {
  // Four shards of about 10 million rounds each, without a session limit; one is killed early.
  // The other states are kept in the run's directory, or in the one of --state-dir, which the
  // rerun command leaves out (--shard writes the --state it is given).
  for (const std::string stateDir : {"", "states"}) {
    SCOPED_TRACE(stateDir);
    ShardedGame game(GameText(1000000, 0));
    std::vector<std::string> options = {"--jobs", "4", "--shards", "4"};
    if (!stateDir.empty()) options.insert(options.end(), {"--state-dir", stateDir});
    ProgramResult r = game.Shell("$SIM & p=$!; sleep 0.5; kill -KILL $(pgrep -P $p | head -n 1); wait $p", options);
    ASSERT_EQ(r.status, 1) << r.errors;
    EXPECT_TRUE(game.Reports().empty());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.errors, m, std::regex("shard (\\d)/4 \\(\\w+\\) was killed by signal 9"))) << r.errors;
    const std::string index = m[1];
    ASSERT_TRUE(std::regex_search(r.errors, m, std::regex("kept in (\\S+)\n"))) << r.errors;
    const std::string kept = m[1];
    if (!stateDir.empty()) {
      EXPECT_TRUE(fs::equivalent(kept, game.Path(stateDir))) << kept;
    }
    ASSERT_TRUE(std::regex_search(r.errors, m, std::regex("rerun shard " + index + " with: simulate (.*) --state (\\S+)\n")));
    const std::string state = m[2];
    for (int i = 0; i < 4; ++i) {
      const bool isKilled = std::to_string(i) == index;
      EXPECT_EQ(fs::exists(fs::path(game.Path("")) / kept / ("shard-00" + std::to_string(i) + ".state")), !isKilled) << i;
    }
    ProgramResult rerun = game.Simulate({"--shard", index + "/4", "--state", state});
    ASSERT_EQ(rerun.status, 0) << rerun.errors;
    std::vector<std::string> merge = {"merge"};
    for (int i = 0; i < 4; ++i) merge.push_back(kept + "/shard-00" + std::to_string(i) + ".state");
    ProgramResult merged = RunProgram(kSimulate, merge, game.Path(""), ProgramInput{"", {}, true});
    if (stateDir.empty()) fs::remove_all(kept);
    ASSERT_EQ(merged.status, 0) << merged.errors;
    EXPECT_EQ(NumberAfter(FileLines(game.Path("reports/RUN.001")), "Number of shoes played:"), 1000000);
  }
}

TEST(SimulateShards, StateDirectoryKeepsTheFinishedShardsOfAKilledRun) {
  // The shards must be long enough to be killed in the middle of one: a long run, which the
  // sanitizer stage (ten times slower) leaves out.
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "long runs are off";
  // Four shards of about 10 million rounds each, one at a time; simulate is killed outright once
  // the first has finished. The shard it was running then ends by itself and leaves nothing in the
  // state directory; the missing shards rerun alone and the merge complete the run.
  ShardedGame game(GameText(1000000, 0));
  ProgramResult r = game.Shell(
      "$SIM & p=$!; (sleep 60; kill -KILL $p) >/dev/null 2>&1 & w=$!; "
      "i=0; while [ ! -e states/shard-000.state ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done; "
      "e=$(pgrep -P $p); kill -KILL $p; wait $p; kill $w; "
      "i=0; while [ -n \"$e\" ] && kill -0 $e 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done; "
      "[ -n \"$e\" ] && kill -0 $e 2>/dev/null && { kill -KILL $e; exit 9; }; exit 0",
      {"--jobs", "1", "--shards", "4", "--state-dir", "states"});
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_TRUE(fs::exists(game.Path("states/shard-000.state")));
  std::vector<std::string> merge = {"merge"};
  int missing = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string state = "states/shard-00" + std::to_string(i) + ".state";
    if (!fs::exists(game.Path(state))) {
      ++missing;
      ProgramResult rerun = game.Simulate({"--shard", std::to_string(i) + "/4", "--state", state});
      ASSERT_EQ(rerun.status, 0) << rerun.errors;
    }
    merge.push_back(state);
  }
  EXPECT_GE(missing, 1);
  ProgramResult merged = RunProgram(kSimulate, merge, game.Path(""), ProgramInput{"", {}, true});
  ASSERT_EQ(merged.status, 0) << merged.errors;
  // The whole run: no state of a shard ended early came into the directory.
  EXPECT_EQ(NumberAfter(FileLines(game.Path("reports/RUN.001")), "Number of shoes played:"), 1000000);
  // A state directory that holds states already is refused: they would be taken for the new run's.
  ProgramResult again = game.Simulate({"--jobs", "2", "--state-dir", "states"});
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.errors.find("already holds shard-000.state"), std::string::npos) << again.errors;
}

// A run with --state-dir keeps every shard's state there beside its report.
TEST(SimulateShards, StateDirectoryKeepsTheStatesBesideTheReport) {
  ShardedGame game(GameText(100));
  ProgramResult r = game.Simulate({"--jobs", "2", "--shards", "2", "--state-dir", "kept/states"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(game.Reports(), std::vector<std::string>{"RUN.001"});
  EXPECT_EQ(FilesIn(game.Path("kept/states")), (std::vector<std::string>{"shard-000.state", "shard-001.state"}));
}

// Without --shards the number of shards is fixed (120, or a shard a shoe for fewer shoes), not the
// number of jobs: any --jobs gives the report of the same explicit --shards.
TEST(SimulateShards, DefaultShardsDoNotFollowTheJobs) {
  ShardedGame game(GameText(40));
  ProgramResult one = game.Simulate({"--jobs", "1", "--state-dir", "states"});
  ASSERT_EQ(one.status, 0) << one.errors;
  EXPECT_EQ(FilesIn(game.Path("states")).size(), 40u);
  ASSERT_EQ(game.Simulate({"--jobs", "3"}).status, 0);
  ASSERT_EQ(game.Simulate({"--jobs", "2", "--shards", "40"}).status, 0);
  ASSERT_EQ(game.Reports(), (std::vector<std::string>{"RUN.001", "RUN.002", "RUN.003"}));
  const auto first = WithoutTimes(FileLines(game.Path("reports/RUN.001")));
  EXPECT_EQ(first, WithoutTimes(FileLines(game.Path("reports/RUN.002"))));
  EXPECT_EQ(first, WithoutTimes(FileLines(game.Path("reports/RUN.003"))));
}

// simulate-mpi over two and four ranks gives the report of simulate --jobs 4 with the same K.
TEST(SimulateShards, MpiRanksGiveTheReportOfTheJobRunner) {
  const std::string mpi = std::string(SIM_BIN_DIR) + "/simulate-mpi";
  if (!fs::exists(mpi)) GTEST_SKIP() << "simulate-mpi was not built (CMake found no MPI)";
  if (!fs::exists("/usr/bin/mpirun")) GTEST_SKIP() << "mpirun is not installed";
  ShardedGame game(GameText(301));
  ASSERT_EQ(game.Simulate({"--jobs", "4", "--shards", "4"}).status, 0);
  // With two ranks the four shards have to share ranks; with four there is one rank for each
  // shard.
  for (const char* ranks : {"2", "4"}) {
    // --oversubscribe permits more ranks than the machine has slots, and --allow-run-as-root lets
    // the test run in a container, where mpirun would otherwise refuse.
    std::vector<std::string> args = {"--oversubscribe", "--allow-run-as-root", "-np", ranks, mpi, "--shards", "4"};
    const auto inputs = game.Inputs();
    args.insert(args.end(), inputs.begin(), inputs.end());
    // OpenMPI keeps what MPI_Init allocates to the end (plugins it unloads included), which a
    // sanitizer build's leak check reports as leaks of the program: leaks are not checked here.
    ProgramResult r = RunProgram("/usr/bin/mpirun", args, game.Path(""),
                                 ProgramInput{"", {"ASAN_OPTIONS=detect_leaks=0"}, true});
    ASSERT_EQ(r.status, 0) << ranks << " ranks: " << r.output << r.errors;
  }
  // One report from the job runner and one from each MPI run: the ranks of a run must not write
  // reports of their own.
  ASSERT_EQ(game.Reports(), (std::vector<std::string>{"RUN.001", "RUN.002", "RUN.003"}));
  const auto jobs = WithoutTimes(FileLines(game.Path("reports/RUN.001")));
  ASSERT_GT(jobs.size(), 60u);
  EXPECT_EQ(NumberAfter(jobs, "Number of shoes played:"), 301);
  EXPECT_EQ(WithoutTimes(FileLines(game.Path("reports/RUN.002"))), jobs);
  EXPECT_EQ(WithoutTimes(FileLines(game.Path("reports/RUN.003"))), jobs);
}

// A rank killed outright ends the run without a report, and neither its engine nor any rank's
// working directory outlives it: the engines end by themselves, the directories go with the ranks'
// sweepers.
TEST(SimulateShards, KilledMpiRankLeavesNoEngineAndNoWorkingDirectory) {
  const std::string mpi = std::string(SIM_BIN_DIR) + "/simulate-mpi";
  if (!fs::exists(mpi)) GTEST_SKIP() << "simulate-mpi was not built (CMake found no MPI)";
  if (!fs::exists("/usr/bin/mpirun")) GTEST_SKIP() << "mpirun is not installed";
  ShardedGame game(GameText(0, 0));
  fs::create_directory(game.Path("tmp"));
  std::string command = "/usr/bin/mpirun --oversubscribe --allow-run-as-root -np 2 " + mpi + " --shards 2";
  for (const auto& i : game.Inputs()) command += " " + i;
  // mpirun starts the ranks itself; once both play (an engine each), rank 1 is killed, then the
  // engines and the directories are given 10 s to go.
  const std::string script =
      "$MPI >mpi.log 2>&1 & m=$!; (sleep 60; kill -KILL $m) >/dev/null 2>&1 & w=$!; "
      "engines() { for r in $(pgrep -x -P $m simulate-mpi); do pgrep -x -P $r $NAME; done; }; "
      "i=0; while [ $(engines | wc -l) -lt 2 ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done; "
      "e=$(engines | tr '\\n' ' '); [ -n \"$e\" ] || { kill -KILL $m; exit 8; }; "
      "kill -KILL $(pgrep -x -P $m simulate-mpi | sort -n | tail -n 1); wait $m; s=$?; kill $w; "
      "left() { for x in $e; do kill -0 $x 2>/dev/null && echo \"engine $x\"; done; ls tmp | grep '^simulate\\.'; }; "
      "i=0; while [ -n \"$(left)\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done; "
      "echo \"status $s; engines $e; left: $(left | tr '\\n' ' ')\"";
  ProgramResult r = RunProgram("/bin/sh", {"-c", script}, game.Path(""),
                               ProgramInput{"", {"MPI=" + command, "NAME=" + std::string(kProgramName),
                                                 "TMPDIR=" + game.Path("tmp"), "ASAN_OPTIONS=detect_leaks=0",
                                                 "PATH=/usr/bin:/bin"},
                                            true});
  ASSERT_EQ(r.status, 0) << r.output << r.errors;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.output, m, std::regex("status (\\d+); engines (\\d+) (\\d+) ; left: (.*)\n")))
      << r.output;
  EXPECT_NE(m[1], "0") << r.output;
  EXPECT_EQ(m[4], "") << r.output;
  EXPECT_TRUE(game.Reports().empty());
}

// A run stopped by a signal writes the report of what was played, but keeps in --state-dir only
// the shards that played their whole share: there the states of shards ended early would pass for
// whole ones, and a rerun of the missing shards and a merge would give a report of fewer shoes.
TEST(SimulateShards, StateDirectoryKeepsNoShardEndedEarly) {
  ShardedGame game(GameText(0, 0));
  ProgramResult r = game.Shell("$SIM & p=$!; sleep 1; kill -TERM $p; wait $p", {"--jobs", "2", "--state-dir", "states"});
  ASSERT_EQ(r.status, 5) << r.errors;
  ASSERT_EQ(game.Reports(), std::vector<std::string>{"RUN.001"});
  EXPECT_GT(NumberAfter(FileLines(game.Path("reports/RUN.001")), "Number of shoes played:"), 100);
  EXPECT_TRUE(FilesIn(game.Path("states")).empty());
}

// The GNU parallel example: four shards as separate simulate processes, then simulate merge, give
// the report of simulate --jobs with the same K.
TEST(SimulateShards, GnuParallelExampleGivesTheReportOfTheJobRunner) {
  if (std::string(kProgramName) != "simstd") GTEST_SKIP() << "the example runs simstd";
  if (!fs::exists("/usr/bin/parallel")) GTEST_SKIP() << "GNU parallel is not installed";
  TempDir dir;
  // The example's settings are copied without their maxShoes line, and 500 shoes are put in its
  // place to keep the test short.
  std::ifstream in(SIM_SOURCE_DIR "/examples/six-deck-s17-das.settings");
  std::ofstream out(dir.path() + "/short.settings");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("maxShoes", 0) != 0) out << line << "\n";
  out << "maxShoes = 500\n";
  // The stream lives to the end of the test, so it is closed here to get the text to disk before
  // simulate reads it.
  out.close();
  const std::string examples = SIM_SOURCE_DIR "/examples/";
  // Three jobs for four shards, so one job has to take a second shard.
  ProgramResult jobs = RunProgram(kSimulate, {"--ini", examples + "basic-s17-das.ini", "--jobs", "3", "--shards", "4",
                                              "short.settings", examples + "multideck.tbl", examples + "COUNTS.DAT"},
                                  dir.path(), ProgramInput{"", {}, true});
  ASSERT_EQ(jobs.status, 0) << jobs.errors;
  // The script gets the program directory, the number of shards and the directory for the states;
  // the shortened settings reach it through the environment.
  ProgramResult script = RunProgram(examples + "parallel-shards.sh", {SIM_BIN_DIR, "4", "states"}, dir.path(),
                                    ProgramInput{"", {"SHARD_SETTINGS=" + dir.path() + "/short.settings"}, true});
  ASSERT_EQ(script.status, 0) << script.output << script.errors;
  EXPECT_TRUE(fs::exists(dir.path() + "/states/shard-3.state"));
  const auto viaJobs = WithoutTimes(FileLines(dir.path() + "/reports/SIXS17.001"));
  ASSERT_GT(viaJobs.size(), 60u);
  EXPECT_EQ(NumberAfter(viaJobs, "Number of shoes played:"), 500);
  // Both runs write into the same reports directory, so the merge of the script gets the next
  // number, 002.
  EXPECT_EQ(WithoutTimes(FileLines(dir.path() + "/reports/SIXS17.002")), viaJobs);
}

// Changes of the command line and a payoff the record cannot hold reach every shard.
TEST(SimulateShards, SettingChangesAndPayoffReachTheShards) {
  // 200 shoes over three shards are 67, 67 and 66.
  ShardedGame game(GameText(200));
  // Each option overrides a value of the settings file: the seed 4711 becomes 99 and the start
  // bank 10000 becomes 1000.
  ProgramResult r = game.Simulate({"--jobs", "2", "--shards", "3", "--seed", "99", "--setting", "blackjackPays=6:5",
                                 "--setting", "startBank=1000", "--setting", "aimBank=2000"});
  ASSERT_EQ(r.status, 0) << r.errors;
  ASSERT_EQ(game.Reports(), std::vector<std::string>{"RUN.001"});
  const auto lines = FileLines(game.Path("reports/RUN.001"));
  // A seed that reached only some of the shards would make their inputs differ, and the merge
  // refuses such a set.
  EXPECT_EQ(NumberAfter(lines, "Random seed = "), 99);
  EXPECT_EQ(NumberAfter(lines, "Number of shoes played:"), 200);
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("BLACKJACK PAYOFF IS 6:5") != std::string::npos; }),
            lines.end());
}
