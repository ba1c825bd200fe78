// simulate with the real engine of this test binary: the exit status of each way a run ends, and
// --version in every program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/build.h"
#include "core/version.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(SIM_SOURCE_DIR) / "examples";
const std::string kBin = SIM_BIN_DIR;

class SimulateRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(root_ / "game.settings") << "decks = 2\nshufflePoint = 78\nmaxShoes = 200\nreportName = GAME\n";
  }

  ProgramResult Simulate(std::vector<std::string> args, const std::string& keys = "") {
    args.insert(args.begin(), {"--build", kProgramName});
    ProgramInput input;
    input.stdinText = keys;
    input.env = {"TMPDIR=" + (root_ / "tmp").string()};
    input.separateErrors = true;
    return RunProgram(kBin + "/simulate", args, root_.string(), input);
  }
  std::vector<std::string> Inputs() const {
    return {(root_ / "game.settings").string(), (kExamples / "multideck.tbl").string(),
            (kExamples / "COUNTS.DAT").string()};
  }
  // The reports in the report directory, without the postponed simulations kept there.
  std::vector<std::string> Reports() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_ / "reports")) {
      const std::string name = e.path().filename().string();
      // The results twins of each report are tested with the results.
      const bool twin = name.ends_with(".json") || name.ends_with(".counts.csv");
      if (name.rfind("POSTPONE.", 0) != 0 && name.rfind("START.", 0) != 0 && name.rfind("EXTEND.", 0) != 0 && !twin)
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  bool Postponed(const std::string& number) const { return fs::exists(root_ / "reports" / ("POSTPONE." + number)); }

  ScratchDir scratch_{"simulate_run_test"};
  const fs::path root_ = scratch_.path();
};

TEST_F(SimulateRunTest, EachEndOfARunHasItsOwnStatus) {
  // Finished: a report.
  const ProgramResult finished = Simulate(Inputs());
  EXPECT_EQ(finished.status, 0) << finished.output << finished.errors;
  EXPECT_EQ(Reports(), std::vector<std::string>{"GAME.001"});

  // Postponed at the second shoe as number 7: no report, the postponed file kept.
  const ProgramResult postponed = Simulate(Inputs(), "xPY7\r");
  EXPECT_EQ(postponed.status, 3) << postponed.output << postponed.errors;
  EXPECT_EQ(Reports(), std::vector<std::string>{"GAME.001"});
  EXPECT_TRUE(Postponed("007"));

  // Resumed, it finishes with a report.
  const ProgramResult resumed = Simulate({"--resume", "7", "LATER"});
  EXPECT_EQ(resumed.status, 0) << resumed.output << resumed.errors;
  EXPECT_EQ(Reports(), (std::vector<std::string>{"GAME.001", "LATER.001"}));
  EXPECT_FALSE(Postponed("007"));

  // Interrupted and abandoned: no report.
  const ProgramResult abandoned = Simulate(Inputs(), "x\x1bINA");
  EXPECT_EQ(abandoned.status, 4) << abandoned.output << abandoned.errors;
  EXPECT_NE(abandoned.output.find("ended without a report"), std::string::npos) << abandoned.output;
  EXPECT_EQ(Reports(), (std::vector<std::string>{"GAME.001", "LATER.001"}));

  // Interrupted with a report: a report of what was played, status 5.
  const ProgramResult reported = Simulate(Inputs(), "x\x1bIY");
  EXPECT_EQ(reported.status, 5) << reported.output << reported.errors;
  EXPECT_EQ(ReportWrittenTo(reported.output), "reports/GAME.002") << reported.output;
  EXPECT_EQ(Reports(), (std::vector<std::string>{"GAME.001", "GAME.002", "LATER.001"}));

  // Bad input: nothing started, nothing written.
  std::ofstream(root_ / "bad.settings") << "players = 0\n";
  const ProgramResult bad =
      Simulate({(root_ / "bad.settings").string(), (kExamples / "multideck.tbl").string(),
                (kExamples / "COUNTS.DAT").string()});
  EXPECT_EQ(bad.status, 1) << bad.errors;

  // A bad command line: an unknown option is named as such, with the usage.
  std::vector<std::string> args = Inputs();
  args.insert(args.begin(), "--x");
  const ProgramResult option = Simulate(args);
  EXPECT_EQ(option.status, 2);
  EXPECT_NE(option.errors.find("simulate: unknown option --x"), std::string::npos) << option.errors;
  EXPECT_NE(option.errors.find("Usage: simulate"), std::string::npos) << option.errors;
  EXPECT_EQ(Reports(), (std::vector<std::string>{"GAME.001", "GAME.002", "LATER.001"}));
  EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(SimulateRunTest, TheEngineAloneKeepsStatusZeroForEveryEndOfTheUser) {
  // Without simulate's extensions file, a postponement and an early end with a report end with 0 as
  // the front end of the record expects. The working directory is prepared by hand.
  const fs::path work = root_ / "work";
  fs::create_directories(work / "post");
  fs::create_directories(work / "rep");
  ASSERT_EQ(RunProgram(kBin + "/mksettings", {(root_ / "game.settings").string(), "Settings.$$$"}, work.string()).status,
            0);
  fs::copy_file(kExamples / "multideck.tbl", work / "MULTIDECK.TBL");
  fs::copy_file(kExamples / "COUNTS.DAT", work / "COUNTS.DAT");
  fs::copy_file(kExamples / "basic-s17-das.ini", work / "KVT_SC.INI");
  const ProgramResult run = RunProgram(kBin + "/" + kProgramName, {"KVT_SC.INI", "rep/", "post/"}, work.string(), "xPY7\r");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::exists(work / "post" / "POSTPONE.007"));
  // Resumed and ended early by the user with a report: 0 as well.
  const ProgramResult early =
      RunProgram(kBin + "/" + kProgramName, {"KVT_SC.INI", "rep/", "post/", "007", "LATER"}, work.string(), "x\x1bIY");
  EXPECT_EQ(early.status, 0) << early.output;
  EXPECT_TRUE(fs::exists(work / "rep" / "LATER.001"));
}

