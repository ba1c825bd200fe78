// Whole runs of this build's program as shards, and the merge of their states into one report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/build.h"
#include "e2e/e2e_support.h"
#include "platform/files.h"
#include "shard/state_file.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Runs the engine in a fresh directory of the basic game with these extension lines and returns
// its result; the directory is gone afterwards, so only files written outside it remain.
ProgramResult RunWithExtensions(const std::string& settings, const std::string& extensions,
                                std::vector<std::string>* reportLines = nullptr) {
  // The directory is removed when this object goes out of scope, so the report has to be read into
  // reportLines before the return.
  EngineDirectory dir(settings);
  if (!extensions.empty()) {
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // engine starts.
    std::ofstream(dir.path() + "/Extensions.$$$") << extensions;
  }
  ProgramResult result = dir.RunNew();
  if (reportLines != nullptr && fs::exists(dir.path() + "/rep/RUN.001"))
    *reportLines = FileLines(dir.path() + "/rep/RUN.001");
  // A caller that passes no reportLines expects a shard or a refused run, and in both cases the
  // report directory must stay empty.
  if (reportLines == nullptr) {
    EXPECT_TRUE(dir.Names("rep").empty()) << "a shard writes no report";
  }
  return result;
}

// Builds the text of the extensions file. The state and progress paths must lie outside the
// engine's directory, which is gone once RunWithExtensions returns.
std::string ShardExtensions(int index, int count, const std::string& state, const std::string& generator = "philox",
                            const std::string& progress = "") {
  std::string text = "generator = " + generator + "\nshard = " + std::to_string(index) + "/" +
                     std::to_string(count) + "\nstateFile = " + state + "\n";
  if (!progress.empty()) text += "progressFile = " + progress + "\n";
  return text;
}

// Runs the program in the current directory, so a relative report directory such as rep is looked
// up there. The states are passed in the order given, which lets a test shuffle them.
ProgramResult Merge(const std::string& reportDir, const std::vector<std::string>& states) {
  std::vector<std::string> args = {"--merge", reportDir};
  args.insert(args.end(), states.begin(), states.end());
  return RunProgram(SIM_PROGRAM, args, fs::current_path().string(), ProgramInput{"", {}, true});
}

// The report from the results banner on.
std::vector<std::string> Results(const std::vector<std::string>& lines) {
  // Without the banner the result is empty, and two empty results compare equal; a caller
  // therefore has to check the size as well.
  auto start = std::find(lines.begin(), lines.end(), "* S I M U L A T I O N   R E S U L T S *");
  return {start, lines.end()};
}

// Reads the file as pairs of a name and a whole number; the loop ends at the first pair that does
// not fit this form.
long long ProgressValue(const std::string& path, const std::string& name) {
  std::ifstream in(path);
  std::string key;
  long long value = 0;
  while (in >> key >> value)
    if (key == name) return value;
  ADD_FAILURE() << "no " << name << " in " << path;
  return -1;
}

// Four shards of a game of 201 shoes; the states are in the test's own directory.
class FourShards : public ::testing::Test {
 protected:
  // Plays the shards one after the other, each in an engine directory of its own, and leaves four
  // states and four progress files for the test. A failed ASSERT here keeps the test body from
  // running.
  void SetUp() override {
    fs::create_directory("rep");
    for (int i = 0; i < 4; ++i) {
      states.push_back(dir.path() + "/shard" + std::to_string(i) + ".state");
      progress.push_back(dir.path() + "/shard" + std::to_string(i) + ".progress");
      ProgramResult shard = RunWithExtensions(BasicGameSettings(201), ShardExtensions(i, 4, states[i], "philox", progress[i]));
      ASSERT_EQ(shard.status, 0) << shard.output;
      ASSERT_TRUE(fs::exists(states[i]));
      ASSERT_FALSE(fs::exists(states[i] + ".partial"));
    }
  }
  // As a member it exists before SetUp runs and lasts until the test is over, so the states stay
  // readable throughout.
  TempDir dir;
  std::vector<std::string> states, progress;
};

}  // namespace

