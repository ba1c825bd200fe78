// Blackjack paying 6:5 through simulate: the record, the extension and the money unit as simulate
// and mksettings make them, the report's rules, and the published cost over 3:2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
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

// The number after label on the report's first line that begins with it, and after "St.Err.".
struct Figure {
  double value = NAN, se = NAN;
};
Figure ReportFigure(const std::string& report, const std::string& label) {
  const auto at = report.find("\n" + label);
  if (at == std::string::npos) {
    ADD_FAILURE() << "no line " << label;
    return {};
  }
  const std::string line = report.substr(at + 1, report.find('\n', at + 1) - at - 1);
  Figure f;
  f.value = std::strtod(line.c_str() + label.size(), nullptr);
  const auto se = line.find("St.Err.");
  if (se != std::string::npos) f.se = std::strtod(line.c_str() + se + 7, nullptr);
  return f;
}

class PayoffRunTest : public ::testing::Test {
 protected:

  // Runs a settings text through simulate with the multi-deck tables; returns the report.
  std::string Run(const std::string& settings, int expectedStatus = 0) {
    std::ofstream(root_ / "game.txt") << settings;
    ProgramInput input;
    input.env = {"TMPDIR=" + (root_ / "tmp").string()};
    input.separateErrors = true;
    const ProgramResult r =
        RunProgram(kBin + "/simulate",
                   {"--build", kProgramName, "game.txt", (kExamples / "multideck.tbl").string(),
                    (kExamples / "COUNTS.DAT").string()},
                   root_.string(), input);
    EXPECT_EQ(r.status, expectedStatus) << r.errors;
    errors_ = r.errors;
    const std::string report = ReportWrittenTo(r.output);
    return report.empty() ? "" : FileText(root_ / report);
  }

  ScratchDir scratch_{"payoff_run_test"};
  const fs::path root_ = scratch_.path();
  std::string errors_;
};

TEST_F(PayoffRunTest, MksettingsMakesTheMoneyUnitFineEnough) {
  std::ofstream(root_ / "in.txt") << "blackjackPays = 6:5\nunitMult = 2\nbetsByCount = -90..1: 1, 2..90: 4\n";
  const ProgramResult made = RunProgram(kBin + "/mksettings", {"in.txt", "rec"}, root_.string());
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(FileText(root_ / "Extensions.$$$"), "blackjackPays = 6:5\n");
  const ProgramResult dump = RunProgram(kBin + "/mksettings", {"--dump", "rec"}, root_.string());
  // Five times finer: a unit of 10 sub-units, bets of 5 and 20 sub-units (half a unit and two units).
  EXPECT_NE(dump.output.find("\nunitMult = 10\n"), std::string::npos) << dump.output;
  EXPECT_NE(dump.output.find("\nbetsByCount = -90..1: 5, 2..90: 20\n"), std::string::npos) << dump.output;

  // Payoffs in halves go into the record as before, without an extensions file.
  fs::remove(root_ / "Extensions.$$$");
  for (const auto& [pays, halves] : {std::pair{"3:2", "3"}, std::pair{"2:1", "4"}, std::pair{"1:1", "2"}}) {
    std::ofstream(root_ / "in.txt") << "blackjackPays = " << pays << "\n";
    ASSERT_EQ(RunProgram(kBin + "/mksettings", {"in.txt", "rec"}, root_.string()).status, 0);
    EXPECT_NE(RunProgram(kBin + "/mksettings", {"--dump", "rec"}, root_.string())
                  .output.find(std::string("\nblackjackPayHalves = ") + halves + "\n"),
              std::string::npos)
        << pays;
    EXPECT_FALSE(fs::exists(root_ / "Extensions.$$$")) << pays;
  }

  // Refusals: a bet that five times finer no longer fits its field, a malformed payoff, both fields.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"blackjackPays = 6:5\nbetsByCount = -90..1: 1, 2..90: 20\n",
       "in.txt:2: betsByCount at count 2 = 20 x 5 to pay blackjack 6:5 exactly"},
      {"blackjackPays = 6\n", "in.txt:1: blackjackPays: \"6\" is not a payoff A:B"},
      {"blackjackPays = 6:0\n", "in.txt:1: blackjackPays: 6:0 must be A:B with B from 1 to 10"},
      {"blackjackPayHalves = 3\nblackjackPays = 6:5\n",
       "in.txt:2: blackjackPays and blackjackPayHalves (line 1) both set the blackjack payoff"},
  };
  for (const auto& [text, message] : refused) {
    std::ofstream(root_ / "in.txt") << text;
    const ProgramResult r = RunProgram(kBin + "/mksettings", {"in.txt", "rec2"}, root_.string());
    EXPECT_EQ(r.status, 1) << text;
    EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(root_ / "rec2"));
  }
}

