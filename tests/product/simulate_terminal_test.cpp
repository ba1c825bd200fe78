// What simulate prints for an 80-column terminal: the progress line of a plain run on a stderr
// that is a terminal apart from the engine's screen, and a PERFORMANCE block within 80 columns.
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
const std::string kBin = SIM_BIN_DIR;
const std::string kScript = "/usr/bin/script";  // runs a command on a terminal of its own

class SimulateTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(root_ / "long.settings") << "decks = 2\nshufflePoint = 78\nmaxShoes = 0\nmaxSessions = 0\n"
                                              "reportName = LONG\n";
  }
  std::string Command(const std::string& settings, const std::string& tables, const std::string& options) const {
    return kBin + "/simulate --build " + kProgramName + " " + options + " " + settings + " " +
           (kExamples / tables).string() + " " + (kExamples / "COUNTS.DAT").string();
  }
  // The script run on a terminal: what the terminal showed.
  ProgramResult OnTerminal(const std::string& script) const {
    std::ofstream(root_ / "run.sh") << script;
    ProgramInput input;
    input.env = {"TMPDIR=" + (root_ / "tmp").string(), "PATH=/usr/bin:/bin", "TERM=dumb"};
    return RunProgram(kScript, {"-qec", "sh run.sh", "/dev/null"}, root_.string(), input);
  }
  ProgramResult Shell(const std::string& script) const {
    ProgramInput input;
    input.env = {"TMPDIR=" + (root_ / "tmp").string(), "PATH=/usr/bin:/bin"};
    input.separateErrors = true;
    return RunProgram("/bin/sh", {"-c", script}, root_.string(), input);
  }

  ScratchDir scratch_{"simulate_terminal_test"};
  const fs::path root_ = scratch_.path();
};

// A second of a run without a limit, then SIGINT: with stdout to a file and stderr on the
// terminal the line is shown, redrawn in place and within 79 columns; with both on the terminal,
// where the engine draws its screen, it is not.
TEST_F(SimulateTerminalTest, APlainRunShowsTheProgressLineOnlyBesideTheEnginesScreen) {
  if (!fs::exists(kScript)) GTEST_SKIP() << "script is not installed";
  const std::string stop = " & p=$!; sleep 1.2; kill -INT $p; wait $p";
  const ProgramResult apart = OnTerminal(Command("long.settings", "multideck.tbl", "") + " </dev/null >out.txt" + stop);
  ASSERT_EQ(apart.status, 5) << apart.output;
  const std::string shown = apart.output;
  ASSERT_NE(shown.find("\rrounds "), std::string::npos) << shown;
  for (std::size_t at = shown.find("\rrounds "); at != std::string::npos; at = shown.find("\rrounds ", at + 1)) {
    const std::size_t end = shown.find_first_of("\r\n\x1b", at + 1);
    EXPECT_LE(end - at - 1, 79u) << shown.substr(at + 1, end - at - 1);
  }
  EXPECT_NE(FileText((root_ / "out.txt").string()).find("report written to"), std::string::npos);

  const ProgramResult together = OnTerminal(Command("long.settings", "multideck.tbl", "") + " </dev/null" + stop);
  ASSERT_EQ(together.status, 5) << together.output;
  EXPECT_EQ(together.output.find("\rrounds "), std::string::npos);
}

// A counter's game with a wide spread, a large bank and a large unit: every line simulate prints
// after the report, and simulate summary, fits 80 columns (the optimal bets line took 124).
TEST_F(SimulateTerminalTest, ThePerformanceBlockFitsEightyColumns) {
  const std::string figures = "--bank 123456789 --spread 1-1000 --unit 1000000";
  const ProgramResult run = Shell(Command((kExamples / "hilo-1-12.settings").string(), "hilo.tbl",
                                          "--shoes 2000 --reports r " + figures) + " </dev/null");
  ASSERT_EQ(run.status, 0) << run.output << run.errors;
  ASSERT_NE(run.output.find("BET RAMPS"), std::string::npos) << run.output;
  const ProgramResult summary =
      Shell(kBin + "/simulate summary " + ReportWrittenTo(run.output) + ".json " + figures + " --ror 0.0001");
  ASSERT_EQ(summary.status, 0) << summary.output << summary.errors;
  for (const ProgramResult* r : {&run, &summary})
    for (const std::string& line : SplitLines(r->output)) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