TEST_F(FourShards, MergedReportSumsTheShards) {
  ProgramResult merged = Merge("rep", states);
  ASSERT_EQ(merged.status, 0) << merged.output << merged.errors;
  ASSERT_TRUE(fs::exists("rep/RUN.001"));
  const std::vector<std::string> lines = FileLines("rep/RUN.001");
  // 201 shoes over four shards: 51, 50, 50, 50.
  EXPECT_EQ(ProgressValue(progress[0], "shoes"), 51);
  EXPECT_EQ(ProgressValue(progress[3], "shoes"), 50);
  EXPECT_EQ(NumberAfter(lines, "Number of shoes played:"), 201);
  long long rounds = 0;
  for (const auto& p : progress) rounds += ProgressValue(p, "rounds");
  // A floor of 6030 rounds, so that the comparison below cannot pass with zero on both sides.
  EXPECT_GT(rounds, 201 * 30);
  EXPECT_EQ(NumberAfter(lines, "Number of rounds played:"), rounds);
  // Each shard keeps its one session open to the end of its shoes: four sessions, none won.
  EXPECT_EQ(NumberAfter(lines, "Number of sessions:"), 4);
  // The report shows the seed of the game, although the shards drew from different streams.
  EXPECT_EQ(NumberAfter(lines, "Random seed = "), 4711);
}

TEST_F(FourShards, OrderOfTheStatesDoesNotChangeTheReport) {
  ASSERT_EQ(Merge("rep", states).status, 0);
  // The first report is still there, so this merge writes RUN.002 beside it.
  ASSERT_EQ(Merge("rep", {states[3], states[1], states[0], states[2]}).status, 0);
  const auto first = FileLines("rep/RUN.001"), second = FileLines("rep/RUN.002");
  // Two empty reports would be equal too, hence the check of the length first.
  ASSERT_GT(first.size(), 60u);
  EXPECT_EQ(WithoutTimes(first), WithoutTimes(second));
}

// A list file stands for the states it names, one a line, in any order and beside named ones.
TEST_F(FourShards, ListOfStatesGivesTheReportOfTheStatesNamed) {
  ASSERT_EQ(Merge("rep", states).status, 0);
  const std::string list = dir.path() + "/states.list";
  std::ofstream(list) << states[2] << "\n" << states[0] << "\n\n" << states[3] << "\n";
  ProgramResult merged = Merge("rep", {"@" + list, states[1]});
  ASSERT_EQ(merged.status, 0) << merged.errors;
  EXPECT_EQ(WithoutTimes(FileLines("rep/RUN.001")), WithoutTimes(FileLines("rep/RUN.002")));
}

TEST_F(FourShards, ShardsPlayDifferentCards) {
  // The same inputs with another index give another stream: the shards' states differ.
  ShardState a, b;
  ASSERT_EQ(ReadStateFile(states[1], a), "");
  ASSERT_EQ(ReadStateFile(states[2], b), "");
  EXPECT_EQ(a.inputsDigest, b.inputsDigest);
  EXPECT_NE(a.statistics, b.statistics);
  EXPECT_EQ(a.generator, "philox4");
  EXPECT_FALSE(a.endedEarly);
}