// The engine answers --help with its command lines and what kind of build it is.
TEST_F(SimulateRunTest, TheEngineAnswersHelp) {
  const ProgramResult r = RunProgram(kBin + "/" + kProgramName, {"--help"}, root_.string());
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string name = kProgramName;
  EXPECT_EQ(r.output.rfind(name + " " + kProjectVersion + ", blackjack simulation engine: " +
                               (kCoverBetting ? "cover betting" : "no cover betting") + ", true count " +
                               (kRoundTrueCount ? "rounded" : "truncated") + "\n",
                           0),
            0u)
      << r.output;
  for (const std::string& line : {"Usage: " + name + " KVT_SC.INI REPORTDIR POSTPONEDIR ",
                                 name + " --merge REPORTDIR STATE...", name + " --version | --help"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line;
  EXPECT_EQ(FilesIn(root_), (std::vector<std::string>{"game.settings", "tmp"})) << "--help writes nothing";
}

TEST_F(SimulateRunTest, EveryProgramPrintsTheVersion) {
  for (const std::string program : {"simulate", "mksettings", "analyze", kProgramName}) {
    const ProgramResult r = RunProgram(kBin + "/" + program, {"--version"}, root_.string());
    EXPECT_EQ(r.status, 0) << program;
    EXPECT_EQ(r.output, program + " " + kProjectVersion + "\n");
  }
  // simulate-mpi, built where MPI is found, starts as a single rank without mpirun; OpenMPI keeps
  // what MPI_Init allocates, which a sanitizer build would report as leaks.
  if (fs::exists(kBin + "/simulate-mpi")) {
    ProgramInput input;
    input.env = {"ASAN_OPTIONS=detect_leaks=0"};
    const ProgramResult r = RunProgram(kBin + "/simulate-mpi", {"--version"}, root_.string(), input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, std::string("simulate-mpi ") + kProjectVersion + "\n");
  }
}

// Every command that simulate --help lists takes --version and names an unknown option as such,
// with its usage and status 2.
TEST_F(SimulateRunTest, EveryCommandTakesVersionAndNamesAnUnknownOption) {
  const ProgramResult help = RunProgram(kBin + "/simulate", {"--help"}, root_.string());
  ASSERT_EQ(help.status, 0);
  std::vector<std::string> commands;
  std::istringstream lines(help.output.substr(std::min(help.output.size(), help.output.find("\nCommands"))));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);  // the heading
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    commands.push_back(name);
  }
  for (const std::string& command : commands) {
    // simulate serve hands its command line to simulate-serve, which is built only with cpp-httplib.
    if (command == "serve" && !std::filesystem::exists(kBin + "/simulate-serve")) continue;
    const ProgramResult version = RunProgram(kBin + "/simulate", {command, "--version"}, root_.string());
    EXPECT_EQ(version.status, 0) << command;
    EXPECT_EQ(version.output, std::string("simulate ") + kProjectVersion + "\n") << command;
    ProgramInput input;
    input.separateErrors = true;
    const ProgramResult bad = RunProgram(kBin + "/simulate", {command, "--no-such-option"}, root_.string(), input);
    EXPECT_EQ(bad.status, 2) << command;
    EXPECT_NE(bad.errors.find("simulate " + command + ": unknown option --no-such-option"), std::string::npos)
        << command << ": " << bad.errors;
    EXPECT_NE(bad.errors.find("Usage: simulate " + command), std::string::npos) << command << ": " << bad.errors;
  }
}

}  // namespace
