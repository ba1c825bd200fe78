// cmake --install into a temporary prefix: the programs, examples, man pages and licence land
// where the README says, and the installed simulate runs the installed examples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/build.h"
#include "core/version.h"
#include "support/run_program.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Installs the finished build tree once into a scratch directory, and every later check reads that
// one copy. Presence of the files is checked first, then the version line, and last a short
// simulation that uses only installed paths. The scratch root holds the prefix and is also the
// working directory of each program started, so reports appear beside usr and not in the build
// tree.
TEST(Install, TheInstalledSimulateRunsTheInstalledExamples) {
  if (kCoverBetting || kRoundTrueCount) GTEST_SKIP() << "run by the plain build only";
  const fs::path bin = SIM_BIN_DIR;
  for (const char* program : {"simstd", "simstdr", "simcov", "simcovr", "mksettings", "simulate"})
    if (!fs::exists(bin / program)) GTEST_SKIP() << program << " is not built: the install needs the whole build";
  const ScratchDir scratch("install_test");
  const std::string root = scratch.path().string();
  const fs::path prefix = fs::path(root) / "usr";
  // cmake --install wants the top of the build tree, which is the parent of the directory holding
  // the programs. The single quotes keep a path with spaces as one shell argument.
  const ProgramResult installed =
      RunProgram("/bin/sh", {"-c", "cmake --install '" + bin.parent_path().string() + "' --prefix '" + prefix.string() + "'"},
                 root);
  // Fatal, because after a failed install each check below would only repeat the same failure.
  ASSERT_EQ(installed.status, 0) << installed.output;

  for (const char* file : {"bin/simulate", "bin/mksettings", "bin/simstd", "bin/simstdr", "bin/simcov", "bin/simcovr",
                           "share/blackjack_engine/examples/COUNTS.DAT", "share/blackjack_engine/examples/multideck.tbl",
                           "share/man/man1/simulate.1", "share/man/man1/mksettings.1", "share/man/man1/analyze.1",
                           "share/man/man1/simstd.1", "share/man/man1/simstdr.1", "share/man/man1/simcov.1",
                           "share/man/man1/simcovr.1", "share/doc/blackjack_engine/LICENSE",
                           "share/doc/blackjack_engine/settings.md", "share/doc/blackjack_engine/results-schema.json"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  // The web front end and its page, where it is built.
  if (fs::exists(bin / "simulate-serve")) {
    for (const char* file : {"bin/simulate-serve", "share/blackjack_engine/web/index.html", "share/blackjack_engine/web/app.js"})
      EXPECT_TRUE(fs::exists(prefix / file)) << file;
  }

  const ProgramResult version = RunProgram((prefix / "bin/simulate").string(), {"--version"}, root);
  EXPECT_EQ(version.output, std::string("simulate ") + kProjectVersion + "\n");

  // The installed simulate finds the installed engine beside itself.
  const fs::path examples = prefix / "share/blackjack_engine/examples";
  // PATH names just the system directories, so an engine in the build tree cannot be picked up
  // through it.
  ProgramInput input;
  input.env = {"TMPDIR=" + root, "PATH=/usr/bin:/bin"};
  // The settings file is not in the list checked above, so its absence would show up here as a
  // failed run.
  const ProgramResult run =
      RunProgram((prefix / "bin/simulate").string(),
                 {"--shoes", "20", (examples / "six-deck-s17-das.settings").string(), (examples / "multideck.tbl").string(),
                  (examples / "COUNTS.DAT").string()},
                 root, input);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("simulate: report written to reports/"), std::string::npos) << run.output;
  // is_empty throws when the directory does not exist, which also fails the test.
  EXPECT_FALSE(fs::is_empty(fs::path(root) / "reports"));
}

}  // namespace
