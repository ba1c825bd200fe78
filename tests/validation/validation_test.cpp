// Long seeded runs compared with published blackjack figures, and runs of different programs that
// must agree. Each runs a few million rounds; all skip when SIM_SKIP_LONG is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "core/build.h"
#include "e2e/e2e_support.h"

namespace {

bool LongTestsOff() { return std::getenv("SIM_SKIP_LONG") != nullptr; }

// The plain build runs the comparisons with published figures, once for the whole suite.
bool PlainBuild() { return !kCoverBetting && !kRoundTrueCount; }

// Basic strategy, heads-up, one spot, flat bets, double any two cards, split to four hands, no
// resplitting of aces, one card to split aces, hole card, 3:2.
// The playing table and counting system go by name (BASIC for none).
std::string BasicStrategyGame(int decks, int shufflePoint, const std::string& extra,
                              const std::string& table = "BASIC", const std::string& system = "BASIC") {
  std::ostringstream s;
  s << "decks = " << decks << "\n"
    << "shufflePoint = " << shufflePoint << "\n"
    << "maxSplits = 3\n"
    << "tableName = " << table << "\n"
    << "systemName = " << system << "\n"
    << "startBank = 1000\n"
    << "aimBank = 2000\n"
    << "maxSessions = 0\n"
    << extra;
  return s.str();
}

struct Figure {
  double value = NAN;
  double se = NAN;
};

// The first line of the report that begins with label: its first number and, when it has one, the
// number after "St.Err.".
Figure ReportFigure(const std::vector<std::string>& lines, const std::string& label) {
  for (const auto& line : lines) {
    if (line.rfind(label, 0) != 0) continue;
    Figure f;
    f.value = std::strtod(line.c_str() + label.size(), nullptr);
    auto at = line.find("St.Err.");
    if (at != std::string::npos) f.se = std::strtod(line.c_str() + at + 7, nullptr);
    return f;
  }
  ADD_FAILURE() << "no line " << label;
  return {};
}

// Rows of the count statistics table by true count: the ADVANT and its ST.ERR. column.
std::map<int, Figure> CountAdvantages(const std::vector<std::string>& lines) {
  std::map<int, Figure> rows;
  bool inTable = false;
  for (const auto& line : lines) {
    if (line.rfind(" TC  PERCEN", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.rfind("-----", 0) == 0) break;
    std::istringstream in(line);
    double tc, share, ac, acShare, acSe, adv, advSe;
    if (in >> tc >> share >> ac >> acShare >> acSe >> adv >> advSe) rows[int(tc)] = {adv, advSe};
  }
  return rows;
}

struct GameRun {
  std::vector<std::string> lines;
  Figure advantage;  // initial bet advantage, per cent
};

GameRun RunGame(const std::string& settings, const std::string& ini, const std::string& tables,
            const std::string& program = "") {
  EngineDirectory dir(settings + "reportName = RUN\n", tables, ini, "examples/COUNTS.DAT");
  ProgramResult result = program.empty() ? dir.RunNew() : dir.RunProgramNamed(program);
  EXPECT_EQ(result.status, 0) << result.output;
  GameRun run;
  run.lines = FileLines(dir.path() + "/rep/RUN.001");
  run.advantage = ReportFigure(run.lines, "Initial bet advantage:");
  return run;
}

// The published house edge (in per cent) against the run's advantage, within three standard errors
// plus an allowance for the effects the published figure leaves out.
void ExpectHouseEdge(const GameRun& run, double publishedEdge, double allowance) {
  ASSERT_FALSE(std::isnan(run.advantage.value));
  EXPECT_NEAR(run.advantage.value, -publishedEdge, 3 * run.advantage.se + allowance)
      << "standard error " << run.advantage.se;
}

const char* const kS17Das = "DAS=TRUE\nH17=FALSE\nSURRENDER=FALSE";
const char* const kS17NoDas = "DAS=FALSE\nH17=FALSE\nSURRENDER=FALSE";
const char* const kDasRules = "ruleBits = doubleAfterSplit, doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame\n";
const char* const kNoDasRules = "ruleBits = doubleAnyTwo, softDoubling, hardDoubleAnyTwo, holeCardGame\n";

class Validation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (LongTestsOff()) GTEST_SKIP() << "long runs are off";
    if (!PlainBuild()) GTEST_SKIP() << "run by the plain build only";
  }
};

}  // namespace

// Six decks S17 DAS, cut card at 75 %: house edge 0.426 %; player blackjacks 4.7489 % of hands.
TEST_F(Validation, SixDecksS17DasWithCutCard) {
  GameRun run = RunGame(BasicStrategyGame(6, 234, std::string(kDasRules) + "maxShoes = 80000\nrandomSeed = 1\n"),
                    kS17Das, "examples/multideck.tbl");
  ExpectHouseEdge(run, 0.426, 0.02);
  Figure bj = ReportFigure(run.lines, "Percentage of blackjack:");
  double rounds = ReportFigure(run.lines, "Number of rounds played:").value;
  ASSERT_GT(rounds, 3e6);
  const double p = 4.7489;
  EXPECT_NEAR(bj.value, p, 3 * 100 * std::sqrt(p / 100 * (1 - p / 100) / rounds) + 0.001);
}

// Six decks S17 DAS dealt from a fresh shoe every round: house edge 0.403 %.
TEST_F(Validation, SixDecksS17DasFreshShoeEveryRound) {
  GameRun run = RunGame(BasicStrategyGame(6, 0, std::string(kDasRules) +
                                                "roundsPerShoe = 1\nmaxShoes = 1500000\nrandomSeed = 2\n"),
                    kS17Das, "examples/multideck.tbl");
  ExpectHouseEdge(run, 0.403, 0.0);
}

