// The tabulated counts against the count formulas: every running count and depth of the tables, each
// true-count conversion and deck estimation, with and without the ace side count (the rounding or
// truncating conversion is this build's); the tables rebuilt when the settings change; whole runs and
// a postponed and resumed run giving the results of the formulas.
#include "engine/count_tables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "e2e/e2e_support.h"
#include "engine/shoe.h"
#include "engine/simulation.h"
#include "engine/statistics.h"
#include "platform/process.h"
#include "postpone/postpone_file.h"
#include "postpone/resume.h"
#include "run/run_engine.h"
#include "support/test_support.h"

namespace {

struct Config {
  const char* name;
  int decks;
  int tcType;      // 1 per deck, 2 per half deck
  int resolution;  // 0 exact decks, else 1/resolution-deck units
  bool aceSide;
  int acMult;
  int insuranceDivisor;
  int minObs, maxObs;
};

void PrintTo(const Config& c, std::ostream* os) { *os << c.name; }

// Hi-Lo, or Hi-Opt II with aces side-counted at -2 each.
void SetUpCounting(const Config& c) {
  FreshEngine();
  StandardDecks(c.decks);
  const int hiLo[10] = {1, 1, 1, 1, 1, 0, 0, 0, -1, -1};
  const int hiOpt2[10] = {1, 1, 2, 2, 1, 1, 0, 0, -2, 0};
  for (int v = 2; v <= 11; ++v) sim.countValues[v] = ShortInt(c.aceSide ? hiOpt2[v - 2] : hiLo[v - 2]);
  sim.aceSideCount = c.aceSide;
  sim.aceAdjust = ShortInt(c.aceSide ? -2 : 0);
  sim.tcType = Byte(c.tcType);
  sim.tcOn = true;
  sim.deckResolution = Byte(c.resolution);
  sim.estimateDecks = c.resolution != 0;
  sim.acMult = Byte(c.acMult);
  sim.insuranceDivisor = Byte(c.insuranceDivisor);
  sim.minObs = ShortInt(c.minObs);
  sim.maxObs = ShortInt(c.maxObs);
  sim.minObsTc = ShortInt(c.minObs / c.acMult);
  sim.maxObsTc = ShortInt(c.maxObs / c.acMult);
  sim.startCount = 0;
  ComputeCountFactors();
  ComputeStartCounts();
}

// Everything the count operations write, taken after each of them.
struct Counts {
  std::uint32_t betCountNowBits = 0, postCountNowBits = 0;
  int betCount = 0, sideCount = 0, deckUnitsLeft = 0;
  int insuranceCount = 0, playCount = 0, postDealCount = 0, decisionCount = 0;
  bool tabulated = false;
};

std::uint32_t Bits(Single x) {
  std::uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// The counts of the state rc, R cards not dealt, pending face-down cards and aces left, as the round
// loop takes them: with the tables when active, by the formulas otherwise.
Counts Evaluate(int rc, long R, int pending, int aces) {
  sim.runningCount = Integer(rc);
  sim.dealPos = Word(long(sim.cardsInShoe) + 1 - R);
  sim.pendingCards = Byte(pending);
  sim.acesRemaining = Byte(aces);
  sim.countNow = 1234.5f;  // a value no formula gives: shows whether countNow was written
  sim.deckUnitsLeft = 9999;
  Counts out;
  int bet = BettingFromTables();
  out.tabulated = bet != kNoTabulatedCount;
  if (!out.tabulated) {
    BettingCount();
    bet = BetCountOf(sim.countNow);
  }
  out.betCountNowBits = Bits(sim.countNow);
  out.deckUnitsLeft = sim.deckUnitsLeft;
  sim.betCount = Integer(bet);
  out.betCount = bet;
  ComputeSideCount();
  out.sideCount = sim.sideCount;
  sim.countNow = 1234.5f;
  PostDealCounts();
  out.postCountNowBits = Bits(sim.countNow);
  out.insuranceCount = sim.insuranceCount;
  out.playCount = sim.playCount;
  out.postDealCount = sim.postDealCount;
  PlayingTrueCount();
  out.decisionCount = sim.decisionCount;
  return out;
}

class CountTablesMatchFormulas : public ::testing::TestWithParam<Config> {};

TEST_P(CountTablesMatchFormulas, OverEveryRunningCountAndDepth) {
  const Config& c = GetParam();
  SetUpCounting(c);
  {
    const CountTablesInUse tables;
    ASSERT_TRUE(countTables.built);
  }
  const long lo = countTables.rcLo, hi = countTables.rcLo + countTables.rcCount - 1;
  // The range reaches beyond every running count of a shoe: all its cards of one sign.
  EXPECT_LE(lo, -4L * 5 * c.decks);
  EXPECT_GE(hi, 4L * 5 * c.decks);
  const int N = sim.cardsInShoe;
  const int aceCounts[] = {0, 4 * c.decks / 3, 4 * c.decks};
  long compared = 0;
  // Two counts beyond each end check the way back to the formulas.
  for (long rc = lo - 2; rc <= hi + 2; ++rc) {
    for (long R = 1; R <= N; ++R) {
      for (int pending : {0, 3}) {
        for (int aces : aceCounts) {
          if (!c.aceSide && aces != 0) continue;
          UseCountTables(false);
          const Counts direct = Evaluate(int(rc), R, pending, aces);
          UseCountTables(true);
          const Counts table = Evaluate(int(rc), R, pending, aces);
          UseCountTables(false);
          const bool inside = rc >= lo && rc <= hi;
          // Without the ace side count the betting count comes from the tables inside their range.
          ASSERT_EQ(table.tabulated, inside && !c.aceSide) << "rc " << rc << " R " << R;
          ASSERT_FALSE(direct.tabulated);
          ASSERT_EQ(table.betCountNowBits, direct.betCountNowBits) << "rc " << rc << " R " << R;
          ASSERT_EQ(table.betCount, direct.betCount) << "rc " << rc << " R " << R;
          ASSERT_EQ(table.deckUnitsLeft, direct.deckUnitsLeft) << "rc " << rc << " R " << R;
          ASSERT_EQ(table.sideCount, direct.sideCount) << "rc " << rc << " R " << R << " aces " << aces;
          ASSERT_EQ(table.postCountNowBits, direct.postCountNowBits) << "rc " << rc << " R " << R;
          ASSERT_EQ(table.insuranceCount, direct.insuranceCount) << "rc " << rc << " R " << R;
          ASSERT_EQ(table.playCount, direct.playCount) << "rc " << rc << " R " << R;
          ASSERT_EQ(table.postDealCount, direct.postDealCount) << "rc " << rc << " R " << R;
          ASSERT_EQ(table.decisionCount, direct.decisionCount) << "rc " << rc << " R " << R;
          compared += 1;
        }
      }
    }
  }
  EXPECT_GT(compared, 10000);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, CountTablesMatchFormulas,
    ::testing::Values(Config{"ExactDecks", 6, 1, 0, false, 1, 1, -10, 10},
                      Config{"WholeDecks", 6, 1, 1, false, 1, 1, -10, 10},
                      Config{"HalfDecks", 6, 1, 2, false, 1, 1, -10, 10},
                      Config{"QuarterDecksBetInHalves", 8, 1, 4, false, 2, 2, -20, 20},
                      Config{"PerHalfDeckExact", 2, 2, 0, false, 1, 1, -30, 30},
                      Config{"PerHalfDeckInThirds", 2, 2, 3, false, 1, 2, -30, 30},
                      Config{"SingleDeckHalves", 1, 1, 2, false, 4, 1, -40, 40},
                      Config{"AceSideExact", 6, 1, 0, true, 1, 1, -10, 10},
                      Config{"AceSideHalfDecks", 6, 1, 2, true, 2, 1, -20, 20},
                      Config{"AceSideSingleDeckThirds", 1, 1, 3, true, 4, 2, -40, 40}),
    [](const ::testing::TestParamInfo<Config>& info) { return std::string(info.param.name); });

TEST(CountTables, RebuiltWhenTheCountingSettingsChange) {
  SetUpCounting(Config{"", 6, 1, 2, false, 1, 1, -10, 10});
  const long before = countTables.builds;
  { const CountTablesInUse tables; }
  EXPECT_EQ(countTables.builds, before + 1);
  // The same settings again: the tables stand.
  { const CountTablesInUse tables; }
  EXPECT_EQ(countTables.builds, before + 1);
  // Exact decks: one depth per number of cards, and the lookups follow the new settings.
  sim.deckResolution = 0;
  sim.estimateDecks = false;
  ComputeCountFactors();
  {
    const CountTablesInUse tables;
    EXPECT_EQ(countTables.builds, before + 2);
    // 312 cards + 1 + the margin of 64 cards: 378 depths.
    EXPECT_EQ(countTables.depths, 378);
    // rc 10 with 104 cards unseen: 10 / 2 decks = 5.
    sim.runningCount = 10;
    sim.dealPos = Word(312 + 1 - 104);
    sim.pendingCards = 0;
    PlayingTrueCount();
    EXPECT_EQ(sim.decisionCount, 5);
  }
  // A change of a factor alone (a per-half-deck count) also rebuilds.
  sim.tcType = 2;
  ComputeCountFactors();
  {
    const CountTablesInUse tables;
    EXPECT_EQ(countTables.builds, before + 3);
    sim.runningCount = 10;
    sim.dealPos = Word(312 + 1 - 104);
    PlayingTrueCount();
    EXPECT_EQ(sim.decisionCount, 2);  // 10 / 4 half decks = 2.5: 2 truncated, 2 rounded to even
  }
  // Without a true count there is nothing to tabulate, and the tables are not in use.
  sim.tcOn = false;
  {
    const CountTablesInUse tables;
    EXPECT_FALSE(countTables.active);
  }
  EXPECT_FALSE(countTables.active);
}

// The key the tables are built for when the state's settings are prepared.
CountTableKey KeyOfPreparedTables() {
  PrepareCountTables();
  return countTables.key;
}

// A postponed true-count simulation resumed in a process whose tables were built for other settings:
// the resumed run's tables are built again from the restored settings and give their formulas'
// results.
TEST(CountTables, ResumedRunRebuildsTheTablesForTheRestoredSettings) {
  TempDir dir;
  // The postponed run: two decks, exact decks, a true count per half deck.
  const Config postponed{"", 2, 2, 0, false, 1, 1, -30, 30};
  SetUpCounting(postponed);
  sim.players = 1;
  sim.counterPosition = 1;
  sim.dealerSoftStand = 17;
  sim.unitMult = 1;
  sim.startBank = 100;
  sim.aimBank = 200;
  sim.bank = 100;
  sim.maxSessions = 1;
  sim.maxShoes = 1;
  sim.session = 1;
  sim.firstSession = 1;
  BuildShoe();
  const CountTableKey postponedKey = KeyOfPreparedTables();
  ASSERT_TRUE(SavePostponed(dir.path() + "/POSTPONE.003"));

  // This process's tables are built for six decks with half-deck estimates.
  SetUpCounting(Config{"", 6, 1, 2, false, 1, 1, -10, 10});
  { const CountTablesInUse tables; }
  ASSERT_FALSE(countTables.key == postponedKey);
  const long builds = countTables.builds;

  // The resume restores the postponed settings (and the run derives its factors, as RunEngine does).
  FreshEngine();
  SetCommandLine({"KVT_SC.INI", "", dir.path(), "003"});
  ResumePostponed();
  ComputeCountFactors();
  ComputeStartCounts();
  {
    const CountTablesInUse tables;
    EXPECT_EQ(countTables.builds, builds + 1);
    EXPECT_TRUE(countTables.key == postponedKey);
    EXPECT_EQ(countTables.depths, 104 + 1 + 64 + 1);  // exact decks: one depth per card, the margin
    for (int rc : {-9, 0, 5, 17}) {
      for (long unseen : {1L, 13L, 26L, 51L, 104L}) {
        sim.runningCount = Integer(rc);
        sim.dealPos = Word(104 + 1 - unseen);
        sim.pendingCards = 0;
        PlayingTrueCount();
        EXPECT_EQ(sim.decisionCount, PlayingTrueCountAt(rc, unseen)) << rc << " " << unseen;
      }
    }
  }
  RetireResumedFile();
}

// A seeded Hi-Lo run with deck estimates, index plays' counts, a spread and leaving the shoe, the
// figures taken once with the tables and once by the formulas.
struct RunFigures {
  std::vector<Counter> rounds, post, bets, won;
  Counter shoes = 0, left = 0;
  std::uint32_t seed = 0;
  Integer bank = 0;
  bool operator==(const RunFigures&) const = default;
};

// The seats: players at the table and the counter's position (first: the counter's first hand takes
// the post-deal state's decision count).
struct Seats {
  int players, counterPosition;
};

RunFigures SeededRun(const Config& c, bool tables, Seats seats) {
  SetUpCounting(c);
  countTables.enabled = tables;
  sim.players = Byte(seats.players);
  sim.counterPosition = Byte(seats.counterPosition);
  sim.faceUp = false;
  sim.holeCardGame = true;
  sim.dealerSoftStand = 17;
  sim.blackjackPayHalves = 3;
  sim.insuranceHalves = 1;
  sim.insuranceIndex = 3;
  sim.maxSplits = 3;
  sim.doubleAfterSplit = sim.doubleAnyTwo = sim.softDoubling = sim.hardDoubleAnyTwo = true;
  for (int t = 7; t <= 11; ++t) sim.hardDoubleTotals[t] = true;
  // Tables with index entries at many counts, so that the decision counts steer the play.
  for (int t = 12; t <= 17; ++t)
    for (int u = 2; u <= 11; ++u) sim.HHT[t][u] = ShortInt(t == 17 ? -99 : (17 - t) - (u <= 6 ? 3 : 0));
  for (int t = 7; t <= 11; ++t)
    for (int u = 2; u <= 11; ++u) sim.HDT[t][u] = ShortInt(t - 12 + (u >= 7 ? 4 : 0) + 3);
  sim.SHT.fill(0);
  for (int t = 13; t <= 21; ++t) sim.SDT[t].fill(ShortInt(20 - t));
  for (int p = 2; p <= 11; ++p) sim.SPT[p].fill(ShortInt(p == 11 || p == 8 ? -99 : p - 6));
  for (int t = 4; t <= 19; ++t) sim.EST[t].fill(99);
  for (int t = 12; t <= 17; ++t) sim.LST[t].fill(99), sim.E10ST[t].fill(99);
  sim.h7710 = sim.su7710 = sim.su8810 = 99;
  sim.overIndex = 99;
  sim.underIndex = -99;
  for (int r = kRowLo; r <= kRowHi; ++r)
    for (int k = -90; k <= 90; ++k) sim.betUnits[r][k] = Byte(k <= 0 ? 1 : k >= 6 ? 12 : 2 * k);
  for (int k = -90; k <= 90; ++k) sim.handsByCount[k] = Byte(k >= 3 ? 2 : 1);
  sim.useShufflePoint = true;
  sim.shufflePoint = Word(sim.cardsInShoe * 3 / 4);
  sim.leaveOn = true;
  sim.leaveSegments = 1;
  sim.cutCards[1] = sim.cardsInShoe;
  sim.leaveCounts[1] = -1.5f;
  sim.unitMult = 1;
  sim.startBank = 2000;
  sim.aimBank = 30000;
  sim.bank = 2000;
  sim.maxSessions = 2147483647;
  sim.maxShoes = 400;
  sim.firstSession = 1;
  for (int s = 1; s <= kMaxSpots; ++s) sim.spotRow[s] = sim.spotLastRow[s] = 1;
  SetRandomSeed(20261222u);
  BuildShoe();
  NewShoe();
  sim.roundsInShoe = 0;
  RunSimulation();
  countTables.enabled = true;
  RunFigures f;
  for (int k = -90; k <= 90; ++k) {
    f.rounds.push_back(sim.roundsAtCount[k]);
    f.post.push_back(sim.postDealFreq[k]);
    for (int r = kRowLo; r <= kRowHi; ++r) {
      f.bets.push_back(sim.betsPlaced[r][k]);
      f.won.push_back(sim.handsWon[r][k]);
    }
  }
  f.shoes = sim.shoesPlayed;
  f.left = sim.shoesLeftOnCount;
  f.seed = sim.randSeed;
  f.bank = sim.bank;
  return f;
}

TEST(CountTables, SeededRunsGiveTheFiguresOfTheFormulas) {
  for (const Config& c : {Config{"", 6, 1, 2, false, 1, 1, -10, 10}, Config{"", 2, 2, 0, false, 2, 2, -30, 30},
                          Config{"", 6, 1, 4, true, 2, 1, -20, 20}}) {
    for (const Seats seats : {Seats{3, 2}, Seats{3, 1}, Seats{1, 1}}) {
      const RunFigures byFormulas = SeededRun(c, false, seats);
      const RunFigures byTables = SeededRun(c, true, seats);
      EXPECT_TRUE(countTables.built);
      EXPECT_GT(byTables.shoes, 300);
      EXPECT_GT(byTables.left, 0);  // the leave count was met
      EXPECT_TRUE(byTables == byFormulas) << "decks " << c.decks << " resolution " << c.resolution << " players "
                                          << seats.players << " counter at " << seats.counterPosition;
    }
  }
}

// A Hi-Lo run with half-deck estimates postponed at its fourth shoe and resumed in a new process (whose
// tables are built from the restored settings) gives the report of the run straight through.
TEST(CountTables, PostponedAndResumedTrueCountRunGivesTheUninterruptedReport) {
  const std::string settings = BasicGameSettings(
      40, "systemName = HILO\ntableName = HILO\ndeckResolution = 2\n"
          "betsByCount = -90..1: 1, 2: 2, 3: 4, 4..90: 8\n"
          "coverBets.won = -90..1: 1, 2: 2, 3: 4, 4..90: 8\n"
          "coverBets.lost = -90..1: 1, 2: 2, 3: 3, 4..90: 6\n"
          "coverBets.pushed = -90..90: 99\n"
          "leaveSegments = 1\nleaveCount = -1.01\n");
  const std::string tables = "examples/hilo.tbl";
  const std::string ini = "DAS=TRUE\nH17=FALSE\nSURRENDER=TRUE";
  EngineDirectory whole(settings, tables, ini, "examples/COUNTS.DAT");
  ASSERT_EQ(whole.RunNew().status, 0);
  EngineDirectory parts(settings, tables, ini, "examples/COUNTS.DAT");
  ASSERT_EQ(parts.RunNew("xxxPY7\r").status, 0);
  ProgramResult resumed = parts.Run({"KVT_SC.INI", "rep", "post", "007", "RUN"});
  ASSERT_EQ(resumed.status, 0) << resumed.output;
  const std::vector<std::string> lines = whole.ResultLines("rep/RUN.001");
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(parts.ResultLines("rep/RUN.001"), lines);
}

}  // namespace

namespace {

TEST(CountTables, WithoutTrueCountTheBettingCountIsTakenWithoutTheFormula) {
  for (int mult : {1, 3}) {
    SetUpCounting(Config{"", 1, 1, 0, false, mult, 1, -10, 10});
    sim.tcOn = false;
    sim.tcType = 0;
    for (int rc = -300; rc <= 300; ++rc) {
      sim.runningCount = Integer(rc);
      sim.dealPos = 20;
      BettingCount();
      const Single direct = sim.countNow;
      const int directBet = BetCountOf(direct);
      sim.countNow = 1234.5f;
      const int bet = BettingFromTables();
      ASSERT_EQ(Bits(sim.countNow), Bits(direct)) << rc;
      ASSERT_EQ(bet, directBet) << rc;
      // By hand: mult x rc, held to -10..10.
      ASSERT_EQ(bet, std::max(-10, std::min(10, mult * rc))) << rc;
    }
  }
}

}  // namespace
