// The bundled examples run to a report: each settings text with its playing tables and ini file,
// and every playing-tables file under every combination of its ini variables, through simulate
// with this test binary's own program, cut to a few shoes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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
  const char* ini;  // empty: the tables' variables follow from the settings' rules
};

TEST_F(ExamplesTest, EverySettingsTextRunsWithItsTablesToAReport) {
  const std::vector<Example> examples = {
      {"six-deck-s17-das.settings", "multideck.tbl", "basic-s17-das.ini"},
      {"eight-deck-h17-full.settings", "multideck.tbl", "basic-h17-das-ls.ini"},
      {"single-deck-facedown.settings", "singledeck.tbl", "single-h17.ini"},
      {"hilo-1-12.settings", "hilo.tbl", "hilo-s17-das-ls.ini"},
      {"cover-betting.settings", "hilo.tbl", "hilo-s17-das-ls.ini"},
      {"demo.settings", "hilo.tbl", "hilo-s17-das-ls.ini"},
      {"demo.settings", "hilo.tbl", ""},
      {"six-deck-s17-das-ls.settings", "multideck.tbl", ""},
      {"six-deck-h17-das.settings", "multideck.tbl", ""},
      {"six-deck-h17-das-ls.settings", "multideck.tbl", ""},
      {"eight-deck-s17-das.settings", "multideck.tbl", ""},
      {"eight-deck-s17-das-ls.settings", "multideck.tbl", ""},
      {"double-deck-s17-das.settings", "singledeck.tbl", ""},
      {"single-deck-3to2.settings", "singledeck.tbl", ""},
      {"single-deck-6to5.settings", "singledeck.tbl", ""},
      {"ko-six-deck.settings", "ko-six-deck.tbl", ""},
  };
  for (const Example& ex : examples) {
    const fs::path settings = root_ / ex.settings;
    WriteShortSettings(kExamples / ex.settings, settings, 40);
    std::vector<std::string> args = {settings.string(), (kExamples / ex.tables).string(),
                                     (kExamples / "COUNTS.DAT").string()};
    if (*ex.ini != '\0') args.insert(args.begin(), {"--ini", (kExamples / ex.ini).string()});
    const RunResult run = Simulate(args);
    ExpectReport(run, ex.settings);
    // No warning: the rules and the tables agree.
    EXPECT_EQ(run.output.find("warning"), std::string::npos) << ex.settings << "\n" << run.output;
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
  for (const char* system : {"HILO", "KO", "HIOPT1", "HIOPT2", "OMEGA2", "ZEN", "HALVES", "RPC", "APC"}) {
    const fs::path settings = root_ / "game.settings";
    std::ofstream out(settings);
    out << "systemName = " << system << "\nmaxShoes = 20\nminObs = -30\nmaxObs = 30\n";
    // The systems with an ace column bet with their ace side count.
    if (std::string(system) == "HIOPT1" || std::string(system) == "HIOPT2" || std::string(system) == "OMEGA2" ||
        std::string(system) == "APC")
      out << "aceSideCount = yes\n";
    out.close();
    const RunResult run = Simulate({"--ini", (kExamples / "basic-s17-das.ini").string(), settings.string(),
                              (kExamples / "multideck.tbl").string(), (kExamples / "COUNTS.DAT").string()});
    ExpectReport(run, system);
  }
}

// Every system of COUNTS.DAT adds up over a standard deck (four of each value 2 to 9, sixteen
// tens, four aces) to 0, as a balanced count must, except KO, which adds up to +4.
TEST_F(ExamplesTest, EveryBalancedCountingSystemAddsUpToZero) {
  std::ifstream in(kExamples / "COUNTS.DAT");
  std::map<std::string, int> sums;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == ';') continue;
    std::istringstream words(line.substr(line.find('(') + 1));
    int sum = 0;
    for (int v = 2; v <= 11; ++v) {
      int value = 0;
      char comma = 0;
      words >> value >> comma;
      sum += value * (v == 10 ? 16 : 4);
    }
    sums[line.substr(0, line.find(' '))] = sum;
  }
  for (const char* name : {"HILO", "HIOPT1", "HIOPT2", "OMEGA2", "ZEN", "HALVES", "RPC", "APC"}) {
    ASSERT_EQ(sums.count(name), 1u) << name;
    EXPECT_EQ(sums[name], 0) << name;
  }
  EXPECT_EQ(sums["KO"], 4);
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
