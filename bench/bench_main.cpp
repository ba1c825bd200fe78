// Benchmark of the game engine: rounds per second of this program on three fixed tables, and the peak
// resident memory. Six decks S17 DAS, 75 % penetration:
//   - the counting path: Hi-Lo heads-up, true counts to the half deck, the eighteen main index plays
//     and four surrender plays, insurance at +3, a 1-12 spread, leaving the shoe below -1;
//   - basic strategy heads-up, flat bets, no count;
//   - seven seats, the Hi-Lo counter in the fourth playing two spots from +2, a 1-8 spread.
// Prints "scenario<TAB>figure" lines. "clone-states STATE K DIR" instead writes K copies of a shard
// state as shards 0 .. K-1 of K (for timing merges of many states).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#if __has_include("engine/count_tables.h")
#include "engine/count_tables.h"
#define BENCH_COUNT_TABLES 1
#endif
#include "core/sim_state.h"
#include "engine/shoe.h"
#include "engine/simulation.h"
#include "engine/statistics.h"
#include "run/run_engine.h"
#include "shard/state_file.h"

namespace {

constexpr int kAlways = -99;
constexpr int kNever = 99;

template <class Row>
void Fill(Row& row, int lo, int hi, int v) {
  for (int u = lo; u <= hi; ++u) row[u] = ShortInt(v);
}

// Basic strategy for six decks S17 DAS, then the Hi-Lo index plays.
void StrategyTables() {
  for (int t = 12; t <= 16; ++t) sim.HHT[t].fill(kNever);
  Fill(sim.HHT[12], 4, 6, kAlways);
  for (int t = 13; t <= 16; ++t) Fill(sim.HHT[t], 2, 6, kAlways);
  sim.HHT[17].fill(kAlways);
  for (int t = 7; t <= 11; ++t) sim.HDT[t].fill(kNever);
  Fill(sim.HDT[9], 3, 6, kAlways);
  Fill(sim.HDT[10], 2, 9, kAlways);
  Fill(sim.HDT[11], 2, 10, kAlways);
  for (int t = 13; t <= 21; ++t) sim.SDT[t].fill(kNever);
  const int softLo[7] = {5, 5, 4, 4, 3, 3, 9};  // soft 13..19: doubles against softLo..6
  for (int t = 13; t <= 18; ++t) Fill(sim.SDT[t], softLo[t - 13], 6, kAlways);
  sim.SHT.fill(kAlways);
  Fill(sim.SHT, 9, 11, kNever);
  for (int c = 2; c <= 11; ++c) sim.SPT[c].fill(kNever);
  Fill(sim.SPT[2], 2, 7, kAlways);
  Fill(sim.SPT[3], 2, 6, kAlways);
  sim.SPT[3][7] = kNever;  // compared the other way: a high index splits
  Fill(sim.SPT[4], 5, 6, kAlways);
  Fill(sim.SPT[6], 2, 6, kAlways);
  Fill(sim.SPT[7], 2, 7, kAlways);
  sim.SPT[8].fill(kAlways);
  sim.SPT[8][9] = sim.SPT[8][10] = kNever;
  Fill(sim.SPT[9], 2, 6, kAlways);
  Fill(sim.SPT[9], 8, 9, kAlways);
  sim.SPT[11].fill(kAlways);
  for (int t = 4; t <= 19; ++t) sim.EST[t].fill(kNever);
  for (int t = 12; t <= 17; ++t) sim.LST[t].fill(kNever), sim.E10ST[t].fill(kNever);
  // Index plays.
  sim.HHT[16][10] = 0;
  sim.HHT[15][10] = 4;
  sim.SPT[10][5] = 5;
  sim.SPT[10][6] = 4;
  sim.HDT[10][10] = 4;
  sim.HHT[12][3] = 2;
  sim.HHT[12][2] = 3;
  sim.HDT[11][11] = 1;
  sim.HDT[9][2] = 1;
  sim.HDT[10][11] = 4;
  sim.HDT[9][7] = 3;
  sim.HHT[16][9] = 5;
  sim.HHT[13][2] = -1;
  sim.HHT[12][4] = 0;
  sim.HHT[12][5] = -2;
  sim.HHT[12][6] = -1;
  sim.HHT[13][3] = -2;
  sim.insuranceIndex = 3;
  sim.insuranceDivisor = 1;
  sim.h7710 = sim.su7710 = sim.su8810 = kNever;
}

void Table(int players, int counterSeat, bool twoSpotsAtHighCounts) {
  ResetSimState();
  ClearStatistics();
  sim.decks = 6;
  for (int v = 2; v <= 9; ++v) sim.composition[v] = 4;
  sim.composition[10] = 16;
  sim.composition[11] = 4;
  sim.cardsInShoe = 312;
  sim.acesInShoe = 24;
  sim.useShufflePoint = true;
  sim.shufflePoint = 234;
  const int hiLo[12] = {0, 0, 1, 1, 1, 1, 1, 0, 0, 0, -1, -1};
  for (int v = 2; v <= 11; ++v) sim.countValues[v] = ShortInt(hiLo[v]);
  sim.tcType = 1;
  sim.tcOn = true;
  sim.deckResolution = 2;  // remaining decks estimated to the half deck
  sim.estimateDecks = true;
  sim.acMult = 1;
  sim.minObs = -20;
  sim.maxObs = 20;
  sim.minObsTc = -20;
  sim.maxObsTc = 20;
  sim.players = Byte(players);
  sim.counterPosition = Byte(counterSeat);
  sim.faceUp = true;
  sim.holeCardGame = true;
  sim.doubleAfterSplit = sim.doubleAnyTwo = sim.softDoubling = sim.hardDoubleAnyTwo = true;
  for (int t = 7; t <= 11; ++t) sim.hardDoubleTotals[t] = true;
  sim.dealerSoftStand = 17;
  sim.maxSplits = 3;
  sim.insuranceHalves = 1;
  sim.blackjackPayHalves = 3;
  sim.tensSameProb = Single(23.0L / 95.0L);
  for (int r = kRowLo; r <= kRowHi; ++r)
    for (int c = -90; c <= 90; ++c) sim.betUnits[r][c] = Byte(c <= 1 ? 1 : c == 2 ? 2 : c == 3 ? 4 : c == 4 ? 6 : 8);
  for (int c = -90; c <= 90; ++c) sim.handsByCount[c] = Byte(twoSpotsAtHighCounts && c >= 2 ? 2 : 1);
  StrategyTables();
  sim.unitMult = 1;
  sim.startBank = 10000;
  sim.aimBank = 30000;
  sim.bank = Integer(sim.startBank);
  sim.maxSessions = 2147483647;
  sim.firstSession = 1;
  for (int s = 1; s <= kMaxSpots; ++s) sim.spotRow[s] = sim.spotLastRow[s] = 1;
  sim.startCount = 0;
  ComputeCountFactors();
  ComputeStartCounts();
  SetRandomSeed(1234567u);
  BuildShoe();
  NewShoe();
  sim.roundsInShoe = 0;
}

// The counting path of the Hi-Lo 1-12 example: heads-up, late surrender with four index plays,
// bets of 1, 2, 4, 8 and 12 units, the shoe left at a true count of -1.01 or lower.
void CountingTable() {
  Table(1, 1, false);
  sim.lateSurrender = true;
  sim.LST[14][10] = 3;
  sim.LST[15][10] = 0;
  sim.LST[15][9] = 2;
  sim.LST[15][11] = 1;
  sim.minObs = -10;
  sim.maxObs = 10;
  sim.minObsTc = -10;
  sim.maxObsTc = 10;
  for (int c = -90; c <= 90; ++c) sim.betUnits[kRowLo][c] = sim.betUnits[kRowHi][c] = sim.betUnits[0][c] =
      Byte(c <= 1 ? 1 : c == 2 ? 2 : c == 3 ? 4 : c == 4 ? 8 : 12);
  sim.startBank = 1000;
  sim.aimBank = 2000;
  sim.bank = Integer(sim.startBank);
  sim.leaveOn = true;
  sim.leaveSegments = 1;
  sim.cutCards[1] = sim.cardsInShoe;
  sim.leaveCounts[1] = -1.01f;
}

// Basic strategy heads-up: no count, flat bets of one unit.
void BasicTable() {
  Table(1, 1, false);
  for (int v = 2; v <= 11; ++v) sim.countValues[v] = 0;
  sim.tcType = 0;
  sim.tcOn = false;
  sim.deckResolution = 0;
  sim.estimateDecks = false;
  // Basic strategy: the index plays' entries back to always or never.
  sim.HHT[16][10] = sim.HHT[15][10] = sim.HHT[16][9] = kNever;
  sim.HHT[12][3] = sim.HHT[12][2] = kNever;
  sim.HHT[13][2] = sim.HHT[12][4] = sim.HHT[12][5] = sim.HHT[12][6] = sim.HHT[13][3] = kAlways;
  sim.SPT[10][5] = sim.SPT[10][6] = kNever;
  sim.HDT[10][10] = sim.HDT[10][11] = sim.HDT[11][11] = kNever;
  sim.HDT[9][2] = sim.HDT[9][7] = kNever;
  sim.insuranceIndex = kNever;
  for (int r = kRowLo; r <= kRowHi; ++r) sim.betUnits[r].fill(1);
  sim.startBank = 1000;
  sim.aimBank = 2000;
  sim.bank = Integer(sim.startBank);
  sim.startCount = 0;
  ComputeStartCounts();
}

using SetUp = void (*)();
void FullTable() { Table(7, 4, true); }

struct Scenario {
  const char* name;
  SetUp setUp;
};
const Scenario kScenarios[] = {
    {"Hi-Lo 1-12 heads-up (rounds/s)", CountingTable},
    {"basic strategy heads-up (rounds/s)", BasicTable},
    {"7 seats, 2 spots at +2 (rounds/s)", FullTable},
};

Counter RoundsDealt() {
  Counter rounds = 0;
  for (int c = -90; c <= 90; ++c) rounds += sim.roundsAtCount[c];
  return rounds;
}

// The count tables are built before the clock starts: a run builds them once, whatever its length.
void PrepareRun(LongInt shoes) {
  sim.maxShoes = shoes;
  SetShoeEndCheck(EndRunAtThisShoe);  // the key poll at every shoe, as in the programs
#ifdef BENCH_COUNT_TABLES
  PrepareCountTables();
#endif
}

double RoundsPerSecond(LongInt shoes) {
  PrepareRun(shoes);
  const auto start = std::chrono::steady_clock::now();
  RunSimulation();
  const auto stop = std::chrono::steady_clock::now();
  const double seconds = std::chrono::duration<double>(stop - start).count();
  return double(RoundsDealt()) / seconds;
}

// The state at statePath as shards 0 .. count - 1 of count, DIR/shard-NNNNNN.state, each with its
// digest; written without the state writer's fsync, which would make the copies slow to write.
int CloneStates(const std::string& statePath, long count, const std::string& dir) {
  ShardState state;
  const std::string problem = ReadStateFile(statePath, state);
  if (!problem.empty() || count < 1) {
    std::fprintf(stderr, "clone-states: %s: %s\n", statePath.c_str(), problem.empty() ? "bad count" : problem.c_str());
    return 1;
  }
  state.shardCount = std::uint32_t(count);
  for (long i = 0; i < count; ++i) {
    state.shardIndex = std::uint32_t(i);
    state.inputsDigest = InputsDigest(state);
    const std::vector<std::uint8_t> bytes = EncodeState(state);
    char name[32];
    std::snprintf(name, sizeof name, "/shard-%06ld.state", i);
    std::ofstream out(dir + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "clone-states: %s%s cannot be written\n", dir.c_str(), name);
      return 1;
    }
  }
  return 0;
}

}  // namespace

// An optional argument gives the shoes of each scenario (200000 by default), e.g. a few thousand
// for a run under valgrind --tool=callgrind; with a second argument, the number of a scenario (1 to 3),
// only that one is run and the rounds it dealt are printed (instructions per round under callgrind).
int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "clone-states") return CloneStates(argv[2], std::atol(argv[3]), argv[4]);
  const int shoes = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int only = argc > 2 ? std::atoi(argv[2]) : 0;
  const int count = int(sizeof kScenarios / sizeof kScenarios[0]);
  if (shoes < 1 || only < 0 || only > count) {
    std::fprintf(stderr, "usage: %s [SHOES [SCENARIO]]\n", argv[0]);
    return 2;
  }
  ConsoleInitSilent();
  KeyboardScript("");
  if (only > 0) {
    kScenarios[only - 1].setUp();
    PrepareRun(shoes);
    RunSimulation();
    std::printf("rounds\t%lld\n", static_cast<long long>(RoundsDealt()));
    return 0;
  }
  for (const Scenario& scenario : kScenarios) {
    scenario.setUp();
    std::printf("%s\t%.0f\n", scenario.name, RoundsPerSecond(shoes));
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory (KB)\t%ld\n", usage.ru_maxrss);
  return 0;
}
