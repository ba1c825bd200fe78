// The bundled examples run to a report: each settings text with its playing tables and ini file,
// and every playing-tables file under every combination of its ini variables, through simulate
// with this test binary's own program, cut to a few shoes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run/build.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

const fs::path kExamples = fs::path(SIM_SOURCE_DIR) / "examples";
const std::string kSimulate = std::string(SIM_BIN_DIR) + "/simulate";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A copy of an example's settings text with its shoe limit replaced.
void WriteShortSettings(const fs::path& from, const fs::path& to, int shoes) {
  std::ifstream in(from);
  std::ofstream out(to);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("maxShoes", 0) != 0) out << line << "\n";
  out << "maxShoes = " << shoes << "\n";
}

struct RunResult {
  int status = -1;
  std::string output;
};

class ExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/examples_test.XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "tmp");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs simulate in the test directory with no keyboard; the output of simulate and the engine
  // goes to one file.
  RunResult Simulate(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"--build", kProgramName, "--reports", (root_ / "reports").string()};
    words.insert(words.end(), args.begin(), args.end());
    ProgramInput input;
    input.env = {"TMPDIR=" + (root_ / "tmp").string()};
    const ProgramResult result = RunProgram(kSimulate, words, root_.string(), input);
    return RunResult{result.status, result.output};
  }

  // The report simulate names in its output, which must hold the main statistics.
  void ExpectReport(const RunResult& run, const std::string& what) {
    EXPECT_EQ(run.status, 0) << what << "\n" << run.output;
    const std::string marker = "simulate: report written to ";
    const auto at = run.output.rfind(marker);
    ASSERT_NE(at, std::string::npos) << what << "\n" << run.output;
    const std::string path = run.output.substr(at + marker.size(), run.output.find('\n', at) - at - marker.size());
    const std::string report = ReadAll(path);
    EXPECT_NE(report.find("MAIN STATISTICS:"), std::string::npos) << what;
    EXPECT_NE(report.find("Number of rounds played:"), std::string::npos) << what;
    EXPECT_TRUE(fs::is_empty(root_ / "tmp")) << what << ": a working directory was left";
  }

  fs::path root_;
};

struct Example {
  const char* settings;
  const char* tables;
  const char* ini;
};

TEST_F(ExamplesTest, EverySettingsTextRunsWithItsTablesToAReport) {
  const std::vector<Example> examples = {
      {"six-deck-s17-das.settings", "multideck.tbl", "basic-s17-das.ini"},
      {"eight-deck-h17-full.settings", "multideck.tbl", "basic-h17-das-ls.ini"},
      {"single-deck-facedown.settings", "singledeck.tbl", "single-h17.ini"},
      {"hilo-1-12.settings", "hilo.tbl", "hilo-s17-das-ls.ini"},
      {"cover-betting.settings", "hilo.tbl", "hilo-s17-das-ls.ini"},
      {"demo.settings", "hilo.tbl", "hilo-s17-das-ls.ini"},
  };
  for (const Example& ex : examples) {
    const fs::path settings = root_ / ex.settings;
    WriteShortSettings(kExamples / ex.settings, settings, 40);
    const RunResult run = Simulate({"--ini", (kExamples / ex.ini).string(), settings.string(),
                              (kExamples / ex.tables).string(), (kExamples / "COUNTS.DAT").string()});
    ExpectReport(run, ex.settings);
  }
}

TEST_F(ExamplesTest, EveryTablesFileRunsUnderEveryCombinationOfItsVariables) {
  for (const char* tables : {"multideck.tbl", "singledeck.tbl", "hilo.tbl"}) {
    for (int bits = 0; bits < 8; ++bits) {
      const bool h17 = bits & 1, das = bits & 2, surrender = bits & 4;
      std::string rules = "ruleBits = doubleAnyTwo, holeCardGame";
      if (h17) rules += ", dealerHitsSoft17";
      if (das) rules += ", doubleAfterSplit";
      if (surrender) rules += ", lateSurrender";
      const fs::path settings = root_ / "game.settings";
      std::ofstream(settings) << rules << "\nsystemName = HILO\nmaxShoes = 20\n";
      auto truth = [](bool b) { return std::string(b ? "TRUE" : "FALSE"); };
      const RunResult run = Simulate({"--set", "H17=" + truth(h17), "--set", "DAS=" + truth(das), "--set",
                                "SURRENDER=" + truth(surrender), settings.string(), (kExamples / tables).string(),
                                (kExamples / "COUNTS.DAT").string()});
      ExpectReport(run, std::string(tables) + " with " + rules);
    }
  }
}

// The counting systems of COUNTS.DAT are all read by the engine.
TEST_F(ExamplesTest, EveryCountingSystemRuns) {
  for (const char* system : {"HILO", "KO", "HIOPT1", "HIOPT2", "OMEGA2", "ZEN"}) {
    const fs::path settings = root_ / "game.settings";
    std::ofstream out(settings);
    out << "systemName = " << system << "\nmaxShoes = 20\nminObs = -30\nmaxObs = 30\n";
    // The systems with an ace column bet with their ace side count.
    if (std::string(system) == "HIOPT1" || std::string(system) == "HIOPT2" || std::string(system) == "OMEGA2")
      out << "aceSideCount = yes\n";
    out.close();
    const RunResult run = Simulate({"--ini", (kExamples / "basic-s17-das.ini").string(), settings.string(),
                              (kExamples / "multideck.tbl").string(), (kExamples / "COUNTS.DAT").string()});
    ExpectReport(run, system);
  }
}

// make demo: the script prints the main statistics of the report it made.
TEST_F(ExamplesTest, DemoPrintsTheMainStatistics) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "a run of about a million rounds";
  if (std::string(kProgramName) != "simstd") GTEST_SKIP() << "the demo runs simstd";
  const std::string script = (kExamples / "demo.sh").string();
  const std::string command = "cd '" + root_.string() + "' && '" + script + "' '" + SIM_BIN_DIR + "' > output 2>&1";
  const int status = std::system(command.c_str());
  const std::string output = ReadAll(root_ / "output");
  EXPECT_EQ(status, 0) << output;
  for (const char* line : {"MAIN STATISTICS:", "Initial bet advantage:", "Number of shoes played:      50000",
                           "Number of rounds played:", "The whole report: reports/DEMO.001"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

}  // namespace
