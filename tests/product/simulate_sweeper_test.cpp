// A simulate killed outright (SIGKILL) leaves no working directory behind in TMPDIR, unless the
// directory holds what the user may need: a report the engine had to write there, or the state of
// a shard that finished without --state-dir.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/build.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(SIM_SOURCE_DIR) / "examples";
const std::string kSimulate = std::string(SIM_BIN_DIR) + "/simulate";

// The working directories simulate made in tmp.
std::vector<fs::path> WorkDirs(const fs::path& tmp) {
  std::vector<fs::path> dirs;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(tmp, ec))
    if (e.path().filename().string().rfind("simulate.", 0) == 0) dirs.push_back(e.path());
  return dirs;
}

}  // namespace

TEST(SimulateKilled, ItsWorkingDirectoryGoesUnlessItHoldsWhatTheUserMayNeed) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "long runs are off";
  struct Case {
    const char* what;
    std::string options;   // beside the settings file
    std::string settings;  // its maxShoes: 0 plays until a signal ends the engine
    std::string ready;     // the shell condition that holds once the run is where the case kills it
    std::string before;    // a shell command run just before the SIGKILL
    const char* kept;      // the file the kept working directory holds; nullptr: nothing is left
    const char* there;     // a file of the user's that the run's end wrote; nullptr: none to check
  };
  const std::string running = "ls tmp/simulate.*/progress";
  const std::string shard0Here = "ls tmp/simulate.*/shard-000.state";
  const std::vector<Case> cases = {
      // The engine, ended by its parent's death, writes the report of what it played.
      {"a plain run", "", "0", running, "", nullptr, "reports/RUN.001"},
      {"a plain run whose report directory is gone", "", "0", running, "rm -rf reports", "REPORT.TMP", nullptr},
      {"shards with --state-dir", "--jobs 1 --shards 4 --state-dir st", "100000", "[ -e st/shard-000.state ]", "",
       nullptr, "st/shard-000.state"},
      {"shards without --state-dir", "--jobs 1 --shards 4", "100000", shard0Here, "", "shard-000.state", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir scratch("simulate_sweeper_test");
    const fs::path root = scratch.path();
    std::ofstream(root / "game.settings") << "decks = 2\nshufflePoint = 78\nmaxSessions = 0\nreportName = RUN\n"
                                             "maxShoes = " << c.settings << "\n";
    const std::string command = kSimulate + " --build " + kProgramName + " --reports \"$PWD/reports\" " + c.options +
                                " game.settings " + (kExamples / "multideck.tbl").string() + " " +
                                (kExamples / "COUNTS.DAT").string();
    // After the SIGKILL: the wait for the sweeper (a copy of simulate, with its command line),
    // which ends once it has swept.
    const std::string script =
        command + " & pid=$!; i=0; until " + c.ready + " >/dev/null 2>&1 || [ $i -ge 1000 ]; do sleep 0.01; i=$((i+1)); done; " +
        c.before + (c.before.empty() ? "" : "; ") + "kill -KILL $pid; i=0; " +
        "while pgrep -f -- \"--reports $PWD/reports\" >/dev/null && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done";
    ProgramInput input;
    input.env = {"TMPDIR=" + (root / "tmp").string(), "PATH=/usr/bin:/bin"};
    input.separateErrors = true;
    const ProgramResult r = RunProgram("/bin/sh", {"-c", script}, root.string(), input);
    EXPECT_EQ(r.status, 0) << r.errors;
    const std::vector<fs::path> left = WorkDirs(root / "tmp");
    if (c.kept == nullptr) {
      EXPECT_TRUE(left.empty()) << left.front();
    } else {
      ASSERT_EQ(left.size(), 1u);
      EXPECT_TRUE(fs::exists(left[0] / c.kept)) << left[0];
    }
    if (c.there != nullptr) {
      EXPECT_TRUE(fs::exists(root / c.there)) << c.there;
    }
  }
}