// Six decks S17 without doubling after splits, cut card at 75 %: house edge 0.573 %.
TEST_F(Validation, SixDecksS17NoDasWithCutCard) {
  GameRun run = RunGame(BasicStrategyGame(6, 234, std::string(kNoDasRules) + "maxShoes = 80000\nrandomSeed = 3\n"),
                    kS17NoDas, "examples/multideck.tbl");
  ExpectHouseEdge(run, 0.573, 0.02);
}

// Eight decks S17 DAS, cut card at 75 %: house edge 0.447 %.
TEST_F(Validation, EightDecksS17DasWithCutCard) {
  GameRun run = RunGame(BasicStrategyGame(8, 312, std::string(kDasRules) + "maxShoes = 60000\nrandomSeed = 4\n"),
                    kS17Das, "examples/multideck.tbl");
  ExpectHouseEdge(run, 0.447, 0.02);
}

// A Hi-Lo counter's advantage rises by about half a per cent per true count.
TEST_F(Validation, HiLoAdvantageRisesWithTheTrueCount) {
  GameRun run = RunGame(BasicStrategyGame(6, 234, std::string(kDasRules) + "maxShoes = 80000\nrandomSeed = 5\n",
                                          "HILO", "HILO"),
                    kS17Das, "examples/hilo.tbl");
  std::map<int, Figure> adv = CountAdvantages(run.lines);
  // Weighted least-squares line through the advantages at true counts -3..5.
  double sw = 0, swx = 0, swy = 0, swxx = 0, swxy = 0;
  for (int tc = -3; tc <= 5; ++tc) {
    ASSERT_TRUE(adv.count(tc) && adv[tc].se > 0) << tc;
    const double w = 1 / (adv[tc].se * adv[tc].se);
    sw += w;
    swx += w * tc;
    swy += w * adv[tc].value;
    swxx += w * tc * tc;
    swxy += w * tc * adv[tc].value;
  }
  const double spread = swxx - swx * swx / sw;
  const double slope = (swxy - swx * swy / sw) / spread;
  const double slopeSe = std::sqrt(1 / spread);
  EXPECT_GT(slope, 5 * slopeSe) << "slope " << slope << " +- " << slopeSe;
  EXPECT_NEAR(slope, 0.5, 3 * slopeSe + 0.15) << "per cent per true count";
}

// With three equal rows of cover bets the cover program plays and counts as the plain one.
TEST_F(Validation, CoverProgramWithEqualRowsMatchesThePlainProgram) {
  const std::string bets =
      "betsByCount = -90..0: 1, 1: 2, 2..90: 4\n"
      "coverBets.lost = -90..0: 1, 1: 2, 2..90: 4\n"
      "coverBets.pushed = -90..0: 1, 1: 2, 2..90: 4\n"
      "coverBets.won = -90..0: 1, 1: 2, 2..90: 4\n";
  const std::string settings = BasicStrategyGame(
      6, 234, std::string(kDasRules) + bets + "maxShoes = 20000\nrandomSeed = 6\n", "HILO", "HILO");
  GameRun plain = RunGame(settings, kS17Das, "examples/hilo.tbl", "simstd");
  GameRun cover = RunGame(settings, kS17Das, "examples/hilo.tbl", "simcov");
  EXPECT_EQ(CountAdvantages(plain.lines).size(), 21u);
  // Shares, their errors and the advantages by count agree; the advantages' errors do not quite,
  // since the cover program measures the spread of each row's hands around that row's own mean.
  auto sharesAndAdvantages = [](const std::vector<std::string>& lines) {
    std::vector<std::string> rows;
    bool in = false;
    for (const auto& l : lines) {
      if (l.rfind(" TC  PERCEN", 0) == 0) in = true;
      if (in && l.rfind("-----", 0) == 0) break;
      if (in && l.size() > 46) rows.push_back(l.substr(0, 46));  // up to the ADVANT column
    }
    return rows;
  };
  EXPECT_EQ(sharesAndAdvantages(plain.lines), sharesAndAdvantages(cover.lines));
  EXPECT_EQ(plain.advantage.value, cover.advantage.value);
}

// Without true count conversion there is nothing to round: the rounding program writes the same
// results as the truncating one.
TEST_F(Validation, RoundingAndTruncatingAgreeWithoutTrueCounts) {
  const std::string settings = BasicStrategyGame(
      6, 234, std::string(kDasRules) +
                  "minObs = -30\nmaxObs = 10\n"
                  "betsByCount = -90..-3: 1, -2: 2, -1..90: 4\n"
                  "coverBets.lost = -90..-3: 1, -2: 2, -1..90: 4\n"
                  "coverBets.pushed = -90..-3: 1, -2: 2, -1..90: 4\n"
                  "coverBets.won = -90..-3: 2, -2: 4, -1..90: 6\n"
                  "maxShoes = 20000\nrandomSeed = 7\n",
      "BASIC", "KO");
  EngineDirectory a(settings + "reportName = RUN\n", "examples/multideck.tbl", kS17Das, "examples/COUNTS.DAT");
  EngineDirectory b(settings + "reportName = RUN\n", "examples/multideck.tbl", kS17Das, "examples/COUNTS.DAT");
  ASSERT_EQ(a.RunProgramNamed("simcov").status, 0);
  ASSERT_EQ(b.RunProgramNamed("simcovr").status, 0);
  std::vector<std::string> ra = a.ResultLines("rep/RUN.001");
  ASSERT_GT(ra.size(), 40u);
  EXPECT_EQ(ra, b.ResultLines("rep/RUN.001"));
}