TEST_F(FourShards, IncompleteForeignOrDamagedSetsAreRefused) {
  // Files that do not belong: a shard of a two-shard run, a run of another seed, one of another
  // program, a truncated state, one with a byte changed, a future layout and a text file.
  const std::string ofTwo = dir.path() + "/oftwo.state";
  ASSERT_EQ(RunWithExtensions(BasicGameSettings(201), ShardExtensions(0, 2, ofTwo)).status, 0);
  const std::string otherSeed = dir.path() + "/seed.state";
  ASSERT_EQ(RunWithExtensions(BasicGameSettings(201, "randomSeed = 17\n"), ShardExtensions(2, 4, otherSeed)).status, 0);
  ShardState forged;
  ASSERT_EQ(ReadStateFile(states[2], forged), "");
  forged.program = kCoverBetting ? "simstd" : "simcov";
  forged.inputsDigest = InputsDigest(forged);
  const std::string otherProgram = dir.path() + "/program.state";
  ASSERT_EQ(WriteStateFile(otherProgram, forged), "");
  // Shards of the earlier Philox shuffles, which drew other cards for the same seed and index.
  auto olderShuffle = [&](const std::string& generator) {
    ShardState older;
    EXPECT_EQ(ReadStateFile(states[2], older), "");
    older.generator = generator;
    older.inputsDigest = InputsDigest(older);
    const std::string path = dir.path() + "/" + generator + ".state";
    EXPECT_EQ(WriteStateFile(path, older), "");
    return path;
  };
  const std::string oldShuffle = olderShuffle("philox"), secondShuffle = olderShuffle("philox2"),
                    thirdShuffle = olderShuffle("philox3");
  const auto good = *ReadFileBytes(states[2]);
  auto variant = [&](const std::string& name, std::vector<std::uint8_t> bytes) {
    const std::string path = dir.path() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  };
  std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2));
  std::vector<std::uint8_t> flipped = good;
  flipped[good.size() / 3] ^= 1;
  std::vector<std::uint8_t> future = good;
  future[8] = 9;
  const std::string truncated = variant("cut.state", cut), changed = variant("flip.state", flipped),
                    later = variant("future.state", future), text = variant("text.state", {'h', 'i', '\n'});

  struct Case {
    std::vector<std::string> files;
    std::string named, fault;
  };
  const std::vector<Case> cases = {
      {{states[0], states[1], states[3]}, states[0], "1 of 4 shards missing (2)"},
      {{states[0], states[1], states[2], states[2], states[3]}, states[2], "given twice"},
      {{states[0], states[1], ofTwo, states[3]}, ofTwo, "a shard of 2"},
      {{states[0], states[1], otherSeed, states[3]}, otherSeed, "other inputs"},
      {{states[0], states[1], otherProgram, states[3]}, otherProgram, std::string("written by ") + forged.program},
      {{states[0], states[1], truncated, states[3]}, truncated, "a field runs past the end"},
      {{states[0], states[1], changed, states[3]}, changed, "checksum"},
      {{states[0], states[1], later, states[3]}, later, "layout version 9"},
      {{states[0], states[1], text, states[3]}, text, "not a shard state file"},
      {{states[0], states[1], oldShuffle, states[3]}, oldShuffle, "earlier version of the Philox shuffle (generator philox)"},
      {{oldShuffle, states[0], states[1], states[3]}, oldShuffle, "earlier version of the Philox shuffle (generator philox)"},
      {{states[0], states[1], secondShuffle, states[3]}, secondShuffle, "earlier version of the Philox shuffle (generator philox2)"},
      {{secondShuffle, states[0], states[1], states[3]}, secondShuffle, "earlier version of the Philox shuffle (generator philox2)"},
      {{states[0], states[1], thirdShuffle, states[3]}, thirdShuffle, "earlier version of the Philox shuffle (generator philox3)"},
      {{states[0], states[1], "@" + dir.path() + "/no-such-list", states[3]}, "no-such-list", "cannot be read"},
  };
  // An earlier report stays as it was.
  std::ofstream("rep/RUN.001") << "earlier\n";
  for (const Case& c : cases) {
    ProgramResult merged = Merge("rep", c.files);
    EXPECT_EQ(merged.status, 1) << c.fault;
    EXPECT_NE(merged.errors.find(c.named), std::string::npos) << merged.errors;
    EXPECT_NE(merged.errors.find(c.fault), std::string::npos) << merged.errors;
    EXPECT_EQ(FilesIn("rep"), std::vector<std::string>{"RUN.001"}) << c.fault;
  }
  EXPECT_EQ(FileLines("rep/RUN.001"), std::vector<std::string>{"earlier"});
  EXPECT_EQ(Merge("missing-dir", states).status, 1);
  EXPECT_EQ(Merge("rep", {}).status, 2);
}

// One shard of one with the record's generator is the plain run: its merged report has the same
// results as the run without extensions.
TEST(ShardRun, SingleLcgShardMergesToThePlainRunsReport) {
  TempDir dir;
  std::vector<std::string> plain;
  ASSERT_EQ(RunWithExtensions(BasicGameSettings(40), "", &plain).status, 0);
  std::vector<std::string> explicitLcg;
  // Naming lcg must change nothing, which shows that it is the generator used by default.
  ASSERT_EQ(RunWithExtensions(BasicGameSettings(40), "generator = lcg\n", &explicitLcg).status, 0);
  EXPECT_EQ(Results(plain), Results(explicitLcg));
  const std::string state = dir.path() + "/only.state";
  // One shard of one may use lcg; with two shards the program asks for philox, as
  // BadShardExtensionsAreRefused checks.
  ASSERT_EQ(RunWithExtensions(BasicGameSettings(40), ShardExtensions(0, 1, state, "lcg")).status, 0);
  fs::create_directory("rep");
  ProgramResult merged = Merge("rep", {state});
  ASSERT_EQ(merged.status, 0) << merged.errors;
  const std::vector<std::string> lines = FileLines("rep/RUN.001");
  ASSERT_GT(Results(plain).size(), 40u);
  EXPECT_EQ(Results(lines), Results(plain));
  // Goes further than the line above, since it also compares what stands before the results
  // banner.
  EXPECT_EQ(WithoutTimes(lines), WithoutTimes(plain));
}