TEST_F(PayoffRunTest, TheReportNamesThePayoffAndKeepsItsFiguresInBets) {
  const std::string report = Run("blackjackPays = 6:5\nmaxShoes = 30\nstartBank = 1000\naimBank = 2000\n");
  EXPECT_NE(report.find("BLACKJACK PAYOFF IS 6:5"), std::string::npos);
  EXPECT_NE(report.find("Player's bankroll is 1000"), std::string::npos);
  EXPECT_NE(report.find("Aim bankroll is 2000"), std::string::npos);
  // The note on the finer unit names the engine's file, not simulate's temporary directory.
  EXPECT_NE(errors_.find("blackjack pays 6:5: written to Extensions.$$$ for the engine"), std::string::npos) << errors_;
  EXPECT_EQ(errors_.find((root_ / "tmp").string()), std::string::npos) << errors_;
  // A bank that five times finer exceeds the engine's 32767 sub-units is refused.
  Run("blackjackPays = 6:5\nstartBank = 7000\naimBank = 8000\n", 1);
  EXPECT_NE(errors_.find("game.txt:2: startBank = 7000: must be from 0 to 6553 betting units"), std::string::npos)
      << errors_;
}

TEST_F(PayoffRunTest, AResumedSimulationKeepsItsPayoff) {
  std::ofstream(root_ / "game.txt") << "blackjackPays = 6:5\nmaxShoes = 40\nstartBank = 1000\naimBank = 2000\n";
  ProgramInput input;
  input.env = {"TMPDIR=" + (root_ / "tmp").string()};
  input.stdinText = "xPY7\r";  // postponed at the second shoe as number 7
  const ProgramResult first = RunProgram(kBin + "/simulate",
                                         {"--build", kProgramName, "game.txt", (kExamples / "multideck.tbl").string(),
                                          (kExamples / "COUNTS.DAT").string()},
                                         root_.string(), input);
  ASSERT_EQ(first.status, 3) << first.output;
  input.stdinText = "";
  const ProgramResult resumed =
      RunProgram(kBin + "/simulate", {"--build", kProgramName, "--resume", "7", "LATER"}, root_.string(), input);
  ASSERT_EQ(resumed.status, 0) << resumed.output;
  EXPECT_NE(FileText(root_ / "reports" / "LATER.001").find("BLACKJACK PAYOFF IS 6:5"), std::string::npos);
  // Nothing of the postponed simulation is left once it has been resumed.
  for (const auto& e : fs::directory_iterator(root_ / "reports"))
    EXPECT_EQ(e.path().filename().string().find(".007"), std::string::npos) << e.path();
}

// Six decks S17 DAS, cut card at 75 %, basic strategy: 6:5 costs 1.36 % over 3:2 (the house edge
// 0.426 % becomes about 1.786 %). The two runs share their seed and so their hands; the difference is
// 0.3 bets on each paid blackjack, with a binomial standard error.
TEST_F(PayoffRunTest, SixToFiveCostsThePublishedFigure) {
  if (std::getenv("SIM_SKIP_LONG") != nullptr) GTEST_SKIP() << "long runs are off";
  if (kCoverBetting || kRoundTrueCount) GTEST_SKIP() << "run by the plain build only";
  const std::string game =
      "decks = 6\nshufflePoint = 234\nmaxSplits = 3\n"
      "ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame\n"
      "startBank = 1000\naimBank = 2000\nmaxSessions = 0\nmaxShoes = 60000\nrandomSeed = 65\n";
  const std::string threeToTwo = Run(game + "reportName = PAYS32\n");
  const std::string sixToFive = Run(game + "reportName = PAYS65\nblackjackPays = 6:5\n");
  const Figure a = ReportFigure(threeToTwo, "Initial bet advantage:");
  const Figure b = ReportFigure(sixToFive, "Initial bet advantage:");
  const double rounds = ReportFigure(sixToFive, "Number of rounds played:").value;
  ASSERT_GT(rounds, 2e6);
  EXPECT_EQ(ReportFigure(threeToTwo, "Number of rounds played:").value, rounds);
  // The published house edge at 6:5, within three standard errors plus the cut card's allowance.
  EXPECT_NEAR(b.value, -(0.426 + 1.36), 3 * b.se + 0.02) << "standard error " << b.se;
  // The cost itself: 0.3 bets on a paid blackjack (about 4.53 % of rounds).
  const double p = 0.0453, seCost = 100 * 0.3 * std::sqrt(p * (1 - p) / rounds);
  EXPECT_NEAR(a.value - b.value, 1.36, 3 * seCost + 0.02) << "cost " << a.value - b.value;

  // The same hands, so the spread of a round changes only by the blackjacks: each paid one is 1.2
  // bets instead of 1.5, on a share q = cost / 0.3 of the rounds. With m the mean result,
  // sd^2 + m^2 is the mean square, which falls by q x (1.5^2 - 1.2^2).
  const double q = (a.value - b.value) / 100 / 0.3, m32 = a.value / 100, m65 = b.value / 100;
  const double sd32 = ReportFigure(threeToTwo, "Average st.dev. per round:").value;
  const double sd65 = ReportFigure(sixToFive, "Average st.dev. per round:").value;
  EXPECT_NEAR(sd65, std::sqrt(sd32 * sd32 + m32 * m32 - q * (2.25 - 1.44) - m65 * m65), 2e-5)
      << "3:2 " << sd32 << ", 6:5 " << sd65;
}

}  // namespace