// Hi-Lo with insurance at +3 and more spots at high counts: the insurance table divides the
// insurances taken at each post-deal count by the counter's hands dealt there, a figure the merge
// must have from the states to give the plain run's table.
TEST(ShardRun, SingleLcgShardKeepsTheInsuranceTableOfThePlainRun) {
  TempDir dir;
  const std::string settings = BasicGameSettings(
      300, "systemName = HILO\ntableName = HILO\ndeckResolution = 2\nminObs = -6\nmaxObs = 6\n"
           "handsByCount = -90..1: 1, 2..90: 3\nbetsByCount = -90..90: 1\n");
  auto run = [&](const std::string& extensions, std::vector<std::string>* lines) {
    EngineDirectory engine(settings, "examples/hilo.tbl", "DAS=TRUE\nH17=FALSE\nSURRENDER=FALSE",
                           "examples/COUNTS.DAT");
    if (!extensions.empty()) std::ofstream(engine.path() + "/Extensions.$$$") << extensions;
    ProgramResult result = engine.RunNew();
    if (lines != nullptr && fs::exists(engine.path() + "/rep/RUN.001")) *lines = FileLines(engine.path() + "/rep/RUN.001");
    return result;
  };
  std::vector<std::string> plain;
  ASSERT_EQ(run("", &plain).status, 0);
  const std::string state = dir.path() + "/only.state";
  ASSERT_EQ(run(ShardExtensions(0, 1, state, "lcg"), nullptr).status, 0);
  fs::create_directory("rep");
  ProgramResult merged = Merge("rep", {state});
  ASSERT_EQ(merged.status, 0) << merged.errors;
  const std::vector<std::string> lines = FileLines("rep/RUN.001");
  // The insurance table is there and insurance was taken at +3 and above.
  const auto header = std::find_if(plain.begin(), plain.end(),
                                   [](const std::string& l) { return l.find("INSUR  INSADV") != std::string::npos; });
  ASSERT_NE(header, plain.end());
  EXPECT_EQ(WithoutTimes(lines), WithoutTimes(plain));
}

TEST(ShardRun, SignalEndsTheShardAtTheNextShoeWithItsState) {
  TempDir dir;
  const std::string state = dir.path() + "/signalled.state";
  // Zero shoes and zero sessions mean no limit, so the run can end by the signal alone.
  EngineDirectory run(BasicGameSettings(0, "maxSessions = 0\n"));
  std::ofstream(run.path() + "/Extensions.$$$") << ShardExtensions(1, 2, state);
  // A game without a limit of shoes or sessions, ended by SIGTERM after a second.
  ProgramResult result = RunProgram("/usr/bin/timeout", {"--preserve-status", "-s", "TERM", "1", SIM_PROGRAM,
                                                         "KVT_SC.INI", "rep", "post"}, run.path());
  // With --preserve-status, timeout returns the status of the program instead of its own 124. Zero
  // therefore means that the program handled SIGTERM and ended normally.
  ASSERT_EQ(result.status, 0) << result.output;
  ShardState s;
  ASSERT_EQ(ReadStateFile(state, s), "");
  EXPECT_TRUE(s.endedEarly);
  EXPECT_EQ(s.shardIndex, 1u);
  EXPECT_TRUE(run.Names("rep").empty());
}

// A stop that reaches a shard before it can take it: the front end starts a shard with SIGTERM
// blocked, and here it is already pending when the engine starts. The shard lets it in once it has
// taken the end signals, and ends at its first shoe with its state; a shard that never let it in
// would play its endless game on.
TEST(ShardRun, StopPendingAtTheStartEndsTheShardAtItsFirstShoe) {
  TempDir dir;
  const std::string state = dir.path() + "/held.state";
  EngineDirectory run(BasicGameSettings(0, "maxSessions = 0\n"));
  std::ofstream(run.path() + "/Extensions.$$$") << ShardExtensions(0, 2, state);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &term, nullptr);
    ::raise(SIGTERM);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(out, 1);
    ::dup2(out, 2);
    if (::chdir(run.path().c_str()) == 0) ::execl(SIM_PROGRAM, SIM_PROGRAM, "KVT_SC.INI", "rep", "post", nullptr);
    ::_exit(127);
  }
  int raw = 0;
  bool ended = false;
  for (int i = 0; i < 2000 && !ended; ++i) {
    ended = ::waitpid(pid, &raw, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &raw, 0);
  }
  ASSERT_TRUE(ended) << "the shard played on with the stop pending";
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  ShardState s;
  ASSERT_EQ(ReadStateFile(state, s), "");
  EXPECT_TRUE(s.endedEarly);
}

TEST(ShardRun, BadShardExtensionsAreRefused) {
  TempDir dir;
  const std::string state = dir.path() + "/x.state";
  struct Case {
    std::string extensions, fault;
  };
  // In the last case 5 shoes over 8 shards give one shoe to each of the shards 0 to 4 and none to
  // shard 7.
  const std::vector<Case> cases = {
      {"generator = philox\nshard = 4/4\nstateFile = " + state + "\n", "shard must be I/K"},
      {"generator = philox\nshard = two\nstateFile = " + state + "\n", "shard must be I/K"},
      {"shard = 1/2\nstateFile = " + state + "\n", "needs generator = philox"},
      {"generator = philox\nshard = 0/2\n", "needs stateFile"},
      {"generator = mersenne\n", "generator must be lcg or philox"},
      {"generator = philox\nshard = 7/8\nstateFile = " + state + "\n", "has no shoe to play"},
  };
  for (const Case& c : cases) {
    // No reportLines are passed, so the call also checks that the refused run left the report
    // directory empty.
    ProgramResult result = RunWithExtensions(BasicGameSettings(5), c.extensions);
    EXPECT_EQ(result.status, 1) << c.extensions;
    EXPECT_NE(result.output.find(c.fault), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(state));
  }
}

// Four shards of basic strategy, six decks S17 DAS, cut card at 75 %: the published house edge of
// 0.426 % within three standard errors (plus 0.02 for what the figure leaves out).
TEST(ShardRun, FourShardBasicStrategyEdgeMatchesThePublishedFigure) {
  // The variable counts as soon as it is set, whatever its value.
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "long runs are off";
  if (kCoverBetting || kRoundTrueCount) GTEST_SKIP() << "run by the plain build only";
  TempDir dir;
  // Six decks are 312 cards, and 234 of them are 75 %. Sessions have no limit, so the 80000 shoes
  // end the run.
  const std::string settings =
      "decks = 6\nshufflePoint = 234\nmaxSplits = 3\ntableName = BASIC\nsystemName = BASIC\nstartBank = 1000\n"
      "aimBank = 2000\nmaxSessions = 0\nmaxShoes = 80000\nrandomSeed = 5\nreportName = RUN\n"
      "ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame\n";
  std::vector<std::string> states;
  for (int i = 0; i < 4; ++i) {
    states.push_back(dir.path() + "/edge" + std::to_string(i));
    // This directory goes at the end of each pass; the state survives because its path lies in the
    // outer directory.
    EngineDirectory shard(settings, "examples/multideck.tbl", "DAS=TRUE\nH17=FALSE\nSURRENDER=FALSE",
                          "examples/COUNTS.DAT");
    std::ofstream(shard.path() + "/Extensions.$$$") << ShardExtensions(i, 4, states.back());
    ASSERT_EQ(shard.RunNew().status, 0);
  }
  fs::create_directory("rep");
  ASSERT_EQ(Merge("rep", states).status, 0);
  const auto lines = FileLines("rep/RUN.001");
  // NAN marks a value not yet found, so a report without the line fails below instead of being
  // compared as zero.
  double advantage = NAN, se = NAN;
  for (const auto& line : lines)
    if (line.rfind("Initial bet advantage:", 0) == 0) {
      // 22 is the length of the label "Initial bet advantage:", and the 7 below that of "St.Err.";
      // strtod then skips the blanks before the number.
      advantage = std::strtod(line.c_str() + 22, nullptr);
      se = std::strtod(line.c_str() + line.find("St.Err.") + 7, nullptr);
    }
  ASSERT_FALSE(std::isnan(advantage));
  // About 43 rounds a shoe make some 3.4 million rounds in 80000 shoes.
  EXPECT_GT(NumberAfter(lines, "Number of rounds played:"), 3000000);
  // With a standard error of 0.06, for example, the figure may be off by 3 x 0.06 + 0.02 = 0.20.
  EXPECT_NEAR(advantage, -0.426, 3 * se + 0.02) << "standard error " << se;
}
